#include "demo_on_weston.h"

#include <chrono>
#include <thread>

namespace wayland_testing {

using testing_support::RgbImage;
using Clock = std::chrono::steady_clock;

const DismissalCase bothProgramsBothWays[4] = {{&testing_support::primitivesDemo, Dismissal::Key},
                                               {&testing_support::primitivesDemo, Dismissal::CloseRequest},
                                               {&testing_support::cubesDemo, Dismissal::Key},
                                               {&testing_support::cubesDemo, Dismissal::CloseRequest}};

std::string dismissalName(const DismissalCase& c) {
    return std::string(c.program->name) + (c.dismissal == Dismissal::Key ? "_Key" : "_CloseRequest");
}

void PrintTo(const DismissalCase& c, std::ostream* out) {
    *out << dismissalName(c);
}

std::string dismiss(HeadlessWeston& weston, Dismissal dismissal, const std::string& title, int keyCode) {
    return dismissal == Dismissal::Key ? weston.pressKey(title, keyCode) : weston.command("close " + title);
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

DemoOnWeston::DemoOnWeston(HeadlessWeston& weston, const testing_support::DemoProgram& program,
                           const std::vector<std::string>& extraEnvironment)
    : weston(weston), process({program.path}, joined(weston.clientEnvironment(), extraEnvironment)) {}

DemoOnWeston::DemoOnWeston(HeadlessWeston& weston, const std::vector<std::string>& argv)
    : weston(weston), process(argv, weston.clientEnvironment()) {}

std::optional<SceneView> DemoOnWeston::waitForWindow(const std::string& title) {
    auto deadline = Clock::now() + std::chrono::milliseconds(testing_support::windowTimeoutMs);
    for (;;) {
        if (auto window = weston.waitForToplevel(title, 0, process.pid()))
            return window;
        if (!process.running() || Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

RgbImage DemoOnWeston::capture(const SceneView& window) {
    return crop(weston.screenshot(), window.x, window.y, window.width, window.height);
}

RgbImage DemoOnWeston::waitForPicture(const std::function<bool(const RgbImage&)>& wanted) {
    auto deadline = Clock::now() + std::chrono::milliseconds(testing_support::pictureTimeoutMs);
    for (;;) {
        RgbImage picture;
        if (auto window = weston.waitForToplevel(testing_support::mainWindowName, 0, process.pid()))
            picture = capture(*window);
        if ((!picture.empty() && wanted(picture)) || Clock::now() >= deadline)
            return picture;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::optional<SceneView> DemoOnWeston::waitForResize() {
    auto deadline = Clock::now() + std::chrono::milliseconds(testing_support::pictureTimeoutMs);
    for (;;) {
        auto window = weston.waitForToplevel(testing_support::mainWindowName, 0, process.pid());
        if (window && (window->width != 800 || window->height != 600))
            return window;
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace wayland_testing
