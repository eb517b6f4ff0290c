/*
 * Runs a child with stdin from /dev/null and stderr going to a fresh temporary file. wait reaps it
 * once and caches the status. The destructor kills an unreaped child and removes the file.
 */
#include "child_process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {
namespace {

// The time a killed child has to go before the destructor gives up on it.
constexpr int killTimeoutMs = 5000;

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment) {
    // mkstemp replaces the XXXXXX in place, so pattern then holds the file's name.
    char pattern[] = "/tmp/quorlane-stderr-XXXXXX";
    int stderrFd = mkstemp(pattern);
    if (stderrFd < 0)
        throw std::runtime_error("mkstemp failed");
    stderrPath_ = pattern;
    int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    SpawnRequest request;
    request.argv = argv;
    request.environment = environment;
    request.input = devNull;
    request.errors = stderrFd;
    // The destructor never runs for a constructor that throws, so both descriptors and the file
    // are released here before rethrowing.
    try {
        pid_ = spawnProcess(request);
    } catch (...) {
        close(devNull);
        close(stderrFd);
        unlink(stderrPath_.c_str());
        throw;
    }
    close(devNull);
    close(stderrFd);
}

ChildProcess::~ChildProcess() {
    if (!reaped_ && pid_ > 0)
        endProcess(pid_, SIGKILL, killTimeoutMs);
    if (!stderrPath_.empty())
        unlink(stderrPath_.c_str());
}

ExitStatus ChildProcess::wait(int timeoutMs) {
    if (reaped_)
        return status_;
    ExitStatus status = awaitExit(pid_, timeoutMs);
    // A timed-out wait leaves the child unreaped for a later try; after reaping, the cached status
    // is returned without using the pid again.
    if (!status.timedOut) {
        reaped_ = true;
        status_ = status;
    }
    return status;
}

// Nothing is sent after reaping, since the pid may by then name another process.
void ChildProcess::signal(int number) {
    if (!reaped_)
        ::kill(pid_, number);
}

bool ChildProcess::running() {
    return !reaped_ && wait(0).timedOut;
}

std::string ChildProcess::stderrText() const {
    std::ifstream in(stderrPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace testing_support
