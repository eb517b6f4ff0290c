// The cube scene on a headless Weston at tick counts the test chooses,
// compared with the picture worked out by ray casting (cube_model), as the
// X11 picture tests do. The scene runs in a child process, this same program
// started with "--child TICK": its clock is frozen through a link seam
// (frozen_clock.cpp), so every frame it presents is the same and
// a screenshot of any of them is the picture of that tick.
#include <gtest/gtest.h>

#include "cube_scene.h"
#include "cube_scene_model.h"
#include "frozen_clock.h"
#include "demo_on_weston.h"
#include "cubes_gl_window.h"
#include "picture.h"
#include "shared_weston.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

using wayland_testing::DemoOnWeston;
using wayland_testing::sharedWeston;

std::string& selfPath() {
    static std::string path;
    return path;
}

// The program's loop with the clock stopped at tick.
int runChild(DWORD tick) {
    frozen_clock::tick = tick;
    GlWindow window;
    frozen_clock::followedWindow = &window;
    if (!window.create(800, 600, 32, false))
        return 2;
    initGL();
    MSG message;
    for (;;) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                window.destroy();
                return 0;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        drawScene();
        SwapBuffers(window.hDC);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

picture::Picture toPicture(const testing_support::RgbImage& image) {
    picture::Picture p(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            p.set(x, y, {image.at(x, y).r, image.at(x, y).g, image.at(x, y).b});
    return p;
}

// Rasterising and ray casting both sample pixel centres, so they part only
// where an edge passes within rounding of a centre: a few pixels a frame.
bool samePicture(const picture::Picture& actual, const picture::Picture& expected) {
    return picture::differencesAwayFromEdges(actual, expected) == 0 &&
           picture::differences(actual, expected) <= 40;
}

// Screenshots until the window shows the model's picture at its size then.
picture::Picture waitForModelPicture(DemoOnWeston& scene, DWORD tick) {
    testing_support::RgbImage shown = scene.waitForPicture([&](const testing_support::RgbImage& image) {
        return samePicture(toPicture(image),
                           cube_model::render(cube_model::poseAt(tick), image.width, image.height));
    });
    return toPicture(shown);
}

void expectModelPicture(const picture::Picture& actual, DWORD tick, int width, int height) {
    ASSERT_EQ(actual.width(), width);
    ASSERT_EQ(actual.height(), height);
    picture::Picture expected = cube_model::render(cube_model::poseAt(tick), width, height);
    EXPECT_EQ(picture::differencesAwayFromEdges(actual, expected), 0);
    EXPECT_LE(picture::differences(actual, expected), 40);
    if (::testing::Test::HasFailure())
        actual.savePpm("wayland_cubes_tick_" + std::to_string(tick) + ".ppm");
}

struct PoseCase {
    const char* name;
    DWORD tick;
};

const PoseCase poseCases[] = {
    {"AtRest", 0},
    {"HalfTurn", 1800},
    {"LargestMiddleCubeTurned", 1571},
    {"SmallestMiddleCubeTurned", 4712},
    {"AfterTwoMinutes", 123457},
    {"JustBeforeTheTickCountWraps", 4294967000u},
};

class CubesModelPicture : public testing::TestWithParam<PoseCase> {};

TEST_P(CubesModelPicture, ShowsThePoseOfTheTick) {
    DWORD tick = GetParam().tick;
    DemoOnWeston scene(sharedWeston(), {selfPath(), "--child", std::to_string(tick)});
    ASSERT_TRUE(scene.waitForWindow()) << "no window; stderr: " << scene.process.stderrText();
    expectModelPicture(waitForModelPicture(scene, tick), tick, 800, 600);
}

INSTANTIATE_TEST_SUITE_P(Ticks, CubesModelPicture, testing::ValuesIn(poseCases),
                         [](const testing::TestParamInfo<PoseCase>& info) {
                             return std::string(info.param.name);
                         });

// A compositor's resize to a narrower window: the projection keeps its
// aspect and the viewport follows, as in the model at that size.
TEST(CubesModelPictureResized, ShowsThePoseAtTheNewSize) {
    const DWORD tick = 900;
    DemoOnWeston scene(sharedWeston(), {selfPath(), "--child", std::to_string(tick)});
    ASSERT_TRUE(scene.waitForWindow()) << "no window; stderr: " << scene.process.stderrText();
    ASSERT_EQ(scene.moveAndResize(600, 624), "ok");
    auto resized = scene.waitForResize();
    ASSERT_TRUE(resized) << "the client area stayed 800x600, or is not wholly on the output";
    expectModelPicture(waitForModelPicture(scene, tick), tick, resized->width, resized->height);
}

} // namespace

int main(int argc, char** argv) {
    selfPath() = argv[0];
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(DWORD(std::stoul(argv[2])));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
