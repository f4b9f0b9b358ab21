// How forgiving a level is: its route played many times with the slips of a
// human hand in timing and facing, late starts and pauses after turns, the
// share of those runs that still finish the level and the lives they lose.
// A level that only its exact route finishes is a tightrope, however fair
// its rules.
#pragma once

#include "route.h"

struct ForgivenessOptions {
    int runs = 300;           // runs per level
    unsigned seed = 22;       // the runs' slips come from it, so a measure repeats exactly
    double holdError = 0.05;  // each hold off by up to this share
    double faceError = 3.0;   // each turn off by up to this many degrees
    double lateStart = 2;     // each run starts up to this many seconds late
    double hesitation = 1;    // and stands still up to this long after each turn
};

struct Forgiveness {
    int runs = 0;                       // runs played
    int finished = 0;                   // runs that finished the level with lives left
    int livesLost = 0;                  // lives lost over all runs, finished or not
    std::map<std::string, int> lostTo;  // livesLost by what took them (see RouteRun::lostTo)
    double share() const { return runs ? double(finished) / runs : 0.0; }
};

// Plays the level's route `options.runs` times in the open session.
Forgiveness forgiveness_measure(int level, const Route& route, const ForgivenessOptions& options);
// The share of runs a level must finish: the first three levels are where a
// new player learns the game, the later ones may ask for more.
double forgiveness_goal(int level);

// The lives a level may take from a run on average: a hazard that hurts a
// player who only hesitates where the level makes one stop is unfair.
constexpr double FORGIVENESS_LIVES_GOAL = 0.5;
