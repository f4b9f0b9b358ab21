// The pause: while it lasts the play step stands still, and so do the
// engine's clock (the artifacts on their curves, the shots, a key shrinking
// away, the water's waves), the level's time and the music; the frames go
// on, showing that the game is paused.
#include "world/world.h"

#include "shell/engine.h"
#include "shell/input.h"
#include "sound/sound.h"
#include "world/rules.h"

bool gamePaused = false;

// For the whole run: the focus the window has had is the window's, not a level's.
static PauseState pauseState{false, false, false, false};

static void standStill() {
    timer->stop();
    music_pause(true);
}

static void goOn() {
    timer->start();
    music_pause(false);
    // The pointer went where the player liked meanwhile; the view must not
    // jump by that much at the first step.
    device->getCursorControl()->setPosition(screenWidth / 2, screenHeight / 2);
    system_restartFrameRate();
}

bool world_followPause() {
    bool wasPaused = pauseState.paused;
    PauseInput input{keysDown[irr::KEY_KEY_P], device->isWindowFocused()};
    gamePaused = rules_followPause(pauseState, input);
    if (gamePaused && !wasPaused) standStill();
    if (!gamePaused && wasPaused) goOn();
    return gamePaused;
}

void world_endPause() {
    if (!pauseState.paused) return;
    pauseState.paused = false;
    gamePaused = false;
    goOn();
}
