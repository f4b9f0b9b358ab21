// The level checker's look at a data folder: every level element of
// data.xml with what it names, checked against the files and the level's
// own floor, one problem a line.
#pragma once

#include <string>
#include <vector>

struct LevelProblems {
    int level;                          // the level number, 0 for the file as a whole
    std::vector<std::string> problems;  // one line each, naming the element
};

// Scans data.xml in the running session's working folder (runner_open):
// missing files and files the game's checks refuse, unknown consequence and
// projectile types, artifacts and starts with no floor under them, starts
// the game takes for a fall or within an artifact's touch range, exits
// asking for more keys than can be collected, gaps in the level numbers.
// Returns the levels in number order, each with its problems (possibly
// none).
std::vector<LevelProblems> levelscan_check();
