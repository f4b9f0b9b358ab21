// Background music: the themes the content generator renders as seamless
// loops, played on one looping OpenAL source of the music's own at the
// volume config.xml asks for. Without a device, or without a theme's file,
// the game goes on in silence after one warning line.
#include "sound/sound.h"

#include "settings/settings.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <cstdio>
#include <map>
#include <set>

unsigned int musicSource = 0;
bool musicMuted = false;
std::string musicTheme;

// The music of the whole run: every theme loaded so far (buffer 0 for a file
// that could not be read), kept until music_cleanup.
static std::map<std::string, ALuint> themeBuffers;
// Themes whose file could not be read and that were asked to play: their
// warning is printed once, when they would first have been heard.
static std::set<std::string> themesWarnedOf;
static const char* const levelThemes[] = {"music/meadow.wav", "music/hollow.wav"};
static bool deviceWarningGiven = false;
static bool muteKeyWasDown = false;
static bool musicPaused = false;

int music_volume() {
    int volume = settings_get(SETTING_MUSIC_VOLUME);
    return volume < 0 ? 0 : volume > 100 ? 100 : volume;
}

// Levels come in groups of three, each group with the other theme: the
// meadow's tune for the first, the hollow's for the next, and so on.
const char* music_themeForLevel(int level) {
    int group = level > 0 ? (level - 1) / 3 : 0;
    return levelThemes[group % 2];
}

static ALuint loadTheme(const std::string& fileName) {
    std::map<std::string, ALuint>::const_iterator known = themeBuffers.find(fileName);
    if (known != themeBuffers.end()) return known->second;
    ALuint buffer = alutCreateBufferFromFile(fileName.c_str());
    themeBuffers[fileName] = buffer;
    return buffer;
}

static ALuint themeBuffer(const std::string& fileName) {
    ALuint buffer = loadTheme(fileName);
    if (buffer == AL_NONE && themesWarnedOf.insert(fileName).second)
        std::printf("Warning: cannot read the music %s, it stays silent\n", fileName.c_str());
    return buffer;
}

bool music_loadNextLevelTheme() {
    if (!sound_isAvailable()) return false;
    for (const char* theme : levelThemes)
        if (themeBuffers.count(theme) == 0) {
            loadTheme(theme);
            return true;
        }
    return false;
}

static bool makeSource() {
    if (musicSource != 0) return true;
    alGetError();
    alGenSources(1, &musicSource);
    if (alGetError() != AL_NO_ERROR) {
        musicSource = 0;
        return false;
    }
    alSource3f(musicSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcei(musicSource, AL_LOOPING, AL_TRUE);
    return true;
}

static ALuint playingBuffer() {
    ALint buffer = 0;
    if (musicSource != 0) alGetSourcei(musicSource, AL_BUFFER, &buffer);
    return static_cast<ALuint>(buffer);
}

void music_play(const char* fileName) {
    if (musicTheme == fileName) return;
    musicTheme = fileName;
    if (!sound_isAvailable() || !makeSource()) {
        if (!deviceWarningGiven) std::printf("Warning: no audio device, the music stays silent\n");
        deviceWarningGiven = true;
        return;
    }
    alSourceStop(musicSource);
    alSourcei(musicSource, AL_BUFFER, static_cast<ALint>(themeBuffer(musicTheme)));
    alSourcef(musicSource, AL_GAIN, static_cast<float>(music_volume()) / 100.0f);
    if (!musicMuted && !musicPaused && playingBuffer() != 0) alSourcePlay(musicSource);
}

void music_stop() {
    musicTheme.clear();
    if (musicSource != 0) alSourceStop(musicSource);
}

void music_cleanup() {
    musicTheme.clear();
    if (musicSource != 0) {
        alSourceStop(musicSource);
        alSourcei(musicSource, AL_BUFFER, 0);
        alDeleteSources(1, &musicSource);
        musicSource = 0;
    }
    for (const std::pair<const std::string, ALuint>& theme : themeBuffers)
        if (theme.second != 0) alDeleteBuffers(1, &theme.second);
    themeBuffers.clear();
    themesWarnedOf.clear();
}

// A muted theme pauses, so that turning the music on again goes on from there.
void music_toggleMute() {
    musicMuted = !musicMuted;
    if (musicSource == 0 || musicTheme.empty() || playingBuffer() == 0) return;
    if (musicMuted)
        alSourcePause(musicSource);
    else if (!musicPaused)
        alSourcePlay(musicSource);
}

void music_pause(bool paused) {
    if (paused == musicPaused) return;
    musicPaused = paused;
    if (musicSource == 0 || musicTheme.empty() || musicMuted || playingBuffer() == 0) return;
    if (paused)
        alSourcePause(musicSource);
    else
        alSourcePlay(musicSource);
}

void music_followMuteKey(bool keyDown) {
    if (keyDown && !muteKeyWasDown) music_toggleMute();
    muteKeyWasDown = keyDown;
}
