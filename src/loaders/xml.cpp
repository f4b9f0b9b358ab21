// Opening the game's XML files (config.xml, data.xml) with the engine's XML
// reader, after checking that the reader can walk the whole text. The
// engine's reader scans some constructs (a declaration, a comment, a tag or
// an attribute name cut off by the end of the file, a comment or CDATA
// section shorter than its own markers) without looking for the end of its
// text, and then reads past its buffer; such a file is refused as unreadable.
// The same walk notes the attribute values as the file spells them, because
// the reader loses the last character of some values (see system.h), and for
// a refused file says where its text stops making sense, so that whoever
// edits it can find the fault.
#include "loaders/loaders.h"
#include "shell/engine.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// Why a text is refused: what is wrong, and the character (counted in the
// reader's characters) where the faulty part begins; none when `what` is null.
struct TextFault {
    const char* what = nullptr;
    size_t at = 0;
};

static TextFault faultAt(size_t at, const char* what) {
    TextFault fault;
    fault.what = what;
    fault.at = at;
    return fault;
}

// The text as the engine's reader sees it: UTF-32 or UTF-16 (either byte
// order) after a byte-order mark, otherwise one character per byte, with
// the size of a character and the bytes before the first. A fault for a
// wide text the reader cannot end safely.
static TextFault readerCharacters(const std::vector<unsigned char>& bytes, std::vector<uint32_t>& characters,
                                  int& width, size_t& start) {
    size_t size = bytes.size();
    auto byteAt = [&](size_t i) { return static_cast<uint32_t>(bytes[i]); };
    width = 1;
    bool bigEndian = false;
    start = 0;
    if (size >= 4 && bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0xFE && bytes[3] == 0xFF) {
        width = 4, bigEndian = true, start = 4;
    } else if (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0x00 && bytes[3] == 0x00) {
        width = 4, start = 4;
    } else if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        width = 2, bigEndian = true, start = 2;
    } else if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        width = 2, start = 2;
    }
    // A mark with nothing after it leaves the reader without a terminator.
    if (width > 1 && size == start) return faultAt(0, "a byte-order mark with no text after it");
    characters.reserve((size - start) / width);
    for (size_t i = start; i + width <= size; i += width) {
        uint32_t value = 0;
        for (int b = 0; b < width; ++b) value |= byteAt(i + b) << (8 * (bigEndian ? width - 1 - b : b));
        // The reader turns big-endian characters round only up to the first
        // zero; what follows would not be the text walked below.
        if (bigEndian && value == 0) return faultAt(characters.size(), "a zero character in big-endian text");
        characters.push_back(value);
    }
    // A wide text cut inside a character is damaged: the reader would make a
    // character of the cut bytes and its padding.
    if ((size - start) % width != 0) return faultAt(characters.size(), "the text ends inside a character");
    return TextFault();
}

static bool isReaderWhiteSpace(uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An attribute value with the five standard entity references decoded; any
// other '&' stays as it is, as the engine's reader leaves it.
static std::wstring decodedValue(const std::vector<uint32_t>& text, size_t begin, size_t end) {
    static const struct {
        const char* name;
        wchar_t character;
    } entities[] = {{"amp;", L'&'}, {"lt;", L'<'}, {"gt;", L'>'}, {"quot;", L'"'}, {"apos;", L'\''}};
    std::wstring value;
    for (size_t i = begin; i < end; ++i) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& entity : entities) {
                size_t length = 0;
                while (entity.name[length] && i + 1 + length < end &&
                       text[i + 1 + length] == static_cast<unsigned char>(entity.name[length]))
                    ++length;
                if (entity.name[length] == '\0') {
                    value += entity.character;
                    i += length;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) value += static_cast<wchar_t>(text[i]);
    }
    return value;
}

static const char* const tagCutOff = "a tag runs off the end of the file";

// Walks the text the way the engine's reader does and answers whether it
// stays inside the text all the way to the end; where it would not, the
// fault names the construct it could not finish, from its '<'. The reader
// stops at a zero character in some loops (the text between tags, quoted
// values, CDATA) and takes the text as ended there; its other loops go on
// past a zero. On the way it notes each element's attribute values, when
// asked to.
static TextFault readerStaysInsideText(const std::vector<uint32_t>& text, XmlAttributeValues* values) {
    const size_t n = text.size();
    auto at = [&](size_t i) -> uint32_t { return i < n ? text[i] : 0; };
    auto endsHere = [&](size_t i) { return i >= n || text[i] == 0; };
    auto findFrom = [&](size_t from, uint32_t wanted) {
        while (from < n && text[from] != wanted) ++from;
        return from;
    };
    size_t p = 0;
    for (;;) {
        while (!endsHere(p) && text[p] != '<') ++p;
        if (endsHere(p)) return TextFault();
        const size_t opened = p++;
        switch (at(p)) {
            case '/':
            case '?':  // a closing tag or a declaration runs to the next '>'
                p = findFrom(p, '>');
                if (p >= n)
                    return faultAt(opened, text[opened + 1] == '/' ? "a closing tag runs off the end of the file"
                                                                   : "a declaration runs off the end of the file");
                ++p;
                break;
            case '!':
                if (at(p + 1) == '[') {
                    // CDATA: eight characters are skipped, then the section
                    // runs to "]]>".
                    size_t begin = p;
                    for (int skipped = 0; skipped < 8 && !endsHere(begin); ++skipped) ++begin;
                    if (endsHere(begin)) return TextFault();
                    for (p = begin; !endsHere(p); ++p) {
                        if (text[p] == '>' && at(p - 1) == ']' && at(p - 2) == ']') {
                            if (p - 2 < begin) return faultAt(opened, "a CDATA section shorter than its markers");
                            ++p;
                            break;
                        }
                    }
                } else {
                    // A comment ends where its '<' and '>' balance.
                    size_t begin = ++p;
                    for (int depth = 1; depth > 0; ++p) {
                        if (p >= n) return faultAt(opened, "a comment runs off the end of the file");
                        if (text[p] == '>')
                            --depth;
                        else if (text[p] == '<')
                            ++depth;
                    }
                    if (p < begin + 5) return faultAt(opened, "a comment shorter than its markers");
                }
                break;
            default:  // an element: its name, then attributes up to '>' or "/"
                if (values) values->emplace_back();
                while (p < n && text[p] != '>' && !isReaderWhiteSpace(text[p])) ++p;
                for (;;) {
                    if (p >= n) return faultAt(opened, tagCutOff);
                    if (text[p] == '>') break;
                    if (isReaderWhiteSpace(text[p])) {
                        ++p;
                        continue;
                    }
                    if (text[p] == '/') {
                        ++p;
                        break;
                    }
                    while (p < n && !isReaderWhiteSpace(text[p]) && text[p] != '=') ++p;
                    if (p >= n) return faultAt(opened, tagCutOff);
                    ++p;
                    while (!endsHere(p) && text[p] != '"' && text[p] != '\'') ++p;
                    if (endsHere(p)) return TextFault();  // the reader gives up on the text here
                    uint32_t quote = text[p++];
                    size_t valueBegin = p;
                    while (!endsHere(p) && text[p] != quote) ++p;
                    if (endsHere(p)) return TextFault();
                    if (values) values->back().push_back(decodedValue(text, valueBegin, p));
                    ++p;
                }
                ++p;
        }
    }
}

// Far beyond any settings or level file; a bigger one is taken as damaged.
static const size_t largestXmlFile = size_t{64} * 1024 * 1024;

// "damaged at line L, offset B: what", the line counted from 1 in the
// reader's characters and the offset in bytes from the file's start.
static std::string describedFault(const TextFault& fault, const std::vector<uint32_t>& characters, int width,
                                  size_t start) {
    size_t line = 1;
    for (size_t i = 0; i < fault.at && i < characters.size(); ++i)
        if (characters[i] == '\n') ++line;
    return "damaged at line " + std::to_string(line) + ", offset " +
           std::to_string(start + fault.at * static_cast<size_t>(width)) + ": " + fault.what;
}

// Why a file did not read at all; nothing for a missing file, which its
// reader's message already tells.
static std::string unreadableFault(const char* fileName) {
    if (!device->getFileSystem()->existFile(fileName)) return "";
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) return "not a file";
    std::uintmax_t size = std::filesystem::file_size(fileName, error);
    if (!error && size > largestXmlFile) return "damaged: bigger than 64 MiB";
    return "cannot be read";
}

irr::io::IXMLReader* loader_createXMLReader(const char* fileName, XmlAttributeValues* attributeValues,
                                            std::string* fault) {
    std::vector<unsigned char> bytes;
    std::vector<uint32_t> characters;
    if (attributeValues) attributeValues->clear();
    if (fault) fault->clear();
    if (!loader_readWholeFile(fileName, largestXmlFile, bytes)) {
        if (fault) *fault = unreadableFault(fileName);
        return nullptr;
    }
    int width = 1;
    size_t start = 0;
    TextFault found = readerCharacters(bytes, characters, width, start);
    if (!found.what) found = readerStaysInsideText(characters, attributeValues);
    if (found.what) {
        if (fault) *fault = describedFault(found, characters, width, start);
        return nullptr;
    }
    return device->getFileSystem()->createXMLReader(fileName);
}
