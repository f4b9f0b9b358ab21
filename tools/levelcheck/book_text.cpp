// The books' texts in the balloon (see book_text.h): the texts are read from
// data.xml as the level loading reads them, the font's glyphs by the game's
// own marker scan and the lines by the game's own writer, so the check sees
// the breaks a player sees.
#include "book_text.h"

#include "effects/stuff.h"
#include "level/level.h"
#include "loaders/loaders.h"
#include "shell/engine.h"

#include <cstdio>
#include <map>
#include <optional>

namespace {

// A picture read into memory, seen as a texture so that the game's font scan
// can read it: the null device's own textures keep no pixels.
class PictureTexture : public irr::video::ITexture {
public:
    explicit PictureTexture(irr::video::IImage* picture)
        : ITexture("book text font"), image(picture), size(picture->getDimension()) {}
    void* lock(irr::video::E_TEXTURE_LOCK_MODE = irr::video::ETLM_READ_WRITE, irr::u32 = 0) override {
        return image->lock();
    }
    void unlock() override { image->unlock(); }
    const irr::core::dimension2d<irr::u32>& getOriginalSize() const override { return size; }
    const irr::core::dimension2d<irr::u32>& getSize() const override { return size; }
    irr::video::E_DRIVER_TYPE getDriverType() const override { return irr::video::EDT_NULL; }
    irr::video::ECOLOR_FORMAT getColorFormat() const override { return image->getColorFormat(); }
    irr::u32 getPitch() const override { return image->getPitch(); }
    void regenerateMipMapLevels(void* = nullptr) override {}

private:
    irr::video::IImage* image;
    irr::core::dimension2d<irr::u32> size;
};

// The word around byte `at` of text: the characters up to the blanks on
// either side.
std::string wordAround(const std::string& text, size_t at) {
    size_t first = at, last = at;
    while (first > 0 && static_cast<unsigned char>(text[first - 1]) > ' ') --first;
    while (last < text.size() && static_cast<unsigned char>(text[last]) > ' ') ++last;
    return text.substr(first, last - first);
}

struct BookTexts {
    std::string english, french;
};

// The level number of an element name the level loading looks for
// ("level%d"), or 0.
int levelNumberOf(const char* name) {
    int number = 0;
    char end = 0;
    if (std::sscanf(name, "level%d%c", &number, &end) != 1 || number <= 0) return 0;
    char spelled[32];
    std::snprintf(spelled, sizeof spelled, "level%d", number);
    return std::string(spelled) == name ? number : 0;
}

// Each level's two texts, read as data_readLevel reads them: the values as
// the file spells them, a later element of the same level winning where it
// gives a text.
std::map<int, BookTexts> readTexts() {
    std::map<int, BookTexts> levels;
    XmlAttributeValues values;
    irr::io::IXMLReader* reader = loader_createXMLReader("data.xml", &values);
    if (!reader) return levels;
    size_t elements = 0;
    while (reader->read()) {
        if (reader->getNodeType() != irr::io::EXN_ELEMENT) continue;
        const std::vector<std::wstring>* spelled = elements < values.size() ? &values[elements] : nullptr;
        ++elements;
        const std::string name = data_narrowText(reader->getNodeName());
        const int level = reader->isEmptyElement() ? 0 : levelNumberOf(name.c_str());
        if (!level) continue;
        std::optional<std::string> english, french;
        for (int i = 0; i < static_cast<int>(reader->getAttributeCount()); ++i) {
            const std::wstring* value = spelled && size_t(i) < spelled->size() ? &(*spelled)[i] : nullptr;
            data_readStringAttribute(reader, i, english, "textBook", value);
            data_readStringAttribute(reader, i, french, "textBookFrench", value);
        }
        BookTexts& texts = levels[level];
        if (english) texts.english = *english;
        if (french) texts.french = *french;
    }
    reader->drop();
    return levels;
}

}  // namespace

std::vector<std::string> booktext_problems(const std::string& attribute, const std::string& text,
                                           const BalloonFont& lettering, int fontWidth, int balloonWidth,
                                           int balloonHeight) {
    std::vector<std::string> problems;
    const std::vector<BalloonGlyph> placed = stuff_layOutBalloonText(text.c_str(), lettering, fontWidth);
    bool pastRight = false, pastBottom = false;
    int line = 1;
    for (size_t i = 0; i < placed.size(); ++i) {
        const BalloonGlyph& glyph = placed[i];
        const bool blank = glyph.glyph == 0;
        if (i > 0 && glyph.y != placed[i - 1].y) {
            // Only a break at the end of a line the balloon shows is seen.
            if (!blank && placed[i - 1].glyph != 0 && placed[i - 1].y < balloonHeight)
                problems.push_back(attribute + ": line " + std::to_string(line) + " ends inside \"" +
                                   wordAround(text, glyph.offset) + "\"");
            ++line;
        }
        if (blank) continue;
        const irr::core::recti& box = lettering.glyphs[glyph.glyph];
        if (!pastRight && glyph.x + box.getWidth() > balloonWidth) {
            pastRight = true;
            problems.push_back(attribute + ": \"" + wordAround(text, glyph.offset) +
                               "\" runs past the balloon's right edge");
        }
        if (!pastBottom && glyph.y + box.getHeight() > balloonHeight) {
            pastBottom = true;
            problems.push_back(attribute + ": line " + std::to_string(line) + " (from \"" +
                               wordAround(text, glyph.offset) + "\") falls below the balloon");
        }
    }
    return problems;
}

std::vector<LevelProblems> booktext_check() {
    std::vector<LevelProblems> result;
    irr::video::IImage* fontImage = loader_isLoadablePicture("fonthaettenschweiler.bmp")
                                        ? driver->createImageFromFile("fonthaettenschweiler.bmp")
                                        : nullptr;
    irr::video::IImage* balloon =
        loader_isLoadablePicture("balloon.bmp") ? driver->createImageFromFile("balloon.bmp") : nullptr;
    if (!fontImage || !balloon) {
        result.push_back(
            LevelProblems{0, {"book texts not checked: fonthaettenschweiler.bmp or balloon.bmp does not load"}});
    } else {
        BalloonFont lettering;
        PictureTexture fontPicture(fontImage);
        stuff_readFontPositions(lettering, &fontPicture);
        const int fontWidth = static_cast<int>(fontImage->getDimension().Width);
        const int width = static_cast<int>(balloon->getDimension().Width);
        const int height = static_cast<int>(balloon->getDimension().Height);
        for (const auto& [level, texts] : readTexts()) {
            LevelProblems problems{level,
                                   booktext_problems("textBook", texts.english, lettering, fontWidth, width, height)};
            for (const std::string& problem :
                 booktext_problems("textBookFrench", texts.french, lettering, fontWidth, width, height))
                problems.problems.push_back(problem);
            if (!problems.problems.empty()) result.push_back(problems);
        }
    }
    if (fontImage) fontImage->drop();
    if (balloon) balloon->drop();
    return result;
}
