// A private headless Weston for one test program: its own XDG_RUNTIME_DIR
// (mode 0700), the GL renderer, never idle, the debug protocols on for
// screenshots and the scene graph, and the test module that gives it a
// keyboard and takes commands. Ended by its pid.
#pragma once

#include "child_process.h"
#include "scene_graph.h"
#include "x_client.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wayland_testing {

// Generous bounds: software GL starts slowly when tests run side by side.
constexpr int westonStartTimeoutMs = 20000;
constexpr int westonToolTimeoutMs = 10000;

class HeadlessWeston {
  public:
    // withPointer: the seat gets a pointer too, for clicks; its cursor then
    // shows on screenshots.
    explicit HeadlessWeston(int width = 1280, int height = 1024, bool withPointer = false);
    ~HeadlessWeston();
    HeadlessWeston(const HeadlessWeston&) = delete;
    HeadlessWeston& operator=(const HeadlessWeston&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    pid_t pid() const { return process_->pid(); }
    // What a client of this compositor needs in its environment; DISPLAY is
    // removed, so that only this compositor can be reached.
    std::vector<std::string> clientEnvironment() const;
    // Kills the compositor at once, as a crash would.
    void kill();
    // The compositor's log so far.
    std::string log() const { return process_->stderrText(); }

    // A command of the test module (see weston_control_module.c); its answer,
    // "ok" or "error: ...".
    std::string command(const std::string& line);
    // Presses and releases the evdev key code on the toplevel titled title.
    std::string pressKey(const std::string& title, int code);

    // The whole composited output; empty if weston-screenshooter failed or ran out of time.
    testing_support::RgbImage screenshot();
    // Every view of the scene; empty if weston-debug failed.
    std::vector<SceneView> scene();
    // The toplevel titled title (of process pid, unless 0) once it is
    // mapped, waiting up to timeoutMs.
    std::optional<SceneView> waitForToplevel(const std::string& title, int timeoutMs, pid_t pid = 0);
    // Waits until no toplevel titled title is left; whether it went.
    bool waitForNoToplevel(const std::string& title, int timeoutMs);

  private:
    std::string runTool(const std::vector<std::string>& argv, const std::string& directory);

    int width_, height_;
    std::string runtimeDir_;
    std::string controlPath_;
    std::unique_ptr<testing_support::ChildProcess> process_;
    int controlFd_ = -1;
};

// The rectangle of image at (x, y), clipped to the image.
testing_support::RgbImage crop(const testing_support::RgbImage& image, int x, int y, int width, int height);

} // namespace wayland_testing
