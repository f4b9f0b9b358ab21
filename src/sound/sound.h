// The six sound effects, loaded once at start-up and played by number.
#pragma once

#include <vector>

enum SoundNumber { SOUND_JUMP = 0, SOUND_WALK, SOUND_WATER, SOUND_ALARM, SOUND_POP, SOUND_SWITCH };

struct SoundClip {
    unsigned int buffer;  // OpenAL buffer with the samples, 0 when the file could not be read
    unsigned int source;  // OpenAL source playing the buffer
};

extern std::vector<SoundClip*> sounds;  // owned, indexed by SoundNumber

// Starts the audio toolkit and loads the six sounds in their fixed order.
void sound_init(char** argv);
SoundClip* sound_load(const char* fileName);
void sound_cleanup();

void sound_play(int number);
