// Our instruments, built from a few wavetable oscillators, an FM pair, a
// plucked-string delay line and filtered noise, and the wrapping loop they
// are mixed into. Every voice ends with a fade, so no note clicks off.
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

const double kPi = 3.141592653589793;
const double kTwoPi = 2 * kPi;

size_t sampleCount(double seconds) { return size_t(std::lround(seconds * kMusicRate)); }

double smoothStep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// 1 while the note is held, then a half cosine down to 0 over `release`.
double releaseCurve(double t, double held, double release) {
    if (t <= held) return 1;
    return t >= held + release ? 0 : 0.5 * (1 + std::cos(kPi * (t - held) / release));
}

// The last `fade` seconds of a voice go linearly to zero, whatever rang there.
void fadeTail(Voice& voice, double fade) {
    const size_t count = std::min(voice.size(), sampleCount(fade));
    for (size_t i = 0; i < count; ++i) voice[voice.size() - 1 - i] *= float(i) / float(count);
}

// One cycle of a waveform from its harmonics' amplitudes, read with linear
// interpolation at a phase counted in cycles.
class Wavetable {
public:
    explicit Wavetable(const std::vector<double>& harmonics) : table(kSize + 1) {
        for (int i = 0; i < kSize; ++i)
            for (size_t h = 0; h < harmonics.size(); ++h)
                table[size_t(i)] += float(harmonics[h] * std::sin(kTwoPi * double(h + 1) * i / kSize));
        table[kSize] = table[0];
    }
    float at(double phase) const {
        const double position = (phase - std::floor(phase)) * kSize;
        const size_t index = size_t(position);
        const float fraction = float(position - double(index));
        return table[index] + (table[index + 1] - table[index]) * fraction;
    }

private:
    static const int kSize = 2048;
    std::vector<float> table;
};

const Wavetable& sine() {
    static const Wavetable table({1.0});
    return table;
}

// Harmonics 1/n^slope up to the highest that stays below `ceiling` Hz, so
// that high notes do not fold back into noise at our sample rate.
std::vector<double> bandLimitedSaw(double frequency, double slope, double ceiling, int most) {
    std::vector<double> harmonics;
    for (int n = 1; n <= most && n * frequency < ceiling; ++n) harmonics.push_back(1.0 / std::pow(n, slope));
    return harmonics;
}

struct OnePoleLowPass {
    double coefficient, state = 0;
    explicit OnePoleLowPass(double cutoff) : coefficient(1 - std::exp(-kTwoPi * cutoff / kMusicRate)) {}
    double step(double in) { return state += coefficient * (in - state); }
};

// Chamberlin state-variable filter, band-pass output.
struct BandPass {
    double low = 0, band = 0;
    double step(double in, double centre, double damping) {
        const double f = 2 * std::sin(kPi * centre / kMusicRate);
        low += f * band;
        const double high = in - low - damping * band;
        band += f * high;
        return band;
    }
};

double noise(Rng& rng) { return rng.unit() * 2 - 1; }

}  // namespace

double noteFrequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

Voice padVoice(double frequency, double seconds, float velocity, Rng& rng) {
    const double attack = 0.7, release = 1.5;
    Voice voice(sampleCount(seconds + release));
    const Wavetable saw(bandLimitedSaw(frequency, 1.3, 7000, 14));
    OnePoleLowPass warmth(1800);
    // Each voice starts its two oscillators and its slow swell somewhere else.
    double phaseA = rng.unit(), phaseB = rng.unit();
    const double swellPhase = rng.unit() * kTwoPi;
    for (size_t i = 0; i < voice.size(); ++i) {
        const double t = double(i) / kMusicRate;
        phaseA += frequency * 1.0029 / kMusicRate;
        phaseB += frequency * 0.9971 / kMusicRate;
        const double tone = warmth.step(0.5 * (saw.at(phaseA) + saw.at(phaseB)));
        const double swell = 1 + 0.1 * std::sin(kTwoPi * 0.25 * t + swellPhase);
        voice[i] = float(velocity * tone * swell * smoothStep(t / attack) * releaseCurve(t, seconds, release));
    }
    return voice;
}

Voice bassVoice(double frequency, double seconds, float velocity, Rng& rng) {
    const double release = 0.12;
    Voice voice(sampleCount(seconds + release));
    static const Wavetable body({1.0, 0.45, 0.18, 0.07});
    double phase = rng.unit();
    for (size_t i = 0; i < voice.size(); ++i) {
        const double t = double(i) / kMusicRate;
        phase += frequency / kMusicRate;
        const double envelope = std::min(1.0, t / 0.008) * (0.55 + 0.45 * std::exp(-t * 5));
        voice[i] = float(velocity * body.at(phase) * envelope * releaseCurve(t, seconds, release));
    }
    return voice;
}

Voice fluteVoice(double frequency, double seconds, float velocity, Rng& rng) {
    const double release = 0.25;
    Voice voice(sampleCount(seconds + release));
    static const Wavetable body({1.0, 0.3, 0.1, 0.04});
    BandPass breath;
    double phase = 0;
    for (size_t i = 0; i < voice.size(); ++i) {
        const double t = double(i) / kMusicRate;
        // The vibrato comes in only once the note has settled, as a player's does.
        const double vibrato = 1 + 0.0045 * smoothStep((t - 0.3) / 0.5) * std::sin(kTwoPi * 5.1 * t);
        phase += frequency * vibrato / kMusicRate;
        const double air =
            breath.step(noise(rng), std::min(2.5 * frequency, 6000.0), 0.5) * (0.05 + 0.25 * std::exp(-t * 30));
        const double envelope = smoothStep(t / 0.07) * releaseCurve(t, seconds, release);
        voice[i] = float(velocity * (body.at(phase) + air) * envelope);
    }
    return voice;
}

Voice malletVoice(double frequency, double, float velocity, Rng&) {
    // A struck bar rings for its own time, however long the note is written.
    Voice voice(sampleCount(1.3));
    for (size_t i = 0; i < voice.size(); ++i) {
        const double t = double(i) / kMusicRate;
        double bar = std::sin(kTwoPi * frequency * t) * std::exp(-t * 3.2);
        bar += 0.3 * std::sin(kTwoPi * 4 * frequency * t) * std::exp(-t * 16);
        if (frequency * 9.9 < 9000) bar += 0.08 * std::sin(kTwoPi * 9.9 * frequency * t) * std::exp(-t * 45);
        voice[i] = float(velocity * bar * std::min(1.0, t / 0.002));
    }
    fadeTail(voice, 0.08);
    return voice;
}

Voice bellVoice(double frequency, double, float velocity, Rng&) {
    Voice voice(sampleCount(2.6));
    const Wavetable& wave = sine();
    double carrier = 0, modulator = 0;
    for (size_t i = 0; i < voice.size(); ++i) {
        const double t = double(i) / kMusicRate;
        // The shimmer of the strike dies long before the tone does.
        const double index = 0.15 + 0.9 * std::exp(-t * 5);
        modulator += 3.5 * frequency / kMusicRate;
        carrier += frequency / kMusicRate;
        const double tone = wave.at(carrier + index * wave.at(modulator) / kTwoPi);
        voice[i] = float(velocity * tone * std::exp(-t * 1.5) * std::min(1.0, t / 0.003));
    }
    fadeTail(voice, 0.15);
    return voice;
}

Voice harpVoice(double frequency, double, float velocity, Rng& rng) {
    const double ring = 2.2, decaySeconds = 1.6;
    Voice voice(sampleCount(ring));
    // The loop's two-point average delays by half a sample; the rest of the
    // period is a fractional delay read with linear interpolation.
    const double period = double(kMusicRate) / frequency, delay = period - 0.5;
    const double loss = std::pow(0.001, 1.0 / (decaySeconds * frequency));
    const size_t excitation = size_t(std::ceil(period));
    // Twice-filtered noise and a few milliseconds' touch make a finger's
    // pluck rather than a pick's click.
    OnePoleLowPass soften(1800), softenMore(1800);
    std::vector<double> string(voice.size(), 0.0);
    auto read = [&](double position) {
        if (position < 0) return 0.0;
        const size_t index = size_t(position);
        const double fraction = position - double(index);
        return string[index] + (index + 1 < string.size() ? (string[index + 1] - string[index]) * fraction : 0.0);
    };
    double blockedIn = 0, blockedOut = 0;
    for (size_t i = 0; i < voice.size(); ++i) {
        const double pluck = i < excitation ? softenMore.step(soften.step(noise(rng))) : 0.0;
        const double fed = read(double(i) - delay), fedEarlier = read(double(i) - delay - 1);
        string[i] = pluck + loss * 0.5 * (fed + fedEarlier);
        // The plucked noise has a little DC; a one-pole high-pass takes it off.
        blockedOut = string[i] - blockedIn + 0.995 * blockedOut;
        blockedIn = string[i];
        voice[i] = float(velocity * 4 * blockedOut * std::min(1.0, double(i) / kMusicRate / 0.005));
    }
    fadeTail(voice, 0.3);
    return voice;
}

Voice kickVoice(double, double, float velocity, Rng&) {
    Voice voice(sampleCount(0.35));
    double phase = 0;
    for (size_t i = 0; i < voice.size(); ++i) {
        const double t = double(i) / kMusicRate;
        phase += (48 + 50 * std::exp(-t * 30)) / kMusicRate;
        voice[i] = float(velocity * std::sin(kTwoPi * phase) * std::exp(-t * 10) * std::min(1.0, t / 0.004));
    }
    fadeTail(voice, 0.05);
    return voice;
}

Voice shakerVoice(double, double, float velocity, Rng& rng) {
    Voice voice(sampleCount(0.09));
    BandPass seeds;
    for (size_t i = 0; i < voice.size(); ++i) {
        const double t = double(i) / kMusicRate;
        const double envelope = std::min(1.0, t / 0.012) * std::exp(-t * 40);
        voice[i] = float(velocity * seeds.step(noise(rng), 5200, 0.8) * envelope);
    }
    fadeTail(voice, 0.02);
    return voice;
}

void Loop::add(size_t start, const Voice& voice, float gain) {
    const size_t length = samples.size();
    for (size_t i = 0; i < voice.size(); ++i) samples[(start + i) % length] += gain * voice[i];
}

void Loop::addEchoes(size_t delay, float feedback, int count) {
    const std::vector<float> dry = samples;
    const size_t length = samples.size();
    float gain = 1;
    for (int echo = 1; echo <= count; ++echo) {
        gain *= feedback;
        const size_t shift = (delay * size_t(echo)) % length;
        for (size_t i = 0; i < length; ++i) samples[(i + shift) % length] += gain * dry[i];
    }
}

void Loop::mixInto(Loop& other, float gain) const { other.add(0, samples, gain); }

void Loop::normalise(float peak) {
    float loudest = 0;
    for (float v : samples) loudest = std::max(loudest, std::fabs(v));
    if (loudest > 0)
        for (float& v : samples) v *= peak / loudest;
}

void Loop::normaliseLoudness(float level) {
    double energy = 0;
    for (float v : samples) energy += double(v) * v;
    const double rms = samples.empty() ? 0 : std::sqrt(energy / double(samples.size()));
    if (rms > 0)
        for (float& v : samples) v = float(v * (level / rms));
}

}  // namespace contentgen
