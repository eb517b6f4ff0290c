/*
 * Holds the fixed locations of wine, wineserver and the test prefix, and builds from them the
 * launch command, the cleanup after a test and the checks that decide whether Wine tests can run.
 * The launch and the cleanup both use the same "WINEPREFIX=" entry, so the cleanup finds the
 * prefix's processes by the entry the launch gave them.
 */
#include "wine.h"

#include "child_process.h"
#include "process_usage.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

namespace windows_tests {
namespace {

const char winePath[] = "/usr/bin/wine";
const char wineserverPath[] = "/usr/bin/wineserver";
const std::string prefix = WINE_PREFIX_PATH;

constexpr int stopTimeoutMs = 10000;

} // namespace

std::string windowsProgramPath(const std::string& name) {
    return std::string(WINDOWS_PROGRAMS_DIR) + "/" + name + ".exe";
}

// WINEDEBUG turns every debug channel off and then msgbox back on; in WINEDLLOVERRIDES an empty
// value disables mscoree and mshtml, and d disables winemenubuilder.exe.
testing_support::Launch wineLaunch() {
    return {{winePath},
            {"WINEPREFIX=" + prefix, "WINEDEBUG=-all,+msgbox",
             "WINEDLLOVERRIDES=mscoree,mshtml=,winemenubuilder.exe=d"}};
}

void endWineProcesses() {
    {
        // The inner block ends the stop process's object before the polling below starts.
        testing_support::ChildProcess stop({wineserverPath, "-k"}, {"WINEPREFIX=" + prefix});
        stop.wait(stopTimeoutMs);
    }
    // One deadline bounds all kill rounds together; once it passes, the function returns even if
    // processes are left.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(stopTimeoutMs);
    for (;;) {
        std::vector<pid_t> left = testing_support::processesWithEnvironmentEntry("WINEPREFIX=" + prefix);
        if (left.empty() || std::chrono::steady_clock::now() >= deadline)
            return;
        // Each round kills whatever still has the entry, then waits 20 ms before looking again.
        for (pid_t pid : left)
            kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Binaries are checked before the prefix, so a missing wine is the reason reported; the empty
// result means nothing is missing.
std::string whyWineCannotRun() {
    if (access(winePath, X_OK) != 0 || access(wineserverPath, X_OK) != 0)
        return "wine is not installed ('tools/install_dependencies.sh windows' installs it, see "
               "tools/packages/windows)";
    if (access((prefix + "/system.reg").c_str(), R_OK) != 0)
        return "the Wine prefix " + prefix +
               " is missing: the ctest fixture test windows.wine_prefix makes it";
    return "";
}

bool runningUnderCi() {
    const char* ci = std::getenv("CI");
    // Only the exact value "true" counts as CI.
    return ci && std::string(ci) == "true";
}

testing::AssertionResult windowsProgramBuilt(const std::string& path) {
    // Readability of the file is the only test of "built".
    if (access(path.c_str(), R_OK) == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << path << " is missing: tools/cross_build.sh builds the Windows programs";
}

} // namespace windows_tests
