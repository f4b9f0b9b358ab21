// Sound effects: the load lines, a missing file, a sound that really reaches
// the output (openal-soft writing a WAV file), and a machine without audio.
// Music: its own looping source, a theme named again going on, the volume
// setting, the mute key, and missing themes or device.
#include "fixtures.h"

#include "settings/settings.h"
#include "sound/sound.h"

#include <AL/al.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using testing::ExitedWithCode;

namespace {

// A short 16-bit mono tone.
std::string toneWav(int samples = 4410) {
    const int rate = 22050;
    auto le = [](uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    std::string data;
    for (int i = 0; i < samples; ++i)
        data += le(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(i * 2 * M_PI * 440 / rate))), 2);
    return "RIFF" + le(36 + data.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(rate, 4) +
           le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(data.size(), 4) + data;
}

// Samples written so far by openal-soft's wave output (16-bit mono); its
// header sizes are fixed only when the device closes, so read to the end.
std::vector<int16_t> capturedSamples(const std::string& path) {
    std::string bytes = readFile(path);
    size_t data = bytes.find("data");
    std::vector<int16_t> samples;
    if (data == std::string::npos) return samples;
    for (size_t i = data + 8; i + 1 < bytes.size(); i += 2)
        samples.push_back(
            static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    return samples;
}

bool anySound(const std::vector<int16_t>& samples, size_t from = 0) {
    for (size_t i = from; i < samples.size(); ++i)
        if (std::abs(samples[i]) > 100) return true;
    return false;
}

// openal-soft reads its configuration once per process, so every case
// writes to the same capture file, outside the cases' own folders.
struct CaptureFiles {
    std::string folder =
        (std::filesystem::temp_directory_path() / ("ambergrove_sound_" + std::to_string(getpid()))).string();
    std::string wav = folder + "/out.wav";
    std::string conf = folder + "/alsoft.conf";
    CaptureFiles() {
        std::filesystem::create_directories(folder);
        std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\nfrequency=22050\n"
                               "[wave]\nfile="
                            << wav << "\n";
    }
    ~CaptureFiles() { std::filesystem::remove_all(folder); }
};
const CaptureFiles captureFiles;

class SoundTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"jump", "walk", "water", "alarm", "switch"})
            writeFile(std::string("sounds/") + name + ".wav", toneWav());  // no pop.wav
        setenv("ALSOFT_CONF", captureFiles.conf.c_str(), 1);
    }
    TemporaryWorkingFolder folder;
    std::string wavPath = captureFiles.wav;
    char programName[16] = "sound_test";
    char* arguments[2] = {programName, nullptr};
};

// Whether the toolkit starts in sound_init or was started ahead on its own
// thread (as the game does while its window opens), the same.
TEST_F(SoundTest, LoadsTheSixSoundsInOrderAndPlaysThemIntoTheOutput) {
    for (bool startedAhead : {false, true}) {
        SCOPED_TRACE(startedAhead ? "started ahead" : "started by sound_init");
        if (startedAhead) sound_startAudio(arguments);
        testing::internal::CaptureStdout();
        sound_init(arguments);
        std::string lines = testing::internal::GetCapturedStdout();
        ASSERT_EQ(sounds.size(), 6u);

        const char* order[] = {"jump", "walk", "water", "alarm", "pop", "switch"};
        std::string expected;
        for (int i = 0; i < 6; ++i)
            expected += "Loaded sound: sounds/" + std::string(order[i]) + ".wav;" + std::to_string(sounds[i]->buffer) +
                        ";" + std::to_string(sounds[i]->source) + "\n";
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(sounds[SOUND_POP]->buffer, 0u) << "a missing file gives no buffer";
        for (int i : {SOUND_JUMP, SOUND_WALK, SOUND_WATER, SOUND_ALARM, SOUND_SWITCH}) EXPECT_NE(sounds[i]->buffer, 0u);

        // The silent pop leaves the output silent; the switch sound reaches it.
        sound_play(SOUND_POP);
        sound_play(42);  // no such sound: nothing happens
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<int16_t> before = capturedSamples(wavPath);
        EXPECT_FALSE(anySound(before));
        sound_play(SOUND_SWITCH);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_TRUE(anySound(capturedSamples(wavPath), before.size()));

        sound_cleanup();
        EXPECT_TRUE(sounds.empty());
    }
}

// A window that cannot open ends the game before the sounds load: the
// start begun ahead must not turn that exit into an abort.
TEST_F(SoundTest, AnExitBeforeTheSoundsLoadEndsNormallyAfterAStartAhead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            sound_startAudio(arguments);
            std::exit(3);
        },
        ExitedWithCode(3), "");
}

TEST_F(SoundTest, WithoutAnAudioDeviceTheGameGoesOnSilently) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            unsetenv("ALSOFT_CONF");
            testing::internal::CaptureStdout();
            sound_init(arguments);
            std::string lines = testing::internal::GetCapturedStdout();
            sound_play(SOUND_SWITCH);
            std::fprintf(stderr, "%s", lines.c_str());
            // Ended early, with no cleanup: the clips still go with the
            // process (the checking build's leak checker reported them).
            std::exit(0);
        },
        ExitedWithCode(0),
        testing::Eq("Loaded sound: sounds/jump.wav;0;0\nLoaded sound: sounds/walk.wav;0;0\n"
                    "Loaded sound: sounds/water.wav;0;0\nLoaded sound: sounds/alarm.wav;0;0\n"
                    "Loaded sound: sounds/pop.wav;0;0\nLoaded sound: sounds/switch.wav;0;0\n"));
}

// ---------------------------------------------------------------- music

class MusicTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        settings_create(100);
        writeFile("music/first.wav", toneWav(22050));
        writeFile("music/second.wav", toneWav(11025));
    }
    void TearDown() override {
        sound_cleanup();
        musicMuted = false;
    }
    // Starts the audio with the six effects, their load lines kept out of the way.
    void startAudio() {
        testing::internal::CaptureStdout();
        sound_init(arguments);
        testing::internal::GetCapturedStdout();
    }
    static ALint sourceValue(ALenum property) {
        ALint value = 0;
        alGetSourcei(musicSource, property, &value);
        return value;
    }
    static float gain() {
        float value = -1;
        alGetSourcef(musicSource, AL_GAIN, &value);
        return value;
    }
};

TEST_F(MusicTest, AThemeLoopsOnASourceOfItsOwnAndReachesTheOutput) {
    startAudio();
    music_play("music/first.wav");
    ASSERT_NE(musicSource, 0u);
    for (SoundClip* clip : sounds) EXPECT_NE(clip->source, musicSource);
    EXPECT_EQ(sourceValue(AL_LOOPING), AL_TRUE);
    EXPECT_EQ(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
    for (SoundClip* clip : sounds) {
        ALint state = 0;
        alGetSourcei(clip->source, AL_SOURCE_STATE, &state);
        EXPECT_NE(state, AL_PLAYING) << "an effect plays with the music";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(anySound(capturedSamples(wavPath)));
    EXPECT_EQ(musicTheme, "music/first.wav");
}

TEST_F(MusicTest, NamingThePlayingThemeAgainLetsItGoOnAndAnotherThemeStartsAfresh) {
    startAudio();
    music_play("music/first.wav");
    ALint firstBuffer = sourceValue(AL_BUFFER);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ALint before = sourceValue(AL_SAMPLE_OFFSET);
    EXPECT_GT(before, 0);
    music_play("music/first.wav");  // the level restarts
    EXPECT_GE(sourceValue(AL_SAMPLE_OFFSET), before) << "the theme began again";
    EXPECT_EQ(sourceValue(AL_BUFFER), firstBuffer);

    music_play("music/second.wav");
    EXPECT_NE(sourceValue(AL_BUFFER), firstBuffer);
    EXPECT_LT(sourceValue(AL_SAMPLE_OFFSET), before);
    EXPECT_EQ(sourceValue(AL_SOURCE_STATE), AL_PLAYING);

    // A theme ends only when told, and comes back from its start.
    music_stop();
    EXPECT_EQ(sourceValue(AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(musicTheme, "");
    music_play("music/second.wav");
    EXPECT_EQ(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(MusicTest, TheVolumeSettingSetsTheGainAndFilesWithoutItPlayAtSixty) {
    struct Case {
        bool present;
        int value;
        float gain;
    };
    const Case cases[] = {{false, 0, 0.6f},  {true, 60, 0.6f},  {true, 0, 0.0f},  {true, 100, 1.0f},
                          {true, 35, 0.35f}, {true, 250, 1.0f}, {true, -20, 0.0f}};
    startAudio();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present ? std::to_string(c.value) : "no key");
        settings_create(100);
        if (c.present) settings_setIntValue("musicVolume", c.value);
        music_stop();
        music_play("music/first.wav");
        EXPECT_FLOAT_EQ(gain(), c.gain);
    }
}

TEST_F(MusicTest, TheMuteKeyTogglesOnceForEachPressAndTheThemeGoesOnWhereItPaused) {
    startAudio();
    music_play("music/first.wav");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int frame = 0; frame < 5; ++frame) music_followMuteKey(true);  // held across frames
    EXPECT_TRUE(musicMuted);
    EXPECT_EQ(sourceValue(AL_SOURCE_STATE), AL_PAUSED);
    ALint paused = sourceValue(AL_SAMPLE_OFFSET);
    EXPECT_GT(paused, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sourceValue(AL_SAMPLE_OFFSET), paused);

    music_followMuteKey(false);
    music_followMuteKey(true);
    EXPECT_FALSE(musicMuted);
    EXPECT_EQ(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_GE(sourceValue(AL_SAMPLE_OFFSET), paused);

    // Muted, a new theme waits in silence until the music is turned on.
    music_followMuteKey(false);
    music_followMuteKey(true);
    music_play("music/second.wav");
    EXPECT_NE(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
    music_stop();
    music_play("music/first.wav");
    EXPECT_NE(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
    music_toggleMute();
    EXPECT_EQ(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
}

// The pause holds the theme where it is; the mute key during a pause does
// not start it again, and the end of the pause lets it go on from there.
TEST_F(MusicTest, ThePauseHoldsTheThemeAndTheMuteKeyDoesNotStartItMeanwhile) {
    startAudio();
    music_play("music/first.wav");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    music_pause(true);
    EXPECT_EQ(sourceValue(AL_SOURCE_STATE), AL_PAUSED);
    ALint held = sourceValue(AL_SAMPLE_OFFSET);
    EXPECT_GT(held, 0);
    music_toggleMute();
    music_toggleMute();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sourceValue(AL_SOURCE_STATE), AL_PAUSED);
    EXPECT_EQ(sourceValue(AL_SAMPLE_OFFSET), held);

    music_pause(false);
    EXPECT_EQ(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_GE(sourceValue(AL_SAMPLE_OFFSET), held);
}

TEST_F(MusicTest, AMissingOrUnreadableThemeIsSilentWithOneWarningLine) {
    writeFile("music/broken.wav", "RIFF this is not a sound");
    startAudio();
    testing::internal::CaptureStdout();
    for (int round = 0; round < 2; ++round) {
        music_play("music/absent.wav");
        EXPECT_NE(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
        music_play("music/broken.wav");
        EXPECT_NE(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
        music_toggleMute();
        music_toggleMute();
        EXPECT_NE(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
        music_play("music/first.wav");
        EXPECT_EQ(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: cannot read the music music/absent.wav, it stays silent\n"
              "Warning: cannot read the music music/broken.wav, it stays silent\n");
}

// The menu reads the level themes ahead, one a frame and silently; the
// level then plays from memory, and a theme that could not be read warns
// only when it is asked to play.
TEST_F(MusicTest, LevelThemesReadAheadPlayWithoutTheirFilesAndWarnOnlyWhenPlayed) {
    writeFile("music/meadow.wav", toneWav(22050));
    startAudio();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(music_loadNextLevelTheme());
    EXPECT_TRUE(music_loadNextLevelTheme());  // hollow.wav is missing
    EXPECT_FALSE(music_loadNextLevelTheme());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    std::filesystem::remove("music/meadow.wav");
    testing::internal::CaptureStdout();
    music_play(music_themeForLevel(1));
    EXPECT_EQ(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
    music_play(music_themeForLevel(4));
    EXPECT_NE(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: cannot read the music music/hollow.wav, it stays silent\n");
}

TEST_F(MusicTest, CleanupReleasesTheMusicBeforeTheDeviceCloses) {
    startAudio();
    music_play("music/first.wav");
    sound_cleanup();
    EXPECT_EQ(musicSource, 0u);
    EXPECT_EQ(musicTheme, "");
    // The toolkit starts again cleanly, as it does for a restarted game.
    startAudio();
    music_play("music/first.wav");
    EXPECT_EQ(sourceValue(AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(MusicTest, WithoutAnAudioDeviceTheMusicWarnsOnceAndTheGameGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            unsetenv("ALSOFT_CONF");
            testing::internal::CaptureStdout();
            sound_init(arguments);
            testing::internal::GetCapturedStdout();
            testing::internal::CaptureStdout();
            if (music_loadNextLevelTheme()) std::exit(2);
            music_play("music/first.wav");
            music_toggleMute();
            music_stop();
            music_play("music/second.wav");
            sound_cleanup();
            std::fprintf(stderr, "%s", testing::internal::GetCapturedStdout().c_str());
            std::exit(musicSource == 0 ? 0 : 1);
        },
        ExitedWithCode(0), testing::Eq("Warning: no audio device, the music stays silent\n"));
}

TEST(MusicThemes, LevelsTakeTurnsByGroupsOfThree) {
    const std::pair<int, const char*> cases[] = {
        {1, "music/meadow.wav"}, {2, "music/meadow.wav"}, {3, "music/meadow.wav"},  {4, "music/hollow.wav"},
        {6, "music/hollow.wav"}, {7, "music/meadow.wav"}, {10, "music/hollow.wav"}, {0, "music/meadow.wav"},
    };
    for (const auto& c : cases) EXPECT_STREQ(music_themeForLevel(c.first), c.second) << "level " << c.first;
}

}  // namespace
