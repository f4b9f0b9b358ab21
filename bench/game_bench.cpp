// The game measured from inside its own state loop: start-up and the state
// loop are the game's, and a probe in the GUI, called once per frame of
// whatever loop is drawing, chooses the level in the menu, puts the camera
// on the benchmark path, restarts the level or goes back to the menu, and
// takes the times and the resident memory.
//
//   game_bench frames LEVEL        frames per second of play along the camera path
//   game_bench pacing LEVEL FILE   every frame's time over BENCH_PACING_SECONDS (60) of play on the
//                                  path flown by the clock, into FILE, and their median, 99th percentile, longest
//   game_bench load LEVEL          seconds to the first menu frame and from the choice to the level's first frame
//   game_bench restartwait LEVEL   the wait after a fall: from the last frame before the step that restarts
//                                  the level (no lives left) to the restarted level's first frame, 20 times
//   game_bench restarts LEVEL N    resident memory after the first restart and after N more
//   game_bench trips LEVEL N       resident memory after the first menu, level, menu trip and after N more
//
// Runs in a data folder whose config.xml chooses the driver.
#include "bench_common.h"

#include "menu/menu.h"
#include "player/player.h"
#include "saves/saves.h"
#include "shell/engine.h"
#include "shell/errors.h"
#include "shell/gamestate.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>

namespace {

enum class Mode { frames, pacing, load, restartwait, restarts, trips };

Mode mode = Mode::frames;
int level = 1;
int repeats = 100;
const char* pacingFile = "pacing-game.txt";
bench::FramePacing pacing;
std::chrono::steady_clock::time_point restartDecided;
std::vector<double> restartWaitTimes;

std::chrono::steady_clock::time_point programStart, levelChosen;
bool levelChosenThisVisit = false;
int menuVisits = 0;     // menu visits begun, counted at their first frame
int levelLoads = 0;     // level loads, counted at their first frame
int framesInState = 0;  // frames since the menu or the level began
bool wasInMenu = false;
bool levelEnding = false;  // the probe has just ended the level
int timedFrom = -1;
bench::FrameTiming timing;

struct Snapshot {
    long residentKiB;
    long heapKiB;  // bytes handed out by malloc and not freed, whatever the heap's own layout
    irr::u32 textures, meshes, guiElements;
};

Snapshot snapshot() {
    return {bench::residentKiB(), bench::heapInUseKiB(), driver->getTextureCount(),
            sceneManager->getMeshCache()->getMeshCount(), guiEnvironment->getRootGUIElement()->getChildren().getSize()};
}

Snapshot baseline;

void finish(const char* what, int count) {
    Snapshot now = snapshot();
    std::printf("%s %d rss_kib %ld %ld textures %u %u meshes %u %u gui %u %u heap_kib %ld %ld\n", what, count,
                baseline.residentKiB, now.residentKiB, baseline.textures, now.textures, baseline.meshes, now.meshes,
                baseline.guiElements, now.guiElements, baseline.heapKiB, now.heapKiB);
    system_quit();
}

void inMenu() {
    if (framesInState == 1) {
        ++menuVisits;
        levelChosenThisVisit = false;
        keysDown[irr::KEY_ESCAPE] = false;
        if (mode == Mode::load) std::printf("menu %.4f ", bench::secondsSince(programStart));
        if (mode == Mode::trips) {
            // Visit 2 follows the first trip: the caches hold what a trip loads.
            if (menuVisits == 2) baseline = snapshot();
            if (menuVisits == repeats + 2) finish("trips", repeats);
        }
    }
    // A player chooses from a menu that has been on screen for a while.
    if (levelChosenThisVisit || (mode == Mode::load && framesInState < bench::warmUpFrames)) return;
    levelChosenThisVisit = true;
    levelChosen = std::chrono::steady_clock::now();
    // Return, held for level 1's intro, may have opened the list already.
    if (menuScreen == 0) menu_activateItem(0);
    menu_activateItem(level + 1);  // the level's line in the list
}

void inLevel() {
    if (framesInState == 1) {
        ++levelLoads;
        if (mode == Mode::load) {
            std::printf("level %.4f\n", bench::secondsSince(levelChosen));
            system_quit();
        }
        if (mode == Mode::frames) {
            const int total = bench::warmUpFrames + bench::timedFrames;
            auto* path =
                new bench::CameraPathAnimator(worldNode->getBoundingBox(), playerNodes[0]->getPosition().Y, total);
            cameraNode->addAnimator(path);
            path->drop();
            timedFrom = bench::warmUpFrames;
        }
        if (mode == Mode::pacing) {
            auto* path = new bench::TimedCameraPathAnimator(
                worldNode->getBoundingBox(), playerNodes[0]->getPosition().Y, bench::pacingLapSeconds, pacing);
            cameraNode->addAnimator(path);
            path->drop();
        }
        if (mode == Mode::restartwait && levelLoads >= 2) {
            restartWaitTimes.push_back(bench::secondsSince(restartDecided));
            if (static_cast<int>(restartWaitTimes.size()) == bench::restartWaits) {
                bench::printWaits(restartWaitTimes);
                system_quit();
            }
        }
        if (mode == Mode::restarts) {
            if (levelLoads == 2) baseline = snapshot();
            if (levelLoads == repeats + 2) finish("restarts", repeats);
        }
    }
    if (mode == Mode::frames) {
        if (framesInState == timedFrom) timing.start(driver);
        if (framesInState == timedFrom + bench::timedFrames) {
            timing.print(driver, bench::timedFrames);
            system_quit();
        }
        // Nothing may end the level while it is measured: the player keeps its lives.
        currentLives = 3;
    }
    if (mode == Mode::pacing) {
        if (pacing.mark(bench::pacingSeconds(), driver)) {
            pacing.report(pacingFile);
            system_quit();
        }
        currentLives = 3;
    }
    // Two frames into a level, the next step ends it: no lives restart it,
    // Escape goes back to the menu.
    if (framesInState == 2 && mode == Mode::restarts) {
        currentLives = 0;
        levelEnding = true;
    }
    // The same as a fall: the step after this frame finds no lives left.
    if (framesInState == bench::framesBeforeRestart && mode == Mode::restartwait) {
        currentLives = 0;
        levelEnding = true;
        restartDecided = std::chrono::steady_clock::now();
    }
    if (framesInState == 2 && mode == Mode::trips) keysDown[irr::KEY_ESCAPE] = true;
}

void onFrame(bench::FrameProbe&) {
    // The menu holds its saves list only while it runs; a restart is a new
    // level without a menu in between.
    bool inMenuNow = menuSaves != nullptr;
    if (inMenuNow != wasInMenu || levelEnding) framesInState = 0;
    levelEnding = false;
    wasInMenu = inMenuNow;
    ++framesInState;
    if (inMenuNow)
        inMenu();
    else
        inLevel();
}

}  // namespace

int main(int argc, char** argv) {
    programStart = std::chrono::steady_clock::now();
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: game_bench frames|load|restartwait LEVEL | pacing LEVEL FILE | restarts|trips LEVEL N\n");
        return 2;
    }
    if (bench::argumentIs(argv[1], "load")) mode = Mode::load;
    if (bench::argumentIs(argv[1], "pacing")) mode = Mode::pacing;
    if (bench::argumentIs(argv[1], "restartwait")) mode = Mode::restartwait;
    if (bench::argumentIs(argv[1], "restarts")) mode = Mode::restarts;
    if (bench::argumentIs(argv[1], "trips")) mode = Mode::trips;
    level = std::atoi(argv[2]);
    if (argc > 3) repeats = std::atoi(argv[3]);
    if (mode == Mode::pacing && argc > 3) pacingFile = argv[3];

    system_startUp(1, argv);
    // The level must be on the menu's list; Return held skips level 1's intro picture.
    saves_record(level, 3);
    keysDown[irr::KEY_RETURN] = true;
    auto* probe = new bench::FrameProbe(guiEnvironment, onFrame);
    probe->drop();
    system_shutDown(system_runStateLoop(), argv[0]);
    return 0;
}
