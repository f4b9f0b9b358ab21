// The settings store and its file, config.xml: named values of three types,
// kept in order of first insertion, read with the engine's XML reader and
// written back whole.
#include "settings/settings.h"

#include "loaders/loaders.h"
#include "platform/platform.h"
#include "shell/errors.h"
#include "shell/folders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

std::vector<Setting> settings;

static const char* const settingsFile = "config.xml";

void settings_create(int capacity) {
    settings.clear();
    settings.reserve(static_cast<size_t>(capacity > 1 ? capacity : 2));
}

void settings_release() {
    settings.clear();
    settings.shrink_to_fit();
}

static Setting* findSetting(const char* key) {
    for (Setting& setting : settings)
        if (setting.name == key) return &setting;
    return nullptr;
}

// Finds the key or appends it (a key keeps the place of its first
// insertion); the caller stores the new type and value.
static Setting& settingForWriting(const char* key) {
    Setting* found = findSetting(key);
    if (found) return *found;
    settings.push_back(Setting{key, SETTING_INT, 0, 0.0, std::string()});
    return settings.back();
}

void settings_setIntValue(const char* key, int value) {
    Setting& setting = settingForWriting(key);
    setting.type = SETTING_INT;
    setting.intValue = value;
    setting.stringValue.clear();
}

void settings_setDoubleValue(const char* key, double value) {
    Setting& setting = settingForWriting(key);
    setting.type = SETTING_DOUBLE;
    setting.doubleValue = value;
    setting.stringValue.clear();
}

void settings_setStringValue(const char* key, const char* value) {
    std::string text = value;  // value may be the store's own text
    Setting& setting = settingForWriting(key);
    setting.type = SETTING_STRING;
    setting.stringValue = std::move(text);
}

static const Setting& typedSetting(const char* key, SettingType type, const char* notFound, const char* wrongType) {
    const Setting* setting = findSetting(key);
    if (!setting) system_criticalErrorFormat(notFound, key);
    if (setting->type != type) system_criticalErrorFormat(wrongType, key);
    return *setting;
}

int settings_getIntValue(const char* key) {
    return typedSetting(key, SETTING_INT, "settings_getIntValue : setting %s not found",
                        "settings_getIntValue : setting %s is not an int")
        .intValue;
}

double settings_getDoubleValue(const char* key) {
    return typedSetting(key, SETTING_DOUBLE, "settings_getDoubleValue : setting %s not found",
                        "settings_getDoubleValue : setting %s is not a double")
        .doubleValue;
}

const char* settings_getStringValue(const char* key) {
    return typedSetting(key, SETTING_STRING, "settings_getStringValue : setting %s not found",
                        "settings_getStringValue : setting %s is not a char *")
        .stringValue.c_str();
}

int settings_getIntValueOr(const char* key, int fallback) {
    return findSetting(key) ? settings_getIntValue(key) : fallback;
}

bool settings_has(IntSetting setting) { return findSetting(settings_info(setting).key) != nullptr; }

// The reader's wide text to our 8-bit text: the low byte of each character.
static std::string narrowText(const wchar_t* text) {
    std::string narrow;
    for (; text && *text; ++text) narrow += static_cast<char>(*text & 0xFF);
    return narrow;
}

// A string value as the file spells it: the reader itself may have lost its
// last character (see loader_createXMLReader).
static const wchar_t* fileText(const std::vector<std::wstring>* texts, int index, irr::io::IXMLReader* reader) {
    size_t i = static_cast<size_t>(index);
    return texts && i < texts->size() ? (*texts)[i].c_str() : reader->getAttributeValue(index);
}

void settings_readFile() {
    std::printf("Getting settings from file %s\n", settingsFile);
    XmlAttributeValues values;
    std::string fault;
    irr::io::IXMLReader* reader = loader_createXMLReader(system_playerFile(settingsFile).c_str(), &values, &fault);
    // A file that is there says what is wrong with it, and where.
    if (!reader) {
        std::string shown = fault.empty() ? settingsFile : std::string(settingsFile) + " (" + fault + ")";
        system_criticalErrorFormat("unable to open (readonly) settings file %s", shown.c_str());
    }
    size_t element = 0;
    while (reader->read()) {
        if (reader->getNodeType() != irr::io::EXN_ELEMENT) continue;
        const std::vector<std::wstring>* texts = element < values.size() ? &values[element] : nullptr;
        ++element;
        const wchar_t* name = reader->getNodeName();
        int type = std::wcscmp(name, L"int") == 0      ? SETTING_INT
                   : std::wcscmp(name, L"double") == 0 ? SETTING_DOUBLE
                   : std::wcscmp(name, L"string") == 0 ? SETTING_STRING
                                                       : 0;
        if (type == 0) continue;
        for (int i = 0; i < static_cast<int>(reader->getAttributeCount()); ++i) {
            std::string key = narrowText(reader->getAttributeName(i));
            if (type == SETTING_INT)
                settings_setIntValue(key.c_str(), reader->getAttributeValueAsInt(i));
            else if (type == SETTING_DOUBLE)
                settings_setDoubleValue(key.c_str(), static_cast<double>(reader->getAttributeValueAsFloat(i)));
            else
                settings_setStringValue(key.c_str(), narrowText(fileText(texts, i, reader)).c_str());
        }
    }
    reader->drop();
}

// One attribute line of a group: key="value".
static void appendEntry(std::string& out, const std::string& key, const std::string& value) {
    out += "\t\t\t";
    out += key;
    out += "=\"";
    out += value;
    out += "\"\r\n";
}

// Text as an XML attribute value: the four characters that would end or
// break the value become entity references, which the reader turns back.
static std::string escapedText(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

void settings_writeFile() {
    std::printf("Writing settings in file %s\n", settingsFile);
    std::string out =
        "<?xml version=\"1.0\"?>\r\n\t<config>\r\n\t\t<!-- This is the config file of the application -->\r\n\t\t<int "
        "\r\n";
    char number[400];  // room for any double in fixed notation
    for (const Setting& setting : settings) {
        if (setting.type != SETTING_INT) continue;
        std::snprintf(number, sizeof number, "%d", setting.intValue);
        appendEntry(out, setting.name, number);
    }
    out += "\t\t/>\r\n\t<double\r\n";
    for (const Setting& setting : settings) {
        if (setting.type != SETTING_DOUBLE) continue;
        std::snprintf(number, sizeof number, "%lf", setting.doubleValue);
        appendEntry(out, setting.name, number);
    }
    out += "\t\t/>\r\n\t<string\r\n";
    for (const Setting& setting : settings) {
        if (setting.type != SETTING_STRING) continue;
        appendEntry(out, setting.name, escapedText(setting.stringValue));
    }
    out += "\t\t/>\r\n\t</config>\r\n";

    std::string path = system_playerFile(settingsFile);
    if (!platform_writeFile(path.c_str(), out.data(), out.size())) {
        std::fprintf(stderr, "%s :", settingsFile);
        system_criticalError("unable to open (writeonly) settings file");
    }
    std::printf("bloup1\n");
    std::printf("bloup_\n");
    std::printf("bloup2\n");
}
