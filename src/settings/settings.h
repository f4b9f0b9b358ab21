// The settings store: named, typed values read from and written to config.xml.
#pragma once

enum SettingType { SETTING_INT = 1, SETTING_DOUBLE = 2, SETTING_STRING = 3 };

struct Setting {
    char* name;  // owned, compared byte for byte
    int type;    // SettingType of the value held now
    union {
        int intValue;
        double doubleValue;
        char* stringValue;  // owned
    } value;
};

// The game keeps one store for the whole run; entries are never removed.
extern Setting* settings;     // entries in order of first insertion
extern int settingsCount;     // entries in use
extern int settingsCapacity;  // allocated entries, always above settingsCount

void settings_create(int capacity);  // an empty store; one made before is released
void settings_release();
void settings_readFile();
void settings_writeFile();

void settings_setIntValue(const char* key, int value);
void settings_setDoubleValue(const char* key, double value);
void settings_setStringValue(const char* key, const char* value);  // the store keeps its own copy
int settings_getIntValue(const char* key);
double settings_getDoubleValue(const char* key);
const char* settings_getStringValue(const char* key);  // the store's text: neither change nor free it
// For keys that files of earlier versions lack: the fallback when the key
// is absent; a key of another type is still fatal, as with the plain getter.
int settings_getIntValueOr(const char* key, int fallback);
