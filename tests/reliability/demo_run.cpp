/*
 * Picks the picture check by which program ran, and asserts a clean exit after whatever should
 * have ended the program.
 */
#include "demo_run.h"

#include "picture_checks.h"

#include <gtest/gtest.h>

namespace reliability {

std::string pictureMismatches(const DemoProgram& program, const testing_support::RgbImage& picture, int width,
                              int height) {
    // Compares addresses, so only the primitivesDemo object itself selects the primitives check,
    // which ignores width and height.
    return &program == &primitivesDemo ? primitivesMismatches(picture)
                                       : cubesMismatches(picture, width, height);
}

void expectCleanEnd(DemoRun& run, const char* after) {
    testing_support::ExitStatus status = run.process.wait(exitTimeoutMs);
    ASSERT_FALSE(status.timedOut) << "still running " << exitTimeoutMs << " ms after " << after;
    EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(run.process.stderrText(), "");
}

void expectCleanEndOnEscape(DemoRun& run, WindowId window) {
    run.observer.pressKey(window, "Escape");
    expectCleanEnd(run, "Escape");
}

} // namespace reliability
