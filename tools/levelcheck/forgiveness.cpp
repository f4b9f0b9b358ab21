// The forgiveness measure (see forgiveness.h).
#include "forgiveness.h"

// Replays the route with one set of slip limits and a fresh seed per run, summing the outcomes;
// zero runs leave every total at zero.
Forgiveness forgiveness_measure(int level, const Route& route, const ForgivenessOptions& options) {
    Forgiveness result;
    RouteOptions run;
    run.holdError = options.holdError;
    run.faceError = options.faceError;
    run.lateStart = options.lateStart;
    run.hesitation = options.hesitation;
    for (int i = 0; i < options.runs; ++i) {
        // Every run of every level has slips of its own.
        run.seed = options.seed * 1000003u + static_cast<unsigned>(level) * 7919u + static_cast<unsigned>(i);
        RouteRun played = runner_play(level, route, run);
        ++result.runs;
        result.livesLost += played.livesLost;
        for (const auto& [what, lives] : played.lostTo) result.lostTo[what] += lives;
        // A run that completes with no lives left still adds its losses above but isn't finished.
        if (played.completed && played.livesLeft > 0) ++result.finished;
    }
    return result;
}

// With 300 runs, level 3 needs 270 finished and level 4 needs 150.
double forgiveness_goal(int level) { return level <= 3 ? 0.9 : 0.5; }
