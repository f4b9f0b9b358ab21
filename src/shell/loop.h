// The life of one run of the program, in the order main runs it: start-up,
// the game state loop, shutdown.
#pragma once

#include "shell/gamestate.h"

void system_startUp(int argc, char** argv);
GameState system_runStateLoop();
void system_shutDown(GameState finalState, const char* programPath);

// The GUI font from fontcourier.bmp into font (null when it does not load).
void system_loadGuiFont();
