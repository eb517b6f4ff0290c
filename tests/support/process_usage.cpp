/*
 * Reads one process's use of the system from /proc: resident size and thread count from its status
 * file, open descriptors, mapped files, executable path, and processes by environment entry. Each
 * reader gives -1, an empty result or false when the process cannot be read. ResidentSampler's
 * thread records resident size with elapsed time until it is stopped or the process is gone;
 * samples copies the list under the mutex.
 */
#include "process_usage.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace testing_support {

namespace {

// A "Name:" line's number from /proc/<pid>/status, or -1.
long statusValue(pid_t pid, const std::string& name) {
    // Matches the line by prefix, then stol skips leading spaces and stops at " kB", so "VmRSS:
    // 1234 kB" gives 1234.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, name.size(), name) == 0)
            return std::stol(line.substr(name.size()));
    return -1;
}

} // namespace

long residentKiB(pid_t pid) {
    return statusValue(pid, "VmRSS:");
}

int threadCount(pid_t pid) {
    return static_cast<int>(statusValue(pid, "Threads:"));
}

int openFileCount(pid_t pid) {
    DIR* directory = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (!directory)
        return -1;
    int count = 0;
    while (dirent* entry = readdir(directory))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(directory);
    // Entries starting with '.' (the "." and ".." entries) are skipped, so "0", "1" and "2" give
    // 3. For the calling process, the descriptor opendir holds is among the entries.
    return pid == getpid() ? count - 1 : count; // the directory's own descriptor
}

std::vector<std::string> mappedFiles(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> paths;
    std::string line;
    while (std::getline(maps, line)) {
        // address perms offset dev inode path
        std::istringstream fields(line);
        std::string skipped, path;
        // The first five fields are skipped, so only a sixth field starting with '/' is kept;
        // anonymous and bracketed mappings drop out. The set removes duplicates and sorts the
        // paths.
        for (int field = 0; field < 5; ++field)
            fields >> skipped;
        if (fields >> path && path.front() == '/')
            paths.insert(path);
    }
    return {paths.begin(), paths.end()};
}

bool runsUnderAddressSanitizer(pid_t pid) {
    // A shared runtime shows in the mappings; a static one leaves its entry
    // point's name in the executable.
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libasan") != std::string::npos)
            return true;
    std::ifstream program("/proc/" + std::to_string(pid) + "/exe", std::ios::binary);
    const std::string marker = "__asan_init";
    std::string window;
    char block[65536];
    // A short last block fails the read but still has gcount above 0, so it is searched too.
    while (program.read(block, sizeof block) || program.gcount() > 0) {
        window.append(block, static_cast<std::size_t>(program.gcount()));
        if (window.find(marker) != std::string::npos)
            return true;
        // Only the last marker-length bytes are kept between blocks, so a marker split across two
        // blocks still matches.
        if (window.size() > marker.size())
            window.erase(0, window.size() - marker.size());
    }
    return false;
}

std::string executablePath(pid_t pid) {
    char path[4096];
    // readlink adds no terminator, so the string is built from the length. 0 or -1 gives an empty
    // path.
    ssize_t length = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::vector<pid_t> processesWithEnvironmentEntry(const std::string& entry) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc)
        return found;
    while (dirent* process = readdir(proc)) {
        const std::string name = process->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        auto pid = static_cast<pid_t>(std::stol(name));
        if (pid == getpid())
            continue;
        std::ifstream in("/proc/" + name + "/environ", std::ios::binary);
        std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each NUL-separated entry is compared whole, so "DISPLAY=:1" does not match
        // "DISPLAY=:10". An unreadable environ reads as empty and matches nothing.
        for (std::size_t start = 0; start < environment.size();) {
            std::size_t end = environment.find('\0', start);
            if (end == std::string::npos)
                end = environment.size();
            if (environment.compare(start, end - start, entry) == 0) {
                found.push_back(pid);
                break;
            }
            start = end + 1;
        }
    }
    closedir(proc);
    return found;
}

ResidentSampler::ResidentSampler(pid_t pid, int intervalMs) {
    thread_ = std::thread([this, pid, intervalMs] {
        auto start = std::chrono::steady_clock::now();
        while (!stopping_) {
            long kib = residentKiB(pid);
            // A status file that can no longer be read means the process is gone, and the thread
            // ends on its own.
            if (kib < 0)
                return;
            long elapsedMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::steady_clock::now() - start)
                                                   .count());
            {
                std::lock_guard<std::mutex> lock(mutex_);
                samples_.push_back(Sample{elapsedMs, kib});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
        }
    });
}

ResidentSampler::~ResidentSampler() {
    stop();
}

void ResidentSampler::stop() {
    // The thread sees the flag only after its current sleep, so join can wait up to one interval.
    // A second stop finds the thread not joinable and returns.
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::vector<ResidentSampler::Sample> ResidentSampler::samples() {
    std::lock_guard<std::mutex> lock(mutex_);
    return samples_;
}

} // namespace testing_support
