// The route runner: plays a route through the game's own level loading and
// play step on a null device, with the engine clock moved by hand at a fixed
// frame rate, input written where the event receiver would write it.
#include "route.h"

#include "artifacts/artifacts.h"
#include "level/level.h"
#include "player/player.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/errors.h"
#include "shell/gamestate.h"
#include "shell/input.h"
#include "world/world.h"

#include <fcntl.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

static const int FRAME_RATE = 50;
static const irr::u32 FRAME_MS = 1000 / FRAME_RATE;
// Every run starts its clock here, so the curves of moving artifacts and the
// shooters' volleys meet the player at the same moments in every run.
static const irr::u32 START_TIME = 100000;

// For one session (runner_open to runner_close).
static std::string scratchFolder;
static std::string previousFolder;
static irr::u32 now = 0;

void runner_open(const std::string& dataDir) {
    previousFolder = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "ambergrove-route-XXXXXX").string();
    if (!mkdtemp(&pattern[0])) system_criticalError("runner_open: cannot make a scratch folder");
    scratchFolder = pattern;
    // Level loading records progress in saves.dat: the data folder itself is
    // only looked at, through links.
    for (const auto& entry : fs::directory_iterator(fs::absolute(dataDir))) {
        std::string name = entry.path().filename().string();
        if (name == "saves.dat") continue;
        fs::create_symlink(entry.path(), fs::path(scratchFolder) / name);
    }
    fs::current_path(scratchFolder);

    // The game as shipped: day, English, the detailed player, no shadows,
    // camera collision, unit turning speeds, a quiet console.
    settings_create(100);
    settings_setShippedValues();
    fps = FRAME_RATE;
    // The engine greets on standard output, where the checker reports.
    std::fflush(stdout);
    int savedOut = dup(1);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    system_createDevice(irr::video::EDT_NULL, 32, false, 800, 600, false, false, L"route runner");
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    std::fflush(stdout);
    dup2(savedOut, 1);
    close(savedOut);
    close(quiet);
    timer->stop();
    world_preload(nullptr);
}

void runner_close() {
    if (device) device->drop();
    device = nullptr;
    driver = nullptr;
    sceneManager = nullptr;
    guiEnvironment = nullptr;
    timer = nullptr;
    fs::current_path(previousFolder);
    std::error_code ignored;
    fs::remove_all(scratchFolder, ignored);
}

static void releaseInput() {
    for (bool& key : keysDown) key = false;
    mouseLeftDown = mouseRightDown = false;
    mouseWheel = 0;
    device->getCursorControl()->setPosition(screenWidth / 2, screenHeight / 2);
}

static void holdKeys(unsigned keys) {
    keysDown[irr::KEY_KEY_R] = (keys & ROUTE_FORWARD) != 0;
    keysDown[irr::KEY_KEY_F] = (keys & ROUTE_BACK) != 0;
    keysDown[irr::KEY_KEY_D] = (keys & ROUTE_LEFT) != 0;
    keysDown[irr::KEY_KEY_G] = (keys & ROUTE_RIGHT) != 0;
    keysDown[irr::KEY_SPACE] = (keys & ROUTE_JUMP) != 0;
}

// Level 1 opens on its intro picture until Return: held while loading.
static void loadLevel(int level, int lives) {
    currentLevel = level;
    currentLives = lives;
    now = START_TIME;
    timer->setTime(now);
    releaseInput();
    keysDown[irr::KEY_RETURN] = true;
    world_loadLevel();
    keysDown[irr::KEY_RETURN] = false;
}

// A run has ended once its result is taken: the closing screen after the
// last level is for a player, and it would wait for Return to be let go.
static void clearLevel() {
    gameCompleted = false;
    world_clear();
    releaseInput();
}

// One frame as the game loop runs it: the step, then the drawing that moves
// the animators (collision response, curves, shots in flight).
static bool frame() {
    bool goesOn = world_play();
    now += FRAME_MS;
    timer->setTime(now);
    sceneManager->drawAll();
    return goesOn;
}

// Whether the camera the player sees by now stands pulled in past half its
// distance, or does not see the head at all.
static bool cameraIsInTrouble() {
    irr::core::vector3df head = player_getPosition() + irr::core::vector3df(0, cameraHeadHeight, 0);
    return camera_pulledInShare() >= 0.5 || world_rayHits(cameraNode->getPosition(), head);
}

static double headingDifference(double target, double yaw) {
    double d = std::fmod(target - yaw, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Lets the player land and stand: the fall speed the player module keeps
// from an earlier level must not reach into the run.
static void settlePlayer(int level) {
    loadLevel(level, 3);
    for (int i = 0; i < FRAME_RATE; ++i)
        if (!frame()) break;
    gameCompleted = false;
    backToMenu = false;
    clearLevel();
}

static bool anExitIsTouched() {
    for (int i = 0; i < artifactCount; ++i) {
        const Artifact* a = artifactList[i].get();
        if ((a->consequenceType == CONSEQUENCE_EXIT_DOOR || a->consequenceType == CONSEQUENCE_GUARDED_EXIT) &&
            a->isTouching)
            return true;
    }
    return false;
}

static void moveKeysAway() {
    for (int i = 0; i < artifactCount; ++i) {
        Artifact* a = artifactList[i].get();
        if (a->consequenceType != CONSEQUENCE_MAGIC_KEY || !a->node) continue;
        a->node->removeAnimators();
        a->node->setPosition(irr::core::vector3df(0, -100000, 0));
    }
}

static void note(RouteRun& run, const RouteOptions& options, const RouteCommand& c, const char* what) {
    if (!options.trace) return;
    irr::core::vector3df p = player_getPosition();
    char text[256];
    std::snprintf(text, sizeof text, "line %3d t=%6.2f at (%7.1f, %6.1f, %7.1f) yaw %7.1f lives %d keys %d/%d %s\n",
                  c.line, run.seconds, p.X, p.Y, p.Z, playerNodes[0]->getRotation().Y, currentLives, magicKeysCollected,
                  magicKeysInLevel, what);
    run.trace += text;
}

void runner_loadLevel(int level) {
    playerUnderWater = false;
    cameraPitch = 0;
    settlePlayer(level);
    loadLevel(level, 3);
}

void runner_clearLevel() {
    clearLevel();
    gameCompleted = false;
    backToMenu = false;
}

// The heading that looks from the player's place towards (x, z).
static double headingTowards(double x, double z) {
    irr::core::vector3df p = player_getPosition();
    return std::atan2(-(x - p.X), -(z - p.Z)) * 180.0 / 3.14159265358979;
}

std::string runner_artifactLabel(int index) {
    std::string file = sceneManager->getMeshCache()->getMeshName(artifactList[index]->mesh).getPath().c_str();
    return "artifact " + std::to_string(index + 1) + " (" + file.substr(file.find_last_of('/') + 1) + ")";
}

bool runner_hurts(const Artifact& artifact) {
    return artifact.consequenceType == 2 || artifact.consequenceType == 3 || artifact.consequenceType == 7;
}

bool runner_shoots(const Artifact& artifact) { return artifact.projectilesType == 1 || artifact.projectilesType == 2; }

// What took a life in the frame just played: the hurting artifact that
// began touching the player; a shot is put down to the nearest shooter.
static std::string whatHurt(const std::vector<bool>& touchingBefore) {
    for (size_t i = 0; i < touchingBefore.size() && i < static_cast<size_t>(artifactCount); ++i) {
        const Artifact* a = artifactList[i].get();
        if (touchingBefore[i] || !a->isTouching || !a->node || !runner_hurts(*a)) continue;
        if (!a->isProjectile) return runner_artifactLabel(static_cast<int>(i));
        int shooter = -1;
        float nearest = 0;
        for (int j = 0; j < artifactCount; ++j) {
            const Artifact* s = artifactList[j].get();
            if (s->isProjectile || !s->node || !runner_shoots(*s)) continue;
            float d = s->node->getPosition().getDistanceFrom(a->node->getPosition());
            if (shooter < 0 || d < nearest) shooter = j, nearest = d;
        }
        return shooter < 0 ? "a shot" : "shots of " + runner_artifactLabel(shooter);
    }
    return "something else";
}

RouteRun runner_play(int level, const Route& route, const RouteOptions& options) {
    RouteRun run;
    // The slips of this run, drawn in the order of the commands.
    std::mt19937 slips(options.seed);
    auto slip = [&](double size) { return size == 0 ? 0.0 : size * (2.0 * (slips() / 4294967296.0) - 1.0); };
    playerUnderWater = false;
    cameraPitch = 0;
    settlePlayer(level);
    loadLevel(level, options.startLives);
    if (options.keysOutOfReach) moveKeysAway();
    run.keysInLevel = magicKeysInLevel;
    if (options.trace)
        for (int i = 0; i < artifactCount; ++i) {
            const Artifact* a = artifactList[i].get();
            irr::core::vector3df p = a->node->getPosition();
            char text[160];
            std::snprintf(text, sizeof text, "artifact %d: type %d, width %.0f, at (%.0f, %.0f, %.0f)\n", i + 1,
                          a->consequenceType, a->width, p.X, p.Y, p.Z);
            run.trace += text;
        }

    bool playing = true;
    // One update of play with these keys and cursor; false once the level ended.
    auto update = [&](unsigned keys, int cursorX) {
        holdKeys(keys);
        device->getCursorControl()->setPosition(cursorX, screenHeight / 2);
        int levelBefore = currentLevel;
        int keysBefore = magicKeysCollected;
        std::vector<bool> touching;
        for (int i = 0; i < artifactCount; ++i) touching.push_back(artifactList[i]->isTouching);
        irr::core::vector3df from = player_getPosition();
        int livesBefore = currentLives;
        playing = frame();
        if (playing && currentLives < livesBefore) {
            run.livesLost += livesBefore - currentLives;
            run.lostTo[whatHurt(touching)] += livesBefore - currentLives;
        }
        run.seconds += 1.0 / FRAME_RATE;
        ++run.frames;
        if (playing && cameraIsInTrouble()) run.cameraTroubles.push_back(player_getPosition());
        if (options.keepPath) run.path.push_back(player_getPosition());
        for (size_t i = 0; options.trace && i < touching.size() && i < static_cast<size_t>(artifactCount); ++i) {
            const Artifact* a = artifactList[i].get();
            if (touching[i] || !a->isTouching || !a->node) continue;
            irr::core::vector3df p = a->node->getPosition();
            char text[200];
            std::snprintf(
                text, sizeof text,
                "         t=%6.2f touch artifact %zu (type %d) at (%.0f, %.0f, %.0f), player at (%.0f, %.0f, %.0f)\n",
                run.seconds, i + 1, a->consequenceType, p.X, p.Y, p.Z, from.X, from.Y, from.Z);
            run.trace += text;
        }
        if (anExitIsTouched()) run.exitTouched = true;
        if (!playing) {
            run.completed = currentLevel != levelBefore || gameCompleted;
            run.restarted = !run.completed && !backToMenu;
            run.keysAtExit = run.completed ? keysBefore : magicKeysCollected;
        }
        return playing;
    };

    // Late starts and pauses are drawn apart from the slips, which stay the
    // same with or without them.
    std::mt19937 pauses(options.seed ^ 0x9e3779b9u);
    auto standStill = [&](double upTo) {
        double seconds = upTo * (pauses() / 4294967296.0);
        int frames = static_cast<int>(std::lround(seconds * FRAME_RATE));
        for (int i = 0; i < frames && playing; ++i) update(0, screenWidth / 2);
    };
    if (options.lateStart > 0) standStill(options.lateStart);
    for (const RouteCommand& c : route.commands) {
        if (c.kind == RouteCommand::HOLD) {
            double seconds = c.seconds * (1.0 + slip(options.holdError));
            int frames = static_cast<int>(std::lround(seconds * FRAME_RATE));
            for (int i = 0; i < frames && playing; ++i) update(c.keys, screenWidth / 2);
        } else if (c.kind == RouteCommand::UNTIL) {
            // A player waiting for a moment misjudges the wait, not the clock;
            // one who came too late for a moment that comes round waits for
            // its next turn.
            double moment = c.seconds;
            if (c.period > 0)
                while (moment + 0.5 / FRAME_RATE < run.seconds) moment += c.period;
            double until = run.seconds + std::max(0.0, moment - run.seconds) * (1.0 + slip(options.holdError));
            while (playing && run.seconds + 0.5 / FRAME_RATE < until) update(0, screenWidth / 2);
        } else {
            double target = c.kind == RouteCommand::FACE  ? c.degrees
                            : c.kind == RouteCommand::AIM ? headingTowards(c.x, c.z)
                                                          : playerNodes[0]->getRotation().Y + c.degrees;
            target += slip(options.faceError);
            double tolerance = player_mouseTurnPerPixel(1.0f / FRAME_RATE);
            for (int i = 0; i < 200 && playing; ++i) {
                double remaining = headingDifference(target, playerNodes[0]->getRotation().Y);
                if (std::fabs(remaining) <= tolerance) break;
                update(0, player_cursorForTurn(remaining, 1.0f / FRAME_RATE));
            }
            if (options.hesitation > 0) standStill(options.hesitation);
        }
        if (!playing) {
            note(run, options, c, run.completed ? "completed" : "restarted");
            break;
        }
        note(run, options, c, "");
    }
    run.livesLeft = currentLives;
    run.keysCollected = magicKeysCollected;
    run.endPosition = player_getPosition();
    if (playing) backToMenu = false;
    clearLevel();
    gameCompleted = false;
    backToMenu = false;
    return run;
}

// ---------------------------------------------------------------------------
// Recording a route from waypoints.

namespace {

struct Recorder {
    std::string text;
    double seconds = 0;
    unsigned heldKeys = 0;
    int heldFrames = 0;
    bool playing = true;
    bool unrecorded = false;  // the frames of an until line: the line stands for them

    void flush() {
        if (heldFrames == 0) return;
        char line[64];
        if (heldKeys == 0)
            std::snprintf(line, sizeof line, "wait %.2f\n", heldFrames / double(FRAME_RATE));
        else {
            std::string keys;
            const char* names[] = {"forward", "back", "left", "right", "jump"};
            for (int i = 0; i < 5; ++i)
                if (heldKeys & (1u << i)) keys += (keys.empty() ? "" : "+") + std::string(names[i]);
            std::snprintf(line, sizeof line, "hold %.2f %s\n", heldFrames / double(FRAME_RATE), keys.c_str());
        }
        text += line;
        heldFrames = 0;
    }
    void step(unsigned keys, int cursorX = -1) {
        if (!playing) return;
        if (cursorX < 0 && !unrecorded) {
            if (keys != heldKeys) flush();
            heldKeys = keys;
            ++heldFrames;
        }
        holdKeys(keys);
        device->getCursorControl()->setPosition(cursorX < 0 ? screenWidth / 2 : cursorX, screenHeight / 2);
        playing = frame();
        seconds += 1.0 / FRAME_RATE;
    }
    // Turns to the heading, written as a face line, or as an aim at the
    // point when one is given (the same turn when played back).
    void face(double yaw, const irr::core::vector2df* point = nullptr) {
        flush();
        char line[64];
        if (point)
            std::snprintf(line, sizeof line, "aim %g %g\n", point->X, point->Y);
        else
            std::snprintf(line, sizeof line, "face %.1f\n", yaw);
        text += line;
        double tolerance = player_mouseTurnPerPixel(1.0f / FRAME_RATE);
        for (int i = 0; i < 200 && playing; ++i) {
            double remaining = headingDifference(yaw, playerNodes[0]->getRotation().Y);
            if (std::fabs(remaining) <= tolerance) break;
            step(0, player_cursorForTurn(remaining, 1.0f / FRAME_RATE));
        }
    }
};

}  // namespace

bool runner_record(int level, const std::string& waypoints, std::string& routeText, std::string& error) {
    playerUnderWater = false;
    cameraPitch = 0;
    settlePlayer(level);
    loadLevel(level, 3);
    Recorder r;
    std::istringstream lines(waypoints);
    std::string line;
    for (int number = 1; std::getline(lines, line) && r.playing; ++number) {
        std::string comment;
        if (line.find('#') != std::string::npos) comment = line.substr(line.find('#'));
        std::istringstream words(line.substr(0, line.find('#')));
        std::string first;
        if (!(words >> first)) {
            r.flush();
            if (!comment.empty()) r.text += comment + "\n";
            continue;
        }
        if (!comment.empty()) {
            r.flush();
            r.text += comment + "\n";
        }
        double value = std::atof(first.c_str());
        if (first == "wait" || first == "until") {
            words >> value;
            double end = first == "wait" ? r.seconds + value : value;
            if (first == "until") {
                r.flush();
                std::string every;
                double period = 0;
                char text[64];
                if (words >> every >> period)
                    std::snprintf(text, sizeof text, "until %.2f every %g\n", value, period);
                else
                    std::snprintf(text, sizeof text, "until %.2f\n", value);
                r.text += text;
                r.unrecorded = true;
            }
            while (r.playing && r.seconds + 0.5 / FRAME_RATE < end) r.step(0);
            r.unrecorded = false;
            continue;
        }
        if (first == "face") {
            words >> value;
            r.face(value);
            continue;
        }
        double z;
        if (!(words >> z)) {
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            clearLevel();
            return false;
        }
        double jumpAfter = -1;
        std::string option;
        if (words >> option) {
            if (option.compare(0, 5, "jump=") != 0) {
                error = "line " + std::to_string(number) + ": cannot read \"" + option + "\"";
                clearLevel();
                return false;
            }
            jumpAfter = std::atof(option.c_str() + 5);
        }
        irr::core::vector3df p = player_getPosition();
        double dx = value - p.X, dz = z - p.Z;
        irr::core::vector2df point(static_cast<float>(value), static_cast<float>(z));
        r.face(headingTowards(point.X, point.Y), &point);
        // Walk until the point is reached or passed, jumping on the way when asked.
        double walked = 0, last = std::hypot(dx, dz);
        bool jumped = jumpAfter < 0;
        int stalled = 0;
        for (int i = 0; i < 60 * FRAME_RATE && r.playing; ++i) {
            irr::core::vector3df at = player_getPosition();
            double distance = std::hypot(value - at.X, z - at.Z);
            // Reached, passed, or held back by a wall for half a second.
            stalled = distance > last - 0.5 ? stalled + 1 : 0;
            if (distance < 4 || distance > last + 1 || stalled > FRAME_RATE / 2) break;
            last = distance;
            unsigned keys = ROUTE_FORWARD;
            if (!jumped && walked >= jumpAfter) keys |= ROUTE_JUMP, jumped = true;
            r.step(keys);
            walked += std::hypot(player_getPosition().X - at.X, player_getPosition().Z - at.Z);
        }
        // Let a jump land before the next line.
        for (int i = 0, still = 0; i < 3 * FRAME_RATE && r.playing && still < 3; ++i) {
            float y = player_getPosition().Y;
            r.step(0);
            still = std::fabs(player_getPosition().Y - y) < 0.05f ? still + 1 : 0;
        }
    }
    r.flush();
    routeText = r.text;
    clearLevel();
    gameCompleted = false;
    backToMenu = false;
    return true;
}
