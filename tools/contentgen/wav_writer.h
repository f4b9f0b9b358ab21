// A small writer of RIFF WAVE files: 16-bit PCM, one channel.
#pragma once

#include <string>
#include <vector>

namespace contentgen {

// Writes samples in [-1, 1] (clamped) at a sample rate. Returns false when
// the file cannot be written.
bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate);

}  // namespace contentgen
