// The table of every setting the game reads, and the typed reads and writes
// the code uses instead of key strings.
#include "settings/settings.h"

#include <cstdlib>

// Window sides the drivers can draw; X itself makes no window of 0 pixels.
static const double largestWindowSide = 16384;

const SettingInfo settingsTable[] = {
    // key                    type           least  most               shipped       fallback
    {"driverType", SETTING_INT, 0, 7, "2", false, 0},
    {"windowSizeX", SETTING_INT, 1, largestWindowSide, "800", false, 0},
    {"windowSizeY", SETTING_INT, 1, largestWindowSide, "600", false, 0},
    {"displayBits", SETTING_INT, 16, 32, "32", false, 0},
    {"isFullscreen", SETTING_INT, 0, 1, "0", false, 0},
    {"shadows", SETTING_INT, 0, 1, "0", false, 0},
    {"createMipMap", SETTING_INT, 0, 1, "1", false, 0},
    {"isRelease", SETTING_INT, 0, 1, "1", false, 0},
    {"light", SETTING_INT, 0, 1, "0", false, 0},
    {"language", SETTING_INT, 0, 1, "0", false, 0},
    {"meshPlayerMode", SETTING_INT, 0, 2, "0", false, 0},
    {"activeCameraCollision", SETTING_INT, 0, 1, "1", false, 0},
    // Files of versions before the music lack it.
    {"musicVolume", SETTING_INT, 0, 100, "60", true, 60},
    // Files of versions before the controls screen lack these; their players
    // knew the classic keys and the steady mouse turning, which is what they
    // read as. Keys are engine key codes, pad buttons the engine's numbers.
    {"controlLayout", SETTING_INT, 0, 1, "0", true, 0},
    {"keyForward", SETTING_INT, 1, 255, "82", true, 82},      // R
    {"keyBack", SETTING_INT, 1, 255, "70", true, 70},         // F
    {"keyStrafeLeft", SETTING_INT, 1, 255, "68", true, 68},   // D
    {"keyStrafeRight", SETTING_INT, 1, 255, "71", true, 71},  // G
    {"keyJump", SETTING_INT, 1, 255, "32", true, 32},         // Space
    {"keyZoomIn", SETTING_INT, 1, 255, "33", true, 33},       // Page Up
    {"keyZoomOut", SETTING_INT, 1, 255, "34", true, 34},      // Page Down
    {"keyFirstPerson", SETTING_INT, 1, 255, "84", true, 84},  // T
    {"keyThirdPerson", SETTING_INT, 1, 255, "69", true, 69},  // E
    {"keyRestart", SETTING_INT, 1, 255, "114", true, 114},    // F3
    {"keyMenu", SETTING_INT, 1, 255, "27", true, 27},         // Escape
    {"padJump", SETTING_INT, -1, 31, "0", true, 0},           // A
    {"padZoomIn", SETTING_INT, -1, 31, "4", true, 4},         // left shoulder
    {"padZoomOut", SETTING_INT, -1, 31, "5", true, 5},        // right shoulder
    {"padFirstPerson", SETTING_INT, -1, 31, "-1", true, -1},  // none
    {"padThirdPerson", SETTING_INT, -1, 31, "-1", true, -1},  // none
    {"padRestart", SETTING_INT, -1, 31, "-1", true, -1},      // none
    {"padMenu", SETTING_INT, -1, 31, "7", true, 7},           // Start
    {"mouseTurning", SETTING_INT, 0, 1, "0", true, 0},        // 0 steady, 1 precise
    {"mouseSensitivity", SETTING_INT, 1, 10, "4", true, 4},   // precise turning's step
    {"invertLook", SETTING_INT, 0, 1, "0", true, 0},
    {"rotationSpeedX", SETTING_DOUBLE, 0.05, 20, "1.000000", false, 0},
    {"rotationSpeedY", SETTING_DOUBLE, 0.05, 20, "1.000000", false, 0},
    {"applicationTitle", SETTING_STRING, 0, 0, "Ambergrove", false, 0},
};
const int settingsTableCount = sizeof settingsTable / sizeof settingsTable[0];

static_assert(sizeof settingsTable / sizeof settingsTable[0] ==
                  INT_SETTING_COUNT + DOUBLE_SETTING_COUNT + STRING_SETTING_COUNT,
              "one table entry for every setting");

const SettingInfo& settings_info(IntSetting setting) { return settingsTable[setting]; }
const SettingInfo& settings_info(DoubleSetting setting) { return settingsTable[INT_SETTING_COUNT + setting]; }
const SettingInfo& settings_info(StringSetting setting) {
    return settingsTable[INT_SETTING_COUNT + DOUBLE_SETTING_COUNT + setting];
}

int settings_get(IntSetting setting) {
    const SettingInfo& info = settings_info(setting);
    return info.hasFallback ? settings_getIntValueOr(info.key, info.fallback) : settings_getIntValue(info.key);
}

double settings_get(DoubleSetting setting) { return settings_getDoubleValue(settings_info(setting).key); }

const char* settings_get(StringSetting setting) { return settings_getStringValue(settings_info(setting).key); }

bool settings_isOn(IntSetting setting) { return settings_get(setting) != 0; }

bool settings_isQuiet() { return settings_isOn(SETTING_IS_RELEASE); }

void settings_set(IntSetting setting, int value) { settings_setIntValue(settings_info(setting).key, value); }

void settings_setShippedValues() {
    for (const SettingInfo& info : settingsTable) {
        if (info.type == SETTING_INT) settings_setIntValue(info.key, std::atoi(info.shipped));
        if (info.type == SETTING_DOUBLE) settings_setDoubleValue(info.key, std::atof(info.shipped));
        if (info.type == SETTING_STRING) settings_setStringValue(info.key, info.shipped);
    }
}
