// Each demo minimised under a real window manager that then ends: the window
// manager puts the window back on the root, mapped, and leaves WM_STATE at
// Iconic. The program must show its picture again at the size the window has
// (also after another client resizes it), and again once a new window
// manager takes the window back; Escape still ends it with exit code 0.
#include <gtest/gtest.h>

#include "demo_run.h"
#include "picture_checks.h"

#include <X11/Xutil.h>

namespace reliability {
namespace {

const ServerSetup underWindowManager{largeScreen, {}, true};

class WindowManagerEndsWhileMinimised : public testing::TestWithParam<const DemoProgram*> {
  protected:
    const DemoProgram& program() const { return *GetParam(); }

    // Shows the window with its picture, minimises it and ends the window
    // manager; returns the window once it is viewable again, or 0.
    WindowId minimiseThenEndWindowManager(DemoRun& run) {
        WindowId window = run.waitForMainWindow();
        if (!window) {
            ADD_FAILURE() << "no viewable window; stderr: " << run.process.stderrText();
            return 0;
        }
        run.waitForPicture(window, [&](const testing_support::RgbImage& image) {
            return pictureMismatches(program(), image, 800, 600).empty();
        });
        run.desktop.iconify(window);
        if (!testing_support::waitUntil(
                [&] { return run.desktop.wmState(window) == IconicState && !run.desktop.isViewable(window); },
                windowTimeoutMs)) {
            ADD_FAILURE() << "the window manager did not minimise the window";
            return 0;
        }
        run.windowManager.reset();
        if (!testing_support::waitUntil([&] { return run.desktop.isViewable(window); }, windowTimeoutMs)) {
            ADD_FAILURE() << "the window is not viewable after the window manager ended";
            return 0;
        }
        // What makes the case: the window is back, its WM_STATE still says minimised.
        EXPECT_EQ(run.desktop.wmState(window), IconicState);
        return window;
    }

    void expectPicture(DemoRun& run, WindowId window, int width, int height, const char* when) {
        testing_support::RgbImage picture =
            run.waitForPicture(window, [&](const testing_support::RgbImage& image) {
                return pictureMismatches(program(), image, width, height).empty();
            });
        EXPECT_EQ(pictureMismatches(program(), picture, width, height), "") << when;
    }
};

TEST_P(WindowManagerEndsWhileMinimised, PictureComesBackAtTheWindowsSize) {
    DemoRun run(program(), underWindowManager);
    WindowId window = minimiseThenEndWindowManager(run);
    ASSERT_NE(window, 0u);
    WindowGeometry size = run.desktop.geometry(window);
    EXPECT_EQ(size.width, 800);
    EXPECT_EQ(size.height, 600);
    expectPicture(run, window, size.width, size.height, "after the window manager ended");
    expectCleanEndOnEscape(run, window);
}

TEST_P(WindowManagerEndsWhileMinimised, ANewWindowManagerTakesTheWindowBack) {
    DemoRun run(program(), underWindowManager);
    WindowId window = minimiseThenEndWindowManager(run);
    ASSERT_NE(window, 0u);
    expectPicture(run, window, 800, 600, "after the window manager ended");

    run.windowManager = std::make_unique<testing_support::WindowManager>(run.server.displayName());
    // The new window manager reads the WM_STATE left behind and may keep the
    // window minimised; a task bar would then restore it.
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return run.desktop.topLevelOf(window) != window; }, windowTimeoutMs))
        << "the new window manager did not take the window";
    if (!run.desktop.isViewable(window))
        run.desktop.activate(window);
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return run.desktop.isViewable(window) && run.desktop.wmState(window) == NormalState; },
        windowTimeoutMs))
        << "the window is not shown under the new window manager; WM_STATE " << run.desktop.wmState(window);
    WindowGeometry size = run.desktop.geometry(window);
    expectPicture(run, window, size.width, size.height, "under the new window manager");
    expectCleanEndOnEscape(run, window);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, WindowManagerEndsWhileMinimised,
                         testing::Values(&primitivesDemo, &cubesDemo),
                         [](const testing::TestParamInfo<const DemoProgram*>& info) {
                             return std::string(info.param->name);
                         });

// Only cubes_demo follows the client size with its viewport.
class CubesWindowManagerEndsWhileMinimised : public WindowManagerEndsWhileMinimised {};

TEST_P(CubesWindowManagerEndsWhileMinimised, AResizeByAnotherClientReachesTheViewport) {
    DemoRun run(program(), underWindowManager);
    WindowId window = minimiseThenEndWindowManager(run);
    ASSERT_NE(window, 0u);
    run.observer.resize(window, 640, 480);
    ASSERT_TRUE(run.observer.waitForSize(window, 640, 480, pictureTimeoutMs));
    expectPicture(run, window, 640, 480, "after the resize");
    expectCleanEndOnEscape(run, window);
}

INSTANTIATE_TEST_SUITE_P(Cubes, CubesWindowManagerEndsWhileMinimised, testing::Values(&cubesDemo),
                         [](const testing::TestParamInfo<const DemoProgram*>& info) {
                             return std::string(info.param->name);
                         });

} // namespace
} // namespace reliability
