// What the rig's two halves share: the clock of their waits and whole-file
// reads and writes (tests/e2e/rig_support.cpp).
#pragma once

#include <chrono>
#include <string>

namespace e2e::rig {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);
std::string readWholeFile(const std::string& path);  // "" when it cannot be read
bool writeWholeFile(const std::string& path, const std::string& bytes);
std::string temporaryRoot();  // $TMPDIR, or /tmp

}  // namespace e2e::rig
