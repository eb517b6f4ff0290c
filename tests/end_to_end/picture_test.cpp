// The pictures of both demos read back from their windows, as started and
// after another client resized them.
//
// primitives_demo keeps its scene in an 800 by 600 viewport at the lower-left
// corner of the client area, and the clear still covers the rest of it.
// cubes_demo's viewport follows the window. The cubes' centres are found by
// projection: a solid cube always covers the pixel its centre projects to.
// With the perspective's aspect of 1.3, a cube at (+-2, +-2, -4) projects to
// x = width / 2 +- 0.3846 * width / 2 and y = 150 or 450, the middle cube to
// the centre of the viewport. cubes_demo also moves on its own.
#include <gtest/gtest.h>

#include "demo_session.h"
#include "picture_probes.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

namespace end_to_end {
namespace {

using namespace testing_support;

struct Point {
    int x, y;
};

struct Probe {
    Point at;
    Hue hue;
    const char* what;
};

// primitives_demo: colours at points, and black bands where no viewport is.
std::string primitivesMismatches(const RgbImage& picture, const std::vector<Probe>& probes,
                                 int blackRowsAtTop, int blackColumnsAtRight) {
    std::ostringstream out;
    for (const Probe& probe : probes) {
        Hue seen = hueOf(picture.at(probe.at.x, probe.at.y));
        if (seen != probe.hue)
            out << probe.what << " at (" << probe.at.x << ", " << probe.at.y << "): " << hueName(seen) << " "
                << describe(picture.at(probe.at.x, probe.at.y)) << " instead of " << hueName(probe.hue)
                << "\n";
    }
    if (int lit = countLit(picture, 0, 0, picture.width, blackRowsAtTop))
        out << lit << " lit pixels in the top " << blackRowsAtTop << " rows\n";
    if (int lit =
            countLit(picture, picture.width - blackColumnsAtRight, 0, blackColumnsAtRight, picture.height))
        out << lit << " lit pixels in the right " << blackColumnsAtRight << " columns\n";
    return out.str();
}

// The middle cube pulses and turns, so its outline is not symmetric about its
// centre; a lit run through the centre is centred on it within this margin.
constexpr double centreTolerance = 25;

// cubes_demo: a lit corner cube at each projected centre, and a middle cube
// centred where the viewport's centre is.
std::string cubesMismatches(const RgbImage& picture, Point middleCube,
                            const std::vector<Point>& cornerCubes) {
    std::ostringstream out;
    for (const Point& corner : cornerCubes)
        if (isBlack(picture.at(corner.x, corner.y)))
            out << "no corner cube at (" << corner.x << ", " << corner.y << ")\n";
    auto across = litRunAcross(picture, middleCube.x, middleCube.y);
    auto down = litRunDown(picture, middleCube.x, middleCube.y);
    if (!across || !down)
        out << "no middle cube at (" << middleCube.x << ", " << middleCube.y << ")\n";
    else if (std::abs(across->middle() - middleCube.x) > centreTolerance ||
             std::abs(down->middle() - middleCube.y) > centreTolerance)
        out << "middle cube spans x " << across->first << ".." << across->last << " and y " << down->first
            << ".." << down->last << ", not centred on (" << middleCube.x << ", " << middleCube.y << ")\n";
    return out.str();
}

struct PictureCase {
    const char* name;
    const DemoProgram* program;
    int width, height; // the client size asked for after start; 0 keeps 800 by 600
    std::function<std::string(const RgbImage&)> mismatches;
};

void PrintTo(const PictureCase& scene, std::ostream* out) {
    *out << scene.name;
}

// The probes sit well inside their shapes: the blue square spans x 480..720
// and rows 60..240 from the viewport's top; the red triangle's centre of mass
// is at (200, 480).
const PictureCase pictureCases[] = {
    {"PrimitivesAsStarted", &primitivesDemo, 0, 0,
     [](const RgbImage& picture) {
         return primitivesMismatches(picture,
                                     {{{600, 150}, Hue::Blue, "blue square, upper right"},
                                      {{200, 480}, Hue::Red, "red triangle, lower left"},
                                      {{2, 2}, Hue::Black, "top-left corner"},
                                      {{797, 2}, Hue::Black, "top-right corner"},
                                      {{2, 597}, Hue::Black, "bottom-left corner"},
                                      {{797, 597}, Hue::Black, "bottom-right corner"}},
                                     0, 0);
     }},
    {"PrimitivesEnlarged", &primitivesDemo, 1000, 800,
     [](const RgbImage& picture) {
         return primitivesMismatches(picture,
                                     {{{600, 350}, Hue::Blue, "blue square, moved down with the bottom edge"},
                                      {{485, 265}, Hue::Blue, "blue square, its top-left corner"},
                                      {{715, 435}, Hue::Blue, "blue square, its bottom-right corner"},
                                      {{475, 350}, Hue::Black, "left of the blue square"},
                                      {{725, 350}, Hue::Black, "right of the blue square"},
                                      {{200, 680}, Hue::Red, "red triangle, moved down with the bottom edge"},
                                      {{600, 150}, Hue::Black, "where the blue square was"}},
                                     200, 200);
     }},
    {"CubesAsStarted", &cubesDemo, 0, 0,
     [](const RgbImage& picture) {
         return cubesMismatches(picture, {400, 300}, {{246, 150}, {554, 150}, {246, 450}, {554, 450}});
     }},
    {"CubesResizedToSquare", &cubesDemo, 600, 600,
     [](const RgbImage& picture) {
         return cubesMismatches(picture, {300, 300}, {{185, 150}, {415, 150}, {185, 450}, {415, 450}});
     }},
};

class DemoPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(DemoPicture, FillsTheClientAreaAsTheProgramDraws) {
    const PictureCase& scene = GetParam();
    DemoSession session(*scene.program);
    testing_support::WindowId window = session.waitForMainWindow();
    ASSERT_NE(window, 0u) << "no viewable window; stderr: " << session.process.stderrText();
    if (scene.width) {
        session.observer.resize(window, scene.width, scene.height);
        ASSERT_TRUE(session.observer.waitForSize(window, scene.width, scene.height, pictureTimeoutMs));
    }

    int width = scene.width ? scene.width : 800, height = scene.height ? scene.height : 600;
    RgbImage picture = session.waitForPicture(window, [&](const RgbImage& image) {
        return image.width == width && image.height == height && scene.mismatches(image).empty();
    });
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);
    EXPECT_EQ(scene.mismatches(picture), "");
    EXPECT_TRUE(session.process.running()) << "stderr: " << session.process.stderrText();
}

INSTANTIATE_TEST_SUITE_P(Window, DemoPicture, testing::ValuesIn(pictureCases),
                         [](const testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

TEST(CubesAnimation, TwoPicturesThreeHundredMillisecondsApartDiffer) {
    DemoSession session(cubesDemo);
    testing_support::WindowId window = session.waitForMainWindow();
    ASSERT_NE(window, 0u) << "no viewable window; stderr: " << session.process.stderrText();
    RgbImage first = session.waitForPicture(
        window, [](const RgbImage& image) { return countLit(image, 0, 0, 800, 600) > 0; });
    ASSERT_GT(countLit(first, 0, 0, 800, 600), 0) << "the window shows no picture";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // At 100 degrees a second the cubes turn by about 30 degrees in that time:
    // thousands of pixels change colour by the next frames, however slowly a
    // loaded machine draws them.
    RgbImage second = session.waitForPicture(
        window, [&](const RgbImage& image) { return countDifferingPixels(first, image) > 1000; });
    EXPECT_GT(countDifferingPixels(first, second), 1000);
}

} // namespace
} // namespace end_to_end
