/*
 * Starts a private headless Weston as a child process in a fresh temporary runtime directory,
 * waits until the test control module accepts on its socket, and on destruction sends SIGTERM,
 * waits, and removes the directory. Commands go over that one socket as newline-ended lines, each
 * read back as one answer line. Screenshots and the scene graph come from running the weston tools
 * as time-bounded clients of the same compositor. waitForToplevel and waitForNoToplevel poll the
 * scene every 100 ms until a deadline.
 */
#include "headless_weston.h"

#include "png_image.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace wayland_testing {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The compositor's socket under the private XDG_RUNTIME_DIR; clientEnvironment points
// WAYLAND_DISPLAY at it.
constexpr char socketName[] = "wayland-test";
// How long the destructor and kill wait for the compositor to end after their signal.
constexpr int westonEndTimeoutMs = 5000;

// No panel, so that windows are placed on a plain background of a colour the
// programs never draw; no animations, so that a window is whole as soon as
// it is mapped and gone as soon as its client is (a closing window otherwise
// stays on the screen, fading, for a while after).
constexpr char configuration[] = "[shell]\n"
                                 "panel-position=none\n"
                                 "background-color=0xff304050\n"
                                 "animation=none\n"
                                 "close-animation=none\n"
                                 "startup-animation=none\n"
                                 "focus-animation=none\n"
                                 "[keyboard]\n"
                                 "keymap_layout=us\n";

// The connected descriptor, or -1 when the path does not fit or nothing listens there yet; the
// constructor reads -1 as "not ready, retry".
int connectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for a terminating zero, so a path of exactly its size is refused; the
    // zero itself comes from the value-initialised address, as copy writes none.
    if (path.size() >= sizeof address.sun_path)
        return -1;
    path.copy(address.sun_path, path.size());
    // SOCK_CLOEXEC keeps the descriptor out of every process started later, such as clients and
    // tools.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    // A failed connect still closes its socket, so the constructor's retries do not pile up
    // descriptors.
    if (fd >= 0)
        close(fd);
    return -1;
}

// The file's whole text; empty when it cannot be opened.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

HeadlessWeston::HeadlessWeston(int width, int height, bool withPointer) : width_(width), height_(height) {
    // mkdtemp replaces the Xs in place, so pattern then holds the new directory's name.
    char pattern[] = "/tmp/quorlane-weston-XXXXXX"; // mkdtemp makes it 0700
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    runtimeDir_ = pattern;
    controlPath_ = runtimeDir_ + "/control";
    // Written before the compositor starts, since it reads this through --config.
    std::ofstream(runtimeDir_ + "/weston.ini") << configuration;

    // The compositor gets the private runtime directory and empty WAYLAND_DISPLAY, WAYLAND_SOCKET
    // and DISPLAY, so no outer display is handed on; WESTON_TEST_POINTER is "1" or empty.
    process_ = std::make_unique<testing_support::ChildProcess>(
        std::vector<std::string>{
            WESTON_PATH, "--backend=headless-backend.so", std::string("--socket=") + socketName, "--use-gl",
            "--idle-time=0", "--debug", "--width=" + std::to_string(width),
            "--height=" + std::to_string(height), "--config=" + runtimeDir_ + "/weston.ini",
            std::string("--modules=") + WESTON_CONTROL_MODULE_PATH},
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtimeDir_, "WESTON_TEST_CONTROL=" + controlPath_,
                                 std::string("WESTON_TEST_POINTER=") + (withPointer ? "1" : ""),
                                 "WAYLAND_DISPLAY=", "WAYLAND_SOCKET=", "DISPLAY="});

    // The module opens its socket after the compositor's own: once it
    // answers, clients can connect.
    auto deadline = Clock::now() + std::chrono::milliseconds(westonStartTimeoutMs);
    // Retries every 20 ms; the descriptor that connects stays open for every later command.
    while ((controlFd_ = connectTo(controlPath_)) < 0) {
        if (!process_->running() || Clock::now() >= deadline) {
            // running() is asked again, so a compositor that ends right at the deadline is
            // reported as ended, not late.
            std::string why = process_->running() ? "did not start in time" : "ended";
            std::string log = process_->stderrText();
            // A destructor never runs for a throwing constructor, so the child and the directory
            // are released here before the throw.
            process_.reset();
            fs::remove_all(runtimeDir_);
            throw std::runtime_error("weston " + why + "; its log:\n" + log);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

HeadlessWeston::~HeadlessWeston() {
    if (controlFd_ >= 0)
        close(controlFd_);
    // The control socket is closed first, then the compositor gets SIGTERM and up to
    // westonEndTimeoutMs to end.
    process_->signal(SIGTERM);
    process_->wait(westonEndTimeoutMs);
    process_.reset(); // killed by its pid if it still runs
    std::error_code ignored;
    // The error_code overload does not throw; an exception leaving a destructor would call
    // std::terminate.
    fs::remove_all(runtimeDir_, ignored);
}

std::vector<std::string> HeadlessWeston::clientEnvironment() const {
    return {"XDG_RUNTIME_DIR=" + runtimeDir_, std::string("WAYLAND_DISPLAY=") + socketName,
            "WAYLAND_SOCKET=", "DISPLAY="};
}

void HeadlessWeston::kill() {
    // SIGKILL cannot be caught, so the compositor gets no chance to tidy up or tell its clients.
    process_->signal(SIGKILL);
    process_->wait(westonEndTimeoutMs);
}

// Writes one line and returns the answer without its newline; if the socket closes mid-answer,
// whatever arrived so far, possibly "".
std::string HeadlessWeston::command(const std::string& line) {
    std::string request = line + "\n";
    // A short write is treated as a closed socket.
    if (controlFd_ < 0 || write(controlFd_, request.data(), request.size()) != ssize_t(request.size()))
        return "error: the compositor's control socket is closed";
    std::string answer;
    char c;
    // One byte at a time, so nothing past the newline is consumed and the next command's answer
    // starts clean.
    while (read(controlFd_, &c, 1) == 1 && c != '\n')
        answer += c;
    return answer;
}

std::string HeadlessWeston::pressKey(const std::string& title, int code) {
    // The title goes unquoted between spaces: title T and code 30 make the line "key T 30".
    return command("key " + title + " " + std::to_string(code));
}

// Runs a weston tool as a client in directory, bounded in time: the tools
// wait for the compositor's answer and would wait forever for one that never
// comes. Returns an error, or "" once it ended with code 0.
std::string HeadlessWeston::runTool(const std::vector<std::string>& argv, const std::string& directory) {
    // The shell takes directory as $0, changes into it and execs the tool with the rest as "$@",
    // so argv needs no quoting; e.g. {WESTON_SCREENSHOOTER_PATH} in runtimeDir/shot runs the
    // screenshooter there.
    std::vector<std::string> command{"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", directory};
    command.insert(command.end(), argv.begin(), argv.end());
    testing_support::ChildProcess tool(command, clientEnvironment());
    testing_support::ExitStatus status = tool.wait(westonToolTimeoutMs);
    if (status.timedOut)
        return argv[0] + " ran out of time";
    if (!status.exited || status.code != 0)
        return argv[0] + " failed: " + tool.stderrText();
    return "";
}

testing_support::RgbImage HeadlessWeston::screenshot() {
    fs::path directory = fs::path(runtimeDir_) / "shot";
    fs::create_directory(directory);
    testing_support::RgbImage image;
    if (runTool({WESTON_SCREENSHOOTER_PATH}, directory).empty())
        for (const auto& entry : fs::directory_iterator(directory))
            if (entry.path().extension() == ".png")
                image = readPng(entry.path());
    fs::remove_all(directory);
    return image;
}

// weston-debug writes the scene-graph stream to the file named after -o; an empty vector when the
// tool fails or runs out of time.
std::vector<SceneView> HeadlessWeston::scene() {
    fs::path output = fs::path(runtimeDir_) / "scene-graph.txt";
    std::vector<SceneView> views;
    if (runTool({WESTON_DEBUG_PATH, "-o", output.string(), "scene-graph"}, runtimeDir_).empty())
        views = parseSceneGraph(readFile(output));
    fs::remove(output);
    return views;
}

// The scene is looked at before the deadline is checked, so even timeoutMs 0 gets one look; each
// look runs weston-debug, which can add up to westonToolTimeoutMs past the deadline. pid 0 accepts
// any process.
std::optional<SceneView> HeadlessWeston::waitForToplevel(const std::string& title, int timeoutMs, pid_t pid) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (const SceneView& view : scene())
            if (view.role == "xdg_toplevel" && view.title == title && (!pid || view.pid == pid))
                return view;
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// An empty scene, as from a failed weston-debug, also counts as the toplevel being gone.
bool HeadlessWeston::waitForNoToplevel(const std::string& title, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool found = false;
        for (const SceneView& view : scene())
            found = found || (view.role == "xdg_toplevel" && view.title == title);
        if (!found)
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Clips the rectangle to the image and copies it row by row; e.g. crop of an 800x600 image at
// (700, -10) sized 200x100 gives left 700, top 0, right 800, bottom 90, so 100x90. No overlap
// gives an empty image.
testing_support::RgbImage crop(const testing_support::RgbImage& image, int x, int y, int width, int height) {
    testing_support::RgbImage part;
    int left = std::max(x, 0), top = std::max(y, 0);
    int right = std::min(x + width, image.width), bottom = std::min(y + height, image.height);
    if (right <= left || bottom <= top)
        return part;
    part.width = right - left;
    part.height = bottom - top;
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column)
            part.pixels.push_back(image.at(column, row));
    return part;
}

} // namespace wayland_testing
