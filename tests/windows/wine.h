// The cross-built Windows programs run under Wine, as a second implementation
// of the platform: the private Wine prefix of the test run (made once per run
// by the ctest fixture "wine_prefix", see wine_prefix.sh), how a program is
// started in it, and a fixture that ends every Wine process of the prefix
// when a test ends. Tests that use the prefix hold the ctest resource lock of
// the same name, so one test's processes are all the prefix has.
#pragma once

#include <gtest/gtest.h>

#include "demo_session.h"

#include <string>

namespace windows_tests {

// The first program of a Wine session starts the server and Wine's services
// first, and Wine ends a program only after its windows are withdrawn, which
// takes it 2 s without a window manager: several seconds each, and many
// more on a loaded machine.
constexpr int wineStartTimeoutMs = 60000;
constexpr int wineExitTimeoutMs = 30000;

// The path of a program of the Windows build, NAME.exe.
std::string windowsProgramPath(const std::string& name);

// Starts a Windows program in the prefix through wine: Wine's own output off
// but for the text of message boxes (Wine draws them itself), and neither
// install prompts nor menu entries in the home folder.
testing_support::Launch wineLaunch();

// Ends the prefix's wineserver with all its clients (wineserver -k), then
// kills by process id whatever process still has the prefix in its
// environment, and waits, within a bound, until none is left.
void endWineProcesses();

// What keeps programs from running under Wine here (wine or the prefix
// missing), or empty.
std::string whyWineCannotRun();
bool runningUnderCi();

// For tests that run programs under Wine. SetUp fails when wine or the
// prefix is missing under CI (CI=true) and skips, saying why, elsewhere;
// TearDown ends every Wine process of the prefix.
template <typename Base> class UnderWine : public Base {
  protected:
    void SetUp() override {
        std::string missing = whyWineCannotRun();
        if (missing.empty())
            return;
        if (runningUnderCi())
            FAIL() << missing;
        GTEST_SKIP() << missing;
    }
    void TearDown() override { endWineProcesses(); }
};

// Whether the Windows build made the program; the message says how to make it.
testing::AssertionResult windowsProgramBuilt(const std::string& path);

} // namespace windows_tests
