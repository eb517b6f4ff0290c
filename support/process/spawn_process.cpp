/*
 * Starts programs with posix_spawnp and waits for them to end, with every wait bounded.
 * spawnProcess builds the argument list, putting setpriv in front when a parent-death signal is
 * asked for. It then builds the environment, plans the descriptor moves as file actions, and
 * writes the start time into a reserved environment slot just before the spawn. awaitExit polls
 * reapIfEnded until a deadline, sleeping on a pidfd or in 5 ms steps. endProcess sends a signal,
 * waits, and falls back to SIGKILL.
 */
#include "spawn_process.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testing_support {
namespace {

constexpr int killTimeoutMs = 5000;
constexpr std::size_t stampDigits = 20;

// Each change first removes every entry that begins with its "NAME=" prefix, then adds itself only
// if it carries a value: "PATH=" has a prefix the same length as itself, so PATH is dropped and
// not added back.
std::vector<std::string> childEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    for (const std::string& change : changes) {
        std::string prefix = change.substr(0, change.find('=') + 1);
        for (auto it = environment.begin(); it != environment.end();)
            it = it->compare(0, prefix.size(), prefix) == 0 ? environment.erase(it) : it + 1;
        if (change.size() > prefix.size())
            environment.push_back(change);
    }
    return environment;
}

const char* signalName(int number) {
    // setpriv takes the name; sigabbrev_np gives it without the SIG prefix.
    const char* name = sigabbrev_np(number);
    if (!name)
        throw std::runtime_error("no name for signal " + std::to_string(number));
    return name;
}

// The pointers point into the strings' own buffers, so the strings must stay alive and unresized
// until the spawn; the trailing nullptr ends argv and envp.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Owns the file actions for the length of one spawn.
struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

// With WNOHANG, wait4 returns 0 while the child runs and -1 on error; both count as not reaped,
// and status is left untouched.
bool reapIfEnded(pid_t pid, ExitStatus& status) {
    int raw = 0;
    rusage usage{};
    pid_t done = wait4(pid, &raw, WNOHANG, &usage);
    if (done != pid)
        return false;
    status.exited = WIFEXITED(raw);
    status.code = status.exited ? WEXITSTATUS(raw) : -1;
    status.signaled = WIFSIGNALED(raw);
    status.signal = status.signaled ? WTERMSIG(raw) : 0;
    // On Linux, ru_maxrss is in kilobytes.
    status.peakResidentKb = usage.ru_maxrss;
    return true;
}

} // namespace

pid_t spawnProcess(const SpawnRequest& request) {
    if (request.argv.empty())
        throw std::runtime_error("nothing to start");
    std::vector<std::string> arguments;
    if (request.parentDeathSignal)
        arguments = {"setpriv", "--pdeathsig", signalName(request.parentDeathSignal), "--"};
    arguments.insert(arguments.end(), request.argv.begin(), request.argv.end());
    std::vector<std::string> environment = childEnvironment(request.environment);
    // The start time is written in place at the last moment, so that nothing
    // but the spawn itself lies between it and the program's exec.
    std::size_t stampAt = environment.size();
    if (!request.startTimeVariable.empty())
        environment.push_back(request.startTimeVariable + "=" + std::string(stampDigits, '0'));
    std::vector<char*> argv = pointersTo(arguments), envp = pointersTo(environment);

    FileActions files;
    int streams[] = {request.input, request.output, request.errors};
    for (int target = 0; target < 3; ++target)
        if (streams[target] >= 0)
            posix_spawn_file_actions_adddup2(&files.actions, streams[target], target);
    // Each passed descriptor goes to its place in two steps, through a
    // number above all of them, so that none overwrites another still to move.
    int firstFree = 3 + static_cast<int>(request.passed.size());
    for (int fd : request.passed)
        firstFree = std::max(firstFree, fd + 1);
    for (std::size_t i = 0; i < request.passed.size(); ++i)
        posix_spawn_file_actions_adddup2(&files.actions, request.passed[i], firstFree + static_cast<int>(i));
    for (std::size_t i = 0; i < request.passed.size(); ++i)
        posix_spawn_file_actions_adddup2(&files.actions, firstFree + static_cast<int>(i),
                                         3 + static_cast<int>(i));
    // Runs after the dups, so it also closes the intermediate copies above the passed descriptors.
    posix_spawn_file_actions_addclosefrom_np(&files.actions, 3 + static_cast<int>(request.passed.size()));

    if (stampAt < environment.size()) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
        // The digits are written right after "NAME=". The size includes the terminator, so the
        // string keeps its length.
        std::snprintf(envp[stampAt] + request.startTimeVariable.size() + 1, stampDigits + 1, "%0*lld",
                      static_cast<int>(stampDigits), ns);
    }
    pid_t pid = -1;
    // The p variant looks argv[0] up in PATH, which is how "setpriv" is found.
    int error = posix_spawnp(&pid, argv[0], &files.actions, nullptr, argv.data(), envp.data());
    if (error != 0)
        throw std::runtime_error("cannot start " + request.argv[0] + ": " + std::strerror(error));
    return pid;
}

ExitStatus awaitExit(pid_t pid, int timeoutMs) {
    ExitStatus status;
    if (reapIfEnded(pid, status))
        return status;
    // A pidfd wakes the wait the moment the process ends; without one the
    // process is looked at every few milliseconds.
    int pidfd = timeoutMs > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (reapIfEnded(pid, status))
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            status.timedOut = true;
            break;
        }
        if (pidfd >= 0) {
            pollfd fd{pidfd, POLLIN, 0};
            // The poll result is not needed: every wake-up, by event or by timeout, goes back to
            // reapIfEnded.
            poll(&fd, 1, static_cast<int>(left.count()));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
        }
    }
    if (pidfd >= 0)
        close(pidfd);
    return status;
}

ExitStatus endProcess(pid_t pid, int signal, int timeoutMs) {
    kill(pid, signal);
    ExitStatus status = awaitExit(pid, timeoutMs);
    if (status.timedOut) {
        // Only a wait that timed out leads here; a process that ended on the first signal is
        // already reaped.
        kill(pid, SIGKILL);
        // SIGKILL cannot be caught, so its end is near; the bound is for a
        // process stuck in the kernel.
        status = awaitExit(pid, killTimeoutMs);
    }
    return status;
}

} // namespace testing_support
