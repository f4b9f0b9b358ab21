// The six sound effects, synthesised: a rising boing for the jump, two
// footsteps, a splash, a two-tone alarm, a bright pop with a bell ring, and
// the menu's click. All are 16-bit mono at 22050 Hz, short, and start and
// end with a fade so that nothing clicks.
#include "contentgen.h"
#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace contentgen {

namespace {

const int kRate = 22050;
const double kTwoPi = 6.283185307179586;

using Samples = std::vector<float>;

Samples silence(double seconds) { return Samples(size_t(std::lround(seconds * kRate)), 0.0f); }

// Short linear fades at both ends, then the loudest sample scaled to `peak`.
void finish(Samples& s, double fadeIn, double fadeOut, float peak) {
    const size_t in = size_t(fadeIn * kRate), out = size_t(fadeOut * kRate);
    for (size_t i = 0; i < in && i < s.size(); ++i) s[i] *= float(i) / float(in);
    for (size_t i = 0; i < out && i < s.size(); ++i) s[s.size() - 1 - i] *= float(i) / float(out);
    float loudest = 0;
    for (float v : s) loudest = std::max(loudest, std::fabs(v));
    if (loudest > 0)
        for (float& v : s) v *= peak / loudest;
}

// White noise in [-1, 1] from the seeded generator.
float noise(Rng& rng) { return float(rng.unit() * 2 - 1); }

// Chamberlin state-variable filter: a band-pass around a centre frequency.
struct BandPass {
    double low = 0, band = 0;
    float step(float in, double centre, double damping) {
        const double f = 2 * std::sin(3.141592653589793 * centre / kRate);
        low += f * band;
        const double high = in - low - damping * band;
        band += f * high;
        return float(band);
    }
};

// A spring's boing: a sweep upwards with a wobble that dies away.
Samples jump() {
    Samples s = silence(0.36);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double sweep = 170 * std::pow(620.0 / 170.0, std::min(1.0, t / 0.3));
        const double wobble = 1 + 0.12 * std::sin(kTwoPi * 22 * t) * std::exp(-t * 6);
        phase += kTwoPi * sweep * wobble / kRate;
        const double body = std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
        s[i] = float(body * std::exp(-t * 5.5));
    }
    finish(s, 0.004, 0.03, 0.8f);
    return s;
}

// Two soft steps on leaves and earth: a low thump under a burst of rustle.
Samples walk() {
    Samples s = silence(0.5);
    Rng rng(0x57A1u);
    for (double start : {0.01, 0.26}) {
        BandPass rustle;
        const size_t first = size_t(start * kRate);
        for (size_t i = first; i < s.size() && i < first + size_t(0.16 * kRate); ++i) {
            const double t = double(i - first) / kRate;
            const double attack = std::min(1.0, t / 0.006);
            const double thump = std::sin(kTwoPi * (95 - 120 * t) * t) * std::exp(-t * 45);
            const double leaves = rustle.step(noise(rng), 900 + 500 * std::exp(-t * 30), 0.9) * std::exp(-t * 28);
            s[i] += float(attack * (0.9 * thump + 0.8 * leaves));
        }
    }
    finish(s, 0.002, 0.03, 0.7f);
    return s;
}

// A splash: a burst of filtered noise falling in pitch, then a few bubbles.
Samples water() {
    Samples s = silence(0.62);
    Rng rng(0xB0B5u);
    BandPass body;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double envelope = std::min(1.0, t / 0.01) * std::exp(-t * 7);
        s[i] = float(body.step(noise(rng), 2600 * std::exp(-t * 3.5) + 300, 0.6) * envelope);
    }
    for (int bubble = 0; bubble < 7; ++bubble) {
        const double start = 0.08 + 0.45 * rng.unit(), pitch = 700 + 900 * rng.unit();
        const size_t first = size_t(start * kRate);
        double phase = 0;
        for (size_t i = first; i < s.size() && i < first + size_t(0.05 * kRate); ++i) {
            const double t = double(i - first) / kRate;
            phase += kTwoPi * pitch * (1 + t * 18) / kRate;
            s[i] += float(0.35 * std::sin(phase) * std::sin(3.141592653589793 * t / 0.05) * std::exp(-t * 30));
        }
    }
    finish(s, 0.003, 0.06, 0.75f);
    return s;
}

// Two tones taking turns, each a soft square wave (odd partials only).
Samples alarm() {
    Samples s = silence(0.8);
    const double toneLength = 0.1, blend = 0.006;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const int tone = int(t / toneLength);
        const double into = t - tone * toneLength;
        const double pitch = (tone & 1) ? 660 : 880;
        phase += kTwoPi * pitch / kRate;
        const double square =
            std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5 + std::sin(7 * phase) / 7;
        // Each tone swells in and out, so the changes of pitch do not click.
        const double gate = std::min(1.0, std::min(into, toneLength - into) / blend);
        s[i] = float(square * gate);
    }
    finish(s, 0.004, 0.02, 0.6f);
    return s;
}

// A cork-like pop followed by a bright bell: collecting something.
Samples pop() {
    Samples s = silence(0.32);
    double popPhase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        popPhase += kTwoPi * (400 + 1100 * std::exp(-t * 120)) / kRate;
        const double popPart = std::sin(popPhase) * std::exp(-t * 70);
        const double b = std::max(0.0, t - 0.015);
        const double bell = (std::sin(kTwoPi * 1568 * b) + 0.5 * std::sin(kTwoPi * 3136 * b) * std::exp(-b * 8) +
                             0.25 * std::sin(kTwoPi * 4720 * b) * std::exp(-b * 14)) *
                            std::exp(-b * 11) * (t > 0.015 ? std::min(1.0, b / 0.002) : 0.0);
        s[i] = float(0.8 * popPart + 0.6 * bell);
    }
    finish(s, 0.002, 0.04, 0.75f);
    return s;
}

// A dry, short click for the menu.
Samples menuSwitch() {
    Samples s = silence(0.1);
    Rng rng(0xC11Cu);
    BandPass tick;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double first = std::sin(kTwoPi * 1900 * t) * std::exp(-t * 160);
        const double second = t > 0.03 ? std::sin(kTwoPi * 1400 * (t - 0.03)) * std::exp(-(t - 0.03) * 180) * 0.6 : 0.0;
        const double grit = tick.step(noise(rng), 3500, 0.7) * std::exp(-t * 220);
        s[i] = float(first + second + 0.5 * grit);
    }
    finish(s, 0.001, 0.02, 0.6f);
    return s;
}

void writeSound(const std::string& path, const Samples& samples) {
    bool written = false;
    try {
        written = writeWav(path, samples, kRate);
    } catch (const std::exception& failure) {
        throw std::runtime_error("cannot write " + path + ": " + failure.what());
    }
    if (!written) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void generateSounds(const std::string& dataDir) {
    const std::string folder = dataDir + "/sounds/";
    writeSound(folder + "jump.wav", jump());
    writeSound(folder + "walk.wav", walk());
    writeSound(folder + "water.wav", water());
    writeSound(folder + "alarm.wav", alarm());
    writeSound(folder + "pop.wav", pop());
    writeSound(folder + "switch.wav", menuSwitch());
}

}  // namespace contentgen
