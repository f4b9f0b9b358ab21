// Sound effects: the load lines, a missing file, a sound that really reaches
// the output (openal-soft writing a WAV file), and a machine without audio.
#include "fixtures.h"

#include "sound/sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>

using testing::ExitedWithCode;

namespace {

// A short 16-bit mono tone.
std::string toneWav() {
    const int rate = 22050, samples = 4410;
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
        samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    return samples;
}

bool anySound(const std::vector<int16_t>& samples, size_t from = 0) {
    for (size_t i = from; i < samples.size(); ++i)
        if (std::abs(samples[i]) > 100) return true;
    return false;
}

class SoundTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"jump", "walk", "water", "alarm", "switch"})
            writeFile(std::string("sounds/") + name + ".wav", toneWav());  // no pop.wav
        wavPath = folder.path() + "/out.wav";
        writeFile("alsoft.conf", "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\nfrequency=22050\n"
                                 "[wave]\nfile=" + wavPath + "\n");
        setenv("ALSOFT_CONF", (folder.path() + "/alsoft.conf").c_str(), 1);
    }
    TemporaryWorkingFolder folder;
    std::string wavPath;
    char programName[16] = "sound_test";
    char* arguments[2] = {programName, nullptr};
};

TEST_F(SoundTest, LoadsTheSixSoundsInOrderAndPlaysThemIntoTheOutput) {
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
            sound_cleanup();
            std::fprintf(stderr, "%s", lines.c_str());
            std::exit(0);
        },
        ExitedWithCode(0),
        testing::Eq("Loaded sound: sounds/jump.wav;0;0\nLoaded sound: sounds/walk.wav;0;0\n"
                    "Loaded sound: sounds/water.wav;0;0\nLoaded sound: sounds/alarm.wav;0;0\n"
                    "Loaded sound: sounds/pop.wav;0;0\nLoaded sound: sounds/switch.wav;0;0\n"));
}

}  // namespace
