// MessageBoxA when no X display can be opened: the stderr line is all there
// is, and the call returns at once. The layer opens its connection once per
// process, so each case runs in a child of its own (a death-test fork) that
// has never touched the layer before.
// GoogleTest comes before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "display_backend.h"
#include "stderr_capture.h"
#include "x11_connection.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

struct NoDisplayCase {
    const char* name;
    const char* display; // null: DISPLAY unset
    const char* caption;
    const char* text;
    const char* expectedStart; // the line up to the reason
};

void PrintTo(const NoDisplayCase& c, std::ostream* out) {
    *out << c.name;
}

class MessageBoxWithoutDisplay : public testing::TestWithParam<NoDisplayCase> {};

// Runs in the child; exits 0 when the box returned IDOK and wrote exactly the
// expected line, else prints what it got and exits 1.
[[noreturn]] void showAndCheck(const NoDisplayCase& c) {
    unsetenv("WAYLAND_DISPLAY"); // X11 only
    if (c.display)
        setenv("DISPLAY", c.display, 1);
    else
        unsetenv("DISPLAY");
    // The death test already captures the child's stderr; this capture takes
    // the descriptor to a file of its own.
    StderrCapture captured;
    int result = MessageBoxA(nullptr, c.text, c.caption, MB_OK);
    std::string line = captured.text();
    std::string reason = win32::displayFailureReason();
    std::string expected = std::string(c.expectedStart) + " (no display: " + reason + ")\n";
    if (result == IDOK && !reason.empty() && line == expected)
        std::exit(0);
    std::fprintf(stderr, "result %d\nline     [%s]\nexpected [%s]\n", result, line.c_str(), expected.c_str());
    std::exit(1);
}

TEST_P(MessageBoxWithoutDisplay, WritesOneStderrLineWithTheReasonAndReturnsIdok) {
    EXPECT_EXIT(showAndCheck(GetParam()), testing::ExitedWithCode(0), "");
}

const NoDisplayCase cases[] = {
    {"DisplayUnset", nullptr, "ERROR", "Failed to choose pixel format.",
     "ERROR: Failed to choose pixel format."},
    // Display 59999 has no socket, and its TCP port would be past 65535.
    {"DisplayUnreachable", ":59999", "ERROR", "Failed to set pixel format.",
     "ERROR: Failed to set pixel format."},
    {"NullCaptionAndLineBreaks", nullptr, nullptr, "first\nsecond\r\nthird", "Error: first second third"},
    {"NullText", nullptr, "ERROR", nullptr, "ERROR: "},
};

INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxWithoutDisplay, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<NoDisplayCase>& info) { return info.param.name; });

} // namespace
