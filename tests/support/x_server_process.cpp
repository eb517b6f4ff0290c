#include "x_server_process.h"

#include "spawn_process.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {
namespace {

// The display number that -displayfd writes once the server accepts
// connections; empty when it does not within the bound.
std::string readDisplayNumber(int fd, int timeoutMs) {
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (number.empty() || number.back() != '\n') {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        char c = 0;
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0 || read(fd, &c, 1) != 1)
            return "";
        number += c;
    }
    number.pop_back();
    return number;
}

} // namespace

ServerProcess startServerProcess(std::vector<std::string> arguments, int parentDeathSignal,
                                 int startTimeoutMs) {
    ServerProcess server;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return server;
    int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    // The pipe's write end is the server's descriptor 3.
    arguments.insert(arguments.begin() + 1, {"-displayfd", "3"});
    SpawnRequest request;
    request.argv = arguments;
    request.input = request.output = request.errors = devNull;
    request.passed = {fds[1]};
    request.parentDeathSignal = parentDeathSignal;
    try {
        server.pid = spawnProcess(request);
    } catch (const std::runtime_error&) {
        server.pid = -1;
    }
    close(fds[1]);
    close(devNull);
    if (server.pid > 0) {
        // Once the server has the write end, a server that dies closes the
        // pipe and the read ends at once.
        std::string number = readDisplayNumber(fds[0], startTimeoutMs);
        if (!number.empty())
            server.displayName = ":" + number;
    }
    close(fds[0]);
    return server;
}

void stopServerProcess(pid_t pid, int timeoutMs) {
    endProcess(pid, SIGTERM, timeoutMs);
}

} // namespace testing_support
