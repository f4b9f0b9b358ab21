// The six sound effects, loaded once at start-up and played by number.
#pragma once

#include <string>
#include <vector>

enum SoundNumber { SOUND_JUMP = 0, SOUND_WALK, SOUND_WATER, SOUND_ALARM, SOUND_POP, SOUND_SWITCH };

struct SoundClip {
    unsigned int buffer;  // OpenAL buffer with the samples, 0 when the file could not be read
    unsigned int source;  // OpenAL source playing the buffer
};

extern std::vector<SoundClip*> sounds;  // owned, indexed by SoundNumber

// Starts the audio toolkit on a thread of its own, so that opening the
// audio device overlaps opening the window; sound_init takes it up. Without
// this call sound_init starts the toolkit itself.
void sound_startAudio(char** argv);
// Starts the audio toolkit (or waits for sound_startAudio's start) and
// loads the six sounds in their fixed order.
void sound_init(char** argv);
SoundClip* sound_load(const char* fileName);
void sound_cleanup();

bool sound_isAvailable();  // the audio toolkit started: there is a device to play on

void sound_play(int number);

// Background music, on one looping source of its own apart from the six
// effects. Naming the theme that already plays lets it go on undisturbed.
extern unsigned int musicSource;  // OpenAL source of the music, 0 until the first theme with a device
extern bool musicMuted;           // M turned the music off, for the rest of the run
extern std::string musicTheme;    // file of the theme playing (silently while muted), "" when none

int music_volume();  // "musicVolume" of config.xml, 0 to 100; 60 for files without it
const char* music_themeForLevel(int level);
// Reads one level theme not read yet into its buffer, silently; false when
// there is none left or no device. The menu calls it while it waits.
bool music_loadNextLevelTheme();
void music_play(const char* fileName);
void music_stop();
void music_cleanup();  // called by sound_cleanup, before the audio device closes

void music_toggleMute();
// The pause holds the music where it is, and lets it go on from there.
void music_pause(bool paused);
void music_followMuteKey(bool keyDown);  // each frame: toggles when the key goes down
