// The six sound effects: OpenAL sources at the origin with buffers loaded
// by ALUT. Without a usable audio device the game goes on silently.
#include "sound/sound.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

std::vector<SoundClip*> sounds;

// False when the audio toolkit could not start: nothing is then asked of OpenAL.
static bool audioAvailable = false;

static const char* const soundFiles[] = {
    "sounds/jump.wav", "sounds/walk.wav", "sounds/water.wav", "sounds/alarm.wav", "sounds/pop.wav", "sounds/switch.wav",
};

// The toolkit's start begun by sound_startAudio, and whether it worked
// (read once the thread has been joined).
static std::thread audioStarting;
static bool audioStartWorked = false;

// An exit before sound_init (a window that cannot open) must not leave the
// starting thread running, which would abort the program, nor the device
// it opened.
static void finishEarlyAudioStartAtExit() {
    if (!audioStarting.joinable()) return;
    audioStarting.join();
    if (audioStartWorked) alutExit();
}

void sound_startAudio(char** argv) {
    if (audioStarting.joinable()) return;
    static bool exitRegistered = false;
    if (!exitRegistered) exitRegistered = std::atexit(finishEarlyAudioStartAtExit) == 0;
    audioStarting = std::thread([argv] {
        int argumentCount = 1;
        audioStartWorked = alutInit(&argumentCount, argv) == AL_TRUE;
    });
}

// The early exits (closing the window, a critical error) leave the sounds
// to the end of the process; releasing them there keeps the audio library
// from reporting the device as left open, and frees the clips, which are
// made with or without a device.
static void closeAudioAtExit() {
    if (audioAvailable || !sounds.empty()) sound_cleanup();
}

void sound_init(char** argv) {
    if (audioStarting.joinable()) {
        audioStarting.join();
        audioAvailable = audioStartWorked;
    } else {
        int argumentCount = 1;
        audioAvailable = alutInit(&argumentCount, argv) == AL_TRUE;
    }
    static bool closeRegistered = false;
    if (!closeRegistered) closeRegistered = std::atexit(closeAudioAtExit) == 0;
    for (const char* file : soundFiles) sounds.push_back(sound_load(file));
}

SoundClip* sound_load(const char* fileName) {
    SoundClip* clip = new SoundClip{0, 0};
    if (audioAvailable) {
        alGenSources(1, &clip->source);
        alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(clip->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        clip->buffer = alutCreateBufferFromFile(fileName);
        alSourcei(clip->source, AL_BUFFER, static_cast<ALint>(clip->buffer));
    }
    std::printf("Loaded sound: %s;%u;%u\n", fileName, clip->buffer, clip->source);
    return clip;
}

void sound_play(int number) {
    if (number < 0 || number >= static_cast<int>(sounds.size())) return;
    if (audioAvailable && sounds[number]->source != 0) alSourcePlay(sounds[number]->source);
}

bool sound_isAvailable() { return audioAvailable; }

void sound_cleanup() {
    // The music's source and buffers must go while the device is still open.
    music_cleanup();
    for (SoundClip* clip : sounds) {
        if (audioAvailable) {
            alDeleteSources(1, &clip->source);
            alDeleteBuffers(1, &clip->buffer);
        }
        delete clip;
    }
    sounds.clear();
    if (audioAvailable) alutExit();
    audioAvailable = false;
}
