// Shared unit-test fixtures (see fixtures.h).
#include "fixtures.h"

#include "shell/system.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

#include <gtest/gtest.h>

// Folders still in use. A death test's child ends through exit() without
// running destructors; the process that made a folder removes it then. A
// forked child shares its parent's folders and must leave them alone.
static std::set<std::string> liveFolders;
static pid_t foldersOwner = 0;

static void removeLeftFolders() {
    if (getpid() != foldersOwner) return;
    std::error_code ignored;
    for (const std::string& folder : liveFolders) std::filesystem::remove_all(folder, ignored);
}

TemporaryWorkingFolder::TemporaryWorkingFolder() {
    previous = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "ambergrove-unit-XXXXXX").string();
    folder = mkdtemp(&pattern[0]);
    std::filesystem::current_path(folder);
    if (foldersOwner == 0) {
        foldersOwner = getpid();
        std::atexit(removeLeftFolders);
    }
    liveFolders.insert(folder);
}

TemporaryWorkingFolder::~TemporaryWorkingFolder() {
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
    if (!device) return;
    driver = device->getVideoDriver();
    sceneManager = device->getSceneManager();
    guiEnvironment = device->getGUIEnvironment();
    timer = device->getTimer();
    screenWidth = width;
    screenHeight = height;
}

SoftwareDevice::~SoftwareDevice() {
    releaseEngineDevice();
    std::fclose(static_cast<std::FILE*>(sink));
}

void releaseEngineDevice() {
    if (device) device->drop();
    device = nullptr;
    driver = nullptr;
    sceneManager = nullptr;
    guiEnvironment = nullptr;
    timer = nullptr;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }
