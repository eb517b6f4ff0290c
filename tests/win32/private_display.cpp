#include "private_display.h"

#include "spawn_process.h"
#include "x11_connection.h"

#include <csignal>
#include <cstdlib>

namespace layer_test {
namespace {

constexpr int stopTimeoutMs = 5000;

// The server of a program that ends without tearing down (a failing call
// that exits, say) is stopped on the way out all the same.
pid_t& runningServer() {
    static pid_t pid = -1;
    return pid;
}

void stopLeftServer() {
    if (runningServer() > 0)
        testing_support::endProcess(runningServer(), SIGKILL, stopTimeoutMs);
}

} // namespace

void PrivateDisplay::SetUp() {
    PrivateDisplayEnvironment::SetUp();
    if (runningServer() < 0)
        std::atexit(stopLeftServer);
    runningServer() = server().pid();
    ASSERT_NE(win32::display(), nullptr) << win32::connectionFailureReason();
}

void PrivateDisplay::TearDown() {
    runningServer() = 0;
    PrivateDisplayEnvironment::TearDown();
}

} // namespace layer_test
