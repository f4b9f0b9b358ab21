// The level checker's look at the books' texts: each level's English and
// French text laid out in the balloon by the game's own writer, with the
// data folder's font and balloon picture.
#pragma once

#include "level_scan.h"

#include "effects/stuff.h"

#include <string>
#include <vector>

// The problems of one text in the balloon, one line each, naming the
// attribute: a line the wrap ends inside a word (no blank on either side of
// the break), and ink that would fall past the picture's right or lower
// edge, where the writer cuts it. lettering is the scanned balloon font and
// fontWidth its image's width, which sets the wrap; balloonWidth and
// balloonHeight are the balloon picture's size.
std::vector<std::string> booktext_problems(const std::string& attribute, const std::string& text,
                                           const BalloonFont& lettering, int fontWidth, int balloonWidth,
                                           int balloonHeight);

// Checks textBook and textBookFrench of every level of data.xml in the
// running session's working folder (runner_open) with the folder's
// fonthaettenschweiler.bmp and balloon.bmp. Returns the levels that have
// problems, in number order; a folder without the font or the balloon
// picture is one problem of the file as a whole (level 0).
std::vector<LevelProblems> booktext_check();
