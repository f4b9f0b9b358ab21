// The check a .bmp file passes before the engine's BMP loader sees it. That
// loader takes the header's sizes on trust: it sizes its buffers from the
// width and height (wrapping round on huge ones), reads palette entries by
// pixel value, and its run-length decoders write and read wherever the
// codes lead. This walks the same steps with bounds, on the file's bytes.
#include "loaders/loaders.h"

#include <algorithm>
#include <cstdint>

namespace {

// Bigger than any picture the game draws, small enough that no size the
// loader computes from it overflows.
const uint32_t largestSide = 16384;
const uint64_t largestPixelCount = 64ull * 1024 * 1024;
const size_t largestBmpFile = size_t{512} * 1024 * 1024;
const size_t headerSize = 54;  // file header and the 40-byte information header the loader reads

uint32_t readU16(const std::vector<unsigned char>& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }

uint32_t readU32(const std::vector<unsigned char>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Pixel data as the loader holds it: `available` bytes read from the file,
// decoded into rows of `rowBytes` bytes (the pixels and the row padding).
struct PixelData {
    const unsigned char* bytes;
    uint64_t available;
    uint64_t rowBytes;
    uint64_t rows;
};

// The loader's 8-bit run-length decoder, step by step: true when it ends
// without reading past its data or writing past its rows. A run of length
// zero and the end-of-line, delta and absolute codes are taken as it takes
// them (it reads on until the end-of-picture code or a full picture).
bool runLengthStaysInside8(const PixelData& data) {
    const uint64_t end = data.rowBytes * data.rows;
    uint64_t p = 0, d = 0, line = 0;
    auto next = [&](uint64_t& value) {
        if (p >= data.available) return false;
        value = data.bytes[p++];
        return true;
    };
    while (d < end) {
        uint64_t first, second;
        if (!next(first) || !next(second)) return false;
        if (first != 0) {  // a run of one value
            if (d + first > end) return false;
            d += first;
        } else if (second == 0) {  // end of line
            d = ++line * data.rowBytes;
        } else if (second == 1) {  // end of picture
            return true;
        } else if (second == 2) {  // delta: right, then down
            uint64_t right, down;
            if (!next(right) || !next(down)) return false;
            d += right + down * data.rowBytes;
        } else {  // absolute: that many values, then a pad byte after an odd count
            if (d + second > end || p + second > data.available) return false;
            d += second;
            p += second + second % 2;
        }
    }
    return true;
}

// The loader's 4-bit decoder. Its absolute mode adds one to the data byte
// after each pair of values instead of moving on, so it stays on that byte
// (one further after an odd count), and the next code reads it as changed;
// every step reads and rewrites the output byte under it.
bool runLengthStaysInside4(const PixelData& data) {
    const uint64_t end = data.rowBytes * data.rows;
    std::vector<unsigned char> codes(data.bytes, data.bytes + data.available);
    uint64_t p = 0, d = 0, line = 0;
    int shift = 4;
    auto next = [&](uint64_t& value) {
        if (p >= codes.size()) return false;
        value = codes[p++];
        return true;
    };
    // Writes `count` nibbles from d on; false when one falls past the rows.
    auto writeNibbles = [&](uint64_t count) {
        for (uint64_t i = 0; i < count; ++i) {
            if (d >= end) return false;
            shift -= 4;
            if (shift < 0) {
                shift = 4;
                ++d;
            }
        }
        return true;
    };
    while (d < end) {
        uint64_t first, second;
        if (!next(first) || !next(second)) return false;
        if (first != 0) {
            if (!writeNibbles(first)) return false;
        } else if (second == 0) {
            d = ++line * data.rowBytes;
            shift = 4;
        } else if (second == 1) {
            return true;
        } else if (second == 2) {
            uint64_t right, down;
            if (!next(right) || !next(down)) return false;
            d += right / 2 + down * data.rowBytes;
            shift = right % 2 == 0 ? 4 : 0;
        } else {
            if (p >= codes.size() || !writeNibbles(second)) return false;
            codes[p] = static_cast<unsigned char>(codes[p] + second / 2);
            p += second % 2;
        }
    }
    return true;
}

// Every palette index the loader's converter looks up in uncompressed rows
// (not the row padding) is inside the palette.
bool indicesInsidePalette(const PixelData& data, uint32_t width, uint32_t bitsPerPixel, uint64_t paletteEntries) {
    for (uint64_t row = 0; row < data.rows; ++row) {
        const unsigned char* pixels = data.bytes + row * data.rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t index = bitsPerPixel == 8 ? pixels[x] : (pixels[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
            if (index >= paletteEntries) return false;
        }
    }
    return true;
}

}  // namespace

bool loader_isLoadableBmp(const char* fileName) {
    std::vector<unsigned char> bytes;
    if (!loader_readWholeFile(fileName, largestBmpFile, bytes) || bytes.size() < headerSize) return false;
    if (bytes[0] != 'B' || bytes[1] != 'M') return false;  // the engine would hand it to another loader
    uint32_t dataOffset = readU32(bytes, 10);
    uint32_t width = readU32(bytes, 18);
    uint32_t height = readU32(bytes, 22);  // top-down pictures (a negative height) are not read
    uint32_t bitsPerPixel = readU16(bytes, 28);
    uint32_t compression = readU32(bytes, 30);
    uint32_t dataSize = readU32(bytes, 34);

    // A picture the loader makes an image of, at a size it computes without
    // overflowing.
    if (width == 0 || height == 0 || width > largestSide || height > largestSide ||
        static_cast<uint64_t>(width) * height > largestPixelCount)
        return false;
    bool knownDepth = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
                      bitsPerPixel == 24 || bitsPerPixel == 32;
    bool knownCoding =
        compression == 0 || (compression == 1 && bitsPerPixel == 8) || (compression == 2 && bitsPerPixel == 4);
    if (!knownDepth || !knownCoding) return false;

    // The palette lies between the header and the pixels, and the pixels in
    // the file; the loader reads from its own header size on.
    if (dataOffset < headerSize || dataOffset > bytes.size()) return false;
    uint64_t paletteEntries = (dataOffset - headerSize) / 4;

    // The data size as the loader takes it: rounded up to whole words (in
    // 32 bits, so a value near the top wraps to 0), and when 0, the rest of
    // the file. More than the file holds would be a buffer of unread bytes.
    dataSize += (4 - dataSize % 4) % 4;
    uint64_t rest = bytes.size() - dataOffset;
    if (dataSize == 0) dataSize = static_cast<uint32_t>(rest);
    if (dataSize > rest + 3) return false;

    // Rows as the loader lays them out: whole bytes of pixels, padded to
    // whole words; the run-length decoders write `width` bytes (8 bits) or
    // half of it (4 bits) plus the same padding per row.
    uint64_t pixelBytes = (static_cast<uint64_t>(width) * bitsPerPixel + 7) / 8;
    uint64_t padding = (4 - pixelBytes % 4) % 4;
    PixelData data{bytes.data() + dataOffset, dataSize < rest ? dataSize : rest, pixelBytes + padding, height};
    switch (compression) {
        case 1:
            data.rowBytes = width + padding;
            return paletteEntries >= 256 && runLengthStaysInside8(data);
        case 2:
            data.rowBytes = (width + 1) / 2 + padding;
            return paletteEntries >= 16 && runLengthStaysInside4(data);
        default: {
            // The engine's 16-bit copy steps over each row's padding in
            // pixels, not bytes: every row after the first starts twice the
            // padding further on, and the last one reads only its pixels.
            uint64_t needed = data.rowBytes * data.rows;
            if (bitsPerPixel == 16)
                needed = std::max(needed, (data.rows - 1) * (pixelBytes + 2 * padding) + pixelBytes);
            if (needed > data.available) return false;
            return bitsPerPixel > 8 || bitsPerPixel == 1 ||
                   indicesInsidePalette(data, width, bitsPerPixel, paletteEntries);
        }
    }
}
