// Each program where it cannot run on: a compositor without usable EGL, where
// it shows the reason in a box "ERROR" and ends with code 1 once the box is
// dismissed, and a compositor that dies under it, where it must end at once
// with a one-line reason and exit code 1.
#include <gtest/gtest.h>

#include "demo_on_weston.h"
#include "picture_probes.h"
#include "shared_weston.h"

#include <algorithm>
#include <chrono>
#include <linux/input-event-codes.h>
#include <thread>

namespace wayland_testing {
namespace {

using testing_support::cubesDemo;
using testing_support::DemoProgram;
using testing_support::primitivesDemo;
using testing_support::RgbImage;

// The EGL dispatch library then finds no driver at all.
const char noEglDriver[] = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl_vendor.json";

bool isOneLine(const std::string& text) {
    return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1;
}

class WithoutEgl : public testing::TestWithParam<DismissalCase> {};

TEST_P(WithoutEgl, ShowsTheReasonInABoxAndEndsWithCodeOneOnceDismissed) {
    std::unique_ptr<HeadlessWeston> ownWeston;
    HeadlessWeston& weston = westonFor(GetParam().dismissal, ownWeston);
    DemoOnWeston demo(weston, *GetParam().program, {noEglDriver});
    auto box = demo.waitForWindow(testing_support::messageBoxName);
    ASSERT_TRUE(box) << "no box \"ERROR\"; stderr: " << demo.process.stderrText();
    EXPECT_TRUE(demo.process.running()) << "the box must hold the program until it is dismissed";
    std::string reason = demo.process.stderrText();
    EXPECT_TRUE(isOneLine(reason) && reason.rfind("ERROR: ", 0) == 0) << "stderr: " << reason;
    // Text: dark and light pixels both, in some number.
    RgbImage shown = demo.capture(*box);
    int lit = end_to_end::countLit(shown, 0, 0, shown.width, shown.height);
    EXPECT_GT(lit, 100) << "the box is dark";
    EXPECT_LT(lit, shown.width * shown.height - 100) << "the box shows no text";
    EXPECT_FALSE(weston.waitForToplevel(testing_support::mainWindowName, 0, demo.process.pid()))
        << "the program's window was shown although set-up failed";

    std::string answer = dismiss(weston, GetParam().dismissal, *box, KEY_ENTER);
    ASSERT_EQ(answer, "ok");
    testing_support::ExitStatus status = demo.process.wait(testing_support::exitTimeoutMs);
    ASSERT_FALSE(status.timedOut) << "still running " << testing_support::exitTimeoutMs
                                  << " ms after the box was dismissed";
    EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(demo.process.stderrText(), reason) << "more said after the box";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, WithoutEgl, testing::ValuesIn(bothProgramsEachWay),
                         [](const testing::TestParamInfo<DismissalCase>& info) {
                             return dismissalName(info.param);
                         });

constexpr int lostCompositorExitBoundMs = 1000;

class LostCompositor : public testing::TestWithParam<const DemoProgram*> {};

// A compositor of its own, since this case kills it.
TEST_P(LostCompositor, EndsWithinOneSecondWithAOneLineReasonAndExitCodeOne) {
    HeadlessWeston weston;
    DemoOnWeston demo(weston, *GetParam());
    ASSERT_TRUE(demo.waitForWindow()) << "no window; stderr: " << demo.process.stderrText();
    // Well into its frame loop when the compositor goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    weston.kill(); // returns once it is reaped: its end of every connection is closed
    auto start = std::chrono::steady_clock::now();
    testing_support::ExitStatus status = demo.process.wait(testing_support::exitTimeoutMs);
    auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    ASSERT_FALSE(status.timedOut) << "still running " << testing_support::exitTimeoutMs << " ms after";
    EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
    EXPECT_EQ(status.code, 1);
    EXPECT_LE(elapsedMs, lostCompositorExitBoundMs);
    std::string text = demo.process.stderrText();
    EXPECT_TRUE(isOneLine(text)) << "stderr: " << text;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LostCompositor, testing::Values(&primitivesDemo, &cubesDemo),
                         [](const testing::TestParamInfo<const DemoProgram*>& info) {
                             return info.param->name;
                         });

} // namespace
} // namespace wayland_testing
