// Opening the game's XML files (config.xml, data.xml) with the engine's XML
// reader, after checking that the reader can walk the whole text. The
// engine's reader scans some constructs (a declaration, a comment, a tag or
// an attribute name cut off by the end of the file, a comment or CDATA
// section shorter than its own markers) without looking for the end of its
// text, and then reads past its buffer; such a file is refused as unreadable.
// The same walk notes the attribute values as the file spells them, because
// the reader loses the last character of some values (see system.h).
#include "shell/system.h"

#include <cstdint>
#include <string>
#include <vector>

// The text as the engine's reader sees it: UTF-32 or UTF-16 (either byte
// order) after a byte-order mark, otherwise one character per byte. False
// for a wide text the reader cannot end safely.
static bool readerCharacters(const std::vector<unsigned char>& bytes, std::vector<uint32_t>& characters) {
    size_t size = bytes.size();
    auto byteAt = [&](size_t i) { return static_cast<uint32_t>(bytes[i]); };
    int width = 1;
    bool bigEndian = false;
    size_t start = 0;
    if (size >= 4 && bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0xFE && bytes[3] == 0xFF) {
        width = 4, bigEndian = true, start = 4;
    } else if (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0x00 && bytes[3] == 0x00) {
        width = 4, start = 4;
    } else if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        width = 2, bigEndian = true, start = 2;
    } else if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        width = 2, start = 2;
    }
    // A wide text cut inside a character is damaged (the reader would make a
    // character of the cut bytes and its padding), and a mark with nothing
    // after it leaves the reader without a terminator: both are refused.
    if ((size - start) % width != 0 || (width > 1 && size == start)) return false;
    characters.reserve((size - start) / width);
    for (size_t i = start; i + width <= size; i += width) {
        uint32_t value = 0;
        for (int b = 0; b < width; ++b)
            value |= byteAt(i + b) << (8 * (bigEndian ? width - 1 - b : b));
        // The reader turns big-endian characters round only up to the first
        // zero; what follows would not be the text walked below.
        if (bigEndian && value == 0) return false;
        characters.push_back(value);
    }
    return true;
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

// Walks the text the way the engine's reader does and answers whether it
// stays inside the text all the way to the end. The reader stops at a zero
// character in some loops (the text between tags, quoted values, CDATA) and
// takes the text as ended there; its other loops go on past a zero. On the
// way it notes each element's attribute values, when asked to.
static bool readerStaysInsideText(const std::vector<uint32_t>& text, XmlAttributeValues* values) {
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
        if (endsHere(p)) return true;
        ++p;
        switch (at(p)) {
            case '/':
            case '?':  // a closing tag or a declaration runs to the next '>'
                p = findFrom(p, '>');
                if (p >= n) return false;
                ++p;
                break;
            case '!':
                if (at(p + 1) == '[') {
                    // CDATA: eight characters are skipped, then the section
                    // runs to "]]>".
                    size_t begin = p;
                    for (int skipped = 0; skipped < 8 && !endsHere(begin); ++skipped) ++begin;
                    if (endsHere(begin)) return true;
                    for (p = begin; !endsHere(p); ++p) {
                        if (text[p] == '>' && at(p - 1) == ']' && at(p - 2) == ']') {
                            if (p - 2 < begin) return false;
                            ++p;
                            break;
                        }
                    }
                } else {
                    // A comment ends where its '<' and '>' balance.
                    size_t begin = ++p;
                    for (int depth = 1; depth > 0; ++p) {
                        if (p >= n) return false;
                        if (text[p] == '>') --depth;
                        else if (text[p] == '<') ++depth;
                    }
                    if (p < begin + 5) return false;
                }
                break;
            default:  // an element: its name, then attributes up to '>' or "/"
                if (values) values->emplace_back();
                while (p < n && text[p] != '>' && !isReaderWhiteSpace(text[p])) ++p;
                for (;;) {
                    if (p >= n) return false;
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
                    if (p >= n) return false;
                    ++p;
                    while (!endsHere(p) && text[p] != '"' && text[p] != '\'') ++p;
                    if (endsHere(p)) return true;  // the reader gives up on the text here
                    uint32_t quote = text[p++];
                    size_t valueBegin = p;
                    while (!endsHere(p) && text[p] != quote) ++p;
                    if (endsHere(p)) return true;
                    if (values) values->back().push_back(decodedValue(text, valueBegin, p));
                    ++p;
                }
                ++p;
        }
    }
}

// Far beyond any settings or level file; a bigger one is taken as damaged.
static const size_t largestXmlFile = 64 * 1024 * 1024;

irr::io::IXMLReader* system_createXMLReader(const char* fileName, XmlAttributeValues* attributeValues) {
    std::vector<unsigned char> bytes;
    std::vector<uint32_t> characters;
    if (attributeValues) attributeValues->clear();
    if (!system_readWholeFile(fileName, largestXmlFile, bytes) || !readerCharacters(bytes, characters) ||
        !readerStaysInsideText(characters, attributeValues))
        return nullptr;
    return device->getFileSystem()->createXMLReader(fileName);
}
