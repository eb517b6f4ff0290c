/*
 * Starts one program through the spawn support with its result file named in BENCH_RESULT, waits
 * for it up to the timeout, then reads back the key and value pairs the probe left there. The old
 * result file is removed before the start, so a run that writes nothing yields no values instead
 * of those of an earlier run. Both output and errors go to a log beside the result file, named in
 * the failure text.
 */
#include "program_run.h"

#include "spawn_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

constexpr int killTimeoutMs = 5000;

// Reads whitespace-separated key and number pairs until one does not parse; a repeated key keeps
// its last value, and a missing file gives an empty map.
std::map<std::string, long long> readValues(const std::string& path) {
    std::map<std::string, long long> values;
    std::ifstream file(path);
    std::string key;
    long long value = 0;
    while (file >> key >> value)
        values[key] = value;
    return values;
}

} // namespace

RunResult runProgram(const RunRequest& request) {
    RunResult result;
    std::this_thread::sleep_for(std::chrono::duration<double>(pauseBeforeRunSeconds));
    std::remove(request.resultFile.c_str());

    testing_support::SpawnRequest spawn;
    spawn.argv = request.command;
    spawn.environment = request.environment;
    spawn.environment.push_back("BENCH_RESULT=" + request.resultFile);
    // The time of the exec, for the start-up measured by the frame probe. No
    // wrapper goes before the program: its start would be counted too.
    if (request.stampExec)
        spawn.startTimeVariable = "BENCH_EXEC_NS";
    // Output goes beside the result file, to explain a failed run.
    std::string logPath = request.resultFile + ".log";
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) {
        result.failure = "cannot write " + logPath + ": " + std::strerror(errno);
        return result;
    }
    spawn.output = spawn.errors = log;
    pid_t pid = -1;
    try {
        pid = testing_support::spawnProcess(spawn);
    } catch (const std::runtime_error& error) {
        result.failure = error.what();
    }
    // The log descriptor is closed here whether or not the spawn succeeded; a thrown error leaves
    // pid at -1 and the result holds its message.
    close(log);
    if (pid < 0)
        return result;

    // Seconds are turned into milliseconds, so the default 60 becomes 60000.
    auto timeoutMs = static_cast<int>(request.timeoutSeconds * 1000);
    testing_support::ExitStatus status = testing_support::awaitExit(pid, timeoutMs);
    bool timedOut = status.timedOut;
    // After the timeout the program is killed with SIGKILL and waited for up to killTimeoutMs; its
    // values are still read, but the run counts as failed.
    if (timedOut)
        status = testing_support::endProcess(pid, SIGKILL, killTimeoutMs);
    result.peakResidentKb = status.peakResidentKb;
    result.values = readValues(request.resultFile);
    if (timedOut)
        result.failure = "timed out";
    else if (!status.exited || status.code != 0)
        result.failure = (status.exited ? "exit code " + std::to_string(status.code)
                                        : "signal " + std::to_string(status.signal)) +
                         " (see " + logPath + ")";
    else
        result.finished = true;
    return result;
}
