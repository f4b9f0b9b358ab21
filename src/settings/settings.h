// The settings store: named, typed values read from and written to
// config.xml, and the table of every setting the game reads.
#pragma once

#include <string>
#include <vector>

enum SettingType { SETTING_INT = 1, SETTING_DOUBLE = 2, SETTING_STRING = 3 };

struct Setting {
    std::string name;         // compared byte for byte
    SettingType type;         // type of the value held now
    int intValue;             // the value while type is SETTING_INT
    double doubleValue;       // the value while type is SETTING_DOUBLE
    std::string stringValue;  // the value while type is SETTING_STRING
};

// The game keeps one store for the whole run; entries are never removed.
extern std::vector<Setting> settings;  // entries in order of first insertion

void settings_create(int capacity);  // an empty store with room for capacity entries
void settings_release();
void settings_readFile();
void settings_writeFile();

// By name, as config.xml spells the keys.
void settings_setIntValue(const char* key, int value);
void settings_setDoubleValue(const char* key, double value);
void settings_setStringValue(const char* key, const char* value);  // the store keeps its own copy
int settings_getIntValue(const char* key);
double settings_getDoubleValue(const char* key);
const char* settings_getStringValue(const char* key);  // the store's text: neither change nor free it
// For keys that files of earlier versions lack: the fallback when the key
// is absent; a key of another type is still fatal, as with the plain getter.
int settings_getIntValueOr(const char* key, int fallback);

// Every setting the game reads, by type. The code asks for them through
// these names; the table below gives each one's key in config.xml.
enum IntSetting {
    SETTING_DRIVER_TYPE,
    SETTING_WINDOW_SIZE_X,
    SETTING_WINDOW_SIZE_Y,
    SETTING_DISPLAY_BITS,
    SETTING_IS_FULLSCREEN,
    SETTING_SHADOWS,
    SETTING_CREATE_MIP_MAP,
    SETTING_IS_RELEASE,
    SETTING_LIGHT,
    SETTING_LANGUAGE,
    SETTING_MESH_PLAYER_MODE,
    SETTING_ACTIVE_CAMERA_COLLISION,
    SETTING_MUSIC_VOLUME,
    // The controls (controls/controls.h): the layout last chosen, a key for
    // each action in ControlAction order, a gamepad button for each action
    // from the jump on (the left stick walks), and the mouse turning.
    SETTING_CONTROL_LAYOUT,
    SETTING_KEY_FORWARD,
    SETTING_KEY_BACK,
    SETTING_KEY_STRAFE_LEFT,
    SETTING_KEY_STRAFE_RIGHT,
    SETTING_KEY_JUMP,
    SETTING_KEY_ZOOM_IN,
    SETTING_KEY_ZOOM_OUT,
    SETTING_KEY_FIRST_PERSON,
    SETTING_KEY_THIRD_PERSON,
    SETTING_KEY_RESTART,
    SETTING_KEY_MENU,
    SETTING_PAD_JUMP,
    SETTING_PAD_ZOOM_IN,
    SETTING_PAD_ZOOM_OUT,
    SETTING_PAD_FIRST_PERSON,
    SETTING_PAD_THIRD_PERSON,
    SETTING_PAD_RESTART,
    SETTING_PAD_MENU,
    SETTING_MOUSE_TURNING,
    SETTING_MOUSE_SENSITIVITY,
    SETTING_INVERT_LOOK,
    INT_SETTING_COUNT
};
enum DoubleSetting { SETTING_ROTATION_SPEED_X, SETTING_ROTATION_SPEED_Y, DOUBLE_SETTING_COUNT };
enum StringSetting { SETTING_APPLICATION_TITLE, STRING_SETTING_COUNT };

// One setting: its key, its type, the values that make sense and the value
// the game ships with in content/config.xml. A key that config.xml files of
// earlier versions lack has a fallback; every other key must be in the file.
struct SettingInfo {
    const char* key;      // the attribute name in config.xml
    SettingType type;     // the element it is written in
    double least;         // smallest sensible value (numbers)
    double most;          // largest sensible value (numbers)
    const char* shipped;  // the value as the shipped config.xml writes it
    bool hasFallback;     // an absent key reads as the fallback instead of ending the game
    int fallback;         // that value (int settings only)
};
extern const SettingInfo settingsTable[];  // the int settings in IntSetting order, then the doubles, then the strings
extern const int settingsTableCount;       // entries of settingsTable
const SettingInfo& settings_info(IntSetting setting);
const SettingInfo& settings_info(DoubleSetting setting);
const SettingInfo& settings_info(StringSetting setting);

// Typed reads and writes of the table's settings: the getters by name
// underneath, so a key missing from config.xml (without a fallback) or of
// another type there ends the game with their messages.
int settings_get(IntSetting setting);
double settings_get(DoubleSetting setting);
const char* settings_get(StringSetting setting);
bool settings_isOn(IntSetting setting);  // the value is not 0
bool settings_has(IntSetting setting);   // the store holds the key, of whatever type
// Progress messages go to standard output only while "isRelease" is 0;
// each operation asks when it starts.
bool settings_isQuiet();

// Every setting of the table at the value the game ships with: the store of
// the tools and tests that run the game's code without a config.xml.
void settings_setShippedValues();
void settings_set(IntSetting setting, int value);
