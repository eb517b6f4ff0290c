/*
 * Starts a DemoSession's members in declaration order: the Xvfb server, an optional window manager
 * on it, the observing X client, and then the demo program pointed at that server. The main-window
 * and picture waits go through the observer and poll within the bounds from the header.
 */
#include "demo_session.h"

#include <chrono>
#include <thread>

namespace testing_support {
namespace {

std::unique_ptr<WindowManager> startWindowManager(const XvfbServer& server, bool wanted) {
    return wanted ? std::make_unique<WindowManager>(server.displayName()) : nullptr;
}

std::vector<std::string> commandOf(const DemoProgram& program, const Launch& launch) {
    // The loader's words come first and the program's path last, so an empty loader runs the
    // program directly.
    std::vector<std::string> command = launch.loader;
    command.push_back(program.path);
    return command;
}

std::vector<std::string> environmentOf(const XvfbServer& server, const Launch& launch) {
    // Never a compositor of the machine's: the demo is to run on this server.
    std::vector<std::string> environment = {"DISPLAY=" + server.displayName(), "WAYLAND_DISPLAY="};
    // The launch entries follow the defaults, so ChildProcess applies them later:
    // "WAYLAND_DISPLAY=x" from a launch wins over the empty default.
    environment.insert(environment.end(), launch.environment.begin(), launch.environment.end());
    return environment;
}

} // namespace

DemoSession::DemoSession(const DemoProgram& program, const ServerSetup& setup, const Launch& launch)
    : server(setup.screen, setup.arguments), windowManager(startWindowManager(server, setup.windowManager)),
      observer(server.displayName()), process(commandOf(program, launch), environmentOf(server, launch)) {}

WindowId DemoSession::waitForMainWindow() {
    return observer.waitForViewableWindow(mainWindowName, windowTimeoutMs);
}

// Captures every 50 ms. An empty capture never counts as wanted. At the deadline the last capture
// is returned even if it is empty or unwanted.
RgbImage DemoSession::waitForPicture(WindowId window, const std::function<bool(const RgbImage&)>& wanted) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(pictureTimeoutMs);
    for (;;) {
        RgbImage picture = observer.capture(window);
        if ((!picture.empty() && wanted(picture)) || std::chrono::steady_clock::now() >= deadline)
            return picture;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace testing_support
