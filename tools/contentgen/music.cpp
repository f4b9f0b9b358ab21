// The game's music: a calm menu theme and two level themes (a sunny meadow
// and a night hollow), each composed here as a chord per bar, a bass line, a
// melody and an accompaniment, played by the instruments of synth.cpp into a
// loop that wraps round without a seam. 16-bit mono at 22050 Hz, like the
// sounds, and quiet enough to sit under them.
#include "contentgen.h"
#include "synth.h"
#include "wav_writer.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace contentgen {

namespace {

// Where a theme's parts land in time. Beats are counted from the loop's start.
struct Meter {
    int beatsPerMinute;
    int beatsPerBar;
    int bars;
    size_t samplesPerBeat() const { return size_t(kMusicRate * 60 / beatsPerMinute); }
    size_t length() const { return samplesPerBeat() * size_t(beatsPerBar * bars); }
    size_t at(double beat) const { return size_t(std::llround(beat * double(samplesPerBeat()))); }
    double seconds(double beats) const { return beats * 60.0 / beatsPerMinute; }
};

struct Note {
    double beat;   // start
    double beats;  // held for
    int pitch;     // note number, 69 = A4
    float velocity;
};

struct Chord {
    int root;                    // pitch class, 0 = C
    std::vector<int> intervals;  // semitones above the root, the root included
};

int pitchClass(const std::string& text, size_t& at) {
    static const int naturals[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (at >= text.size() || text[at] < 'A' || text[at] > 'G') throw std::runtime_error("music: bad note in " + text);
    int pitch = naturals[text[at++] - 'A'];
    if (at < text.size() && text[at] == '#')
        pitch += 1, ++at;
    else if (at < text.size() && text[at] == 'b')
        pitch += 11, ++at;
    return pitch % 12;
}

// "F#m7", "Gmaj7", "Asus4", "E7", "C".
Chord parseChord(const std::string& symbol) {
    size_t at = 0;
    Chord chord{pitchClass(symbol, at), {}};
    const std::string quality = symbol.substr(at);
    if (quality == "")
        chord.intervals = {0, 4, 7};
    else if (quality == "m")
        chord.intervals = {0, 3, 7};
    else if (quality == "7")
        chord.intervals = {0, 4, 7, 10};
    else if (quality == "maj7")
        chord.intervals = {0, 4, 7, 11};
    else if (quality == "m7")
        chord.intervals = {0, 3, 7, 10};
    else if (quality == "sus4")
        chord.intervals = {0, 5, 7};
    else
        throw std::runtime_error("music: unknown chord " + symbol);
    return chord;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> list;
    for (std::string word; in >> word;) list.push_back(word);
    return list;
}

// A melody as "A4:2 D5:2 F#5:3 E5:1 | ...": note and octave, or r for a
// rest, and a length in eighths; bars between bars lines, each checked to
// be full so that a slip in the writing cannot shift the rest of the tune.
std::vector<Note> melody(const Meter& meter, int firstBar, const std::string& text, float velocity) {
    std::vector<Note> notes;
    double beat = double(firstBar * meter.beatsPerBar), barStart = beat;
    for (const std::string& word : words(text + " |")) {
        if (word == "|") {
            if (beat - barStart != meter.beatsPerBar)
                throw std::runtime_error("music: a bar of the wrong length in " + text);
            barStart = beat;
            continue;
        }
        const size_t colon = word.find(':');
        if (colon == std::string::npos) throw std::runtime_error("music: no length in " + word);
        const double beats = std::stod(word.substr(colon + 1)) / 2;
        if (word[0] != 'r') {
            size_t at = 0;
            const int pitch = pitchClass(word, at);
            const int octave = std::stoi(word.substr(at, colon - at));
            notes.push_back({beat, beats, 12 * (octave + 1) + pitch, velocity});
        }
        beat += beats;
    }
    return notes;
}

// The note of a pitch class that falls in [low, low + 12).
int placed(int pitchClassValue, int low) { return low + ((pitchClassValue - low) % 12 + 12) % 12; }

// Held chords in close position around middle C, so that each chord moves
// to the next by small steps; a chord repeated in the next bar is held on.
std::vector<Note> heldChords(const Meter& meter, const std::vector<std::string>& symbols, float velocity) {
    std::vector<Note> notes;
    for (size_t bar = 0; bar < symbols.size();) {
        size_t end = bar + 1;
        while (end < symbols.size() && symbols[end] == symbols[bar]) ++end;
        const Chord chord = parseChord(symbols[bar]);
        for (int interval : chord.intervals)
            notes.push_back({double(bar * size_t(meter.beatsPerBar)), double((end - bar) * size_t(meter.beatsPerBar)),
                             placed(chord.root + interval, 57), velocity});
        bar = end;
    }
    return notes;
}

// A repeating figure per bar: at `beat`, for `beats`, `above` semitones over the chord's root.
struct Step {
    double beat;
    double beats;
    int above;
    float velocity;
};

std::vector<Note> bassLine(const Meter& meter, const std::vector<std::string>& symbols,
                           const std::vector<Step>& figure) {
    std::vector<Note> notes;
    for (size_t bar = 0; bar < symbols.size(); ++bar) {
        const int root = placed(parseChord(symbols[bar]).root, 36);
        for (const Step& step : figure)
            notes.push_back(
                {double(bar * size_t(meter.beatsPerBar)) + step.beat, step.beats, root + step.above, step.velocity});
    }
    return notes;
}

// Eighths walking up and down the chord's notes (and the root an octave up)
// from `low`, in the order of `pattern`; the loudness varies a little, as
// a hand's would.
std::vector<Note> arpeggio(const Meter& meter, const std::vector<std::string>& symbols, const std::vector<int>& pattern,
                           int low, Rng& rng) {
    std::vector<Note> notes;
    for (size_t bar = 0; bar < symbols.size(); ++bar) {
        const Chord chord = parseChord(symbols[bar]);
        const int root = placed(chord.root, low);
        std::vector<int> tones;
        for (int interval : chord.intervals) tones.push_back(root + interval);
        tones.push_back(root + 12);
        for (size_t i = 0; i < pattern.size(); ++i)
            notes.push_back({double(bar * size_t(meter.beatsPerBar)) + 0.5 * double(i), 0.5,
                             tones[size_t(pattern[i]) % tones.size()], float(0.75 + 0.25 * rng.unit())});
    }
    return notes;
}

// Unpitched hits at the same places in every bar.
std::vector<Note> rhythm(const Meter& meter, const std::vector<Step>& figure) {
    std::vector<Note> notes;
    for (int bar = 0; bar < meter.bars; ++bar)
        for (const Step& step : figure)
            notes.push_back({double(bar * meter.beatsPerBar) + step.beat, step.beats, 0, step.velocity});
    return notes;
}

// One instrument's part, rendered on its own loop and brought to a common
// loudness, so that the mix below balances parts rather than raw samples.
Loop part(const Meter& meter, Instrument instrument, const std::vector<Note>& notes, uint32_t seed) {
    Loop loop(meter.length());
    Rng rng(seed);
    for (const Note& note : notes)
        loop.add(meter.at(note.beat),
                 instrument(noteFrequency(note.pitch), meter.seconds(note.beats), note.velocity, rng), 1.0f);
    loop.normaliseLoudness(0.1f);
    return loop;
}

void checkMeter(const Meter& meter, size_t chords) {
    if (size_t(kMusicRate * 60) % size_t(meter.beatsPerMinute) != 0 || chords != size_t(meter.bars))
        throw std::runtime_error("music: a theme whose beats or bars do not fit its loop");
}

// D major, slow: warm pads, a harp rippling through each chord, a flute tune.
std::vector<float> menuTheme() {
    const Meter meter{72, 4, 16};
    const std::vector<std::string> chords =
        words("Dmaj7 Bm7 Gmaj7 A Dmaj7 Bm7 Em7 A Gmaj7 A F#m7 Bm7 Em7 Gmaj7 Asus4 A");
    checkMeter(meter, chords.size());
    Rng hand(0xA3B1u);
    const std::vector<Note> tune = melody(meter, 0,
                                          "A4:2 D5:2 F#5:3 E5:1 | D5:4 B4:4 | B4:2 D5:2 G5:3 F#5:1 | E5:6 r:2 | "
                                          "A4:2 D5:2 F#5:3 A5:1 | B5:4 A5:2 F#5:2 | G5:3 F#5:1 E5:2 D5:2 | E5:6 r:2 | "
                                          "D6:4 B5:2 G5:2 | C#6:4 A5:2 E5:2 | F#5:3 E5:1 F#5:2 A5:2 | B5:6 r:2 | "
                                          "G5:3 F#5:1 E5:2 G5:2 | F#5:2 D5:2 B4:4 | E5:2 D5:2 E5:4 | C#5:6 r:2",
                                          0.8f);

    Loop mix(meter.length());
    part(meter, padVoice, heldChords(meter, chords, 0.7f), 0x11u).mixInto(mix, 0.55f);
    part(meter, bassVoice, bassLine(meter, chords, {{0, 2, 0, 0.9f}, {2, 2, 7, 0.7f}}), 0x12u).mixInto(mix, 0.6f);
    Loop harp = part(meter, harpVoice, arpeggio(meter, chords, {0, 1, 2, 3, 4, 3, 2, 1}, 62, hand), 0x13u);
    harp.addEchoes(meter.at(0.75), 0.3f, 3);
    harp.mixInto(mix, 0.35f);
    Loop flute = part(meter, fluteVoice, tune, 0x14u);
    flute.addEchoes(meter.at(1.5), 0.25f, 2);
    flute.mixInto(mix, 0.6f);
    mix.normalise(0.5f);
    return mix.data();
}

// G major, walking pace: a mallet tune over a plucked bass, a soft drum and
// a shaker; the last section hands the tune to the flute.
std::vector<float> meadowTheme() {
    const Meter meter{90, 4, 24};
    const std::vector<std::string> chords = words("G Em C D G Em Am D C D Bm Em C D G G Em C G D Em C Am7 D7");
    checkMeter(meter, chords.size());
    const std::vector<Note> mallets =
        melody(meter, 0,
               "D5:2 G5:2 B5:2 A5:2 | G5:3 E5:1 B4:4 | C5:2 E5:2 G5:2 E5:2 | F#5:4 A5:2 F#5:2 | "
               "D5:2 G5:2 B5:2 D6:2 | B5:3 G5:1 E5:4 | A5:2 C6:2 B5:2 A5:2 | F#5:6 r:2 | "
               "E5:3 G5:1 C6:4 | A5:3 F#5:1 D5:4 | D5:2 F#5:2 B5:2 A5:2 | G5:4 E5:2 r:2 | "
               "E5:2 G5:2 C6:2 B5:2 | A5:2 F#5:2 D5:2 E5:2 | D5:4 B4:2 D5:2 | G4:6 r:2",
               0.9f);
    const std::vector<Note> flute =
        melody(meter, 16,
               "B4:4 E5:4 | G5:4 E5:4 | D5:4 B4:2 D5:2 | A4:6 r:2 | "
               "B4:2 E5:2 G5:2 B5:2 | C6:4 G5:4 | A5:2 G5:2 E5:2 C5:2 | F#5:2 A5:2 C6:2 A5:2",
               0.8f);

    Loop mix(meter.length());
    part(meter, padVoice, heldChords(meter, chords, 0.6f), 0x21u).mixInto(mix, 0.4f);
    part(meter, bassVoice,
         bassLine(meter, chords,
                  {{0, 1.5, 0, 0.9f}, {1.5, 0.5, 0, 0.6f}, {2, 1, 7, 0.8f}, {3, 0.5, 12, 0.6f}, {3.5, 0.5, 7, 0.6f}}),
         0x22u)
        .mixInto(mix, 0.6f);
    Loop lead = part(meter, malletVoice, mallets, 0x23u);
    lead.addEchoes(meter.at(0.75), 0.25f, 2);
    lead.mixInto(mix, 0.6f);
    part(meter, fluteVoice, flute, 0x24u).mixInto(mix, 0.3f);
    part(meter, kickVoice, rhythm(meter, {{0, 1, 0, 0.9f}, {2, 1, 0, 0.6f}}), 0x25u).mixInto(mix, 0.35f);
    part(meter, shakerVoice,
         rhythm(meter, {{0, 0.5, 0, 0.3f},
                        {0.5, 0.5, 0, 0.8f},
                        {1, 0.5, 0, 0.3f},
                        {1.5, 0.5, 0, 0.8f},
                        {2, 0.5, 0, 0.3f},
                        {2.5, 0.5, 0, 0.8f},
                        {3, 0.5, 0, 0.3f},
                        {3.5, 0.5, 0, 0.8f}}),
         0x26u)
        .mixInto(mix, 0.12f);
    mix.normalise(0.5f);
    return mix.data();
}

// A minor in three, unhurried: bells with a long echo over a slow harp and
// long-held pads, for the darker levels.
std::vector<float> hollowTheme() {
    const Meter meter{84, 3, 24};
    const std::vector<std::string> chords = words("Am Am F F C C G G Am Am Dm Dm F G E E F F C C Dm Dm E7 E7");
    checkMeter(meter, chords.size());
    Rng hand(0xB7C2u);
    const std::vector<Note> bells = melody(
        meter, 0,
        "E5:4 A5:2 | G5:2 E5:4 | F5:4 A5:2 | C6:4 A5:2 | G5:4 E5:2 | C5:6 | D5:4 G5:2 | B4:4 D5:2 | "
        "C5:2 E5:2 A5:2 | B5:4 A5:2 | F5:4 D5:2 | A5:4 F5:2 | E5:2 F5:2 A5:2 | G5:4 D5:2 | G#5:4 B5:2 | E5:4 r:2 | "
        "A5:4 C6:2 | A5:6 | G5:4 E5:2 | E5:6 | D5:2 F5:2 A5:2 | F5:4 E5:2 | B4:4 D5:2 | G#4:4 B4:2",
        0.8f);

    Loop mix(meter.length());
    part(meter, padVoice, heldChords(meter, chords, 0.7f), 0x31u).mixInto(mix, 0.6f);
    part(meter, bassVoice, bassLine(meter, chords, {{0, 2, 0, 0.85f}, {2, 1, 7, 0.6f}}), 0x32u).mixInto(mix, 0.55f);
    Loop harp = part(meter, harpVoice, arpeggio(meter, chords, {0, 1, 2, 3, 2, 1}, 57, hand), 0x33u);
    harp.mixInto(mix, 0.3f);
    Loop lead = part(meter, bellVoice, bells, 0x34u);
    lead.addEchoes(meter.at(1.5), 0.35f, 3);
    lead.mixInto(mix, 0.6f);
    mix.normalise(0.5f);
    return mix.data();
}

void writeTheme(const std::string& path, const std::vector<float>& samples) {
    bool written = false;
    try {
        written = writeWav(path, samples, kMusicRate);
    } catch (const std::exception& failure) {
        throw std::runtime_error("cannot write " + path + ": " + failure.what());
    }
    if (!written) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void generateMusic(const std::string& dataDir) {
    const std::string folder = dataDir + "/music/";
    writeTheme(folder + "menu.wav", menuTheme());
    writeTheme(folder + "meadow.wav", meadowTheme());
    writeTheme(folder + "hollow.wav", hollowTheme());
}

}  // namespace contentgen
