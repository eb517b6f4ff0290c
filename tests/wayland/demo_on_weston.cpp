/*
 * Runs a demo program as a client of a headless Weston and watches it through the compositor's
 * scene. Each wait polls the scene for this process's toplevel, then for a screenshot a test
 * accepts, or for a size other than 800x600, until a deadline from testing_support passes.
 * `dismiss` ends a window by key, by the compositor's close command or by a click on the frame's
 * close button. The case table pairs each of the two programs with each of the three ways of
 * dismissal.
 */
#include "demo_on_weston.h"

#include <chrono>
#include <thread>

namespace wayland_testing {

using testing_support::RgbImage;
using Clock = std::chrono::steady_clock;

// Six entries, each program with each dismissal in turn; the bound must match the number of
// entries.
const DismissalCase bothProgramsEachWay[6] = {{&testing_support::primitivesDemo, Dismissal::Key},
                                              {&testing_support::primitivesDemo, Dismissal::CloseRequest},
                                              {&testing_support::primitivesDemo, Dismissal::CloseButton},
                                              {&testing_support::cubesDemo, Dismissal::Key},
                                              {&testing_support::cubesDemo, Dismissal::CloseRequest},
                                              {&testing_support::cubesDemo, Dismissal::CloseButton}};

std::string dismissalName(const DismissalCase& c) {
    // Any dismissal other than Key or CloseRequest is named "_CloseButton"; the cubes program with
    // CloseRequest gives its name followed by "_CloseRequest".
    const char* way = c.dismissal == Dismissal::Key            ? "_Key"
                      : c.dismissal == Dismissal::CloseRequest ? "_CloseRequest"
                                                               : "_CloseButton";
    return c.program->name + std::string(way);
}

void PrintTo(const DismissalCase& c, std::ostream* out) {
    *out << dismissalName(c);
}

// The frame's title bar lies above the surface, the close button at its
// right end: 16 pixels in from the right edge and 12 up is the middle of it.
// The frame is a sub-surface that may be mapped a little after the window:
// the click waits for it.
std::string dismiss(HeadlessWeston& weston, Dismissal dismissal, const SceneView& window, int keyCode) {
    // Key and CloseRequest return the compositor's answer at once; only CloseButton goes on to
    // wait for the frame.
    switch (dismissal) {
    case Dismissal::Key:
        return weston.pressKey(window.title, keyCode);
    case Dismissal::CloseRequest:
        return weston.command("close " + window.title);
    case Dismissal::CloseButton:
        break;
    }
    // The offsets are relative to the window's surface origin, so y is negative; an 800-pixel-wide
    // window gives x = 784.
    int x = window.width - 16, y = -12;
    auto deadline = Clock::now() + std::chrono::milliseconds(testing_support::windowTimeoutMs);
    // The frame is found once any wl_subsurface of the same pid holds the point (window.x + x,
    // window.y + y); the scene is scanned again every 50 ms until windowTimeoutMs.
    for (bool framed = false; !framed;) {
        for (const SceneView& view : weston.scene())
            framed = framed || (view.role == "wl_subsurface" && view.pid == window.pid &&
                                window.x + x >= view.x && window.x + x < view.x + view.width &&
                                window.y + y >= view.y && window.y + y < view.y + view.height);
        if (!framed && Clock::now() >= deadline)
            return "error: no frame above the window";
        if (!framed)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return weston.command("click " + window.title + " " + std::to_string(x) + " " + std::to_string(y));
}

// `first` is taken by value, so the caller's vector is left unchanged.
std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The extra entries are appended after the compositor's client environment.
DemoOnWeston::DemoOnWeston(HeadlessWeston& weston, const testing_support::DemoProgram& program,
                           const std::vector<std::string>& extraEnvironment)
    : weston(weston), process({program.path}, joined(weston.clientEnvironment(), extraEnvironment)) {}

DemoOnWeston::DemoOnWeston(HeadlessWeston& weston, const std::vector<std::string>& argv)
    : weston(weston), process(argv, weston.clientEnvironment()) {}

std::optional<SceneView> DemoOnWeston::waitForWindow(const std::string& title) {
    auto deadline = Clock::now() + std::chrono::milliseconds(testing_support::windowTimeoutMs);
    for (;;) {
        // Passes this process's pid, so only this program's window matches; a window found is
        // returned even when the deadline has passed.
        if (auto window = weston.waitForToplevel(title, 0, process.pid()))
            return window;
        // Stops early once the program has ended, so a failed start does not wait out the whole
        // bound.
        if (!process.running() || Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The screenshot covers the whole output; the crop takes the window's rectangle in output
// coordinates.
RgbImage DemoOnWeston::capture(const SceneView& window) {
    return crop(weston.screenshot(), window.x, window.y, window.width, window.height);
}

RgbImage DemoOnWeston::waitForPicture(const std::function<bool(const RgbImage&)>& wanted) {
    auto deadline = Clock::now() + std::chrono::milliseconds(testing_support::pictureTimeoutMs);
    for (;;) {
        RgbImage picture;
        if (auto window = weston.waitForToplevel(testing_support::mainWindowName, 0, process.pid()))
            picture = capture(*window);
        // On timeout the last capture is returned, which may be empty or unwanted; the caller must
        // check it.
        if ((!picture.empty() && wanted(picture)) || Clock::now() >= deadline)
            return picture;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string DemoOnWeston::moveAndResize(int width, int height) {
    std::string title = testing_support::mainWindowName;
    // A failed move returns its answer and no resize is sent.
    std::string moved = weston.command("move " + title + " 40 60");
    if (moved != "ok")
        return moved;
    return weston.command("resize " + title + " " + std::to_string(width) + " " + std::to_string(height));
}

std::optional<SceneView> DemoOnWeston::waitForResize() {
    auto deadline = Clock::now() + std::chrono::milliseconds(testing_support::pictureTimeoutMs);
    for (;;) {
        auto window = weston.waitForToplevel(testing_support::mainWindowName, 0, process.pid());
        // A window counts only when it lies wholly inside the output.
        bool onOutput = window && window->x >= 0 && window->y >= 0 &&
                        window->x + window->width <= weston.width() &&
                        window->y + window->height <= weston.height();
        if (window && (window->width != 800 || window->height != 600) && onOutput)
            return window;
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace wayland_testing
