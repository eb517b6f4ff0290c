// Each demo with no display to talk to: DISPLAY unset, or naming a display
// where no server listens, and also a compositor named that does not exist,
// with the program's Wayland module in place or missing (a broken install).
// The program must end promptly with exit code 1 and say why in one line on
// stderr, naming what it tried.
#include <gtest/gtest.h>

#include "demo_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include <unistd.h>

namespace end_to_end {
namespace {

using namespace testing_support;

// A copy of a program in a folder of its own, where it finds no module.
class LoneCopy {
  public:
    explicit LoneCopy(const std::string& program) {
        char folder[] = "/tmp/quorlane-lone-XXXXXX";
        if (!mkdtemp(folder))
            throw std::runtime_error("mkdtemp failed");
        folder_ = folder;
        path_ = folder_ + "/" + std::filesystem::path(program).filename().string();
        std::filesystem::copy_file(program, path_);
    }
    ~LoneCopy() { std::filesystem::remove_all(folder_); }
    const std::string& path() const { return path_; }

  private:
    std::string folder_, path_;
};

// A display number with neither a socket nor a lock file: nothing listens there.
std::string unusedDisplay() {
    for (int number = 300; number < 1000; ++number) {
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (access(socket.c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0)
            return ":" + std::to_string(number);
    }
    return ":999";
}

enum class DisplaySetting { Unset, Refused, NoCompositorEither, WaylandModuleMissing };

constexpr char absentCompositor[] = "quorlane-test-no-compositor";

struct NoDisplayCase {
    const DemoProgram* program;
    DisplaySetting display;
};

std::string caseName(const testing::TestParamInfo<NoDisplayCase>& info) {
    const char* setting[] = {"_DisplayUnset", "_ConnectionRefused", "_NoCompositorEither",
                             "_WaylandModuleMissing"};
    return std::string(info.param.program->name) + setting[static_cast<int>(info.param.display)];
}

void PrintTo(const NoDisplayCase& run, std::ostream* out) {
    *out << caseName({run, 0});
}

class WithoutDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(WithoutDisplay, EndsWithCodeOneAndAOneLineReason) {
    std::string display = unusedDisplay();
    // The reason names what is missing: the variable, or the display asked
    // for, and the compositor when one was named (which also shows that the
    // Wayland backend could be loaded).
    std::vector<std::string> named, environment;
    std::string path = GetParam().program->path;
    std::optional<LoneCopy> lone;
    switch (GetParam().display) {
    case DisplaySetting::Unset:
        named = {"DISPLAY"};
        environment = {"DISPLAY=", "WAYLAND_DISPLAY="};
        break;
    case DisplaySetting::Refused:
        named = {"\"" + display + "\""};
        environment = {"DISPLAY=" + display, "WAYLAND_DISPLAY="};
        break;
    case DisplaySetting::NoCompositorEither:
        named = {std::string("Wayland: cannot connect to Wayland compositor \"") + absentCompositor + "\"",
                 "X11: ", "DISPLAY"};
        environment = {"DISPLAY=", std::string("WAYLAND_DISPLAY=") + absentCompositor};
        break;
    case DisplaySetting::WaylandModuleMissing:
        lone.emplace(path);
        path = lone->path();
        named = {"Wayland: the Wayland backend is missing", "X11: ", "DISPLAY"};
        environment = {"DISPLAY=", std::string("WAYLAND_DISPLAY=") + absentCompositor};
        break;
    }
    auto start = std::chrono::steady_clock::now();
    testing_support::ChildProcess program({path}, environment);
    testing_support::ExitStatus status = program.wait(exitTimeoutMs);
    auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    RecordProperty("exit_ms", static_cast<int>(elapsedMs));
    std::printf("[ measured ] %s ended after %lld ms\n", GetParam().program->name,
                static_cast<long long>(elapsedMs));

    ASSERT_FALSE(status.timedOut) << "still running after " << exitTimeoutMs << " ms";
    EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
    EXPECT_EQ(status.code, 1);
    std::string text = program.stderrText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "stderr: " << text;
    EXPECT_EQ(text.back(), '\n') << "stderr: " << text;
    for (const std::string& part : named)
        EXPECT_NE(text.find(part), std::string::npos) << "no " << part << " in stderr: " << text;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, WithoutDisplay,
                         testing::Values(NoDisplayCase{&primitivesDemo, DisplaySetting::Unset},
                                         NoDisplayCase{&primitivesDemo, DisplaySetting::Refused},
                                         NoDisplayCase{&primitivesDemo, DisplaySetting::NoCompositorEither},
                                         NoDisplayCase{&primitivesDemo, DisplaySetting::WaylandModuleMissing},
                                         NoDisplayCase{&cubesDemo, DisplaySetting::Unset},
                                         NoDisplayCase{&cubesDemo, DisplaySetting::Refused},
                                         NoDisplayCase{&cubesDemo, DisplaySetting::NoCompositorEither},
                                         NoDisplayCase{&cubesDemo, DisplaySetting::WaylandModuleMissing}),
                         caseName);

} // namespace
} // namespace end_to_end
