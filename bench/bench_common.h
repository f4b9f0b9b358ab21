// What the two frame-rate programs (the bare engine and the game) share, so
// that they draw the same views and measure at the same points: the camera
// path, the clock, the resident memory, and a probe in the GUI that runs at
// every frame of whatever loop is drawing.
#pragma once

#include <irrlicht.h>

#include <malloc.h>
#include <time.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU time the calling thread has used, in seconds: unlike the wall clock
// it leaves out the time the shared machine gave to other programs.
inline double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What a frame-rate run measures from its first timed frame to its last.
class FrameTiming {
public:
    void start(irr::video::IVideoDriver* driver) {
        wallStart = std::chrono::steady_clock::now();
        cpuStart = threadCpuSeconds();
        primitivesStart = driver->getPrimitiveCountDrawn(2);
    }
    // Frames per second, triangles handed to the driver per frame (the two
    // programs draw the same scene when these agree), and the drawing
    // thread's CPU milliseconds per frame.
    void print(irr::video::IVideoDriver* driver, int frames) const {
        std::printf("fps %.2f triangles %u cpu_ms %.3f\n", frames / secondsSince(wallStart),
                    (driver->getPrimitiveCountDrawn(2) - primitivesStart) / static_cast<irr::u32>(frames),
                    1000.0 * (threadCpuSeconds() - cpuStart) / frames);
    }

private:
    std::chrono::steady_clock::time_point wallStart;
    double cpuStart = 0.0;
    irr::u32 primitivesStart = 0;
};

// Resident set size in KiB, from the kernel's own count.
inline long residentKiB() {
    long pages = 0, resident = 0;
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return -1;
    if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(file);
    return resident < 0 ? -1 : resident * 4;
}

// What the program holds through malloc (arenas and mapped blocks): unlike
// the resident size it does not move when the heap's free space is kept or
// given back.
inline long heapInUseKiB() {
    struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

// The camera of frame `frame` out of `frames`: it starts behind and above the
// player's start, weaves down the level towards the far end of the world
// mesh's box and comes back, looking ahead and down, the way a player would
// see it in third person.
inline void cameraAt(int frame, int frames, const irr::core::aabbox3df& box, float startY,
                     irr::core::vector3df& position, irr::core::vector3df& target) {
    const float pi = 3.14159265f;
    float s = static_cast<float>(frame) / static_cast<float>(frames > 1 ? frames : 1);
    float along = 0.5f - 0.5f * std::cos(2.0f * pi * s);  // 0 -> 1 -> 0
    float farZ = box.MinEdge.Z * 0.9f;
    float z = 200.0f + (farZ - 200.0f) * along;
    float x = 0.35f * box.getExtent().X * 0.5f * std::sin(4.0f * pi * s);
    // Above the highest point of the level, so that the view is of the level
    // rather than of the wall in front.
    position.set(x, irr::core::max_(startY + 150.0f, box.MaxEdge.Y + 60.0f), z);
    float heading = s < 0.5f ? -1.0f : 1.0f;
    target = position + irr::core::vector3df(0.0f, -300.0f, 400.0f * heading);
}

// Frame counts of the frame-rate runs: the first frames warm caches and are not timed.
const int warmUpFrames = 30;
const int timedFrames = 400;

// A GUI element that draws nothing: the environment calls its draw once per
// frame, and it calls back, so a program can act inside a frame loop it does
// not own.
class FrameProbe : public irr::gui::IGUIElement {
public:
    typedef void (*Callback)(FrameProbe& probe);
    FrameProbe(irr::gui::IGUIEnvironment* environment, Callback onFrame)
        : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, environment, environment->getRootGUIElement(), -1,
                                irr::core::recti(0, 0, 0, 0)),
          callback(onFrame) {}
    void draw() override {
        ++frames;
        callback(*this);
    }
    int frames = 0;

private:
    Callback callback;
};

// Seconds of a frame-pacing run: BENCH_PACING_SECONDS, 60 when unset, so
// that a development run can be short.
inline double pacingSeconds() {
    const char* text = std::getenv("BENCH_PACING_SECONDS");
    double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 60.0;
}

// Every frame's time over a pacing run, taken once per frame at the same
// point of the frame (the GUI pass), so that a frame's time is from one
// frame's mark to the next whatever the loop around it does.
class FramePacing {
public:
    // Marks the frame; true once the run has lasted `seconds`. The
    // driver's count is of the last frame it finished, the one ending at
    // this mark's GUI pass but for the GUI itself.
    bool mark(double seconds, irr::video::IVideoDriver* driver) {
        auto now = std::chrono::steady_clock::now();
        double cpu = threadCpuSeconds();
        if (marks == 0) {
            start = now;
        } else {
            times.push_back({std::chrono::duration<double>(now - start).count(),
                             1000.0 * std::chrono::duration<double>(now - last).count(), 1000.0 * (cpu - lastCpu),
                             driver->getPrimitiveCountDrawn(0)});
        }
        ++marks;
        last = now;
        lastCpu = cpu;
        return !times.empty() && times.back().endSeconds >= seconds;
    }
    // Seconds since the first mark, 0 until then.
    double secondsSinceFirstMark() const { return marks == 0 ? 0.0 : secondsSince(start); }
    // Writes "seconds-at-frame-end milliseconds cpu-milliseconds triangles"
    // lines to the file (the CPU time is the drawing thread's: a long frame
    // with a short one is the machine's doing or another thread's; equal
    // triangle counts at the same time mean the same view) and one
    // summary line of the frames that end after the first second: median,
    // 99th percentile and the longest, with when the longest ended.
    void report(const char* fileName) const {
        if (std::FILE* file = std::fopen(fileName, "w")) {
            for (const Frame& frame : times)
                std::fprintf(file, "%.4f %.3f %.3f %u\n", frame.endSeconds, frame.ms, frame.cpuMs, frame.triangles);
            std::fclose(file);
        }
        std::vector<double> settled;
        double longestAt = 0.0, longest = 0.0;
        for (const Frame& frame : times)
            if (frame.endSeconds > 1.0) {
                settled.push_back(frame.ms);
                if (frame.ms > longest) longest = frame.ms, longestAt = frame.endSeconds;
            }
        if (settled.empty()) {
            std::printf("pacing frames 0\n");
            return;
        }
        std::sort(settled.begin(), settled.end());
        auto at = [&](double share) {
            return settled[std::min(settled.size() - 1,
                                    static_cast<size_t>(share * static_cast<double>(settled.size())))];
        };
        std::printf("pacing frames %zu median_ms %.3f p99_ms %.3f max_ms %.3f max_at_s %.2f over_3x %zu\n",
                    settled.size(), at(0.5), at(0.99), longest, longestAt,
                    static_cast<size_t>(
                        std::count_if(settled.begin(), settled.end(), [&](double ms) { return ms > 3.0 * at(0.5); })));
    }

private:
    struct Frame {
        double endSeconds, ms, cpuMs;
        irr::u32 triangles;
    };
    std::vector<Frame> times;
    std::chrono::steady_clock::time_point start, last;
    double lastCpu = 0.0;
    int marks = 0;
};

// Restarts of a wait-after-a-fall run, and the frames each level is drawn
// before the next restart is decided.
const int restartWaits = 20;
const int framesBeforeRestart = 10;

// Median of the values, which it sorts.
inline double medianOf(std::vector<double>& values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// The waits of a wait-after-a-fall run, in seconds, as one line: their
// median, the shortest and the longest.
inline void printWaits(std::vector<double> waits) {
    double median = medianOf(waits);
    std::printf("restartwait %zu median_s %.4f min_s %.4f max_s %.4f\n", waits.size(), median,
                waits.empty() ? 0.0 : waits.front(), waits.empty() ? 0.0 : waits.back());
}

// The crowded level: 2,000 artifacts with the shipped meshes around the
// player's start (1,000 resting and turning, 800 on curves, 200 shooters,
// half of them aiming at the player and half firing four ways) and eight
// lights, in the world mesh and sky of the level it is given. Everything
// stands clear of the start and the shooters stand beyond a shot's reach,
// so that nothing ends the level while it is measured. The places come
// from a fixed sequence: every run draws the same level.
inline std::string stressLevelElement(int number, const std::string& worldMesh, const std::string& skybox) {
    unsigned state = 25u;
    auto uniform = [&state](float low, float high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
    };
    // A place on the ground plan, out of the player's way: in a ring from
    // `inner` to `outer` around the start.
    auto ringPlace = [&uniform](float inner, float outer, float& x, float& z) {
        float angle = uniform(0.0f, 6.2831853f), radius = uniform(inner, outer);
        x = radius * std::cos(angle);
        z = radius * std::sin(angle);
    };
    auto artifact = [](const char* mesh, const float(&points)[9], float speed, int consequence, bool rotating,
                       int projectiles) {
        char text[600];
        std::snprintf(text, sizeof text,
                      "\t\t<artifact artifactMeshFile=\"%s\" posX1=\"%.0f\" posY1=\"%.0f\" posZ1=\"%.0f\" "
                      "posX2=\"%.0f\" posY2=\"%.0f\" posZ2=\"%.0f\" posX3=\"%.0f\" posY3=\"%.0f\" posZ3=\"%.0f\" "
                      "speed=\"%.2f\" destroyIfCollision=\"0\" consequenceType=\"%d\" isRotating=\"%d\" "
                      "isSemiTransp=\"0\" projectilesType=\"%d\" />\n",
                      mesh, points[0], points[1], points[2], points[3], points[4], points[5], points[6], points[7],
                      points[8], speed, consequence, rotating ? 1 : 0, projectiles);
        return std::string(text);
    };
    std::string name = "level" + std::to_string(number);
    std::string xml = "\t<" + name + " meshFile=\"" + worldMesh + "\" skybox=\"" + skybox +
                      "\" textBook=\"Crowded\" playerInitialY=\"120\" waterSize=\"4500\">\n";
    const char* restingMeshes[4] = {"honeypot.3ds", "puffball.3ds", "spikeball.3ds", "firepit.3ds"};
    for (int i = 0; i < 1000; ++i) {
        float x, z, y = uniform(100.0f, 300.0f);
        ringPlace(400.0f, 2500.0f, x, z);
        float points[9] = {x, y, z, x, y, z, x, y, z};
        xml += artifact(restingMeshes[i % 4], points, 1.0f, 1, true, 0);
    }
    for (int i = 0; i < 800; ++i) {
        float x, z, y = uniform(100.0f, 300.0f);
        ringPlace(600.0f, 2500.0f, x, z);
        float points[9] = {x,
                           y,
                           z,
                           x + uniform(-150.0f, 150.0f),
                           y + uniform(0.0f, 80.0f),
                           z + uniform(-150.0f, 150.0f),
                           x + uniform(-150.0f, 150.0f),
                           y,
                           z + uniform(-150.0f, 150.0f)};
        xml += artifact(i % 2 ? "magickey.3ds" : "honeypot.3ds", points, uniform(0.2f, 1.0f), 1, true, 0);
    }
    for (int i = 0; i < 200; ++i) {
        float x, z;
        ringPlace(1300.0f, 2500.0f, x, z);
        float points[9] = {x, 120.0f, z, x, 120.0f, z, x, 120.0f, z};
        xml += artifact("totem.3ds", points, 1.0f, 2, false, i % 2 ? 2 : 1);
    }
    for (int i = 0; i < 8; ++i) {
        char light[160];
        std::snprintf(light, sizeof light, "\t\t<light posX=\"%.0f\" posY=\"250\" posZ=\"%.0f\" intensity=\"800\" />\n",
                      1200.0f * std::cos(i * 0.785398f), 1200.0f * std::sin(i * 0.785398f));
        xml += light;
    }
    return xml + "\t</" + name + ">\n";
}

inline bool argumentIs(const char* argument, const char* name) { return std::strcmp(argument, name) == 0; }

}  // namespace bench

namespace bench {

// Puts the camera node at step `step` of `steps` along the path.
inline void flyCamera(irr::scene::ISceneNode* node, int step, int steps, const irr::core::aabbox3df& box,
                      float startY) {
    irr::core::vector3df position, target;
    cameraAt(step, steps, box, startY, position, target);
    auto* camera = static_cast<irr::scene::ICameraSceneNode*>(node);
    camera->setPosition(position);
    camera->setTarget(target);
}

// Puts the camera on the path at every animation pass, after whatever the
// program did to it in its own step and before the scene is drawn.
class CameraPathAnimator : public irr::scene::ISceneNodeAnimator {
public:
    CameraPathAnimator(const irr::core::aabbox3df& worldBox, float playerStartY, int pathFrames)
        : box(worldBox), startY(playerStartY), frames(pathFrames) {}
    void animateNode(irr::scene::ISceneNode* node, irr::u32) override {
        flyCamera(node, frame++ % frames, frames, box, startY);
    }
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override {
        return nullptr;
    }

private:
    irr::core::aabbox3df box;
    float startY;
    int frames;
    int frame = 0;
};

// The same path, flown by the clock rather than by frames: one lap every
// `lapSeconds` from the pacing run's first mark, so that two programs
// drawing at different rates see the same views at the same times of
// their frame-time files. (From their own first animation pass, the game,
// whose path starts a frame later, and the bare engine, whose first frame
// is drawn before the first mark, were most of a second apart on the
// crowded level: their first seconds, left out of the figures, held
// different shares of heavy views.)
class TimedCameraPathAnimator : public irr::scene::ISceneNodeAnimator {
public:
    TimedCameraPathAnimator(const irr::core::aabbox3df& worldBox, float playerStartY, double lap,
                            const FramePacing& pacingClock)
        : box(worldBox), startY(playerStartY), lapSeconds(lap), clock(pacingClock) {}
    void animateNode(irr::scene::ISceneNode* node, irr::u32) override {
        const int steps = 100000;
        double laps = clock.secondsSinceFirstMark() / lapSeconds;
        flyCamera(node, static_cast<int>((laps - std::floor(laps)) * steps), steps, box, startY);
    }
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override {
        return nullptr;
    }

private:
    irr::core::aabbox3df box;
    float startY;
    double lapSeconds;
    const FramePacing& clock;
};

// A lap of the pacing runs' camera path: about the frame-rate runs' 430
// frames at this machine's rate.
const double pacingLapSeconds = 6.0;

}  // namespace bench
