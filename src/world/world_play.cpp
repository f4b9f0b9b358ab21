// The play step: the player, the water crossing, every artifact with the
// consequence of each new touch, the camera, and what ends a level.
#include "world/world.h"

#include "artifacts/artifacts.h"
#include "controls/controls.h"
#include "effects/stuff.h"
#include "level/level.h"
#include "player/player.h"
#include "shell/engine.h"
#include "shell/errors.h"
#include "shell/gamestate.h"
#include "shell/input.h"
#include "sound/sound.h"
#include "world/rules.h"

#include <cstdio>
#include <string>

bool playerUnderWater = false;
bool backToMenu = false;
bool gameCompleted = false;

void world_showMessage(const wchar_t* text, irr::core::vector3df position) {
    if (!font) return;
    irr::scene::ISceneNode* node =
        sceneManager->addTextSceneNode(font, text, irr::video::SColor(100, 255, 10, 10), nullptr, position, -1);
    irr::scene::ISceneNodeAnimator* vanish = sceneManager->createDeleteAnimator(2000);
    node->addAnimator(vanish);
    vanish->drop();
}

// The level's end when its last exit opens: the next level, or after the
// last one the closing screen and the menu (no progress is recorded for a
// level that is not there).
static void completeLevel() {
    if (!data_levelExists(currentLevel + 1)) {
        gameCompleted = true;
        return;
    }
    // Told over the next level's first seconds; the last one has its closing screen.
    bool french = worldLanguage != 0;
    std::string time = world_formatLevelTime(world_levelTime());
    world_tellHeadline(
        (french ? "Niveau " : "Level ") + std::to_string(currentLevel) + (french ? " fini" : " complete"),
        (french ? "Temps " : "Time ") + time);
    ++currentLevel;
}

// Why the level starts again, told over its new start (F3 needs no word).
static void tellRestart(RestartCause cause) {
    bool french = worldLanguage != 0;
    const char* again = french ? "Le niveau recommence" : "The level starts again";
    if (cause == RESTART_FELL) world_tellHeadline(french ? "Chute !" : "Fell", again);
    if (cause == RESTART_OUT_OF_LIVES) world_tellHeadline(french ? "Plus de vies" : "Out of lives", again);
}

// Ends the game on a consequence it does not know, saying where the level
// designer set it: the level artifacts lead the list in the order data.xml
// gives them (shots, which come after, always take a life).
[[noreturn]] static void stopOnUnknownConsequence(int consequenceType, int artifactIndex) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "world_play: unknown artifact consequenceType %d (artifact %d of level%d in data.xml)",
                  consequenceType, artifactIndex + 1, currentLevel);
    system_criticalError(message);
}

static LevelCounters levelCounters() {
    return LevelCounters{currentLives, magicKeysCollected, magicKeysInLevel, levelStartLives};
}

static void keepCounters(const LevelCounters& counters) {
    currentLives = counters.lives;
    magicKeysCollected = counters.keysCollected;
}

// The headline over the missing-keys message: how many keys are still to
// find, or (with more keys than the exits ask for) that the door stays shut.
static std::string missingKeysHeadline(int missing, bool french) {
    if (missing <= 0) return french ? "La porte reste fermee" : "The door stays shut";
    std::string count = std::to_string(missing);
    if (french) return "Il manque " + count + (missing == 1 ? " clef" : " clefs");
    return count + (missing == 1 ? " key still to find" : " keys still to find");
}

// Shows what a touch of the artifact at that place in the list did; false
// when it completed the level.
static bool showTouch(int consequenceType, int artifactIndex) {
    LevelCounters counters = levelCounters();
    TouchOutcome outcome = rules_touch(consequenceType, counters);
    if (!outcome.knownType) stopOnUnknownConsequence(consequenceType, artifactIndex);
    if (counters.lives < currentLives) world_tellLivesLost(currentLives);
    keepCounters(counters);
    if (outcome.completesLevel) {
        completeLevel();
        return false;
    }
    if (outcome.sound >= 0) sound_play(outcome.sound);
    // The balloon's lines fill the lower half of its picture, so it stands
    // on the player's head: centred lower, the character would stand in
    // front of its lines.
    if (outcome.showsBalloon) {
        stuff_createNewBalloon(player_getPosition() + irr::core::vector3df(0, player_getHeight() + balloonSize / 2, 0));
        world_tellBook();
    }
    if (outcome.showsKeysMessage) {
        bool french = worldLanguage == 1;
        const char* message = french ? "Vous n'avez pas assez de clefs magiques" : "You don't have enough magic keys";
        irr::core::stringw text = message;
        world_showMessage(text.c_str(), player_getPosition());
        world_tellHeadline(missingKeysHeadline(counters.keysInLevel - counters.keysCollected, french), message);
    }
    return true;
}

void world_placeCamera() {
    irr::core::vector3df rotation = playerNodes[0]->getRotation();
    camera_update(playerNodes[0]->getPosition(),
                  irr::core::vector3df(static_cast<float>(cameraPitch), rotation.Y, rotation.Z));
}

// A step while the level stands still: only U and the keys of the menu are heard.
static bool pausedStep() {
    if (keysDown[irr::KEY_KEY_U]) system_quit();
    if (controls_held(ACTION_MENU)) {
        world_endPause();
        backToMenu = true;
        return false;
    }
    // Nothing moves: no need to draw as fast as the machine can.
    device->sleep(10);
    return true;
}

bool world_play() {
    world_followNews();
    if (world_followPause()) return pausedStep();

    player_update();

    if (waterSize > 0.0001 && rules_crossesWaterSurface(playerUnderWater, player_getPosition().Y)) {
        sound_play(SOUND_WATER);
        playerUnderWater = !playerUnderWater;
    }

    // Projectiles fired during this step are appended and stepped too;
    // records whose vanishing has ended are skipped, and those of
    // projectiles are dropped now and then.
    artifact_dropVanishedProjectiles();
    for (int i = artifact_nextActive(0); i < artifactCount; i = artifact_nextActive(i + 1)) {
        Artifact* artifact = artifactList[i].get();
        if (!artifact_update(artifact, player_getPosition(), playerWidth)) continue;
        if (!showTouch(artifact->consequenceType, i)) return false;
    }

    player_settle();
    world_placeCamera();
    world_placeBodyShadow();

    waterNode->setRotation(cameraNode->getPosition().Y < 0 ? irr::core::vector3df(180, 0, 0)
                                                           : irr::core::vector3df(0, 0, 0));

    LevelCounters counters = levelCounters();
    StepEndInput input{player_getPosition().Y, controls_held(ACTION_RESTART), keysDown[irr::KEY_KEY_U],
                       controls_held(ACTION_MENU)};
    RestartCause cause = rules_restartCause(input, counters.lives);
    StepEnd end = rules_stepEnd(input, counters);
    keepCounters(counters);
    switch (end) {
        case STEP_GOES_ON:
            return true;
        case STEP_RESTARTS:
            tellRestart(cause);
            // The reloaded level must not see F3 still held and restart again.
            while (input.restartHeld && controls_held(ACTION_RESTART)) {
                system_pumpEventsWhileWaiting();
                device->yield();
            }
            return false;
        case STEP_QUITS:
            system_quit();
        case STEP_LEAVES_TO_MENU:
            backToMenu = true;
            return false;
    }
    return true;
}
