// Crash-safe rewrites: a child process rewrites config.xml and saves.dat
// over and over, as the options screen and the level starts do, and is
// killed with SIGKILL at a random moment; a thousand times over, both
// files must afterwards be whole and readable, each an old or a new state,
// never a cut-off or mixed one.
#include "fixtures.h"

#include "loaders/loaders.h"
#include "saves/saves.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

const int kills = 1000;
const int longestLifeMicroseconds = 15000;
const int savedLevels = 16;

// Each generation's settings carry a text whose length and letters follow
// from the generation, so a file cut short or put together from two
// writes does not read back as any generation.
std::string paddingOf(int generation) {
    std::string text(static_cast<size_t>(1 + generation % 3000), 'a');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (generation + i) % 26);
    return text;
}

// Generation n records level 1 + n % savedLevels with n lives.
void recordGeneration(std::vector<int>& entries, int generation) {
    size_t index = static_cast<size_t>(generation % savedLevels);
    if (index >= entries.size()) entries.resize(index + 1, 1);
    if (generation > entries[index]) entries[index] = generation;
}

// The generation config.xml holds, read with the game's reader; -1 when
// the file is not one the game wrote whole.
int settingsGeneration() {
    XmlAttributeValues values;
    irr::io::IXMLReader* check = loader_createXMLReader("config.xml", &values);
    if (!check) return -1;
    check->drop();
    settings_create(4);
    settings_readFile();
    int generation = settings_getIntValueOr("generation", -1);
    bool whole = settings_getIntValueOr("end", 0) == 1 && settings.size() == 3 &&
                 std::string(settings_getStringValue("padding")) == paddingOf(generation);
    settings_release();
    return whole ? generation : -1;
}

std::vector<int> savedEntries() {
    int* list = saves_load();
    std::vector<int> entries;
    for (int i = 0; list[i] != -1; ++i) entries.push_back(list[i]);
    delete[] list;
    return entries;
}

// The child: from the generation after `first` on, each generation
// rewrites config.xml, then records itself in saves.dat, until it is killed.
// It tells the parent through `ready` when it begins, so the moment of the
// kill is counted from the first rewrite, however slow the start.
[[noreturn]] void rewriteForever(int first, int ready) {
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    settings_create(4);
    char go = 1;
    if (write(ready, &go, 1) != 1) _exit(1);
    for (int generation = first + 1;; ++generation) {
        settings_setIntValue("generation", generation);
        settings_setStringValue("padding", paddingOf(generation).c_str());
        settings_setIntValue("end", 1);
        settings_writeFile();
        saves_record(1 + generation % savedLevels, generation);
    }
}

class CrashSafeRewrites : public testing::Test {
protected:
    TemporaryWorkingFolder folder;
    NullDevice engine;
};

TEST_F(CrashSafeRewrites, KilledAtRandomMomentsBothFilesStayWholeOldOrNew) {
    {
        settings_create(4);
        settings_setIntValue("generation", 0);
        settings_setStringValue("padding", paddingOf(0).c_str());
        settings_setIntValue("end", 1);
        testing::internal::CaptureStdout();
        settings_writeFile();
        testing::internal::GetCapturedStdout();
        settings_release();
        saves_record(1, 0);
    }
    unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> lifetime(0, longestLifeMicroseconds);
    int killedMidway = 0;  // kills after which the files had moved on
    int generation = settingsGeneration();
    std::vector<int> entries = savedEntries();
    for (int kill = 0; kill < kills; ++kill) {
        int ready[2];
        ASSERT_EQ(0, pipe(ready));
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) rewriteForever(generation, ready[1]);
        char go = 0;
        ASSERT_EQ(1, read(ready[0], &go, 1));
        close(ready[0]);
        close(ready[1]);
        usleep(static_cast<useconds_t>(lifetime(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;

        // config.xml: a whole generation, the one before or a later one.
        int now = settingsGeneration();
        ASSERT_GE(now, generation) << "config.xml damaged after kill " << kill << " (seed " << seed << ")";
        // saves.dat: the records of every generation up to that one, or up
        // to the one before when the kill fell between the two writes.
        std::vector<int> expected = entries;
        for (int g = generation + 1; g < now; ++g) recordGeneration(expected, g);
        std::vector<int> before = expected;
        if (now > generation) recordGeneration(expected, now);
        std::vector<int> found = savedEntries();
        ASSERT_TRUE(found == expected || found == before)
            << "saves.dat damaged after kill " << kill << " (seed " << seed << ")";
        ASSERT_EQ(0u, readFile("saves.dat").size() % 4);
        killedMidway += now > generation;
        generation = now;
        entries = found;
    }
    // Enough kills must land in the rewriting for the test to mean anything.
    EXPECT_GT(killedMidway, kills / 10) << "too few kills landed while the files were being rewritten";
    std::printf("%d kills survived, %d of them after the files had moved on; last generation %d (seed %u)\n", kills,
                killedMidway, generation, seed);
}

}  // namespace
