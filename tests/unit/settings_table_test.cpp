// The table of settings against everything that relies on it: the shipped
// config.xml holds every key with its type and shipped value, the writer
// gives the shipped file back from the table's values, every options line
// keeps its settings inside the table's range, and the typed reads find
// their keys (or the fallback) the way the reads by name do.
#include "fixtures.h"

#include "menu/menu.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>

using testing::ExitedWithCode;

namespace {

const std::string shippedConfig = std::string(CONTENT_SOURCE_DIR) + "/config.xml";

class SettingsTable : public testing::Test {
protected:
    void SetUp() override { settings_create(100); }
    TemporaryWorkingFolder folder;
    NullDevice engine;
};

std::string textOf(const Setting& setting) {
    char text[64];
    if (setting.type == SETTING_INT) std::snprintf(text, sizeof text, "%d", setting.intValue);
    if (setting.type == SETTING_DOUBLE) std::snprintf(text, sizeof text, "%lf", setting.doubleValue);
    return setting.type == SETTING_STRING ? setting.stringValue : std::string(text);
}

TEST_F(SettingsTable, TheShippedConfigHoldsEveryKeyWithItsTypeAndShippedValue) {
    writeFile("config.xml", readFile(shippedConfig));
    testing::internal::CaptureStdout();
    settings_readFile();
    testing::internal::GetCapturedStdout();

    std::set<std::string> tableKeys;
    for (int i = 0; i < settingsTableCount; ++i) {
        const SettingInfo& info = settingsTable[i];
        tableKeys.insert(info.key);
        const Setting* read = nullptr;
        for (const Setting& setting : settings)
            if (setting.name == info.key) read = &setting;
        ASSERT_NE(nullptr, read) << info.key << " is missing from the shipped config.xml";
        EXPECT_EQ(info.type, read->type) << info.key;
        EXPECT_EQ(info.shipped, textOf(*read)) << info.key;
        if (info.type != SETTING_STRING) {
            double value = read->type == SETTING_INT ? read->intValue : read->doubleValue;
            EXPECT_GE(value, info.least) << info.key;
            EXPECT_LE(value, info.most) << info.key;
        }
    }
    for (const Setting& setting : settings)
        EXPECT_EQ(1u, tableKeys.count(setting.name)) << setting.name << " is shipped but not in the table";
}

TEST_F(SettingsTable, TheWriterGivesTheShippedFileBackFromTheTablesValues) {
    settings_setShippedValues();
    testing::internal::CaptureStdout();
    settings_writeFile();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readFile(shippedConfig), readFile("config.xml"));
}

TEST_F(SettingsTable, EveryOptionsLineKeepsItsSettingsInRange) {
    settings_setShippedValues();
    menuScreen = 2;
    // Each line cycles through a handful of values: a dozen clicks see them all.
    for (int line = 3; line <= 10; ++line)
        for (int click = 0; click < 12; ++click) {
            menu_activateItem(line);
            for (int i = 0; i < INT_SETTING_COUNT; ++i) {
                IntSetting setting = static_cast<IntSetting>(i);
                const SettingInfo& info = settings_info(setting);
                EXPECT_GE(settings_get(setting), info.least) << info.key << " after line " << line;
                EXPECT_LE(settings_get(setting), info.most) << info.key << " after line " << line;
            }
        }
}

TEST_F(SettingsTable, TypedReadsFindTheTablesKeysOrTheFallback) {
    settings_setIntValue("light", 1);
    settings_setDoubleValue("rotationSpeedX", 2.5);
    settings_setStringValue("applicationTitle", "Title");
    EXPECT_TRUE(settings_isOn(SETTING_LIGHT));
    EXPECT_EQ(2.5, settings_get(SETTING_ROTATION_SPEED_X));
    EXPECT_STREQ("Title", settings_get(SETTING_APPLICATION_TITLE));
    settings_set(SETTING_LIGHT, 0);
    EXPECT_EQ(0, settings_getIntValue("light"));

    // Files from before the music lack its volume; every other key is required.
    EXPECT_FALSE(settings_has(SETTING_MUSIC_VOLUME));
    EXPECT_EQ(60, settings_get(SETTING_MUSIC_VOLUME));
    // Files from before the controls screen lack the controls: they play
    // with the classic keys and the steady mouse turning their players knew.
    const std::pair<IntSetting, int> controlsOfOldFiles[] = {
        {SETTING_CONTROL_LAYOUT, 0},    {SETTING_KEY_FORWARD, 'R'},      {SETTING_KEY_BACK, 'F'},
        {SETTING_KEY_STRAFE_LEFT, 'D'}, {SETTING_KEY_STRAFE_RIGHT, 'G'}, {SETTING_KEY_MENU, 27},
        {SETTING_PAD_JUMP, 0},          {SETTING_PAD_RESTART, -1},       {SETTING_MOUSE_TURNING, 0},
        {SETTING_INVERT_LOOK, 0},
    };
    for (auto [setting, value] : controlsOfOldFiles) {
        EXPECT_FALSE(settings_has(setting)) << settings_info(setting).key;
        EXPECT_EQ(value, settings_get(setting)) << settings_info(setting).key;
    }
    EXPECT_EXIT(settings_get(SETTING_DRIVER_TYPE), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : settings_getIntValue : setting driverType not found\n"));
    EXPECT_EXIT(settings_get(SETTING_ROTATION_SPEED_Y), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : settings_getDoubleValue : setting rotationSpeedY not found\n"));
}

}  // namespace
