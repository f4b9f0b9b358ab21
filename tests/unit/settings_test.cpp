// The settings store and config.xml: lookup and replacement rules, the
// reader, the writer's exact bytes, and the fatal messages.
#include "fixtures.h"

#include "settings/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

using testing::ExitedWithCode;

namespace {

// Drives the settings store and its config.xml through the free settings functions, which share
// one global store called settings. Each test starts with an emptied store and usually either sets
// keys and compares the written bytes, or puts a config.xml in the working folder, reads it and
// looks the keys up. Calls that should end the program run inside EXPECT_EXIT, in a child process,
// so the exit code and the error text can be checked while the test itself goes on. What a child
// writes to the folder stays visible to the test, but what it changes in the store does not.
class SettingsTest : public testing::Test {
protected:
    // The store is global, so without this call the keys of one test would still be there in the
    // next.
    void SetUp() override { settings_create(100); }
    TemporaryWorkingFolder folder;
    NullDevice engine;
};

// The file the game ships with, in the exact shape the writer produces.
const char* const sampleConfig =
    "<?xml version=\"1.0\"?>\r\n\t<config>\r\n\t\t<!-- This is the config file of the application -->\r\n"
    "\t\t<int \r\n\t\t\twindowSizeX=\"800\"\r\n\t\t\twindowSizeY=\"600\"\r\n\t\t/>\r\n"
    "\t<double\r\n\t\t\trotationSpeedX=\"1.500000\"\r\n\t\t/>\r\n"
    "\t<string\r\n\t\t\tapplicationTitle=\"Ambergrove\"\r\n\t\t/>\r\n\t</config>\r\n";

// The keys are set with their types mixed, while the file must list ints, then doubles, then
// strings. Inside a group the order of setting holds: windowSizeX comes before light although a
// double was set between them.
TEST_F(SettingsTest, WriterProducesTheExactFileGroupedByTypeInStoreOrder) {
    settings_setStringValue("applicationTitle", "Say \"hi\" & <bye>");
    settings_setIntValue("windowSizeX", 800);
    settings_setDoubleValue("rotationSpeedX", 0.5);
    settings_setIntValue("light", -3);
    // Doubles are written with six decimals, so this one must appear as 0.123457.
    settings_setDoubleValue("rotationSpeedY", 0.1234567891);
    settings_setStringValue("name", "plain");

    testing::internal::CaptureStdout();
    settings_writeFile();
    std::string console = testing::internal::GetCapturedStdout();

    // The comparison is byte for byte, including the CRLF line ends, the space after "<int" that
    // "<double" and "<string" lack, and their shallower indent.
    EXPECT_EQ(readFile("config.xml"),
              "<?xml version=\"1.0\"?>\r\n"
              "\t<config>\r\n"
              "\t\t<!-- This is the config file of the application -->\r\n"
              "\t\t<int \r\n"
              "\t\t\twindowSizeX=\"800\"\r\n"
              "\t\t\tlight=\"-3\"\r\n"
              "\t\t/>\r\n"
              "\t<double\r\n"
              "\t\t\trotationSpeedX=\"0.500000\"\r\n"
              "\t\t\trotationSpeedY=\"0.123457\"\r\n"
              "\t\t/>\r\n"
              "\t<string\r\n"
              "\t\t\tapplicationTitle=\"Say &quot;hi&quot; &amp; &lt;bye&gt;\"\r\n"
              "\t\t\tname=\"plain\"\r\n"
              "\t\t/>\r\n"
              "\t</config>\r\n");
    // The writer's console lines are compared too, so changing one of them fails this test.
    EXPECT_EQ(console, "Writing settings in file config.xml\nbloup1\nbloup_\nbloup2\n");
    // The writer uses config.xml.new as its temporary name, and a successful write must not leave
    // it behind.
    EXPECT_FALSE(fileExists("config.xml.new"));
}

// With no settings at all, the three elements are still written, each without attributes.
TEST_F(SettingsTest, EmptyStoreStillWritesTheFrame) {
    testing::internal::CaptureStdout();
    settings_writeFile();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readFile("config.xml"),
              "<?xml version=\"1.0\"?>\r\n\t<config>\r\n\t\t<!-- This is the config file of the application -->\r\n"
              "\t\t<int \r\n\t\t/>\r\n\t<double\r\n\t\t/>\r\n\t<string\r\n\t\t/>\r\n\t</config>\r\n");
}

// Texts that already contain entities, such as a&quot;b, check that the ampersand itself is
// escaped: unless it is written as &amp;quot; the reader would turn it into a quote.
TEST_F(SettingsTest, WrittenValuesReadBackUnchanged) {
    // The engine's reader alone would lose the last character of the values
    // where exactly one character follows the last escaped one.
    const char* texts[] = {"x\"y",
                           "a<b",
                           "a>b",
                           "AT&T",
                           "a&quot;b&lt;c&gt;&amp;d",
                           "\"",
                           "&",
                           "say \"hi\" <there>",
                           "A \"quoted\" <title> & more",
                           "Amber&amp;grove",
                           ""};
    settings_setIntValue("windowSizeX", 1024);
    settings_setDoubleValue("rotationSpeedX", 0.5);
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i)
        settings_setStringValue(("text" + std::to_string(i)).c_str(), texts[i]);
    testing::internal::CaptureStdout();
    settings_writeFile();
    // Emptying the store between writing and reading proves that the values checked below come
    // from the file and not from memory.
    settings_create(100);
    settings_readFile();
    testing::internal::GetCapturedStdout();

    // Eleven texts under the keys text0 to text10 plus the two numbers make 13 entries, so an
    // empty text must keep its key as well.
    EXPECT_EQ(settings.size(), 2 + sizeof texts / sizeof texts[0]);
    EXPECT_EQ(settings_getIntValue("windowSizeX"), 1024);
    // An exact comparison works here because 0.5 has an exact binary form, which neither six
    // decimals nor single precision changes.
    EXPECT_EQ(settings_getDoubleValue("rotationSpeedX"), 0.5);
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i)
        EXPECT_STREQ(settings_getStringValue(("text" + std::to_string(i)).c_str()), texts[i]);
}

TEST_F(SettingsTest, ReaderTakesTheThreeElementKindsAtAnyDepthAndIgnoresTheRest) {
    writeFile("config.xml",
              "<?xml version=\"1.0\"?><config><int windowSizeX=\"800\" light=\"1\"/>"
              "<other windowSizeY=\"5\"/><group><double speed=\"0.1234567891\"/></group>"
              "text<string title=\"Amber&amp;grove\"/><int light=\"0\"/></config>");
    testing::internal::CaptureStdout();
    settings_readFile();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Getting settings from file config.xml\n");

    // The four are windowSizeX, light, speed and title. The windowSizeY inside the unknown element
    // is not stored, and the second light replaces the first in its place at index 1.
    ASSERT_EQ(settings.size(), 4u);
    EXPECT_EQ(settings[0].name, "windowSizeX");
    EXPECT_EQ(settings[1].name, "light");
    EXPECT_EQ(settings_getIntValue("light"), 0);  // the later element wins
    // Doubles pass through single precision on the way in.
    EXPECT_NEAR(settings_getDoubleValue("speed"), 0.1234567891, 1e-7);
    // Together with the line above, this pins the loss down: a value near 0.12 moves by less than
    // 1e-8 in single precision, well within the 1e-7 allowed, yet is no longer equal.
    EXPECT_NE(settings_getDoubleValue("speed"), 0.1234567891);
    EXPECT_STREQ(settings_getStringValue("title"), "Amber&grove");
}

TEST_F(SettingsTest, ReadingTwiceChangesNothing) {
    writeFile("config.xml", sampleConfig);
    testing::internal::CaptureStdout();
    settings_readFile();
    // The second read finds every key already stored and replaces its value, so there are still
    // four entries in the file's order.
    settings_readFile();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(settings.size(), 4u);
    const char* expectedOrder[] = {"windowSizeX", "windowSizeY", "rotationSpeedX", "applicationTitle"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(settings[i].name, expectedOrder[i]);
    EXPECT_EQ(settings_getIntValue("windowSizeY"), 600);
}

TEST_F(SettingsTest, ReadingRestoresChangedValuesAndKeepsKeysSetSince) {
    writeFile("config.xml", sampleConfig);
    testing::internal::CaptureStdout();
    settings_readFile();
    settings_setIntValue("windowSizeX", 1600);
    settings_setIntValue("extra", 7);
    // Reading merges into the store and does not clear it first: windowSizeX goes from 1600 back
    // to the file's 800, while extra, which the file lacks, keeps its 7.
    settings_readFile();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(settings_getIntValue("windowSizeX"), 800);
    EXPECT_EQ(settings_getIntValue("extra"), 7);
}

TEST_F(SettingsTest, AKeyChangingTypeKeepsItsFirstPosition) {
    settings_setIntValue("windowSizeX", 800);
    settings_setIntValue("windowSizeY", 600);
    // Setting a key with another type reuses its entry. After int, string and double there is
    // still one windowSizeX, at index 0 and ahead of windowSizeY.
    settings_setStringValue("windowSizeX", "wide");
    settings_setDoubleValue("windowSizeX", 2.5);
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[0].name, "windowSizeX");
    EXPECT_EQ(settings[0].type, SETTING_DOUBLE);
}

TEST_F(SettingsTest, TheStoreGrowsPastItsFirstRoomKeepingEveryEntry) {
    // Replaces the fixture's store with one created for two entries, so the third key already
    // needs more room.
    settings_create(2);
    const char* keys[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) settings_setIntValue(keys[i], i);
    EXPECT_EQ(settings.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(settings[i].name, keys[i]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(settings_getIntValue(keys[i]), i);
}

// Keys are case-sensitive, so "Light" is not found although "light" exists. A key of another type
// gets its own message, and an int is not converted when a double is asked for.
TEST_F(SettingsTest, GettersStopOnAMissingKeyOrAnotherType) {
    settings_setIntValue("light", 1);
    settings_setDoubleValue("speed", 1.0);
    settings_setStringValue("title", "t");
    struct Case {
        void (*get)();
        const char* message;
    } cases[] = {
        {[] { settings_getIntValue("Light"); }, "CRITICAL ERROR : settings_getIntValue : setting Light not found\n"},
        {[] { settings_getIntValue("title"); },
         "CRITICAL ERROR : settings_getIntValue : setting title is not an int\n"},
        {[] { settings_getDoubleValue("nothing"); },
         "CRITICAL ERROR : settings_getDoubleValue : setting nothing not found\n"},
        {[] { settings_getDoubleValue("light"); },
         "CRITICAL ERROR : settings_getDoubleValue : setting light is not a double\n"},
        {[] { settings_getStringValue("nothing"); },
         "CRITICAL ERROR : settings_getStringValue : setting nothing not found\n"},
        {[] { settings_getStringValue("speed"); },
         "CRITICAL ERROR : settings_getStringValue : setting speed is not a char *\n"},
    };
    // Eq compares the child's whole error output, so extra text before or after the message would
    // fail the case.
    for (const Case& c : cases) EXPECT_EXIT(c.get(), ExitedWithCode(1), testing::Eq(c.message)) << c.message;
}

TEST_F(SettingsTest, TheGetterWithAFallbackTakesItOnlyForAnAbsentKey) {
    // A config.xml of an earlier version: no musicVolume in it.
    writeFile("config.xml", sampleConfig);
    settings_readFile();
    EXPECT_EQ(settings_getIntValueOr("musicVolume", 60), 60);
    EXPECT_EQ(settings.size(), 4u) << "asking added the key";
    EXPECT_EQ(settings_getIntValueOr("windowSizeX", 60), 800);

    // A stored 0 is a real value and must not be taken for an absent key, neither now nor after
    // the trip through the file below.
    settings_setIntValue("musicVolume", 0);
    EXPECT_EQ(settings_getIntValueOr("musicVolume", 60), 0);
    settings_writeFile();
    settings_create(100);
    settings_readFile();
    EXPECT_EQ(settings_getIntValueOr("musicVolume", 60), 0) << "the key was not written back";

    settings_setStringValue("musicVolume", "loud");
    // The fallback does not cover a wrong type. The message names settings_getIntValue, although
    // the call was made through settings_getIntValueOr.
    EXPECT_EXIT(settings_getIntValueOr("musicVolume", 60), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : settings_getIntValue : setting musicVolume is not an int\n"));
}

// The temporary folder holds no config.xml here. The message for an absent file has no reason in
// brackets, unlike those for files that are there but cannot be used.
TEST_F(SettingsTest, AMissingFileIsFatal) {
    EXPECT_EXIT(settings_readFile(), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : unable to open (readonly) settings file config.xml\n"));
}

// Little-endian UTF-16 with its byte-order mark, from ASCII text.
std::string utf16WithMark(const std::string& text) {
    std::string wide = "\xFF\xFE";
    // The braces build a two-character string, the ASCII byte followed by a zero byte, so 'A'
    // becomes 41 00. With parentheses the character would be taken as a repeat count.
    for (char c : text) wide += std::string{c, '\0'};
    return wide;
}

// Files the engine's XML reader would run off the end of (each was found
// reading past its buffer under a memory checker) are refused as unreadable,
// with what is damaged and where: the line, and the offset in bytes of the
// part that never ends (where a wide text went wrong, for a wide text).
TEST_F(SettingsTest, ADamagedFileIsRefusedAsUnreadable) {
    // Offsets count bytes from the start of the file, mark included. In the wide comment case, 9
    // characters of the first line and 17 of the second give 2 + 26 * 2 = 54. Texts with zero
    // bytes need their explicit length, since a plain literal would end at the first zero.
    const struct {
        std::string text;
        const char* fault;
    } damaged[] = {
        {"<?xml ", "line 1, offset 0: a declaration runs off the end of the file"},
        {std::string(sampleConfig).substr(0, 120), "line 4, offset 91: a tag runs off the end of the file"},
        {"<config><int light=\"1\" windowSizeX", "line 1, offset 8: a tag runs off the end of the file"},
        {"<config><!-- note", "line 1, offset 8: a comment runs off the end of the file"},
        {"<config><!>", "line 1, offset 8: a comment shorter than its markers"},
        {"<![xxxx]]>", "line 1, offset 0: a CDATA section shorter than its markers"},
        {"x<!", "line 1, offset 1: a comment runs off the end of the file"},
        {"<config>\n</config", "line 2, offset 9: a closing tag runs off the end of the file"},
        {std::string("<config><int light=\"1\" \0", 25), "line 1, offset 8: a tag runs off the end of the file"},
        {utf16WithMark("<config>\n<int light=\"1\"/>\n<!-- x"),
         "line 3, offset 54: a comment runs off the end of the file"},
        {std::string("\xFF\xFE<\0a\0", 6) + "\x3C", "line 1, offset 6: the text ends inside a character"},
        {std::string("\xFF\xFE", 2), "line 1, offset 2: a byte-order mark with no text after it"},
        {std::string("\xFE\xFF\0<\0\0\0a", 8), "line 1, offset 4: a zero character in big-endian text"},
    };
    for (const auto& file : damaged) {
        writeFile("config.xml", file.text);
        EXPECT_EXIT(settings_readFile(), ExitedWithCode(1),
                    testing::Eq(std::string("CRITICAL ERROR : unable to open (readonly) settings file config.xml "
                                            "(damaged at ") +
                                file.fault + ")\n"))
            << testing::PrintToString(file.text);
    }
}

// A file that is there but does not read says so; the player may not read
// it when the game runs as another user.
TEST_F(SettingsTest, AFileThatDoesNotReadSaysWhy) {
    writeFile("config.xml", sampleConfig);
    chmod("config.xml", 0200);
    // Giving the file away needs root. For an ordinary user the call fails harmlessly, because
    // mode 0200 already denies reading to the owner, so only a failure as root stops the test.
    if (chown("config.xml", 65534, 65534) != 0 && geteuid() == 0) FAIL() << "cannot give the file away";
    // Opens the folder to everyone, so that the refusal comes from the file's own rights and not
    // from the folder's.
    chmod(".", 0777);
    auto readAsPlayer = [] {
        becomeUnprivilegedUser();
        settings_readFile();
    };
    EXPECT_EXIT(readAsPlayer(), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : unable to open (readonly) settings file config.xml (cannot be read)\n"));
    chmod(".", 0700);
}

TEST_F(SettingsTest, OddButWholeFilesAreRead) {
    // The first case has the shortest whole comment and an int inside CDATA, which is text and
    // sets nothing, so light stays 1. In the second, the > inside the comment does not end it.
    struct Case {
        std::string text;
        int light;
    } cases[] = {
        {"<config><!----><int light=\"1\"/><![CDATA[<int light=\"2\"/>]]></config>", 1},
        {"<config><!-- a > b --><int light='3'/></config>", 3},
        {"<int light=\"4\" broken=/><int light=\"5\"/>", 4},  // the reader makes what it can of it
        {utf16WithMark("<int light=\"6\"/>"), 6},
    };
    // The store is not emptied between cases. Each text must therefore set light itself, or the
    // value of the case before would still be found.
    for (const Case& c : cases) {
        writeFile("config.xml", c.text);
        testing::internal::CaptureStdout();
        settings_readFile();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(settings_getIntValue("light"), c.light) << testing::PrintToString(c.text);
    }
}

TEST_F(SettingsTest, AFolderNamedConfigXmlIsUnreadable) {
    std::filesystem::create_directory("config.xml");
    EXPECT_EXIT(settings_readFile(), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : unable to open (readonly) settings file config.xml (not a file)\n"));
}

// Validate writes config.xml with the rights an in-place write has: the
// player's own writable file in a folder that takes no new file, a file
// the player may not write (refused, as the writer's critical error), and
// a symbolic link, which keeps pointing at its file. The writes run as an
// ordinary user, for whom file rights apply.
TEST_F(SettingsTest, WritingKeepsTheRightsOfTheFileAndItsFolder) {
    // The exact line the writer makes for the new value. The sample file holds 800, so finding
    // this text proves that the file was rewritten.
    const std::string changed = "\t\t\twindowSizeX=\"1024\"";
    settings_setIntValue("windowSizeX", 1024);
    auto writeAsPlayer = [] {
        becomeUnprivilegedUser();
        settings_writeFile();
        // The child must end with code 0 by itself when the write succeeds. A refused write has
        // already ended it with code 1.
        std::exit(0);
    };

    // A writable file in a read-only folder.
    writeFile("config.xml", sampleConfig);
    chmod("config.xml", 0666);
    // No config.xml.new can be created in a folder with these rights, so the new text has to go
    // into the existing file itself.
    chmod(".", 0555);
    EXPECT_EXIT(writeAsPlayer(), ExitedWithCode(0), testing::Eq(""));
    chmod(".", 0700);
    EXPECT_NE(readFile("config.xml").find(changed), std::string::npos) << readFile("config.xml");

    // A read-only file in a writable folder.
    writeFile("config.xml", sampleConfig);
    chmod("config.xml", 0444);
    // The folder's rights alone would let a new file take the old one's place. The write must
    // still be refused, because the file itself is read-only.
    chmod(".", 0777);
    EXPECT_EXIT(writeAsPlayer(), ExitedWithCode(1),
                testing::Eq("config.xml :CRITICAL ERROR : unable to open (writeonly) settings file \n"));
    chmod(".", 0700);
    EXPECT_EQ(readFile("config.xml"), sampleConfig);
    struct stat rights;
    ASSERT_EQ(stat("config.xml", &rights), 0);
    // Checks that the refused write left the mode alone as well as the contents.
    EXPECT_EQ(rights.st_mode & 0777, 0444u);
    // The name must be free, since create_symlink fails where a file already stands.
    std::filesystem::remove("config.xml");

    // A symbolic link to the player's file elsewhere.
    writeFile("settings/mine.xml", sampleConfig);
    std::filesystem::create_symlink("settings/mine.xml", "config.xml");
    testing::internal::CaptureStdout();
    settings_writeFile();
    testing::internal::GetCapturedStdout();
    // Replacing config.xml by name would leave a plain file here and the old text in
    // settings/mine.xml, so both the link and its target are checked.
    EXPECT_TRUE(std::filesystem::is_symlink("config.xml"));
    EXPECT_NE(readFile("settings/mine.xml").find(changed), std::string::npos);
}

TEST_F(SettingsTest, AFailedWriteIsFatalAndLeavesTheOldFileWhole) {
    writeFile("config.xml", sampleConfig);
    // The temporary file cannot be created where a folder of its name stands.
    std::filesystem::create_directory("config.xml.new");
    settings_setIntValue("windowSizeX", 1024);
    // Unlike the read-only folder above, a blocked temporary name ends in the critical error, and
    // config.xml must keep its old text in full.
    EXPECT_EXIT(settings_writeFile(), ExitedWithCode(1),
                testing::Eq("config.xml :CRITICAL ERROR : unable to open (writeonly) settings file \n"));
    EXPECT_EQ(readFile("config.xml"), sampleConfig);
}

}  // namespace
