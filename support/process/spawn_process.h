// Starting a program with posix_spawn and ending it by its process id, for
// the tests and the benchmark alike: the child gets the caller's environment
// with entries added or removed, its standard streams where the caller says,
// and no other descriptor unless handed on by name. Every wait is bounded.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

struct SpawnRequest {
    // The program (a path, or a name looked up in PATH) and its arguments.
    std::vector<std::string> argv;
    // NAME=VALUE entries that replace or add to the caller's environment; an
    // entry "NAME=" removes NAME.
    std::vector<std::string> environment;
    // Open descriptors of the caller that become the child's standard
    // streams; -1 leaves the caller's own stream.
    int input = -1, output = -1, errors = -1;
    // Descriptors handed on to the child as 3, 4, ... in this order; every
    // other descriptor is closed in the child.
    std::vector<int> passed;
    // When not 0, the signal the child gets should the thread that started it
    // end first (setpriv sets it before running the program), so that a
    // server does not outlive a test that died.
    int parentDeathSignal = 0;
    // When not empty, the name of a variable that gets the CLOCK_MONOTONIC
    // time in ns taken just before the spawn, for a program that measures
    // its own start-up from there.
    std::string startTimeVariable;
};

// Throws std::runtime_error when the program cannot be started.
pid_t spawnProcess(const SpawnRequest& request);

struct ExitStatus {
    bool exited = false; // ended by exit, with code
    int code = -1;
    bool signaled = false; // ended by a signal
    int signal = 0;
    bool timedOut = false;   // still running when the wait ran out
    long peakResidentKb = 0; // the most memory it held, once reaped
};

// Waits up to `timeoutMs` for the process to end and reaps it if it did;
// otherwise the status says timedOut and the process is left as it is.
ExitStatus awaitExit(pid_t pid, int timeoutMs);
// Sends `signal`, waits up to `timeoutMs`, then kills the process if it is
// still there and reaps it (timedOut only if even that did not end it).
ExitStatus endProcess(pid_t pid, int signal, int timeoutMs);

} // namespace testing_support
