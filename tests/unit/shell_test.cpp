// The shell: input recording, the driver-type table, the frame-rate
// measurement, the exact output of the fatal paths, denormals, freed memory
// going back to the system, and the restart.
#include "fixtures.h"

#include "loaders/loaders.h"
#include "platform/platform.h"
#include "shell/engine.h"
#include "shell/errors.h"
#include "shell/input.h"
#include "shell/loop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using testing::ExitedWithCode;

namespace {

irr::SEvent keyEvent(irr::EKEY_CODE key, bool pressed) {
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = key;
    event.KeyInput.PressedDown = pressed;
    return event;
}

irr::SEvent mouseEvent(irr::EMOUSE_INPUT_EVENT kind, int x = 0, int y = 0, float wheel = 0.0f) {
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    event.MouseInput.Wheel = wheel;
    return event;
}

TEST(EventReceiver, RecordsKeysButtonsPointerAndWheelAndPassesEverythingOn) {
    MyEventReceiver receiver;
    input_releaseTapped();
    mouseX = mouseY = 0;
    mouseWheel = 0.0f;

    EXPECT_FALSE(receiver.OnEvent(keyEvent(irr::KEY_KEY_O, true)));
    EXPECT_TRUE(keysDown[irr::KEY_KEY_O]);
    input_releaseTapped();                                           // the next device run
    EXPECT_FALSE(receiver.OnEvent(keyEvent(irr::KEY_KEY_O, true)));  // a repeat keeps it held
    EXPECT_TRUE(keysDown[irr::KEY_KEY_O]);
    input_releaseTapped();
    receiver.OnEvent(keyEvent(irr::KEY_KEY_O, false));
    EXPECT_FALSE(keysDown[irr::KEY_KEY_O]);

    EXPECT_FALSE(receiver.OnEvent(mouseEvent(irr::EMIE_MOUSE_MOVED, 120, 45)));
    receiver.OnEvent(mouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 300, 300));
    receiver.OnEvent(mouseEvent(irr::EMIE_RMOUSE_PRESSED_DOWN, 300, 300));
    EXPECT_TRUE(mouseLeftDown);
    EXPECT_TRUE(mouseRightDown);
    // Only moves change the pointer position.
    EXPECT_EQ(mouseX, 120);
    EXPECT_EQ(mouseY, 45);
    input_releaseTapped();
    receiver.OnEvent(mouseEvent(irr::EMIE_MMOUSE_PRESSED_DOWN));
    receiver.OnEvent(mouseEvent(irr::EMIE_LMOUSE_LEFT_UP));
    EXPECT_FALSE(mouseLeftDown);
    EXPECT_TRUE(mouseRightDown);
    receiver.OnEvent(mouseEvent(irr::EMIE_RMOUSE_LEFT_UP));
    EXPECT_FALSE(mouseRightDown);

    // The wheel counts steps whatever their size; zero counts as a step back.
    receiver.OnEvent(mouseEvent(irr::EMIE_MOUSE_WHEEL, 0, 0, 3.0f));
    receiver.OnEvent(mouseEvent(irr::EMIE_MOUSE_WHEEL, 0, 0, 0.5f));
    EXPECT_EQ(mouseWheel, 2.0f);
    receiver.OnEvent(mouseEvent(irr::EMIE_MOUSE_WHEEL, 0, 0, 0.0f));
    EXPECT_EQ(mouseWheel, 1.0f);

    irr::SEvent other{};
    other.EventType = irr::EET_USER_EVENT;
    EXPECT_FALSE(receiver.OnEvent(other));
}

// On a slow frame a quick tap goes down and up within one device run: the
// frame after it must still see the key or button held, once.
TEST(EventReceiver, ATapWithinOneRunIsHeldForTheNextFrameOnly) {
    MyEventReceiver receiver;
    input_releaseTapped();
    receiver.OnEvent(keyEvent(irr::KEY_KEY_U, true));
    receiver.OnEvent(keyEvent(irr::KEY_KEY_U, false));
    receiver.OnEvent(mouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 60, 75));
    receiver.OnEvent(mouseEvent(irr::EMIE_LMOUSE_LEFT_UP, 60, 75));
    receiver.OnEvent(mouseEvent(irr::EMIE_RMOUSE_PRESSED_DOWN));
    receiver.OnEvent(mouseEvent(irr::EMIE_RMOUSE_LEFT_UP));
    EXPECT_TRUE(keysDown[irr::KEY_KEY_U]);
    EXPECT_TRUE(mouseLeftDown);
    EXPECT_TRUE(mouseRightDown);
    input_releaseTapped();
    EXPECT_FALSE(keysDown[irr::KEY_KEY_U]);
    EXPECT_FALSE(mouseLeftDown);
    EXPECT_FALSE(mouseRightDown);

    // Pressed again within the run that lets it go: held once more.
    receiver.OnEvent(keyEvent(irr::KEY_KEY_R, true));
    receiver.OnEvent(keyEvent(irr::KEY_KEY_R, false));
    input_releaseTapped();
    receiver.OnEvent(keyEvent(irr::KEY_KEY_R, true));
    EXPECT_TRUE(keysDown[irr::KEY_KEY_R]);
    input_releaseTapped();
    EXPECT_TRUE(keysDown[irr::KEY_KEY_R]) << "a key held over a run stays held";
    receiver.OnEvent(keyEvent(irr::KEY_KEY_R, false));
    EXPECT_FALSE(keysDown[irr::KEY_KEY_R]);
}

TEST(DriverType, MapsTheSettingOntoTheEngineDrivers) {
    // Off Windows, 5 and 6 give OpenGL, as the options screen's line for 6
    // promises: one click there must not make a setting no start can use.
    const irr::video::E_DRIVER_TYPE expected[] = {
        irr::video::EDT_NULL,          irr::video::EDT_SOFTWARE,  irr::video::EDT_OPENGL,
        irr::video::EDT_DIRECT3D8,     irr::video::EDT_DIRECT3D9,
#ifdef _WIN32
        irr::video::EDT_DIRECT3D8,     irr::video::EDT_DIRECT3D9,
#else
        irr::video::EDT_OPENGL,        irr::video::EDT_OPENGL,
#endif
        irr::video::EDT_BURNINGSVIDEO,
    };
    for (int value = 0; value < 8; ++value) EXPECT_EQ(system_GetDriverType(value), expected[value]) << value;
    for (int value : {8, -1, 1000})
        EXPECT_EXIT(system_GetDriverType(value), ExitedWithCode(1),
                    testing::Eq("CRITICAL ERROR : system_GetDriverType : unknown value \n"))
            << value;
}

TEST(FatalPaths, PrintTheirExactLinesAndStatus) {
    EXPECT_EXIT(system_criticalError("Could not create VideoDriver."), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : Could not create VideoDriver. \n"));
    EXPECT_EXIT(system_criticalErrorFormat("Can't find this file : %s", "title.bmp"), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : Can't find this file : title.bmp\n"));
    // A file name is never taken as a format.
    EXPECT_EXIT(system_criticalErrorFormat("Can't find this file : %s", "100%s.bmp"), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : Can't find this file : 100%s.bmp\n"));
    EXPECT_EXIT(system_quit(), ExitedWithCode(0), testing::Eq(""));
}

TEST(FrameRate, CountsFramesOverWindowsOfAtLeastAHundredMilliseconds) {
    NullDevice engine;
    // The first frame closes the window opened when the device was made.
    irr::u32 start = timer->getTime() + 1000;
    timer->setTime(start);
    system_renderFrame([] {});
    EXPECT_EQ(fps, 10);

    static int callbacks;
    callbacks = 0;
    for (int frame = 1; frame <= 7; ++frame) {
        timer->setTime(start + (frame == 7 ? 105 : 15 * frame));
        system_renderFrame([] { ++callbacks; });
        if (frame < 7) {
            EXPECT_EQ(fps, 10) << "no new measurement before 100 ms";
        }
    }
    EXPECT_EQ(fps, 70);
    EXPECT_EQ(callbacks, 7);
}

#if defined(__SSE2__)
// The software renderer's vector code must not stall on denormal garbage:
// after the call a denormal reads as zero and no result comes out denormal.
// (In its own thread: the setting belongs to the thread that makes it.)
TEST(Denormals, AfterTheCallTheyCountAsZeroInAndOut) {
    volatile float denormal = 1e-40f, small = 1e-20f;
    EXPECT_NE(denormal * 3.0f, 0.0f) << "denormals are kept by default";
    EXPECT_NE(small * small, 0.0f);
    float product = 1.0f, input = 1.0f;
    std::thread([&] {
        platform_flushDenormals();
        input = denormal * 3.0f;
        product = small * small;
    }).join();
    EXPECT_EQ(input, 0.0f);
    EXPECT_EQ(product, 0.0f);
    EXPECT_NE(denormal * 3.0f, 0.0f) << "other threads keep their own setting";
}
#endif

// (Not under the address sanitizer, which brings its own allocator.)
#if defined(__SANITIZE_ADDRESS__)
#define SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__GLIBC__) && !defined(SANITIZER_ALLOCATOR)
// Level loading frees big blocks and large runs of small ones; after the
// call neither stays with the process, even once the library has raised its
// limits on its own (it does so when a big block is freed).
TEST(FreedMemory, BigBlocksAndTheHeapsFreeEndGoBackToTheSystem) {
    // (Through volatile pointers: the compiler may drop a block nobody uses.)
    void* volatile raising = std::malloc(8 * 1024 * 1024);
    std::free(raising);
    platform_returnFreedMemory();

    const size_t mappedBefore = mallinfo2().hblkhd;
    void* volatile big = std::malloc(600 * 1024);
    EXPECT_GE(mallinfo2().hblkhd, mappedBefore + 600 * 1024) << "a block over half a mebibyte has its own memory";
    std::free(big);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);

    std::vector<void*> blocks(64);
    for (void*& block : blocks) static_cast<volatile char*>(block = std::malloc(64 * 1024))[0] = 1;
    const size_t heapGrown = mallinfo2().arena;
    for (void* block : blocks) std::free(block);
    EXPECT_LT(mallinfo2().arena + 3 * 1024 * 1024, heapGrown) << "the heap's free end goes back";
}

// A frame's blocks, freed at its end, stay for the next frame while frames
// are drawn; once they stop, the limits are back and the next big block
// freed (a level's teardown frees many) hands the heap's free end back.
TEST(FreedMemory, FramesKeepTheHeapsFreeEndUntilTheyStop) {
    // Starting from a heap without a free end: the first frame must grow it.
    platform_returnFreedMemory();
    void* volatile trimming = std::malloc(64 * 1024);
    std::free(trimming);
    platform_keepFreedMemory();
    std::vector<void*> blocks(64);
    auto takeAndFreeAFrame = [&blocks] {
        for (void*& block : blocks) static_cast<volatile char*>(block = std::malloc(64 * 1024))[0] = 1;
        const size_t grown = mallinfo2().arena;
        for (void* block : blocks) std::free(block);
        return grown;
    };
    const size_t heapGrown = takeAndFreeAFrame();
    EXPECT_GE(mallinfo2().arena + 64 * 1024, heapGrown) << "the frame's memory stays for the next one";
    EXPECT_LE(takeAndFreeAFrame(), heapGrown) << "the next frame takes the same memory again";

    platform_returnFreedMemory();
    void* volatile big = std::malloc(64 * 1024);
    std::free(big);
    EXPECT_LT(mallinfo2().arena + 3 * 1024 * 1024, heapGrown) << "the heap's free end goes back when frames stop";
    takeAndFreeAFrame();
    EXPECT_LT(mallinfo2().arena + 3 * 1024 * 1024, heapGrown) << "and does so again";
}
#endif

class Restart : public testing::Test {
protected:
    TemporaryWorkingFolder folder;
    // A program that reports how many arguments followed its own name.
    std::string makeProgram(const std::string& name) {
        std::string path = folder.path() + "/" + name;
        writeFile(path, "#!/bin/sh\necho \"restarted with $# arguments\" >&2\nexit 0\n");
        chmod(path.c_str(), 0755);
        return path;
    }
};

TEST_F(Restart, RunsTheProgramAgainWithItsQuotedPathAsOnlyArgument) {
    std::string path = makeProgram("amber grove");
    EXPECT_EXIT(system_restart(path.c_str()), ExitedWithCode(0), testing::Eq("restarted with 0 arguments\n"));
    // A run that was itself restarted sees its path in quotes.
    std::string quoted = "\"" + path + "\"";
    EXPECT_EXIT(system_restart(quoted.c_str()), ExitedWithCode(0), testing::Eq("restarted with 0 arguments\n"));
}

TEST_F(Restart, AFailedRestartSaysTheSettingsAreSavedAndEndsWithStatusOne) {
    std::string missing = folder.path() + "/missing";
    EXPECT_EXIT(system_restart(missing.c_str()), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : system_restart : the new settings are saved, but the game could not "
                            "restart itself; start " +
                            missing + " again\n"));
}

}  // namespace

namespace {

class GuiFont : public testing::Test {
protected:
    TemporaryWorkingFolder folder;
    NullDevice engine;
    std::string generatedFont = readFile(std::string(AMBERGROVE_DATA_DIR) + "/fontcourier.bmp");
    void TearDown() override { font = nullptr; }
};

TEST_F(GuiFont, TheGeneratedFontBecomesTheSkinsFont) {
    writeFile("fontcourier.bmp", generatedFont);
    system_loadGuiFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getType(), irr::gui::EGFT_BITMAP);
    EXPECT_EQ(guiEnvironment->getSkin()->getFont(), font);
}

// A folder in the font's place, or a picture the engine's BMP loader would
// crash on, is a font that does not load: the skin keeps its own.
TEST_F(GuiFont, AFolderOrADamagedPictureLeavesTheSkinsOwnFont) {
    irr::gui::IGUIFont* skinFont = guiEnvironment->getSkin()->getFont();
    std::filesystem::create_directory("fontcourier.bmp");
    system_loadGuiFont();
    EXPECT_EQ(font, nullptr) << "a folder";
    std::filesystem::remove("fontcourier.bmp");
    for (const auto& [name, bytes] : crashingBmps()) {
        writeFile("fontcourier.bmp", bytes);
        system_loadGuiFont();
        EXPECT_EQ(font, nullptr) << name;
        EXPECT_EQ(guiEnvironment->getSkin()->getFont(), skinFont) << name;
    }
}

TEST_F(GuiFont, AMissingFileIsFatal) {
    EXPECT_EXIT(system_loadGuiFont(), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : Can't find this file : fontcourier.bmp\n"));
}

}  // namespace

namespace {

// The BMP check: files the engine's BMP loader reads whole and safely pass,
// and each one it accepts loads at its size; damaged headers, sizes that
// overflow its buffers, palettes too short for the pixels and run-length
// codes that lead outside the picture or the data do not.
struct BmpCase {
    const char* name;
    std::string bytes;
    bool loadable;
};

std::string repeated(std::initializer_list<int> bytes, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        for (int b : bytes) out += static_cast<char>(b);
    return out;
}

BmpFields fields(uint32_t width, uint32_t height, uint16_t bits, uint32_t compression = 0) {
    BmpFields f;
    f.width = width;
    f.height = height;
    f.bitsPerPixel = bits;
    f.compression = compression;
    return f;
}

BmpFields withOffset(BmpFields f, int64_t offset) {
    f.dataOffset = offset;
    return f;
}

BmpFields withDataSize(BmpFields f, int64_t size) {
    f.dataSize = size;
    return f;
}

class BmpCheck : public testing::Test {
protected:
    TemporaryWorkingFolder folder;
    NullDevice engine;
};

TEST_F(BmpCheck, PassesWhatTheEngineReadsSafelyAndNothingElse) {
    // 2 x 2 pixels: rows padded to whole words.
    const std::string rows24 = repeated({10, 20, 30, 40, 50, 60, 0, 0}, 2);
    // Run-length codes: 2 x 2 in runs, with an end of line and the end code.
    const std::string runs8 = repeated({2, 7, 0, 0}, 2) + std::string("\0\1", 2);
    std::vector<BmpCase> cases = {
        {"24 bits", bmpFile(fields(2, 2, 24), 0, rows24), true},
        {"32 bits", bmpFile(fields(2, 2, 32), 0, std::string(16, '\x11')), true},
        {"16 bits", bmpFile(fields(2, 2, 16), 0, std::string(8, '\x11')), true},
        // The engine skips a 16-bit row's two bytes of padding as two
        // pixels: three rows of three read 26 bytes, not 24.
        {"16 bits, odd width, rows as the format lays them", bmpFile(fields(3, 3, 16), 0, std::string(24, '\x11')),
         false},
        {"16 bits, odd width, with the bytes the engine reads", bmpFile(fields(3, 3, 16), 0, std::string(28, '\x11')),
         true},
        {"1 bit", bmpFile(fields(2, 2, 1), 0, std::string(8, '\x80')), true},
        {"8 bits, full palette", bmpFile(fields(2, 2, 8), 256, repeated({255, 3, 0, 0}, 2)), true},
        {"8 bits, short palette the pixels keep to", bmpFile(fields(2, 2, 8), 4, repeated({3, 1, 0, 0}, 2)), true},
        {"8 bits, a pixel past the palette", bmpFile(fields(2, 2, 8), 4, repeated({4, 1, 0, 0}, 2)), false},
        {"8 bits, no palette", bmpFile(fields(2, 2, 8), 0, repeated({0, 0, 0, 0}, 2)), false},
        {"4 bits", bmpFile(fields(3, 2, 4), 16, repeated({0xFE, 0xD0, 0, 0}, 2)), true},
        {"4 bits, a pixel past the palette", bmpFile(fields(3, 2, 4), 8, repeated({0x19, 0x00, 0, 0}, 2)), false},
        {"8-bit run-length", bmpFile(fields(2, 2, 8, 1), 256, runs8), true},
        {"4-bit run-length", bmpFile(fields(4, 2, 4, 2), 16, repeated({4, 0x12, 0, 0}, 2) + std::string("\0\1", 2)),
         true},
        {"run past the end of its row and the picture", bmpFile(fields(2, 2, 8, 1), 256, repeated({40, 7}, 2)), false},
        {"run-length codes that end before the picture", bmpFile(fields(2, 2, 8, 1), 256, std::string("\2\7", 2)),
         false},
        {"absolute run past the data", bmpFile(fields(8, 2, 8, 1), 256, std::string("\0\6\1\2", 4)), false},
        {"4-bit absolute run", bmpFile(fields(4, 1, 4, 2), 16, std::string("\0\3\x12\0\0\1", 6)), true},
        // The engine's decoder adds to the data byte it reads instead of
        // moving on: the next code reads 0x14, a run past the picture.
        {"4-bit absolute run changing the next code",
         bmpFile(fields(8, 1, 4, 2), 16, std::string("\0\4\x12\x34\0\1", 6)), false},
        {"4-bit absolute run past the picture", bmpFile(fields(2, 2, 4, 2), 16, std::string("\0\x50\x12\0", 4)), false},
        {"8-bit run-length without a full palette", bmpFile(fields(2, 2, 8, 1), 16, runs8), false},
        {"run-length coding on 24 bits", bmpFile(fields(2, 2, 24, 1), 0, runs8), false},
        {"bit fields", bmpFile(fields(2, 2, 32, 3), 0, std::string(16, '\x11')), false},
        {"12 bits a pixel", bmpFile(fields(2, 2, 12), 0, rows24), false},
        {"width 0", bmpFile(fields(0, 2, 24), 0, rows24), false},
        {"height 0", bmpFile(fields(2, 0, 24), 0, rows24), false},
        {"top-down rows (a negative height)", bmpFile(fields(2, 0xFFFFFFFE, 24), 0, rows24), false},
        {"more rows than the data holds", bmpFile(fields(2, 3, 24), 0, rows24), false},
        {"a data size beyond the file", bmpFile(withDataSize(fields(2, 2, 24), 0x7ffffff0), 0, rows24), false},
        {"a data size of 0 takes the rest of the file", bmpFile(withDataSize(fields(2, 2, 24), 0), 0, rows24), true},
        {"data before the end of the header", bmpFile(withOffset(fields(2, 2, 24), 20), 0, rows24), false},
        {"data after the end of the file", bmpFile(withOffset(fields(2, 2, 24), 4000), 0, rows24), false},
        {"a cut header", bmpFile(fields(2, 2, 24), 0, rows24).substr(0, 40), false},
        {"no BMP signature", "PK" + bmpFile(fields(2, 2, 24), 0, rows24).substr(2), false},
        {"empty", "", false},
    };
    const auto crashing = crashingBmps();
    for (const auto& [name, bytes] : crashing) cases.push_back({name.c_str(), bytes, false});
    for (size_t i = 0; i < cases.size(); ++i) {
        const BmpCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // A fresh name each time: the engine caches textures by name.
        std::string name = "picture" + std::to_string(i) + ".bmp";
        writeFile(name, c.bytes);
        EXPECT_EQ(loader_isLoadableBmp(name.c_str()), c.loadable);
        if (!c.loadable) continue;
        irr::video::IImage* image = driver->createImageFromFile(name.c_str());
        ASSERT_NE(image, nullptr) << "the engine does not read what passed the check";
        irr::core::dimension2d<irr::u32> size = image->getDimension();
        EXPECT_EQ(size.Width, static_cast<irr::u32>(c.bytes[18]));
        EXPECT_EQ(size.Height, static_cast<irr::u32>(c.bytes[22]));
        image->drop();
    }
    std::filesystem::create_directory("folder.bmp");
    EXPECT_FALSE(loader_isLoadableBmp("folder.bmp"));
    EXPECT_FALSE(loader_isLoadableBmp("missing.bmp"));
}

TEST_F(BmpCheck, PassesEveryGeneratedPicture) {
    int pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(AMBERGROVE_DATA_DIR)) {
        if (entry.path().extension() != ".bmp") continue;
        ++pictures;
        EXPECT_TRUE(loader_isLoadableBmp(entry.path().string().c_str())) << entry.path();
    }
    EXPECT_GT(pictures, 5);
}

}  // namespace
