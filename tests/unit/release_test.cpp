// What goes out with every copy of the game: the licences (ours, the
// content's, and the DejaVu fonts' whose letters are in our pictures).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string textOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const fs::path source = AMBERGROVE_SOURCE_DIR;

// The licence paragraph of a Debian copyright file, lines unindented and
// "." turned back into blank lines, as LICENSE.fonts quotes it.
std::string debianLicenceText(const std::string& copyright, const std::string& name) {
    std::istringstream lines(copyright);
    std::string line, text;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (line.rfind("License: ", 0) == 0) {
            inside = line == "License: " + name;
            continue;
        }
        if (!inside) continue;
        if (line.empty() || line[0] != ' ') break;
        text += (line == " ." ? "" : line.substr(1)) + "\n";
    }
    return text;
}

// The font files the content generator draws letters with, from its sources.
std::set<std::string> fontsTheGeneratorUses() {
    std::set<std::string> fonts;
    std::regex fontFile(R"~((DejaVu[A-Za-z]+(-[A-Za-z]+)?)\.ttf)~");
    for (const auto& entry : fs::directory_iterator(source / "tools" / "contentgen")) {
        std::string text = textOf(entry.path());
        for (std::sregex_iterator match(text.begin(), text.end(), fontFile), end; match != end; ++match)
            fonts.insert((*match)[1]);
    }
    return fonts;
}

// "DejaVuSansCondensed-Oblique" as the licence names it: "DejaVu Sans Condensed Oblique".
std::string spokenName(const std::string& file) {
    std::string name = "DejaVu";
    for (size_t i = 6; i < file.size(); ++i) {
        char c = file[i];
        if (c == '-') continue;
        if (std::isupper(static_cast<unsigned char>(c))) name += ' ';
        name += c;
    }
    return name;
}

TEST(Licences, TheFontsLicenceIsTheOneDebianShipsWithEveryFontTheGeneratorUses) {
    std::set<std::string> fonts = fontsTheGeneratorUses();
    ASSERT_FALSE(fonts.empty()) << "no DejaVu font named in tools/contentgen";
    std::string ours = textOf(source / "LICENSE.fonts");
    std::string blurb = ours.substr(0, ours.find("Copyright (c)"));
    std::replace(blurb.begin(), blurb.end(), '\n', ' ');
    for (const std::string& font : fonts) {
        EXPECT_NE(std::string::npos, blurb.find(spokenName(font))) << font << " is not named in LICENSE.fonts";
        // Whichever package holds the font, its licence is the one quoted.
        for (const char* package : {"fonts-dejavu-core", "fonts-dejavu-extra"}) {
            std::string copyright = textOf(fs::path("/usr/share/doc") / package / "copyright");
            ASSERT_FALSE(copyright.empty()) << package << " is not installed";
            std::string licence = debianLicenceText(copyright, "bitstream-vera");
            ASSERT_FALSE(licence.empty()) << package << " no longer ships the bitstream-vera licence";
            EXPECT_NE(std::string::npos, ours.find(licence)) << package << "'s licence text differs from LICENSE.fonts";
        }
    }
}

}  // namespace
