// RIFF WAVE output: a "fmt " chunk for 16-bit mono PCM and one "data" chunk,
// every number little-endian whatever the machine.
#include "wav_writer.h"

#include "contentgen.h"

#include <cmath>
#include <cstdint>
#include <fstream>

namespace contentgen {

static void put16(std::vector<unsigned char>& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

static void put32(std::vector<unsigned char>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

static void putTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<unsigned char> out;
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // one channel
    put32(out, uint32_t(sampleRate));
    put32(out, uint32_t(sampleRate) * 2);  // bytes per second
    put16(out, 2);                         // bytes per frame
    put16(out, 16);                        // bits per sample
    putTag(out, "data");
    put32(out, dataBytes);
    for (float sample : samples) {
        const float clamped = sample < -1 ? -1 : (sample > 1 ? 1 : sample);
        put16(out, uint32_t(uint16_t(int16_t(std::lround(clamped * 32767.0f)))));
    }
    makeParentFolders(path);
    std::ofstream file(path, std::ios::binary);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(file);
}

}  // namespace contentgen
