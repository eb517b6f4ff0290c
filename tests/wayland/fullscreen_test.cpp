// GlWindow's full-screen path on a headless Weston, once per GL window
// variant: the window becomes a full-screen toplevel whose 800 by 600 picture
// is scaled over the whole output, and nothing of the desktop shows. The
// window is made in a child process, this same program started with
// "--child", on the compositor's client environment.
#include <gtest/gtest.h>

#include "headless_weston.h"
#include "variant.h"

#include <windows.h>

#include <GL/gl.h>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

using wayland_testing::HeadlessWeston;

constexpr int width = 800, height = 600;

std::string& selfPath() {
    static std::string path;
    return path;
}

// Red, with the top-left quarter green: which way up and how far it is
// scaled both show.
void drawQuarters() {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, height / 2, width / 2, height / 2);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

int runChild() {
    if (!fullscreen_test::createFullScreen(width, height))
        return 2;
    MSG message;
    for (;;) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                fullscreen_test::destroyWindow();
                return 0;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        drawQuarters();
        SwapBuffers(wglGetCurrentDC());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(WaylandFullScreen, ScalesTheWindowsPictureOverTheWholeOutput) {
    HeadlessWeston weston;
    testing_support::ChildProcess child({selfPath(), "--child"}, weston.clientEnvironment());
    auto window = weston.waitForToplevel("Quorlane", 20000, child.pid());
    ASSERT_TRUE(window) << fullscreen_test::variantName() << ": no toplevel; stderr: " << child.stderrText();

    // The probes sit in the middle of each quarter of the output, inside the
    // picture whether it is stretched or kept at its aspect with bars.
    struct Probe {
        int x, y;
        bool green;
    };
    const Probe probes[] = {{weston.width() / 4, weston.height() / 4, true},
                            {weston.width() * 3 / 4, weston.height() / 4, false},
                            {weston.width() / 4, weston.height() * 3 / 4, false},
                            {weston.width() * 3 / 4, weston.height() * 3 / 4, false}};
    auto wrongProbes = [&](const testing_support::RgbImage& shot) {
        std::string wrong;
        for (const Probe& p : probes) {
            testing_support::Rgb c = shot.at(p.x, p.y);
            bool asDrawn =
                p.green ? (c.r == 0 && c.g == 255 && c.b == 0) : (c.r == 255 && c.g == 0 && c.b == 0);
            if (!asDrawn)
                wrong += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") is " +
                         std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "; ";
        }
        return wrong;
    };
    // The desktop's background has blue in it; the picture, its scaled
    // edges and any bars around it have none.
    auto desktopPixels = [](const testing_support::RgbImage& shot) {
        int count = 0;
        for (const testing_support::Rgb& c : shot.pixels)
            count += c.b != 0;
        return count;
    };

    testing_support::RgbImage shot;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        shot = weston.screenshot();
    } while ((shot.empty() || !wrongProbes(shot).empty() || desktopPixels(shot)) &&
             std::chrono::steady_clock::now() < deadline);
    ASSERT_EQ(shot.width, weston.width());
    ASSERT_EQ(shot.height, weston.height());
    EXPECT_EQ(wrongProbes(shot), "") << fullscreen_test::variantName();
    EXPECT_EQ(desktopPixels(shot), 0) << fullscreen_test::variantName() << ": the desktop shows";
    EXPECT_TRUE(child.running()) << "stderr: " << child.stderrText();
}

} // namespace

int main(int argc, char** argv) {
    selfPath() = argv[0];
    if (argc == 2 && std::strcmp(argv[1], "--child") == 0)
        return runChild();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
