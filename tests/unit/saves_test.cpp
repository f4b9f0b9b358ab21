// Saved progress: loading saves.dat, recording a level, a folder where the
// file cannot be written, a file that is there but does not read, and the
// rights a rewrite keeps.
#include "fixtures.h"

#include "saves/saves.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

using testing::ExitedWithCode;

namespace {

std::string encode(const std::vector<int>& entries) {
    std::string bytes;
    for (int value : entries)
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

std::vector<int> loaded() {
    int* list = saves_load();
    std::vector<int> entries;
    for (int i = 0; list[i] != -1; ++i) entries.push_back(list[i]);
    delete[] list;
    return entries;
}

class SavesTest : public testing::Test {
protected:
    TemporaryWorkingFolder folder;
    NullDevice engine;
};

TEST_F(SavesTest, RecordingALevel) {
    struct Case {
        std::vector<int> before;  // empty: no file at all
        int level, lives;
        std::vector<int> after;
    } cases[] = {
        {{}, 1, 3, {3}},                   // a fresh installation
        {{3, 5}, 2, 4, {3, 5}},            // lives never decrease
        {{3, 5}, 2, 7, {3, 7}},            // but they rise
        {{3, 5}, 3, 2, {3, 5, 2}},         // a new level
        {{3}, 4, 6, {3, 1, 1, 6}},         // skipped levels get one life
        {{3, 5}, 1, 3, {3, 5}},            // start-up's record of level 1
        {{70000, 2}, 1, 100, {70000, 2}},  // values pass through whole
    };
    for (const Case& c : cases) {
        std::filesystem::remove("saves.dat");
        if (!c.before.empty()) writeFile("saves.dat", encode(c.before));
        saves_record(c.level, c.lives);
        EXPECT_EQ(readFile("saves.dat"), encode(c.after)) << "level " << c.level << " lives " << c.lives;
        EXPECT_EQ(loaded(), c.after);
    }
}

TEST_F(SavesTest, LoadingIsLittleEndianAndDropsAPartialEntry) {
    EXPECT_TRUE(loaded().empty());  // no file
    writeFile("saves.dat", std::string("\x03\x00\x00\x00\x05\x01", 6));
    EXPECT_EQ(loaded(), std::vector<int>{3});
    writeFile("saves.dat", std::string("\x04\x01\x00\x00\x02\x00\x00\x00", 8));
    EXPECT_EQ(loaded(), (std::vector<int>{260, 2}));
}

TEST_F(SavesTest, AnUnwritableFileWarnsOnceAndKeepsTheOldProgress) {
    writeFile("saves.dat", encode({3, 5}));
    // The new file cannot be created where a folder of its name stands.
    std::filesystem::create_directory("saves.dat.new");
    testing::internal::CaptureStderr();
    saves_record(3, 4);
    std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warning, "Warning : cannot write saves.dat, progress is not saved\n");
    EXPECT_EQ(readFile("saves.dat"), encode({3, 5}));
}

TEST_F(SavesTest, ARecordTheFileHoldsAlreadyLeavesItUntouched) {
    writeFile("saves.dat", encode({3, 5}));
    std::filesystem::create_directory("saves.dat.new");  // any write would fail and warn
    struct Case {
        int level, lives;
        const char* warning;
    } cases[] = {{2, 5, ""},
                 {1, 2, ""},
                 {1, 3, ""},
                 {2, 4, ""},
                 {2, 6, "Warning : cannot write saves.dat, progress is not saved\n"}};
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        saves_record(c.level, c.lives);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning) << c.level << " " << c.lives;
    }
    EXPECT_EQ(readFile("saves.dat"), encode({3, 5}));
    // A trailing partial entry is no longer what the file should hold.
    std::filesystem::remove("saves.dat.new");
    writeFile("saves.dat", encode({3, 5}) + "\x01");
    saves_record(1, 3);
    EXPECT_EQ(readFile("saves.dat"), encode({3, 5}));
}

TEST_F(SavesTest, AFolderNamedSavesDatIsNoProgressAndStaysAFolder) {
    std::filesystem::create_directory("saves.dat");
    EXPECT_TRUE(loaded().empty());
    testing::internal::CaptureStderr();
    saves_record(1, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning : cannot read saves.dat (not a file), it is left as it is and progress is not saved\n");
    EXPECT_TRUE(std::filesystem::is_directory("saves.dat"));
}

// A saves.dat that is there but does not read may hold a player's whole
// progress: it is never written over. The run goes on as a fresh
// installation that cannot save: the menu offers the levels reached since
// start-up, by the usual rules, and every record says why nothing is saved.
// Each case runs as an ordinary user (file rights apply) in a child that a
// read blocking for ever would not hold up.
TEST_F(SavesTest, AFileThatIsThereButDoesNotReadIsNeverWrittenOver) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* reason;  // in the warning
    } cases[] = {
        {"a file its player may write but not read",
         [] {
             writeFile("saves.dat", encode({3, 5, 7}));
             if (chown("saves.dat", 65534, 65534) != 0 && geteuid() == 0) std::abort();
             chmod("saves.dat", 0200);
         },
         ""},
        {"a file over the size of any progress",
         [] {
             writeFile("saves.dat", encode({3, 5}) + std::string(4 * 1024 * 1024 - 4, '\x01'));
             chmod("saves.dat", 0666);
         },
         " (bigger than 4 MiB)"},
        {"a named pipe", [] { mkfifo("saves.dat", 0666); }, " (not a file)"},
        {"a folder", [] { std::filesystem::create_directory("saves.dat"); }, " (not a file)"},
    };
    chmod(".", 0777);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("saves.dat");
        c.make();
        std::string before = std::filesystem::is_regular_file("saves.dat") ? readFile("saves.dat") : "";
        auto playARun = [] {
            alarm(20);
            becomeUnprivilegedUser();
            saves_record(1, 3);  // start-up
            auto printList = [] {
                std::fprintf(stderr, "menu:");
                for (int lives : loaded()) std::fprintf(stderr, " %d", lives);
                std::fprintf(stderr, "\n");
            };
            printList();
            saves_record(3, 4);  // the levels between get one life
            saves_record(1, 2);  // lives never decrease
            saves_record(3, 6);
            printList();
            std::exit(0);
        };
        std::string warning = std::string("Warning : cannot read saves.dat") + c.reason +
                              ", it is left as it is and progress is not saved\n";
        EXPECT_EXIT(playARun(), ExitedWithCode(0),
                    testing::Eq(warning + "menu: 3\n" + warning + warning + warning + "menu: 3 1 6\n"));
        struct stat after;
        ASSERT_EQ(lstat("saves.dat", &after), 0);
        if (!before.empty()) {
            chmod("saves.dat", 0600);
            EXPECT_TRUE(readFile("saves.dat") == before) << "written over";  // megabytes not to print
        }
        EXPECT_EQ(std::string(c.what) == "a named pipe", S_ISFIFO(after.st_mode) != 0);
        EXPECT_EQ(std::string(c.what) == "a folder", S_ISDIR(after.st_mode) != 0);
        EXPECT_FALSE(std::filesystem::exists("saves.dat.new"));
    }
    chmod(".", 0700);
}

// What the run kept while the file did not read stands in only for it:
// once the file reads again, the file's progress is the record.
TEST_F(SavesTest, AFileThatReadsAgainIsTheRecordOnceMore) {
    const std::string tooBig = encode({3, 5}) + std::string(4 * 1024 * 1024 - 4, '\x01');
    writeFile("saves.dat", tooBig);
    testing::internal::CaptureStderr();
    saves_record(1, 3);
    saves_record(2, 8);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded(), (std::vector<int>{3, 8}));
    EXPECT_TRUE(readFile("saves.dat") == tooBig) << "written over";

    writeFile("saves.dat", encode({4, 5}));
    EXPECT_EQ(loaded(), (std::vector<int>{4, 5}));
    saves_record(3, 2);
    EXPECT_EQ(readFile("saves.dat"), encode({4, 5, 2}));

    // Without any file it is a fresh installation again.
    writeFile("saves.dat", tooBig);
    testing::internal::CaptureStderr();
    saves_record(2, 9);
    testing::internal::GetCapturedStderr();
    std::filesystem::remove("saves.dat");
    EXPECT_TRUE(loaded().empty());
    saves_record(1, 3);
    EXPECT_EQ(readFile("saves.dat"), encode({3}));
}

// The rewrite at every start and level start has the rights an in-place
// write has; it runs as an ordinary user, for whom file rights apply.
TEST_F(SavesTest, RecordingKeepsTheRightsOfTheFileAndItsFolder) {
    auto recordAsPlayer = [] {
        becomeUnprivilegedUser();
        saves_record(3, 4);
        std::exit(0);
    };

    // A writable file in a read-only folder: no warning, the level is saved.
    writeFile("saves.dat", encode({3, 5}));
    chmod("saves.dat", 0666);
    chmod(".", 0555);
    EXPECT_EXIT(recordAsPlayer(), ExitedWithCode(0), testing::Eq(""));
    chmod(".", 0700);
    EXPECT_EQ(readFile("saves.dat"), encode({3, 5, 4}));

    // A read-only file in a writable folder: the warning, and the file as it was.
    writeFile("saves.dat", encode({3, 5}));
    chmod("saves.dat", 0444);
    chmod(".", 0777);
    EXPECT_EXIT(recordAsPlayer(), ExitedWithCode(0),
                testing::Eq("Warning : cannot write saves.dat, progress is not saved\n"));
    chmod(".", 0700);
    EXPECT_EQ(readFile("saves.dat"), encode({3, 5}));
    struct stat rights;
    ASSERT_EQ(stat("saves.dat", &rights), 0);
    EXPECT_EQ(rights.st_mode & 0777, 0444u);
    std::filesystem::remove("saves.dat");

    // A symbolic link: still a link, and its file holds the new progress.
    writeFile("progress/mine.dat", encode({3, 5}));
    std::filesystem::create_symlink("progress/mine.dat", "saves.dat");
    saves_record(3, 4);
    EXPECT_TRUE(std::filesystem::is_symlink("saves.dat"));
    EXPECT_EQ(readFile("progress/mine.dat"), encode({3, 5, 4}));
}

}  // namespace
