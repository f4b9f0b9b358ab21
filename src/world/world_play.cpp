// The play step: the player, the water crossing, every artifact with the
// consequence of each new touch, the camera, and what ends a level.
#include "world/world.h"

#include "artifacts/artifacts.h"
#include "effects/stuff.h"
#include "level/level.h"
#include "player/player.h"
#include "shell/system.h"
#include "sound/sound.h"

bool playerUnderWater = false;
bool backToMenu = false;
bool gameCompleted = false;

enum ConsequenceType {
    CONSEQUENCE_EXTRA_LIFE = 1,
    CONSEQUENCE_LOSE_LIFE = 2,
    CONSEQUENCE_LOSE_TWO_LIVES = 3,
    CONSEQUENCE_MAGIC_KEY = 4,
    CONSEQUENCE_EXIT_DOOR = 5,
    CONSEQUENCE_BOOK = 6,
    CONSEQUENCE_GUARDED_EXIT = 7,
};

void world_showMessage(const wchar_t* text, irr::core::vector3df position) {
    if (!font) return;
    irr::scene::ISceneNode* node = sceneManager->addTextSceneNode(font, text, irr::video::SColor(100, 255, 10, 10),
                                                                  nullptr, position, -1);
    irr::scene::ISceneNodeAnimator* vanish = sceneManager->createDeleteAnimator(2000);
    node->addAnimator(vanish);
    vanish->drop();
}

static bool allKeysFound() { return magicKeysCollected == magicKeysInLevel; }

static void completeLevel() {
    magicKeysCollected = 0;
    // After the last level there is no level to load: the closing screen
    // and the menu follow instead, and no progress is recorded for it.
    if (data_levelExists(currentLevel + 1))
        ++currentLevel;
    else
        gameCompleted = true;
}

// Applies the consequence of a new touch; false when it completed the level.
static bool applyConsequence(int consequenceType) {
    switch (consequenceType) {
        case CONSEQUENCE_EXTRA_LIFE:
            ++currentLives;
            sound_play(SOUND_POP);
            return true;
        case CONSEQUENCE_LOSE_LIFE:
            --currentLives;
            sound_play(SOUND_ALARM);
            return true;
        case CONSEQUENCE_LOSE_TWO_LIVES:
            currentLives -= 2;
            sound_play(SOUND_ALARM);
            return true;
        case CONSEQUENCE_MAGIC_KEY:
            ++magicKeysCollected;
            sound_play(SOUND_POP);
            return true;
        case CONSEQUENCE_EXIT_DOOR:
            if (allKeysFound()) {
                completeLevel();
                return false;
            }
            world_showMessage(worldLanguage == 1 ? L"Vous n'avez pas assez de clefs magiques"
                                                 : L"You don't have enough magic keys",
                              player_getPosition());
            return true;
        case CONSEQUENCE_BOOK:
            sound_play(SOUND_SWITCH);
            // The balloon's lines fill the lower half of its picture, so it
            // stands on the player's head: centred lower, the character would
            // stand in front of its lines.
            stuff_createNewBalloon(player_getPosition() +
                                   irr::core::vector3df(0, player_getHeight() + balloonSize / 2, 0));
            return true;
        case CONSEQUENCE_GUARDED_EXIT:
            if (allKeysFound()) {
                completeLevel();
                return false;
            }
            currentLives -= 2;
            sound_play(SOUND_ALARM);
            return true;
        default: system_criticalError("world_play: unknown artifact consequenceType");
    }
}

void world_placeCamera() {
    irr::core::vector3df rotation = playerNodes[0]->getRotation();
    camera_update(playerNodes[0]->getPosition(),
                  irr::core::vector3df(static_cast<float>(cameraPitch), rotation.Y, rotation.Z));
}

bool world_play() {
    player_update();

    if (waterSize > 0.0001) {
        float y = playerNodes[0]->getPosition().Y;
        if ((!playerUnderWater && y < 0) || (playerUnderWater && y > 0)) {
            sound_play(SOUND_WATER);
            playerUnderWater = !playerUnderWater;
        }
    }

    // Projectiles fired during this step are appended and stepped too;
    // records whose vanishing has ended are skipped, and those of
    // projectiles are dropped now and then.
    artifact_dropVanishedProjectiles();
    for (int i = artifact_nextActive(0); i < artifactCount; i = artifact_nextActive(i + 1)) {
        if (!artifact_update(artifactList[i], playerNodes[0]->getPosition(), playerWidth)) continue;
        if (!applyConsequence(artifactList[i]->consequenceType)) return false;
    }

    world_placeCamera();

    waterNode->setRotation(cameraNode->getPosition().Y < 0 ? irr::core::vector3df(180, 0, 0)
                                                           : irr::core::vector3df(0, 0, 0));

    bool restartHeld = keysDown[irr::KEY_F3];
    if (playerNodes[0]->getPosition().Y <= -500 || currentLives <= 0 || restartHeld) {
        currentLives = levelStartLives;
        magicKeysCollected = 0;
        // The reloaded level must not see F3 still held and restart again.
        while (restartHeld && keysDown[irr::KEY_F3]) {
            system_pumpEventsWhileWaiting();
            device->yield();
        }
        return false;
    }
    if (keysDown[irr::KEY_KEY_U]) system_quit();
    if (keysDown[irr::KEY_ESCAPE] || keysDown[irr::KEY_F2]) {
        backToMenu = true;
        return false;
    }
    return true;
}
