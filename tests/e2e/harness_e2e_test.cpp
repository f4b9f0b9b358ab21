// The rig's own virtual display on a busy machine: a server slow to come up
// is waited for, and one that does not come says why.
#include "game_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace {

struct FakeServer {
    const char* name;
    const char* script;  // shell commands run in place of Xvfb, its arguments in "$@"
    bool comesUp;        // start() must succeed
    const char* said;    // a text failure() must hold when it does not
    double mostSeconds;  // start() must return within this
};

// A shared CI machine starts a server in well over ten seconds; a server
// that gives up does so at once and must not be waited for.
const FakeServer fakeServers[] = {
    {"SlowToStart", "sleep 12; exec Xvfb \"$@\"", true, "", 40},
    {"GivesUp", "echo 'Fatal server error: no screens found' >&2; exit 1", false,
     "ended with status 1; it printed:\nFatal server error: no screens found", 10},
};

std::ostream& operator<<(std::ostream& out, const FakeServer& fake) { return out << fake.name; }

class VirtualDisplayTest : public ::testing::TestWithParam<FakeServer> {};

TEST_P(VirtualDisplayTest, WaitsForASlowServerAndSaysWhyOneDidNotCome) {
    const FakeServer& fake = GetParam();
    std::string folder = (std::filesystem::temp_directory_path() / "ambergrove-display-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    std::string program = folder + "/server.sh";
    std::ofstream(program) << "#!/bin/sh\n" << fake.script << "\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    e2e::VirtualDisplay display;
    display.setServerProgram(program);
    display.setLogPath(folder + "/server.log");
    auto start = std::chrono::steady_clock::now();
    bool came = display.start();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    display.stop();
    std::filesystem::remove_all(folder);

    EXPECT_EQ(fake.comesUp, came) << display.failure();
    EXPECT_LT(seconds, fake.mostSeconds);
    if (!fake.comesUp) {
        EXPECT_NE(std::string::npos, display.failure().find(fake.said)) << display.failure();
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, VirtualDisplayTest, ::testing::ValuesIn(fakeServers),
                         [](const ::testing::TestParamInfo<FakeServer>& server) { return server.param.name; });

}  // namespace
