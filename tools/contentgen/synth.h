// The music synthesiser: our instruments, each rendering one note as a
// finished voice that fades to silence, and the loop they are mixed into,
// which wraps every tail past its end back to its start so that the music
// plays round without a seam.
#pragma once

#include "contentgen.h"

#include <vector>

namespace contentgen {

const int kMusicRate = 22050;

using Voice = std::vector<float>;

// Equal temperament, A4 (note 69) at 440 Hz.
double noteFrequency(int note);

// One note of an instrument: frequency in Hz, held for `seconds`, velocity
// 0..1. The voice may ring on past `seconds` and always ends at zero.
using Instrument = Voice (*)(double frequency, double seconds, float velocity, Rng& rng);

Voice padVoice(double frequency, double seconds, float velocity, Rng& rng);     // two detuned saws, slow swell
Voice bassVoice(double frequency, double seconds, float velocity, Rng& rng);    // round fingered bass
Voice fluteVoice(double frequency, double seconds, float velocity, Rng& rng);   // breathy flute, late vibrato
Voice malletVoice(double frequency, double seconds, float velocity, Rng& rng);  // wooden bar, rings about a second
Voice bellVoice(double frequency, double seconds, float velocity, Rng& rng);    // glassy two-operator FM bell
Voice harpVoice(double frequency, double seconds, float velocity, Rng& rng);    // plucked string (Karplus-Strong)
Voice kickVoice(double frequency, double seconds, float velocity, Rng& rng);    // soft felt drum; frequency ignored
Voice shakerVoice(double frequency, double seconds, float velocity, Rng& rng);  // seed shaker; frequency ignored

// A loop of fixed length: whatever is added past the end continues at the start.
class Loop {
public:
    explicit Loop(size_t length) : samples(length, 0.0f) {}
    void add(size_t start, const Voice& voice, float gain);
    // Echoes of the whole loop, each `delay` samples after the last and
    // `feedback` times as loud; the first echoes wrap round like the voices.
    void addEchoes(size_t delay, float feedback, int count);
    void mixInto(Loop& other, float gain) const;
    // Scales the loop so that its loudest sample is `peak`.
    void normalise(float peak);
    // Scales the loop to a root-mean-square level, so that parts of
    // different instruments can be balanced by ear-like measures.
    void normaliseLoudness(float level);
    const std::vector<float>& data() const { return samples; }

private:
    std::vector<float> samples;
};

}  // namespace contentgen
