// A program started by a test: its pid, its stderr kept in a file, and a
// bounded wait for its end. The destructor kills it by its pid if it still runs.
#pragma once

#include "spawn_process.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

class ChildProcess {
  public:
    // Starts argv[0] (a path) with the environment of the test plus the given
    // NAME=VALUE entries; an entry "NAME=" removes NAME. Its input is
    // /dev/null, its output the test's, and it gets no descriptor beyond the
    // three standard ones: a test that limits its descriptors counts on it.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    ExitStatus wait(int timeoutMs);
    void signal(int number);
    bool running();
    std::string stderrText() const;

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    ExitStatus status_;
    std::string stderrPath_;
};

} // namespace testing_support
