// The game states handed between the state loop, the menu and the level
// teardown, and the running game's level and lives.
#pragma once

typedef int GameState;
const GameState GAMESTATE_QUIT = 1;     // leave the loop and end the program
const GameState GAMESTATE_MENU = 2;     // main menu
const GameState GAMESTATE_PLAY = 3;     // play currentLevel with currentLives
const GameState GAMESTATE_RESTART = 4;  // shut down and run the program again

// The running game, carried from level to level by the state loop.
extern int currentLevel;  // level being played, from 1
extern int currentLives;  // lives left in the running game
