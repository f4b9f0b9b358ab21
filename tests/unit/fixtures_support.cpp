// Shared unit-test fixtures (see fixtures.h).
#include "fixtures.h"

#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/input.h"

#include <grp.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

// Folders still in use. A death test's child ends through exit() without
// running destructors; the process that made a folder removes it then. A
// forked child shares its parent's folders and must leave them alone.
static std::set<std::string> liveFolders;
// Process id of whoever made the first folder; 0 until then. A forked child inherits the parent's
// value, which is how removeLeftFolders tells the two apart.
static pid_t foldersOwner = 0;

static void removeLeftFolders() {
    if (getpid() != foldersOwner) return;
    // The error_code overload keeps a failed removal from throwing while the process is exiting.
    std::error_code ignored;
    for (const std::string& folder : liveFolders) std::filesystem::remove_all(folder, ignored);
}

TemporaryWorkingFolder::TemporaryWorkingFolder() {
    previous = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "ambergrove-unit-XXXXXX").string();
    // mkdtemp replaces the six X's in place and creates the folder, so it needs a writable buffer
    // rather than c_str().
    folder = mkdtemp(&pattern[0]);
    std::filesystem::current_path(folder);
    // Registers the exit handler once, with the first folder. As liveFolders was constructed
    // before that, the handler runs before the set is destroyed.
    if (foldersOwner == 0) {
        foldersOwner = getpid();
        std::atexit(removeLeftFolders);
    }
    liveFolders.insert(folder);
}

TemporaryWorkingFolder::~TemporaryWorkingFolder() {
    // Leaves the folder before deleting it, so the process isn't left in a removed working folder.
    // Nested fixtures must be destroyed in reverse order, as each goes back to the folder it
    // started from.
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    liveFolders.erase(folder);
}

NullDevice::NullDevice(int width, int height) {
    system_createDevice(irr::video::EDT_NULL, 32, false, width, height, false, false, L"test");
    timer->stop();
}

NullDevice::~NullDevice() { releaseEngineDevice(); }

SoftwareDevice::SoftwareDevice(int width, int height) {
    irr::SIrrlichtCreationParameters parameters;
    parameters.DeviceType = irr::EIDT_CONSOLE;
    parameters.DriverType = irr::video::EDT_BURNINGSVIDEO;
    parameters.WindowSize = irr::core::dimension2d<irr::u32>(width, height);
    sink = std::fopen("/dev/null", "w");
    parameters.WindowId = sink;
    // The console device greets on standard output.
    testing::internal::CaptureStdout();
    device = irr::createDeviceEx(parameters);
    testing::internal::GetCapturedStdout();
    // On failure device is null and the other handles are not set here, so a test should check
    // device first. The destructor still works, because releaseEngineDevice accepts a null device.
    if (!device) return;
    driver = device->getVideoDriver();
    sceneManager = device->getSceneManager();
    guiEnvironment = device->getGUIEnvironment();
    timer = device->getTimer();
    screenWidth = width;
    screenHeight = height;
}

SoftwareDevice::~SoftwareDevice() {
    // The device goes first because it holds the sink as its window and may write to it until it
    // is destroyed.
    releaseEngineDevice();
    std::fclose(static_cast<std::FILE*>(sink));
}

void releaseEngineDevice() {
    // Only the device is counted here: the driver, scene manager, GUI and timer belong to it and
    // go with it, so their pointers are just cleared. A second call does nothing.
    if (device) device->drop();
    device = nullptr;
    driver = nullptr;
    sceneManager = nullptr;
    guiEnvironment = nullptr;
    timer = nullptr;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and needs no folder. An existing file is overwritten,
    // and a symbolic link is followed to its target.
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string readFile(const std::string& path) {
    // A missing file reads as an empty string, just like an empty one; use fileExists to tell them
    // apart.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

void becomeUnprivilegedUser() {
    if (geteuid() != 0) return;
    const uid_t nobody = 65534;
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. A failure aborts, since carrying on as root would make permission checks
    // meaningless.
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) std::abort();
}

static std::string littleEndian(uint64_t value, int bytes) {
    std::string out;
    // Lowest byte first: littleEndian(54, 4) gives 36 00 00 00 in hex. Higher bytes that don't fit
    // are cut off.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::string bmpFile(const BmpFields& fields, int paletteEntries, const std::string& pixels) {
    // Any negative value selects the real one. With 256 palette entries the pixels start at 54 +
    // 1024 = 1078.
    uint64_t offset = fields.dataOffset >= 0 ? static_cast<uint64_t>(fields.dataOffset) : 54u + 4u * paletteEntries;
    uint64_t dataSize = fields.dataSize >= 0 ? static_cast<uint64_t>(fields.dataSize) : pixels.size();
    std::string palette;
    // Eight colours repeat through the palette: entry 1 is stored as 30 20 10 00, and entry 8 is
    // black again like entry 0.
    for (int i = 0; i < paletteEntries; ++i) palette += littleEndian(0x00102030u * static_cast<uint32_t>(i % 8), 4);
    // The file size is the real length even when dataOffset or dataSize is overridden, so a test
    // can make just those fields disagree with the contents.
    return "BM" + littleEndian(54 + palette.size() + pixels.size(), 4) + littleEndian(0, 4) + littleEndian(offset, 4) +
           littleEndian(40, 4) + littleEndian(fields.width, 4) + littleEndian(fields.height, 4) + littleEndian(1, 2) +
           littleEndian(fields.bitsPerPixel, 2) + littleEndian(fields.compression, 4) + littleEndian(dataSize, 4) +
           littleEndian(2835, 4) + littleEndian(2835, 4) + littleEndian(0, 4) + littleEndian(0, 4) + palette + pixels;
}

std::vector<std::pair<std::string, std::string>> crashingBmps() {
    std::string noise;
    uint32_t state = 12345;
    for (int i = 0; i < 4096; ++i) {
        // A fixed seed and wrapping 32-bit arithmetic give the same bytes on each run. The byte
        // comes from bits 16 to 23, as the lowest bits of such a generator repeat quickly.
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 16);
    }
    BmpFields wide, tall, square, runLength;
    wide.width = 0x7fffffff;
    wide.height = 1;
    tall.width = 1;
    tall.height = 0x7fffffff;
    // 65536 x 65536 is 2^32 pixels, which wraps to 0 in 32 bits. The wide and tall pictures need
    // over 6 billion bytes at 3 bytes a pixel, also past 32 bits, while each file carries just 64.
    square.width = square.height = 65536;
    runLength.width = runLength.height = 64;
    runLength.bitsPerPixel = 8;
    runLength.compression = 1;
    return {{"width 0x7fffffff", bmpFile(wide, 0, std::string(64, '\x40'))},
            {"height 0x7fffffff", bmpFile(tall, 0, std::string(64, '\x40'))},
            {"65536 x 65536", bmpFile(square, 0, std::string(64, '\x40'))},
            {"run-length coding of random bytes", bmpFile(runLength, 256, noise)}};
}

void linkGeneratedContent(const std::vector<std::string>& ownFiles) {
    for (const auto& entry : std::filesystem::directory_iterator(AMBERGROVE_DATA_DIR)) {
        std::string name = entry.path().filename().string();
        if (name == "saves.dat" || name == "config.xml") continue;
        if (std::find(ownFiles.begin(), ownFiles.end(), name) != ownFiles.end()) continue;
        // Links land in the current folder, so a TemporaryWorkingFolder must be in place. This
        // throws if the name is already there, so files written beforehand must be listed in
        // ownFiles. Writing to a linked name afterwards would change the generated file itself.
        std::filesystem::create_symlink(entry.path(), name);
    }
}

void useLevelPlaySettings() {
    // The store must exist before the shipped values are put into it.
    settings_create(100);
    settings_setShippedValues();
    for (bool& key : keysDown) key = false;
    mouseLeftDown = mouseRightDown = false;
    fps = 50;
}
