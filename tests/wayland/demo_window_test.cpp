// Each program as a client of a headless Weston: the toplevel the compositor
// shows (title, app_id, client size), its picture read back from screenshots,
// how it follows a compositor's resize, and how Escape and the compositor's
// close request end it.
#include <gtest/gtest.h>

#include "demo_on_weston.h"
#include "picture_probes.h"
#include "shared_weston.h"
#include "x11_reference.h"

#include <chrono>
#include <cmath>
#include <linux/input-event-codes.h>
#include <sstream>
#include <thread>

namespace wayland_testing {
namespace {

using testing_support::cubesDemo;
using testing_support::DemoProgram;
using testing_support::primitivesDemo;
using testing_support::RgbImage;

std::string programName(const testing::TestParamInfo<const DemoProgram*>& info) {
    return info.param->name;
}

// Pixels whose colours are not exactly equal; every pixel when the sizes differ.
int exactDifferences(const RgbImage& a, const RgbImage& b) {
    if (a.width != b.width || a.height != b.height)
        return std::max(a.width * a.height, b.width * b.height);
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        count += a.pixels[i].r != b.pixels[i].r || a.pixels[i].g != b.pixels[i].g ||
                 a.pixels[i].b != b.pixels[i].b;
    return count;
}

class DemoWindow : public testing::TestWithParam<const DemoProgram*> {};

TEST_P(DemoWindow, IsAToplevelTitledQuorlaneWithTheClassAsAppIdAndAnEightHundredBySixHundredClientArea) {
    DemoOnWeston demo(sharedWeston(), *GetParam());
    auto window = demo.waitForWindow();
    ASSERT_TRUE(window) << "no toplevel \"Quorlane\" mapped; stderr: " << demo.process.stderrText();
    EXPECT_EQ(window->appId, GetParam()->windowClass);
    EXPECT_EQ(window->width, 800);
    EXPECT_EQ(window->height, 600);
    EXPECT_TRUE(demo.process.running()) << "stderr: " << demo.process.stderrText();
}

class DemoEnding : public testing::TestWithParam<DismissalCase> {};

TEST_P(DemoEnding, EndsWithCodeZeroAndNothingOnStderr) {
    std::unique_ptr<HeadlessWeston> ownWeston;
    HeadlessWeston& weston = westonFor(GetParam().dismissal, ownWeston);
    DemoOnWeston demo(weston, *GetParam().program);
    auto window = demo.waitForWindow();
    ASSERT_TRUE(window) << "no window; stderr: " << demo.process.stderrText();
    std::string answer = dismiss(weston, GetParam().dismissal, *window, KEY_ESC);
    ASSERT_EQ(answer, "ok");

    testing_support::ExitStatus status = demo.process.wait(testing_support::exitTimeoutMs);
    ASSERT_FALSE(status.timedOut) << "still running " << testing_support::exitTimeoutMs << " ms later";
    EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(demo.process.stderrText(), "");
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DemoEnding, testing::ValuesIn(bothProgramsEachWay),
                         [](const testing::TestParamInfo<DismissalCase>& info) {
                             return dismissalName(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(BothPrograms, DemoWindow, testing::Values(&primitivesDemo, &cubesDemo), programName);

// primitives_demo draws the same still scene whichever backend it runs on.
// After an enlargement the scene keeps its 800 by 600 viewport at the
// lower-left corner, and the clear covers the rest.
TEST(PrimitivesOnWayland, ShowsExactlyThePictureItShowsOnX11AndKeepsItsViewportWhenEnlarged) {
    const RgbImage& reference = primitivesPictureOnX11();
    ASSERT_EQ(reference.width, 800) << "no picture of the program on X11";

    DemoOnWeston demo(sharedWeston(), primitivesDemo);
    ASSERT_TRUE(demo.waitForWindow()) << "no window; stderr: " << demo.process.stderrText();
    RgbImage picture =
        demo.waitForPicture([&](const RgbImage& p) { return exactDifferences(p, reference) == 0; });
    EXPECT_EQ(exactDifferences(picture, reference), 0) << "of " << picture.width << "x" << picture.height;

    ASSERT_EQ(demo.moveAndResize(1000, 800), "ok");
    auto enlarged = demo.waitForResize();
    ASSERT_TRUE(enlarged) << "the client area stayed 800x600, or is not wholly on the output";
    ASSERT_GT(enlarged->width, 800);
    ASSERT_GT(enlarged->height, 600);
    int top = enlarged->height - 600, right = enlarged->width - 800;
    auto sceneAtLowerLeft = [&](const RgbImage& p) {
        return p.width == enlarged->width && p.height == enlarged->height &&
               exactDifferences(crop(p, 0, top, 800, 600), reference) == 0 &&
               end_to_end::countLit(p, 0, 0, p.width, top) == 0 &&
               end_to_end::countLit(p, 800, 0, right, p.height) == 0;
    };
    picture = demo.waitForPicture(sceneAtLowerLeft);
    ASSERT_EQ(picture.width, enlarged->width);
    ASSERT_EQ(picture.height, enlarged->height);
    EXPECT_EQ(exactDifferences(crop(picture, 0, top, 800, 600), reference), 0) << "in the lower-left 800x600";
    EXPECT_EQ(end_to_end::countLit(picture, 0, 0, picture.width, top), 0) << "lit pixels above the viewport";
    EXPECT_EQ(end_to_end::countLit(picture, 800, 0, right, picture.height), 0) << "lit pixels right of it";
    EXPECT_TRUE(demo.process.running()) << "stderr: " << demo.process.stderrText();
}

// The cube scene fills the client area whatever its size: with the
// perspective's fixed aspect of 1.3, the corner cubes' centres project to
// x = width / 2 * (1 +- 0.3846) and y = height / 4 or 3 / 4 of it, the middle
// cube's to the centre. Flat shading without lighting draws only the faces'
// own colours on black.
const testing_support::Rgb cubePalette[] = {{0, 0, 0},     {0, 0, 255},   {0, 255, 0},
                                            {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};

std::string cubeMismatches(const RgbImage& picture) {
    std::ostringstream out;
    int w = picture.width, h = picture.height;
    for (int cx : {int(w / 2.0 * (1 - 0.3846)), int(w / 2.0 * (1 + 0.3846))})
        for (int cy : {h / 4, h * 3 / 4})
            if (end_to_end::isBlack(picture.at(cx, cy)))
                out << "no corner cube at (" << cx << ", " << cy << ")\n";
    // The middle cube pulses and turns, so its outline is not symmetric
    // about its centre: a lit run through the centre is centred within 25.
    auto across = end_to_end::litRunAcross(picture, w / 2, h / 2);
    auto down = end_to_end::litRunDown(picture, w / 2, h / 2);
    if (!across || !down)
        out << "no middle cube at the centre\n";
    else if (std::abs(across->middle() - w / 2) > 25 || std::abs(down->middle() - h / 2) > 25)
        out << "middle cube spans x " << across->first << ".." << across->last << " and y " << down->first
            << ".." << down->last << "\n";
    int outside = 0;
    for (const testing_support::Rgb& c : picture.pixels) {
        bool inPalette = false;
        for (testing_support::Rgb allowed : cubePalette)
            inPalette = inPalette || (c.r == allowed.r && c.g == allowed.g && c.b == allowed.b);
        outside += !inPalette;
    }
    if (outside)
        out << outside << " pixels outside black, blue, green, cyan, magenta and yellow\n";
    return out.str();
}

TEST(CubesOnWayland, FillsTheClientAreaAndFollowsAResize) {
    DemoOnWeston demo(sharedWeston(), cubesDemo);
    ASSERT_TRUE(demo.waitForWindow()) << "no window; stderr: " << demo.process.stderrText();
    RgbImage picture = demo.waitForPicture([](const RgbImage& p) { return cubeMismatches(p).empty(); });
    ASSERT_EQ(picture.width, 800);
    ASSERT_EQ(picture.height, 600);
    EXPECT_EQ(cubeMismatches(picture), "");

    // At 100 degrees a second the cubes turn by about 30 degrees in 300 ms:
    // thousands of pixels change colour.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RgbImage later = demo.waitForPicture([](const RgbImage&) { return true; });
    EXPECT_GT(exactDifferences(picture, later), 1000) << "the cubes do not move";

    ASSERT_EQ(demo.moveAndResize(640, 720), "ok");
    auto resized = demo.waitForResize();
    ASSERT_TRUE(resized) << "the client area stayed 800x600, or is not wholly on the output";
    picture = demo.waitForPicture([&](const RgbImage& p) {
        return p.width == resized->width && p.height == resized->height && cubeMismatches(p).empty();
    });
    ASSERT_EQ(picture.width, resized->width);
    ASSERT_EQ(picture.height, resized->height) << "window at " << resized->x << ", " << resized->y;
    EXPECT_EQ(cubeMismatches(picture), "") << "at " << picture.width << "x" << picture.height;
    EXPECT_TRUE(demo.process.running()) << "stderr: " << demo.process.stderrText();
}

} // namespace
} // namespace wayland_testing
