#include "wine.h"

#include "child_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <vector>

namespace windows_tests {
namespace {

const char winePath[] = "/usr/bin/wine";
const char wineserverPath[] = "/usr/bin/wineserver";
const std::string prefix = WINE_PREFIX_PATH;

constexpr int stopTimeoutMs = 10000;

// Processes other than this one whose environment holds WINEPREFIX=prefix.
// A process that has ended but is not yet reaped shows an empty environment.
std::vector<pid_t> processesOfPrefix() {
    const std::string wanted = "WINEPREFIX=" + prefix;
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == getpid())
            continue;
        std::ifstream in(entry.path() / "environ", std::ios::binary);
        std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t start = 0; start < environment.size();) {
            std::size_t end = environment.find('\0', start);
            if (end == std::string::npos)
                end = environment.size();
            if (environment.compare(start, end - start, wanted) == 0) {
                found.push_back(pid);
                break;
            }
            start = end + 1;
        }
    }
    return found;
}

} // namespace

std::string windowsProgramPath(const std::string& name) {
    return std::string(WINDOWS_PROGRAMS_DIR) + "/" + name + ".exe";
}

testing_support::Launch wineLaunch() {
    return {{winePath},
            {"WINEPREFIX=" + prefix, "WINEDEBUG=-all,+msgbox",
             "WINEDLLOVERRIDES=mscoree,mshtml=,winemenubuilder.exe=d"}};
}

void endWineProcesses() {
    {
        testing_support::ChildProcess stop({wineserverPath, "-k"}, {"WINEPREFIX=" + prefix});
        stop.wait(stopTimeoutMs);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(stopTimeoutMs);
    for (;;) {
        std::vector<pid_t> left = processesOfPrefix();
        if (left.empty() || std::chrono::steady_clock::now() >= deadline)
            return;
        for (pid_t pid : left)
            kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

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
    return ci && std::string(ci) == "true";
}

testing::AssertionResult windowsProgramBuilt(const std::string& path) {
    if (access(path.c_str(), R_OK) == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << path << " is missing: tools/cross_build.sh builds the Windows programs";
}

} // namespace windows_tests
