// What /proc tells of processes: what a running program holds (resident
// memory, open file descriptors, threads, the files it has mapped), its
// executable, and which processes carry a given environment entry. All are
// read from outside, without the program's help, and a test may read them of
// its own process (getpid()).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace testing_support {

// VmRSS of the process in KiB; -1 once it has ended.
long residentKiB(pid_t pid);
// Open file descriptors (entries of /proc/<pid>/fd, less the one this reading
// opens when the process is the caller); -1 once it has ended.
int openFileCount(pid_t pid);
// Threads of the process; -1 once it has ended.
int threadCount(pid_t pid);
// The paths of the files mapped into the process, each once; empty once it has ended.
std::vector<std::string> mappedFiles(pid_t pid);
// Whether the program runs under AddressSanitizer, whose shadow memory and
// quarantine of freed blocks make its resident size say nothing about leaks.
bool runsUnderAddressSanitizer(pid_t pid);
// The path of the process's executable; empty once it has ended.
std::string executablePath(pid_t pid);
// Processes other than the caller whose environment holds `entry`
// (NAME=VALUE) exactly. A process that has ended but is not yet reaped shows
// an empty environment.
std::vector<pid_t> processesWithEnvironmentEntry(const std::string& entry);

// Reads the resident size of a process every few milliseconds on a thread of
// its own until stopped or until the process has ended.
class ResidentSampler {
  public:
    explicit ResidentSampler(pid_t pid, int intervalMs = 2);
    ~ResidentSampler();
    ResidentSampler(const ResidentSampler&) = delete;
    ResidentSampler& operator=(const ResidentSampler&) = delete;

    struct Sample {
        long elapsedMs; // since the sampler started
        long kib;
    };
    void stop();
    std::vector<Sample> samples();

  private:
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<Sample> samples_;
    std::thread thread_;
};

} // namespace testing_support
