// Entry point of Ambergrove: start-up, the game state loop, shutdown.
#include "shell/loop.h"

int main(int argc, char** argv) {
    system_startUp(argc, argv);
    GameState finalState = system_runStateLoop();
    system_shutDown(finalState, argv[0]);
    return 0;
}
