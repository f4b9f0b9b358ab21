// levelcheck DATA_DIR [--level N] [--trace] [--camera] [--level N --shots]
//            [--forgiveness RUNS [--seed S] [--slips PERCENT DEGREES] [--late S] [--pauses S]]:
// checks the levels of a data folder, their fairness and book texts, and plays every
// level's route (DATA_DIR/routes/levelN.route) through the game's own code;
// with --forgiveness also plays each route RUNS times with a player's slips
// and prints how many runs finish; with --camera also reports how often the
// camera stood pulled in along each route. Prints one line per problem, naming the
// level and the element; exit status 0 only when nothing is wrong.
#include "book_text.h"
#include "fairness.h"
#include "forgiveness.h"
#include "level_scan.h"
#include "route.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

static std::string describe(const RouteRun& run) {
    char text[200];
    std::snprintf(text, sizeof text, "after %.2f s at (%.0f, %.0f, %.0f), %d lives, %d of %d keys", run.seconds,
                  run.endPosition.X, run.endPosition.Y, run.endPosition.Z, run.livesLeft, run.keysCollected,
                  run.keysInLevel);
    return text;
}

// The route's problem, or empty when it finishes the level with lives left.
static std::string routeProblem(const std::string& dataDir, int level, bool trace, Route& route, RouteRun& run) {
    std::string name = "routes/level" + std::to_string(level) + ".route";
    std::string error;
    if (!route_readFile(dataDir + "/" + name, route, error)) return "route " + name + ": " + error;
    RouteOptions options;
    options.trace = trace;
    run = runner_play(level, route, options);
    if (trace) std::fputs(run.trace.c_str(), stdout);
    if (run.completed && run.livesLeft > 0) return "";
    if (run.completed) return "route " + name + ": finishes the level with no lives left";
    return "route " + name + ": does not finish the level (" + (run.restarted ? "restarted " : "ended ") +
           describe(run) + ")";
}

// The camera along the route: the share of its frames whose camera was
// pulled in past half its distance or did not see the head, and the places
// (cells of 100 units) where most of them were.
static std::string cameraReport(const RouteRun& run, bool& tooMany) {
    double share = run.frames ? double(run.cameraTroubles.size()) / run.frames : 0.0;
    tooMany = share > CAMERA_TROUBLE_GOAL;
    std::map<std::pair<int, int>, int> cells;
    for (const irr::core::vector3df& p : run.cameraTroubles)
        ++cells[{static_cast<int>(std::floor(p.X / 100)), static_cast<int>(std::floor(p.Z / 100))}];
    std::vector<std::pair<int, std::pair<int, int>>> worst;
    for (const auto& [cell, frames] : cells) worst.push_back({frames, cell});
    std::sort(worst.begin(), worst.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    char text[200];
    std::snprintf(text, sizeof text, "camera: %zu of %d frames (%.1f %%) pulled in past half or hiding the head%s",
                  run.cameraTroubles.size(), run.frames, 100 * share, worst.empty() ? "" : "; most at");
    std::string report = text;
    for (size_t i = 0; i < worst.size() && i < 3; ++i) {
        std::snprintf(text, sizeof text, "%s (%d %d) %d frames", i ? "," : "", worst[i].second.first * 100 + 50,
                      worst[i].second.second * 100 + 50, worst[i].first);
        report += text;
    }
    if (tooMany) {
        std::snprintf(text, sizeof text, "; above the goal of %.0f %%", 100 * CAMERA_TROUBLE_GOAL);
        report += text;
    }
    return report;
}

int main(int argc, char** argv) {
    std::string dataDir;
    int only = 0;
    bool trace = false;
    std::string record;
    bool shotMap = false;
    bool camera = false;
    ForgivenessOptions forgiveness;
    forgiveness.runs = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--trace"))
            trace = true;
        else if (!std::strcmp(argv[i], "--level") && i + 1 < argc)
            only = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--shots"))
            shotMap = true;
        else if (!std::strcmp(argv[i], "--camera"))
            camera = true;
        else if (!std::strcmp(argv[i], "--record") && i + 1 < argc)
            record = argv[++i];
        else if (!std::strcmp(argv[i], "--forgiveness") && i + 1 < argc)
            forgiveness.runs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            forgiveness.seed = static_cast<unsigned>(std::atol(argv[++i]));
        else if (!std::strcmp(argv[i], "--slips") && i + 2 < argc) {
            forgiveness.holdError = std::atof(argv[++i]) / 100.0;
            forgiveness.faceError = std::atof(argv[++i]);
        } else if (!std::strcmp(argv[i], "--late") && i + 1 < argc)
            forgiveness.lateStart = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--pauses") && i + 1 < argc)
            forgiveness.hesitation = std::atof(argv[++i]);
        else if (dataDir.empty() && argv[i][0] != '-')
            dataDir = argv[i];
        else
            dataDir.clear(), i = argc;
    }
    if (dataDir.empty()) {
        std::fprintf(stderr,
                     "usage: %s DATA_DIR [--level N] [--trace] [--forgiveness RUNS [--seed S] [--slips PERCENT "
                     "DEGREES] [--late SECONDS] [--pauses SECONDS]] [--camera] [--level N --record WAYPOINTS] [--level "
                     "N --shots]\n",
                     argv[0]);
        return 2;
    }

    // The session works in a scratch folder: routes are read by full path.
    dataDir = std::filesystem::absolute(dataDir).string();
    if (!record.empty()) {
        std::ifstream in(record);
        std::stringstream waypoints;
        waypoints << in.rdbuf();
        if (!in || !only) {
            std::fprintf(stderr, "levelcheck: --record needs --level N and a readable waypoint file\n");
            return 2;
        }
        runner_open(dataDir);
        std::string text, error;
        bool ok = runner_record(only, waypoints.str(), text, error);
        runner_close();
        if (!ok) std::fprintf(stderr, "levelcheck: %s: %s\n", record.c_str(), error.c_str());
        std::fputs(text.c_str(), stdout);
        return ok ? 0 : 2;
    }
    if (shotMap) {
        if (!only) {
            std::fprintf(stderr, "levelcheck: --shots needs --level N\n");
            return 2;
        }
        runner_open(dataDir);
        std::fputs(fairness_shotMap(only, 25).c_str(), stdout);
        runner_close();
        return 0;
    }
    runner_open(dataDir);
    int problems = 0, levels = 0;
    for (const LevelProblems& level : levelscan_check()) {
        if (only && level.level != only && level.level != 0) continue;
        std::string prefix = level.level ? "level " + std::to_string(level.level) + ": " : "";
        for (const std::string& problem : level.problems) std::printf("%s%s\n", prefix.c_str(), problem.c_str());
        problems += static_cast<int>(level.problems.size());
        if (!level.level) continue;
        ++levels;
        // A level that misses a file or holds an unknown type would end the
        // game's own loading or play; its route waits for the fix.
        if (!level.problems.empty()) {
            std::printf("%sroute not played until the problems above are fixed\n", prefix.c_str());
            continue;
        }
        for (const std::string& problem : fairness_check(level.level)) {
            std::printf("%s%s\n", prefix.c_str(), problem.c_str());
            ++problems;
        }
        Route route;
        RouteRun run;
        std::string problem = routeProblem(dataDir, level.level, trace, route, run);
        if (!problem.empty()) {
            std::printf("%s%s\n", prefix.c_str(), problem.c_str());
            ++problems;
            continue;
        }
        if (camera) {
            bool tooMany = false;
            std::printf("%s%s\n", prefix.c_str(), cameraReport(run, tooMany).c_str());
            if (tooMany) ++problems;
        }
        if (forgiveness.runs <= 0) continue;
        Forgiveness measured = forgiveness_measure(level.level, route, forgiveness);
        std::printf(
            "%sforgiveness: %d of %d runs finish (%.0f %%), %.2f lives lost a run, with holds off by up to %.0f %%, "
            "turns by up to %.0f degrees, starts up to %.1f s late and pauses up to %.1f s after each turn\n",
            prefix.c_str(), measured.finished, measured.runs, 100 * measured.share(),
            measured.runs ? double(measured.livesLost) / measured.runs : 0.0, 100 * forgiveness.holdError,
            forgiveness.faceError, forgiveness.lateStart, forgiveness.hesitation);
        if (!measured.lostTo.empty()) {
            std::string list;
            for (const auto& [what, lives] : measured.lostTo)
                list += (list.empty() ? "" : ", ") + what + " " + std::to_string(lives);
            std::printf("%slives lost to: %s\n", prefix.c_str(), list.c_str());
        }
        if (measured.share() < forgiveness_goal(level.level)) {
            std::printf("%sforgiveness below the goal of %.0f %%\n", prefix.c_str(),
                        100 * forgiveness_goal(level.level));
            ++problems;
        }
        if (measured.runs && double(measured.livesLost) / measured.runs > FORGIVENESS_LIVES_GOAL) {
            std::printf("%slives lost above the goal of %.1f a run\n", prefix.c_str(), FORGIVENESS_LIVES_GOAL);
            ++problems;
        }
        std::fflush(stdout);
    }
    // The books' texts as the balloon shows them, in both languages.
    for (const LevelProblems& level : booktext_check()) {
        if (only && level.level != only && level.level != 0) continue;
        std::string prefix = level.level ? "level " + std::to_string(level.level) + ": " : "";
        for (const std::string& problem : level.problems) std::printf("%s%s\n", prefix.c_str(), problem.c_str());
        problems += static_cast<int>(level.problems.size());
    }
    runner_close();
    std::fflush(stdout);
    std::fprintf(stderr, "levelcheck: %d level(s), %d problem(s)\n", levels, problems);
    return problems == 0 ? 0 : 1;
}
