// The real state loop, run on a null device over many level starts: menu,
// level, restarts, back to the menu, again and again. A probe in the GUI
// plays the part of the player, since the loop owns every frame. Whatever a
// level start adds to the GUI, the texture list or the mesh cache must be
// gone again when the level is, or a long session grows without end.
#include "fixtures.h"

#include "menu/menu.h"
#include "saves/saves.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/gamestate.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct Counts {
    irr::u32 guiElements, textures, meshes;
};

Counts counts() {
    return {guiEnvironment->getRootGUIElement()->getChildren().getSize(), driver->getTextureCount(),
            sceneManager->getMeshCache()->getMeshCount()};
}

// Chooses level 2 at every menu visit; in the level, asks for restartsPerVisit
// restarts (no lives left) and then Escape; quits at the menu after `trips`
// trips. Notes the counts at the second menu visit and at the last.
class Player : public irr::gui::IGUIElement {
public:
    Player(int tripCount, int restartCount)
        : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, guiEnvironment, guiEnvironment->getRootGUIElement(), -1,
                                irr::core::recti(0, 0, 0, 0)),
          trips(tripCount),
          restartsPerVisit(restartCount) {}

    void draw() override {
        bool inMenu = menuSaves != nullptr;
        if (inMenu != wasInMenu || levelEnding) frame = 0;
        levelEnding = false;
        wasInMenu = inMenu;
        ++frame;
        if (inMenu)
            menuFrame();
        else
            levelFrame();
    }

    int trips, restartsPerVisit;
    int visits = 0, loads = 0;
    Counts afterFirstTrip{}, atEnd{};

private:
    void menuFrame() {
        if (frame != 1) return;
        ++visits;
        restartsLeft = restartsPerVisit;
        keysDown[irr::KEY_ESCAPE] = false;
        if (visits == 2) afterFirstTrip = counts();
        if (visits == trips + 1) {
            atEnd = counts();
            menuNextState = GAMESTATE_QUIT;
            return;
        }
        menu_activateItem(0);
        menu_activateItem(3);  // the second level's line
    }

    void levelFrame() {
        if (frame == 1) ++loads;
        if (frame != 2) return;
        if (restartsLeft > 0) {
            --restartsLeft;
            currentLives = 0;
            levelEnding = true;
        } else {
            keysDown[irr::KEY_ESCAPE] = true;
        }
    }

    int frame = 0;
    int restartsLeft = 0;
    bool wasInMenu = false;
    bool levelEnding = false;
};

class StateLoopTest : public testing::Test {
protected:
    void SetUp() override {
        linkGeneratedContent();
        useLevelPlaySettings();
        engine.reset(new NullDevice(800, 600));
        device->getLogger()->setLogLevel(irr::ELL_NONE);
        menu_preload(nullptr);
        world_preload(nullptr);
        saves_record(2, 3);
    }
    void TearDown() override {
        engine.reset();
        for (bool& key : keysDown) key = false;
        backToMenu = false;
    }

    TemporaryWorkingFolder folder;
    std::unique_ptr<NullDevice> engine;
};

TEST_F(StateLoopTest, LevelStartsAndTripsLeaveNothingBehind) {
    auto* player = new Player(6, 3);
    EXPECT_EQ(system_runStateLoop(), GAMESTATE_QUIT);
    EXPECT_EQ(player->visits, 7);
    EXPECT_EQ(player->loads, 6 * 4);  // each trip: the level and its three restarts

    // The probe is the only GUI element left: no fader per level start.
    EXPECT_EQ(player->atEnd.guiElements, 1u);
    EXPECT_EQ(player->atEnd.textures, player->afterFirstTrip.textures);
    EXPECT_EQ(player->atEnd.meshes, player->afterFirstTrip.meshes);
    player->drop();
}

// Counts, at each menu frame, the player's meshes in the engine's cache;
// quits at the menu's tenth frame.
class MenuWatcher : public irr::gui::IGUIElement {
public:
    MenuWatcher()
        : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, guiEnvironment, guiEnvironment->getRootGUIElement(), -1,
                                irr::core::recti(0, 0, 0, 0)) {}
    void draw() override {
        int cached = 0;
        for (const char* file : {"player1.3ds", "player2.3ds", "player3.3ds", "player4.3ds"})
            cached += sceneManager->getMeshCache()->getMeshByName(file) != nullptr;
        meshesAtFrame.push_back(cached);
        if (meshesAtFrame.size() == 10) menuNextState = GAMESTATE_QUIT;
    }
    std::vector<int> meshesAtFrame;
};

// The menu's first frame comes as soon as it can; the frames after it read
// one of the player's meshes each, so that a level chosen later starts
// without reading them.
TEST_F(StateLoopTest, TheMenuReadsThePlayersMeshesAheadOneAFrameAfterItsFirst) {
    auto* watcher = new MenuWatcher();
    EXPECT_EQ(system_runStateLoop(), GAMESTATE_QUIT);
    EXPECT_EQ(watcher->meshesAtFrame, (std::vector<int>{0, 1, 2, 3, 4, 4, 4, 4, 4, 4}));
    watcher->drop();
}

// A player's mesh that is missing is left for the level start to report.
TEST_F(StateLoopTest, AMissingPlayersMeshLeavesTheMenuRunning) {
    std::filesystem::remove("player3.3ds");
    auto* watcher = new MenuWatcher();
    EXPECT_EQ(system_runStateLoop(), GAMESTATE_QUIT);
    EXPECT_EQ(watcher->meshesAtFrame.back(), 3);
    watcher->drop();
}

}  // namespace
