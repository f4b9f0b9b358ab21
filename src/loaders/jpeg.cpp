// The check a .jpg file passes before the engine's JPEG loader sees it. That
// loader hands the file to the JPEG library, which runs off the end of its
// buffer on a file cut short; this walks the file's markers and answers
// whether they lead, inside the file, from the start-of-image marker
// through a frame and its scans to the end-of-image marker. A picture made
// of one scan must end right after it: the library reads what follows only
// once the loader holds the decoded rows, and the loader drops them
// without freeing them when that read fails.
//
// When the JPEG library gives up on a picture for a reason not followed
// here (a table it cannot use, say), the engine offers the file to every
// image loader that recognises its contents. Besides the JPEG loader, only
// the TGA loader (by a signature in the last bytes) can take a file that
// starts like a JPEG, and it gives up on the image type it finds there
// (0xFF) before reading any pixels.
#include "loaders/loaders.h"

#include <cstdint>

namespace {

const uint32_t largestSide = 16384;
// The loader counts a row's bytes in 16 bits.
const uint32_t largestRowBytes = 0xFFFF;
const uint64_t largestPixelCount = 64ull * 1024 * 1024;
const size_t largestJpegFile = size_t{256} * 1024 * 1024;

bool isStartOfFrame(unsigned marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressiveFrame(unsigned marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

// Whether a frame header (the bytes after its length) describes a picture
// the loader can make.
bool saneFrame(const unsigned char* header, size_t length) {
    if (length < 6) return false;
    uint32_t height = header[1] << 8 | header[2];
    uint32_t width = header[3] << 8 | header[4];
    unsigned components = header[5];
    // Four bytes a pixel out of a four-component (CMYK) picture, three out of any other.
    uint32_t rowBytes = width * (components == 4 ? 4 : 3);
    return width >= 1 && height >= 1 && width <= largestSide && height <= largestSide && rowBytes <= largestRowBytes &&
           uint64_t(width) * height <= largestPixelCount && components >= 1 && components <= 4 &&
           length == 6 + 3u * components;
}

}  // namespace

bool loader_isLoadableJpg(const char* fileName) {
    std::vector<unsigned char> bytes;
    if (!loader_readWholeFile(fileName, largestJpegFile, bytes)) return false;
    const size_t size = bytes.size();
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    bool frame = false, scan = false;
    bool progressive = false;
    unsigned frameComponents = 0;
    size_t p = 2;
    for (;;) {
        if (p >= size || bytes[p] != 0xFF) return false;
        while (p < size && bytes[p] == 0xFF) ++p;  // fill bytes
        if (p >= size) return false;
        unsigned marker = bytes[p++];
        if (marker == 0xD9) return frame && scan;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD8 || marker == 0x00 || p + 2 > size) return false;
        size_t length = bytes[p] << 8 | bytes[p + 1];
        if (length < 2 || p + length > size) return false;
        if (isStartOfFrame(marker)) {
            if (frame || !saneFrame(&bytes[p + 2], length - 2)) return false;
            frame = true;
            progressive = isProgressiveFrame(marker);
            frameComponents = bytes[p + 7];
        }
        if (marker == 0xDA && (!frame || length < 3)) return false;
        // The library takes a first scan with every component of a
        // sequential frame as the whole picture.
        bool wholePicture = marker == 0xDA && !scan && !progressive && bytes[p + 2] == frameComponents;
        p += length;
        if (marker != 0xDA) continue;
        scan = true;
        // Entropy-coded data runs to the next marker other than a restart
        // marker or a stuffed zero.
        while (p + 1 < size &&
               !(bytes[p] == 0xFF && bytes[p + 1] != 0x00 && (bytes[p + 1] < 0xD0 || bytes[p + 1] > 0xD7)))
            ++p;
        if (p + 1 >= size) return false;
        size_t next = p + 1;
        while (next < size && bytes[next] == 0xFF) ++next;  // fill bytes
        if (wholePicture && (next >= size || bytes[next] != 0xD9)) return false;
    }
}
