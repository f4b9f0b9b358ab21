// The cost of one play step without drawing: world_play on the null driver
// with the engine clock moved by hand, 20 ms a step. Levels of resting
// artifacts (10, 100, 1000 of them) show how the step grows with the list;
// a level with eight four-way shooters shows whether ten minutes of play
// (some 9600 projectiles fired and gone) leave the step slower than it was
// fresh. Each step's animation pass (sceneManager->drawAll on the null
// driver, which runs the animators) happens outside the timed part, and is
// timed on its own in the "AndAnimate" cases. Allocations per step are
// counted through the global operator new, which the engine's library uses
// too.
//
//   play_step_bench stress FOLDER LEVEL   instead of the cases above: the crowded level N of FOLDER's
//                                         data.xml, its step after 10 s and after 10 minutes of simulated
//                                         play, and the memory at both times
#include "bench_common.h"

#include "level/level.h"
#include "player/player.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/gamestate.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include <unistd.h>

// The replacements below pair malloc with free on purpose; GCC sees the
// pairing through inlining and warns about it.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

static std::atomic<long> allocations{0};

void* operator new(std::size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

namespace fs = std::filesystem;

const int stepMs = 20;
// Level 1 would open on its intro picture, which waits for a clock that stands still.
const int restingLevels[3][2] = {{2, 10}, {3, 100}, {4, 1000}};
const int shooterLevel = 5;

std::string artifactElement(const char* mesh, float x, float z, int projectilesType) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "<artifact artifactMeshFile=\"%s\" posX1=\"%g\" posY1=\"100\" posZ1=\"%g\" posX2=\"%g\" "
                  "posY2=\"100\" posZ2=\"%g\" posX3=\"%g\" posY3=\"100\" posZ3=\"%g\" destroyIfCollision=\"0\" "
                  "consequenceType=\"2\" isRotating=\"0\" isSemiTransp=\"0\" projectilesType=\"%d\" />\n",
                  mesh, x, z, x, z, x, z, projectilesType);
    return text;
}

std::string levelElement(int number, const std::string& children) {
    std::string name = "level" + std::to_string(number);
    return "<" + name + " meshFile=\"level1.3ds\" skybox=\"sunny\" textBook=\"Hello\" playerInitialY=\"120\" " +
           "waterSize=\"2000\">\n" + children + "</" + name + ">\n";
}

// A working folder with the generated content and a data.xml of our own:
// resting artifacts on a grid well away from the player's start, and eight
// totems far enough out that no shot reaches the player.
void prepareFolder() {
    fs::path folder = fs::temp_directory_path() / ("ambergrove-step-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(AMBERGROVE_DATA_DIR)) {
        std::string name = entry.path().filename().string();
        if (name == "data.xml" || name == "saves.dat" || name == "config.xml") continue;
        fs::create_symlink(entry.path(), folder / name);
    }
    std::string levels;
    for (const auto& resting : restingLevels) {
        std::string children;
        for (int i = 0; i < resting[1]; ++i)
            children += artifactElement("honeypot.3ds", 600.0f + (i % 40) * 60.0f, -600.0f - (i / 40) * 60.0f, 0);
        levels += levelElement(resting[0], children);
    }
    std::string shooters;
    for (int i = 0; i < 8; ++i)
        shooters += artifactElement("totem.3ds", 2500.0f + (i % 4) * 400.0f, -1500.0f - (i / 4) * 400.0f, 2);
    levels += levelElement(shooterLevel, shooters);
    std::ofstream(folder / "data.xml") << "<?xml version=\"1.0\"?>\n<levels>\n" << levels << "</levels>\n";
    fs::current_path(folder);
}

irr::u32 now = 0;

void startEngine() {
    device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(800, 600));
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    driver = device->getVideoDriver();
    sceneManager = device->getSceneManager();
    guiEnvironment = device->getGUIEnvironment();
    timer = device->getTimer();
    timer->stop();
    screenWidth = 800;
    screenHeight = 600;
    settings_create(100);
    settings_setShippedValues();
    fps = 1000 / stepMs;
    world_preload(nullptr);
}

void step() {
    now += stepMs;
    timer->setTime(now);
    // The probe lives only in this step: nothing ends the level here.
    currentLives = 3;
    world_play();
}

void animate() { sceneManager->drawAll(); }

void loadLevel(int number) {
    currentLevel = number;
    currentLives = 3;
    now += 1000;
    timer->setTime(now);
    world_loadLevel();
}

// Times world_play (and, when asked, the animation pass) of each iteration.
void measureSteps(benchmark::State& state, bool withAnimation) {
    long allocationsBefore = allocations;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        step();
        if (withAnimation) animate();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!withAnimation) animate();
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations - allocationsBefore) / static_cast<double>(state.iterations());
}

void restingArtifacts(benchmark::State& state, bool withAnimation) {
    int count = static_cast<int>(state.range(0));
    int number = 1;
    for (const auto& resting : restingLevels)
        if (resting[1] == count) number = resting[0];
    loadLevel(number);
    for (int i = 0; i < 50; ++i) {
        step();
        animate();
    }
    measureSteps(state, withAnimation);
    world_clear();
}

void shooters(benchmark::State& state, bool withAnimation) {
    int warmSeconds = static_cast<int>(state.range(0));
    loadLevel(shooterLevel);
    // Simulated play before the measurement: the first seconds bring the
    // projectiles in flight to their steady number.
    for (int t = 0; t < warmSeconds * 1000; t += stepMs) {
        step();
        animate();
    }
    measureSteps(state, withAnimation);
    world_clear();
}

void BM_PlayStep_RestingArtifacts(benchmark::State& state) { restingArtifacts(state, false); }
void BM_PlayStepAndAnimate_RestingArtifacts(benchmark::State& state) { restingArtifacts(state, true); }
void BM_PlayStep_EightShooters_AfterSeconds(benchmark::State& state) { shooters(state, false); }
void BM_PlayStepAndAnimate_EightShooters_AfterSeconds(benchmark::State& state) { shooters(state, true); }

const int iterations = 3000;
const int repetitions = 5;

void configure(benchmark::internal::Benchmark* bench) {
    bench->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(iterations)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

}  // namespace

BENCHMARK(BM_PlayStep_RestingArtifacts)->Arg(10)->Arg(100)->Arg(1000)->Apply(configure);
BENCHMARK(BM_PlayStepAndAnimate_RestingArtifacts)->Arg(10)->Arg(100)->Arg(1000)->Apply(configure);
BENCHMARK(BM_PlayStep_EightShooters_AfterSeconds)->Arg(5)->Arg(600)->Apply(configure);
BENCHMARK(BM_PlayStepAndAnimate_EightShooters_AfterSeconds)->Arg(5)->Arg(600)->Apply(configure);

namespace {

double medianStepUs(int steps) {
    std::vector<double> times;
    for (int i = 0; i < steps; ++i) {
        auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(1e6 * bench::secondsSince(start));
        animate();
    }
    return bench::medianOf(times);
}

// The crowded level played for ten simulated minutes, its animation pass
// at every step; the step is timed over 500 steps after 10 s and after the
// ten minutes, where the memory is read too.
int stress(const char* folder, int level) {
    fs::current_path(folder);
    startEngine();
    loadLevel(level);
    for (int t = 0; t < 10000; t += stepMs) {
        step();
        animate();
    }
    double freshUs = medianStepUs(500);
    long freshResident = bench::residentKiB(), freshHeap = bench::heapInUseKiB();
    for (int t = 10000 + 500 * stepMs; t < 600000; t += stepMs) {
        step();
        animate();
    }
    double agedUs = medianStepUs(500);
    std::printf("stress artifacts %d step_us %.1f %.1f rss_kib %ld %ld heap_kib %ld %ld\n", artifactCount, freshUs,
                agedUs, freshResident, bench::residentKiB(), freshHeap, bench::heapInUseKiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "stress") return stress(argv[2], std::atoi(argv[3]));
    prepareFolder();
    startEngine();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::path folder = fs::current_path();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder, ignored);
    return 0;
}
