// Each demo with room for only a few file descriptors. With 4 (the standard
// streams and the X connection) GLX cannot load its driver: the program says
// in the box that it failed to choose a pixel format, and the stderr line
// gives the reason, no descriptor left. With 5 it runs normally.
#include <gtest/gtest.h>

#include "demo_run.h"

#include <algorithm>
#include <string>

namespace reliability {
namespace {

struct DescriptorCase {
    const DemoProgram* program;
    int limit;
    const char* failedStep; // in the box and on stderr; null: the program runs
};

std::string caseName(const testing::TestParamInfo<DescriptorCase>& info) {
    return std::string(info.param.program->name) + "_" + std::to_string(info.param.limit);
}

// The program starts with at most `limit` open descriptors: a shell closes
// whatever the test process leaked to it and sets the limit before it
// becomes the program.
testing_support::Launch withDescriptorLimit(int limit) {
    std::string script = "for fd in 3 4 5 6 7 8 9; do eval \"exec $fd>&-\"; done; ulimit -n " +
                         std::to_string(limit) + " && exec \"$0\"";
    return testing_support::Launch{{"/bin/sh", "-c", script}, {}};
}

class FewDescriptors : public testing::TestWithParam<DescriptorCase> {};

TEST_P(FewDescriptors, FailInABoxThatSaysWhyOrRun) {
    const DescriptorCase& scene = GetParam();
    DemoRun run(*scene.program, {}, withDescriptorLimit(scene.limit));
    testing_support::ChildProcess& process = run.process;

    if (!scene.failedStep) {
        WindowId window = run.observer.waitForViewableWindow(mainWindowName, windowTimeoutMs);
        ASSERT_NE(window, 0u) << "no viewable window; stderr: " << process.stderrText();
        run.observer.pressKey(window, "Escape");
        testing_support::ExitStatus status = process.wait(exitTimeoutMs);
        ASSERT_FALSE(status.timedOut) << "still running " << exitTimeoutMs << " ms after Escape";
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(process.stderrText(), "");
        return;
    }
    WindowId box = run.observer.waitForViewableWindow(messageBoxName, windowTimeoutMs);
    ASSERT_NE(box, 0u) << "no box \"ERROR\"; stderr: " << process.stderrText();
    run.observer.pressKey(box, "Return");
    testing_support::ExitStatus status = process.wait(exitTimeoutMs);
    ASSERT_FALSE(status.timedOut) << "still running " << exitTimeoutMs << " ms after the box was dismissed";
    EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
    EXPECT_EQ(status.code, 1);
    std::string text = process.stderrText();
    std::string line = std::string("ERROR: ") + scene.failedStep + " (";
    EXPECT_EQ(text.rfind(line, 0), 0u) << "stderr: " << text;
    EXPECT_NE(text.find("no file descriptor is left"), std::string::npos) << "stderr: " << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "stderr: " << text;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, FewDescriptors,
                         testing::Values(DescriptorCase{&primitivesDemo, 4, "Failed to choose pixel format."},
                                         DescriptorCase{&primitivesDemo, 5, nullptr},
                                         DescriptorCase{&cubesDemo, 4, "Failed to choose pixel format."},
                                         DescriptorCase{&cubesDemo, 5, nullptr}),
                         caseName);

} // namespace
} // namespace reliability
