// The world's rules on a real level built from a small data.xml of the
// test's own next to the generated content, on a null device whose clock
// the test moves: what each touch does, what ends a level and with which
// next state, the water crossing, and the lives clamp at the next load.
#include "fixtures.h"
#include "mesh3ds.h"
#include "meshbuild.h"

#include "artifacts/artifacts.h"
#include "effects/stuff.h"
#include "level/level.h"
#include "player/player.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/gamestate.h"
#include "shell/input.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// An artifact element: mesh, position, consequence type, destroyable.
std::string artifact(const char* mesh, float x, float y, float z, int type, int destroy = 0) {
    char text[512];
    std::snprintf(
        text, sizeof text,
        "<artifact artifactMeshFile=\"%s\" posX1=\"%g\" posY1=\"%g\" posZ1=\"%g\" posX2=\"%g\" posY2=\"%g\" "
        "posZ2=\"%g\" posX3=\"%g\" posY3=\"%g\" posZ3=\"%g\" consequenceType=\"%d\" destroyIfCollision=\"%d\" "
        "isRotating=\"0\" />\n",
        mesh, x, y, z, x, y, z, x, y, z, type, destroy);
    return text;
}

// Touches on the first step: right where the player starts.
std::string atStart(const char* mesh, int type, int destroy = 0) { return artifact(mesh, 0, 100, 0, type, destroy); }
// Out of reach while the player stands at the start.
std::string farAway(const char* mesh, int type) { return artifact(mesh, 0, 100, -1500, type); }

std::string level(int number, const std::string& children, int waterSizeValue = 0) {
    return "<level" + std::to_string(number) + " meshFile=\"level1.3ds\" skybox=\"sunny\" textBook=\"Hello\" " +
           "playerInitialY=\"120\" waterSize=\"" + std::to_string(waterSizeValue) + "\">\n" + children + "</level" +
           std::to_string(number) + ">\n";
}

class WorldTest : public testing::Test {
protected:
    void SetUp() override {
        // The generated content, seen through links; data.xml is the test's.
        linkGeneratedContent({"data.xml"});
        useLevelPlaySettings();
        engine.reset(new NullDevice(800, 600));
        device->getLogger()->setLogLevel(irr::ELL_NONE);
        world_preload(nullptr);
    }
    void TearDown() override {
        if (loaded) world_clear();
        engine.reset();
        backToMenu = false;
        gameCompleted = false;
        playerUnderWater = false;
    }

    // Writes data.xml and loads `number` with these lives.
    void load(const std::string& levels, int number = 2, int lives = 3) {
        writeFile("data.xml", "<?xml version=\"1.0\"?>\n<levels>\n" + levels + "</levels>\n");
        currentLevel = number;
        currentLives = lives;
        now = 10000;
        timer->setTime(now);
        world_loadLevel();
        loaded = true;
    }
    // One frame: the clock moves 20 ms, the scene's animators run, then the step.
    bool step() {
        now += 20;
        timer->setTime(now);
        sceneManager->drawAll();
        return world_play();
    }

    TemporaryWorkingFolder folder;
    std::unique_ptr<NullDevice> engine;
    irr::u32 now = 0;
    bool loaded = false;
};

struct TouchCase {
    const char* name;
    std::vector<std::pair<const char*, int>> atStart;  // mesh and type, touched on the first step
    std::string elsewhere;                             // further artifacts out of reach
    int lives;
    int keysAlreadyCollected;
    bool goesOn;
    int livesAfter;
    int keysAfter;
    int levelAfter;
};

class TouchTest : public WorldTest, public testing::WithParamInterface<TouchCase> {};

TEST_P(TouchTest, AppliesItsConsequenceOnTheFirstStep) {
    const TouchCase& c = GetParam();
    std::string children = c.elsewhere;
    for (const auto& [mesh, type] : c.atStart) children += atStart(mesh, type);
    load(level(2, children) + level(3, ""), 2, c.lives);
    magicKeysCollected = c.keysAlreadyCollected;

    EXPECT_EQ(c.goesOn, step());
    EXPECT_EQ(c.livesAfter, currentLives);
    EXPECT_EQ(c.keysAfter, magicKeysCollected);
    EXPECT_EQ(c.levelAfter, currentLevel);
    if (!c.goesOn) {
        EXPECT_EQ(GAMESTATE_PLAY, world_clear());
        loaded = false;
    }
}

const std::string oneKeyFarAway = farAway("magickey.3ds", 4);

INSTANTIATE_TEST_SUITE_P(
    Consequences, TouchTest,
    testing::Values(TouchCase{"Honey", {{"honeypot.3ds", 1}}, "", 3, 0, true, 4, 0, 2},
                    TouchCase{"Thorn", {{"thornbush.3ds", 2}}, "", 3, 0, true, 2, 0, 2},
                    TouchCase{"Spikes", {{"spiketrap.3ds", 3}}, "", 3, 0, true, 1, 0, 2},
                    TouchCase{"Key", {{"magickey.3ds", 4}}, oneKeyFarAway, 3, 0, true, 3, 1, 2},
                    TouchCase{"ExitWithEveryKey", {{"exitdoor.3ds", 5}}, "", 3, 0, false, 3, 0, 3},
                    TouchCase{"ExitWithoutTheKey", {{"exitdoor.3ds", 5}}, oneKeyFarAway, 3, 0, true, 3, 0, 2},
                    TouchCase{"ExitWithTooManyKeys", {{"exitdoor.3ds", 5}}, oneKeyFarAway, 3, 2, true, 3, 2, 2},
                    TouchCase{"GuardedExitWithoutTheKey", {{"guardedexit.3ds", 7}}, oneKeyFarAway, 3, 0, true, 1, 0, 2},
                    TouchCase{"GuardedExitWithEveryKey", {{"guardedexit.3ds", 7}}, oneKeyFarAway, 3, 1, false, 3, 0, 3},
                    TouchCase{"LastLifeLostRestarts", {{"thornbush.3ds", 2}}, "", 1, 0, false, 1, 0, 2},
                    TouchCase{"BookShowsItsBalloon", {{"booksign.3ds", 6}}, "", 3, 0, true, 3, 0, 2}),
    [](const testing::TestParamInfo<TouchCase>& param) { return std::string(param.param.name); });

// Besides the red words at the player, the missing keys are told on the
// band at the top, where they can be read.
TEST_F(WorldTest, AnExitWithoutEveryKeySaysHowManyAreStillToFind) {
    const struct {
        int language;
        int keysInLevel;
        int keysCollected;
        const char* headline;
        const char* line;
    } cases[] = {
        {0, 1, 0, "1 key still to find", "You don't have enough magic keys"},
        {0, 3, 1, "2 keys still to find", "You don't have enough magic keys"},
        {0, 1, 2, "The door stays shut", "You don't have enough magic keys"},
        {1, 3, 1, "Il manque 2 clefs", "Vous n'avez pas assez de clefs magiques"},
        {2, 3, 1, "2 keys still to find", "You don't have enough magic keys"},  // French is language 1 only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headline);
        worldLanguage = c.language;
        world_tellHeadline("", "");
        std::string keys;
        for (int i = 0; i < c.keysInLevel; ++i) keys += farAway("magickey.3ds", 4);
        load(level(2, atStart("exitdoor.3ds", 5) + keys));
        magicKeysCollected = c.keysCollected;
        EXPECT_TRUE(step());
        EXPECT_EQ(c.headline, newsHeadline);
        EXPECT_EQ(c.line, newsLine);
        world_clear();
        loaded = false;
    }
    worldLanguage = 0;
}

TEST_F(WorldTest, TheBooksBalloonStandsOnThePlayersHead) {
    load(level(2, atStart("booksign.3ds", 6)));
    EXPECT_TRUE(step());
    irr::scene::ISceneNode* balloon = nullptr;
    for (irr::scene::ISceneNode* node : sceneManager->getRootSceneNode()->getChildren())
        if (node->getType() == irr::scene::ESNT_BILLBOARD) balloon = node;
    ASSERT_NE(nullptr, balloon);
    EXPECT_EQ(textureBalloon, balloon->getMaterial(0).getTexture(0));
    // Its lines fill the lower half of its picture: with its lower edge on
    // the top of the player's head, the character stands under them, not
    // in front of them.
    irr::core::vector3df feet = player_getPosition();
    const float head = playerNodes[0]->getMesh()->getBoundingBox().MaxEdge.Y * 0.5f;  // the level's player scale
    EXPECT_GT(head, 20.0f);
    // The collision response settles the feet within the step, after the
    // balloon was placed: by a hair at most.
    EXPECT_TRUE(
        irr::core::vector3df(feet.X, feet.Y + head + balloonSize / 2, feet.Z).equals(balloon->getPosition(), 0.01f))
        << balloon->getPosition().Y - feet.Y;
}

// The book's text is kept for the band at the foot of the window, which
// shows from the touch that raises the balloon.
TEST_F(WorldTest, TheBookTellsItsTextForTheBandFromItsTouch) {
    load(level(2, atStart("booksign.3ds", 6)));
    EXPECT_EQ("Hello", bookText);
    EXPECT_EQ(-1, bookShownTime);
    EXPECT_TRUE(step());
    EXPECT_EQ(static_cast<int>(timer->getTime()), bookShownTime);
}

struct WrapCase {
    const char* name;
    const char* text;
    int width;
    std::vector<std::string> lines;
};

// Each character 10 wide: a line of n characters is 10 n.
TEST(WrapWords, FillsEachLineWithTheWordsThatFitAndReadsRunsOfBlanksAsOne) {
    const WrapCase cases[] = {
        {"one line", "Read the signs!", 200, {"Read the signs!"}},
        {"exactly the width", "Read the signs!", 150, {"Read the signs!"}},
        {"one short", "Read the signs!", 149, {"Read the", "signs!"}},
        {"a designer's padded lines",
         "Stone to stone!    The totem fires:   wait, then run!",
         200,
         {"Stone to stone! The", "totem fires: wait,", "then run!"}},
        {"a word wider than the band", "Extraordinarily long", 80, {"Extraordinarily", "long"}},
        {"blanks only", "     ", 100, {}},
        {"nothing", "", 100, {}},
    };
    auto widthOf = [](const std::string& line) { return 10 * static_cast<int>(line.size()); };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lines, world_wrapWords(c.text, c.width, widthOf));
    }
}

TEST_F(WorldTest, TwoExitsInOneStepCompleteTheLevelOnceAndTheSecondIsNotStepped) {
    load(level(2, atStart("exitdoor.3ds", 5) + atStart("guardedexit.3ds", 7)) + level(3, "") + level(4, ""));
    EXPECT_FALSE(step());
    EXPECT_EQ(3, currentLevel);
    ASSERT_EQ(2, artifactCount);
    EXPECT_TRUE(artifactList[0]->isTouching);
    EXPECT_FALSE(artifactList[1]->isTouching);
}

// Two hazards touched in one step both count; standing on in their reach,
// swaying from foot to foot, costs nothing more.
TEST_F(WorldTest, TwoHazardsTouchedInOneStepBothCostALifeAndStandingInThemCostsNoMore) {
    load(level(2, atStart("thornbush.3ds", 2) + atStart("spiketrap.3ds", 3) + oneKeyFarAway), 2, 5);
    EXPECT_TRUE(step());
    EXPECT_EQ(2, currentLives);
    for (int i = 0; i < 30; ++i) {
        irr::core::vector3df at = player_getPosition();
        playerNodes[0]->setPosition(at + irr::core::vector3df(i % 2 ? 6.0f : -6.0f, 0, 0));
        playerNodes[0]->updateAbsolutePosition();
        EXPECT_TRUE(step());
    }
    EXPECT_EQ(2, currentLives);
}

TEST_F(WorldTest, FiveHoneysAtNinetyEightGiveOneHundredAndThreeThenTheNextLevelStartsWithOneHundred) {
    std::string honeys;
    for (int i = 0; i < 5; ++i) honeys += atStart("honeypot.3ds", 1);
    load(level(2, honeys + farAway("exitdoor.3ds", 5)) + level(3, ""), 2, 98);
    EXPECT_TRUE(step());
    EXPECT_EQ(103, currentLives);
    world_clear();
    loaded = false;
    currentLevel = 3;
    world_loadLevel();
    loaded = true;
    EXPECT_EQ(100, currentLives);
    EXPECT_EQ(100, levelStartLives);
}

// The message names the value, the level and the artifact's place among
// the level's artifacts in data.xml, so that the designer finds it.
TEST_F(WorldTest, AnUnknownConsequenceStopsTheGameOnlyWhenTouched) {
    struct Case {
        int type;
        int artifactsBefore;  // known ones out of reach, ahead of it in the file
        int level;
        const char* message;
    } cases[] = {
        {0, 0, 2,
         "CRITICAL ERROR : world_play: unknown artifact consequenceType 0 (artifact 1 of level2 in data.xml) \n"},
        {8, 2, 2,
         "CRITICAL ERROR : world_play: unknown artifact consequenceType 8 (artifact 3 of level2 in data.xml) \n"},
        {-7, 1, 3,
         "CRITICAL ERROR : world_play: unknown artifact consequenceType -7 (artifact 2 of level3 in data.xml) \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::string artifacts;
        for (int i = 0; i < c.artifactsBefore; ++i) artifacts += farAway("honeypot.3ds", 1);
        artifacts += artifact("honeypot.3ds", 0, 100, -400, c.type);
        load(level(c.level, artifacts), c.level);
        EXPECT_TRUE(step()) << "loading and stepping out of reach is fine";
        playerNodes[0]->setPosition(irr::core::vector3df(0, 100, -400));
        playerNodes[0]->updateAbsolutePosition();
        EXPECT_EXIT(step(), testing::ExitedWithCode(1), testing::Eq(c.message));
        world_clear();
        loaded = false;
    }
}

// A level data.xml gives no world mesh ends the game with the missing
// file's message, and says why there is none: a level past the last one
// (a saves.dat of more levels than data.xml holds), a misspelt element, a
// UTF-16 file without its byte-order mark, an empty element, no meshFile.
TEST_F(WorldTest, ALevelWithoutAWorldMeshSaysWhatDataXmlLacks) {
    auto wideWithoutMark = [](const std::string& text) {
        std::string wide;
        for (char c : text) wide += std::string{c, '\0'};
        return wide;
    };
    const std::string levels = "<levels>\n" + level(1, "") + level(2, "") + "</levels>\n";
    struct Case {
        const char* what;
        std::string file;
        int level;
        const char* why;
    } cases[] = {
        {"a level past the last one", levels, 3, "data.xml describes no level3"},
        {"a misspelt element", "<levels><levle2 meshFile=\"level1.3ds\"></levle2></levels>", 2,
         "data.xml describes no level2"},
        {"UTF-16 without its mark", wideWithoutMark(levels), 1,
         "data.xml describes no level1; it holds zero bytes, as UTF-16 text without its byte-order mark does"},
        {"an empty element", "<levels><level2 meshFile=\"level1.3ds\"/></levels>", 2,
         "level2 in data.xml is an empty element; a level is read from <level2 ...></level2>"},
        {"no meshFile", "<levels><level2 skybox=\"sunny\"></level2></levels>", 2, "level2 in data.xml has no meshFile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("data.xml", c.file);
        currentLevel = c.level;
        currentLives = 3;
        EXPECT_EXIT(world_loadLevel(), testing::ExitedWithCode(1),
                    testing::Eq(std::string("CRITICAL ERROR : Can't find this file : (none) (") + c.why + ")\n"));
    }
}

struct EndCase {
    const char* name;
    irr::EKEY_CODE key;  // held during the step; KEY_KEY_CODES_COUNT for none
    float playerY;       // where the player is put before the step; 0 leaves it at the start
    int lives;
    bool goesOn;
    int stateAfter;  // what the teardown hands back
    int livesAfter;
    const char* headline;  // what the game says over the next start
};

class EndTest : public WorldTest, public testing::WithParamInterface<EndCase> {};

// F3 is played end to end: the step waits for the key to be let go, which
// only a real event loop delivers.
TEST_P(EndTest, EndsTheLevelWithTheRightNextState) {
    const EndCase& c = GetParam();
    load(level(2, oneKeyFarAway), 2, 4);
    currentLives = c.lives;
    magicKeysCollected = 1;
    if (c.playerY != 0) playerNodes[0]->setPosition(irr::core::vector3df(0, c.playerY, 0));
    if (c.key != irr::KEY_KEY_CODES_COUNT) keysDown[c.key] = true;

    world_tellHeadline("", "");
    EXPECT_EQ(c.goesOn, step());
    EXPECT_EQ(c.livesAfter, currentLives);
    EXPECT_EQ(2, currentLevel);
    EXPECT_EQ(c.headline, newsHeadline);
    if (c.goesOn) return;
    EXPECT_EQ(c.stateAfter == GAMESTATE_PLAY ? 0 : 1, magicKeysCollected) << "a restart forgets the keys";
    EXPECT_EQ(c.stateAfter, world_clear());
    loaded = false;
    EXPECT_FALSE(backToMenu) << "the teardown clears the request";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndTest,
    testing::Values(EndCase{"NothingHeld", irr::KEY_KEY_CODES_COUNT, 0, 4, true, 0, 4, ""},
                    EndCase{"FellOut", irr::KEY_KEY_CODES_COUNT, -600, 2, false, GAMESTATE_PLAY, 4, "Fell"},
                    EndCase{"NoLivesLeft", irr::KEY_KEY_CODES_COUNT, 0, 0, false, GAMESTATE_PLAY, 4, "Out of lives"},
                    EndCase{"Escape", irr::KEY_ESCAPE, 0, 2, false, GAMESTATE_MENU, 2, ""},
                    EndCase{"F2", irr::KEY_F2, 0, 2, false, GAMESTATE_MENU, 2, ""}),
    [](const testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

TEST_F(WorldTest, WaterSoundsOnEachCrossingOfTheSurfaceOnlyInALevelWithWater) {
    // Away from the level's ground, where nothing stands between the heights.
    auto putPlayerAt = [](float y) {
        playerNodes[0]->setPosition(irr::core::vector3df(5000, y, 0));
        playerNodes[0]->updateAbsolutePosition();
    };
    for (int size : {0, 1000}) {
        SCOPED_TRACE(size);
        load(level(2, "", size));
        playerUnderWater = false;
        putPlayerAt(100);
        step();
        EXPECT_FALSE(playerUnderWater);
        putPlayerAt(-100);
        step();
        EXPECT_EQ(size > 0, playerUnderWater) << "going under";
        putPlayerAt(100);
        step();
        EXPECT_FALSE(playerUnderWater) << "coming back up";
        world_clear();
        loaded = false;
    }
}

// P stops the level where it is: the player, the artifacts and the
// engine's clock, which every curve, shot and shrinking follows. U, Escape
// and F2 are still heard.
TEST_F(WorldTest, APausedLevelStandsStillUntilThePauseKeyComesAgainAndEscapeStillLeaves) {
    load(level(2, atStart("thornbush.3ds", 2) + oneKeyFarAway), 2, 3);
    // The engine counts stops across devices: start as often as it takes.
    while (timer->isStopped()) timer->start();
    auto press = [this](irr::EKEY_CODE key) {
        keysDown[key] = true;
        bool goesOn = step();
        keysDown[key] = false;
        return goesOn;
    };

    EXPECT_TRUE(press(irr::KEY_KEY_P));
    EXPECT_TRUE(gamePaused);
    EXPECT_TRUE(timer->isStopped());
    EXPECT_EQ(3, currentLives) << "nothing was touched while paused";
    irr::core::vector3df start = player_getPosition();
    keysDown[irr::KEY_UP] = true;
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(step());
    keysDown[irr::KEY_UP] = false;
    // (The test moves the clock by hand, so the fall onto the floor goes on.)
    EXPECT_EQ(start.X, player_getPosition().X) << "walking does nothing while paused";
    EXPECT_EQ(start.Z, player_getPosition().Z) << "walking does nothing while paused";
    EXPECT_EQ(3, currentLives);

    EXPECT_TRUE(press(irr::KEY_KEY_P));
    EXPECT_FALSE(gamePaused);
    EXPECT_FALSE(timer->isStopped());
    EXPECT_EQ(2, currentLives) << "the level goes on where it stood";

    EXPECT_TRUE(press(irr::KEY_KEY_P));
    EXPECT_FALSE(press(irr::KEY_ESCAPE));
    EXPECT_TRUE(backToMenu);
    EXPECT_FALSE(gamePaused);
    EXPECT_FALSE(timer->isStopped()) << "the menu finds the clock running";
    timer->stop();
}

// What the game says: each life lost, why the level starts again (told over
// the new start for three seconds), and which level was completed in what
// time, in the player's language.
TEST_F(WorldTest, TheGameTellsALifeLostWhyTheLevelStartsAgainAndTheTimeALevelTook) {
    auto putPlayerAt = [](irr::core::vector3df at) {
        playerNodes[0]->setPosition(at);
        playerNodes[0]->updateAbsolutePosition();
    };
    const std::string levels = level(2, atStart("thornbush.3ds", 2) + farAway("exitdoor.3ds", 5)) + level(3, "");
    struct Case {
        const char* what;
        int language;
        int lives;
        irr::core::vector3df goTo;  // after 50 steps
        const char* headline;
        const char* line;
    } cases[] = {
        {"out of lives", 0, 1, {0, 0, 0}, "Out of lives", "The level starts again"},
        {"completed", 0, 3, {0, 100, -1500}, "Level 2 complete", "Time 0:01.0"},
        {"out of lives, in French", 1, 1, {0, 0, 0}, "Plus de vies", "Le niveau recommence"},
        {"completed, in French", 1, 3, {0, 100, -1500}, "Niveau 2 fini", "Temps 0:01.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        worldLanguage = c.language;
        world_tellHeadline("", "");
        load(levels, 2, c.lives + 1);
        EXPECT_TRUE(step()) << "the thorn bush at the start";
        EXPECT_EQ(static_cast<int>(now), lifeLostTime);
        EXPECT_EQ(c.lives + 1, livesBeforeLoss);
        EXPECT_TRUE(newsHeadline.empty());
        // The thorn bush is left behind; the level's clock runs from the first step.
        putPlayerAt({0, 100, -700});
        bool goesOn = true;
        for (int i = 0; i < 49 && goesOn; ++i) goesOn = step();
        if (c.goTo != irr::core::vector3df(0, 0, 0)) putPlayerAt(c.goTo);
        if (c.lives == 1) currentLives = 0;
        EXPECT_FALSE(goesOn && step());
        EXPECT_EQ(c.headline, newsHeadline);
        EXPECT_EQ(c.line, newsLine);
        world_clear();
        loaded = false;

        // Told for three seconds from the next start's first step.
        load(levels, currentLevel, 3);
        putPlayerAt({0, 100, -700});
        EXPECT_TRUE(step());
        for (int i = 0; i < 149; ++i) step();
        EXPECT_EQ(c.headline, newsHeadline) << "2.98 s later";
        step();
        EXPECT_EQ("", newsHeadline) << "3 s later";
        world_clear();
        loaded = false;
    }

    // A fall, told in French.
    worldLanguage = 1;
    load(level(2, oneKeyFarAway), 2, 3);
    putPlayerAt({0, -600, 0});
    EXPECT_FALSE(step());
    EXPECT_EQ("Chute !", newsHeadline);
    worldLanguage = 0;
}

// The body shadow lies on the floor right below the player, whatever the
// height of the jump; past a floor's edge it thins out, and a floor under
// the water's surface takes none.
TEST_F(WorldTest, TheBodyShadowLiesOnTheFloorBelowThePlayerButNotPastItsEdgeOrUnderWater) {
    // A floor with its top at 100 (x -200 to 200), and a sunken one under
    // the water's height (x 300 to 700, top at -100).
    contentgen::meshkit::MeshBuilder builder;
    contentgen::meshkit::Skin skin;
    skin.top = skin.bottom = skin.side = skin.sideShade =
        contentgen::meshkit::Paint::planar(builder.material("grass", "lvl_grass.bmp"), 200);
    builder.box({-200, 80, -200}, {200, 100, 200}, skin);
    builder.box({300, -120, -200}, {700, -100, 200}, skin);
    contentgen::meshkit::write3ds(builder.toScene("world"), "shelves.3ds");

    struct Case {
        const char* what;
        int water;
        irr::core::vector3df feet;
        bool shown;
        float floor;         // the floor's height under the middle
        bool farSideShaded;  // the point three quarters of the footprint's radius to +X
    } cases[] = {
        {"standing on the floor", 0, {0, 100, 0}, true, 100, true},
        {"high in a jump", 0, {0, 600, 0}, true, 100, true},
        {"half past the edge", 0, {190, 100, 0}, true, 100, false},
        {"over no floor", 0, {250, 100, 0}, false, 0, false},
        {"on a sunken floor", 0, {500, -100, 0}, true, -100, true},
        {"on a sunken floor under water", 1000, {500, -100, 0}, false, 0, false},
        {"on the floor above the water", 1000, {0, 100, 0}, true, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(
            "<level2 meshFile=\"shelves.3ds\" skybox=\"sunny\" textBook=\"Hello\" playerInitialY=\"120\" waterSize=\"" +
            std::to_string(c.water) + "\"></level2>\n");
        ASSERT_NE(nullptr, bodyShadowNode);
        playerNodes[0]->setPosition(c.feet);
        world_placeBodyShadow();
        EXPECT_EQ(c.shown, bodyShadowNode->isVisible());
        if (c.shown) {
            const auto* grid =
                static_cast<const irr::video::S3DVertex*>(bodyShadowNode->getMesh()->getMeshBuffer(0)->getVertices());
            // A 9 x 9 grid over the footprint, row by row from -Z.
            const irr::video::S3DVertex &middle = grid[40], &corner = grid[0], &farSide = grid[43];
            EXPECT_NEAR(c.floor, middle.Pos.Y, 2.0f) << "just above the floor";
            EXPECT_NEAR(c.feet.X, middle.Pos.X, 0.01f);
            EXPECT_GT(middle.Color.getAlpha(), 100u);
            EXPECT_EQ(0u, corner.Color.getAlpha()) << "round, soft to nothing at the rim";
            EXPECT_EQ(c.farSideShaded, farSide.Color.getAlpha() > 0) << farSide.Pos.X;
        }
        world_clear();
        loaded = false;
    }
}

TEST(LevelTime, ShowsMinutesSecondsAndTenths) {
    const std::pair<int, const char*> cases[] = {
        {0, "0:00.0"}, {99, "0:00.0"}, {65300, "1:05.3"}, {599999, "9:59.9"}, {3600000, "60:00.0"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(text, world_formatLevelTime(ms)) << ms;
}

TEST_F(WorldTest, CompletingTheLastLevelLeadsToTheMenuWithoutRecordingALevelThatIsNotThere) {
    load(level(2, atStart("exitdoor.3ds", 5)), 2, 5);
    EXPECT_FALSE(step());
    EXPECT_TRUE(gameCompleted);
    EXPECT_EQ(2, currentLevel);
    // The closing screen ends by itself after a few seconds: let the clock
    // run fast. (Return, which ends it sooner, is waited for to be let go,
    // which only a real event loop delivers.)
    // The engine counts stops across devices: start as often as it takes.
    while (timer->isStopped()) timer->start();
    timer->setSpeed(1000.0f);
    EXPECT_EQ(GAMESTATE_MENU, world_clear());
    timer->setSpeed(1.0f);
    timer->stop();
    loaded = false;
    EXPECT_FALSE(gameCompleted);
    EXPECT_EQ(0, artifactCount);
    EXPECT_EQ(std::string("\x01\0\0\0\x05\0\0\0", 8), readFile("saves.dat"))
        << "level 2 recorded with 5 lives, and nothing for a level 3";
}

}  // namespace
