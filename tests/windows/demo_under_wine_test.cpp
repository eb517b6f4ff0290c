// Each demo's Windows build under Wine on a private Xvfb, checked as the
// Linux build's end-to-end tests check the Linux build: a viewable window
// "Quorlane" with an 800 by 600 client area that lists the close request, the
// picture, and exit code 0 after Escape or the window manager's close
// request. primitives_demo's picture must equal the Linux build's, pixel for
// pixel, on the same server set-up; cubes_demo's moves, so it is held to the
// face colours (no red, no other colour), with the five cubes where the
// perspective puts them.
#include "wine.h"

#include "demo_session.h"
#include "picture_probes.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace windows_tests {
namespace {

using namespace testing_support;
using end_to_end::countDifferingPixels;
using end_to_end::countLit;
using end_to_end::describe;
using end_to_end::isBlack;

// The Windows builds as DemoSession starts them: through wine, which names
// every window's class after the executable.
const std::string primitivesExe = windowsProgramPath("primitives_demo");
const std::string cubesExe = windowsProgramPath("cubes_demo");
const DemoProgram primitivesUnderWine{"primitives_demo.exe", primitivesExe.c_str(), "primitives_demo.exe"};
const DemoProgram cubesUnderWine{"cubes_demo.exe", cubesExe.c_str(), "cubes_demo.exe"};

// Pixels that differ in any channel, and where the first one is.
std::string exactDifferences(const RgbImage& actual, const RgbImage& expected) {
    if (actual.width != expected.width || actual.height != expected.height)
        return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + " instead of " +
               std::to_string(expected.width) + "x" + std::to_string(expected.height);
    int count = 0;
    std::ostringstream first;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (!(actual.at(x, y) == expected.at(x, y)) && count++ == 0)
                first << ", the first at (" << x << ", " << y << "): " << describe(actual.at(x, y))
                      << " instead of " << describe(expected.at(x, y));
    return count ? std::to_string(count) + " pixels differ" + first.str() : "";
}

// primitives_demo's picture as the Linux build draws it: once it is drawn,
// the scene stands still, so two equal captures in a row are the picture.
RgbImage linuxPrimitivesPicture() {
    DemoSession session(primitivesDemo);
    WindowId window = session.waitForMainWindow();
    if (!window)
        return {};
    RgbImage previous;
    return session.waitForPicture(window, [&](const RgbImage& image) {
        bool settled =
            countLit(image, 0, 0, image.width, image.height) > 0 && exactDifferences(image, previous).empty();
        previous = image;
        return settled;
    });
}

// The flat face colours of the cube scene on black; the red of the first
// strip pair lies on no face.
const Rgb sceneColours[] = {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};
const Rgb red{255, 0, 0};

struct Point {
    int x, y;
};
// Where a solid cube always covers the pixel its centre projects to, in the
// 800 by 600 client area: the middle cube at the centre, the others at x =
// 400 +- 154 and y = 150 or 450.
const Point cubeCentres[] = {{400, 300}, {246, 150}, {554, 150}, {246, 450}, {554, 450}};

std::string cubesMismatches(const RgbImage& picture) {
    std::ostringstream out;
    int reds = 0, others = 0;
    for (const Rgb& pixel : picture.pixels) {
        bool known = false;
        for (const Rgb& colour : sceneColours)
            known = known || pixel == colour;
        reds += pixel == red;
        others += !known && !(pixel == red);
    }
    if (reds)
        out << reds << " red pixels\n";
    if (others)
        out << others << " pixels in no face colour\n";
    for (const Point& centre : cubeCentres)
        if (isBlack(picture.at(centre.x, centre.y)))
            out << "no cube at (" << centre.x << ", " << centre.y << ")\n";
    return out.str();
}

// How a user ends what the program shows: a key pressed in the window, or the
// window manager's close request when no key is named.
struct EndingCase {
    const DemoProgram* program;
    const char* key;
};

std::string caseName(const testing::TestParamInfo<EndingCase>& info) {
    std::string name = info.param.program == &primitivesUnderWine ? "primitives_demo" : "cubes_demo";
    return name + (info.param.key ? "_" + std::string(info.param.key) + "Key" : "_CloseRequest");
}

void PrintTo(const EndingCase& ending, std::ostream* out) {
    *out << caseName({ending, 0});
}

// Ends what `window` shows the way `ending` says; the program must then end
// with `code`.
void expectEndsWithCode(DemoSession& session, WindowId window, const EndingCase& ending, int code) {
    if (ending.key)
        session.observer.pressKey(window, ending.key);
    else
        session.observer.requestClose(window);
    ExitStatus status = session.process.wait(wineExitTimeoutMs);
    ASSERT_FALSE(status.timedOut) << "still running " << wineExitTimeoutMs << " ms after the request to end";
    EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
    EXPECT_EQ(status.code, code);
}

class DemoUnderWine : public UnderWine<testing::TestWithParam<EndingCase>> {};

TEST_P(DemoUnderWine, ShowsItsWindowAndPictureAndEndsWithCodeZero) {
    const DemoProgram& program = *GetParam().program;
    ASSERT_TRUE(windowsProgramBuilt(program.path));
    RgbImage expected;
    if (&program == &primitivesUnderWine) {
        expected = linuxPrimitivesPicture();
        ASSERT_EQ(expected.width, 800) << "the Linux build drew no picture to compare with";
    }

    DemoSession session(program, ServerSetup{}, wineLaunch());
    WindowId window = session.observer.waitForViewableWindow(mainWindowName, wineStartTimeoutMs);
    ASSERT_NE(window, 0u) << "no viewable window \"Quorlane\"; stderr: " << session.process.stderrText();
    WindowGeometry size = session.observer.geometry(window);
    EXPECT_EQ(size.width, 800);
    EXPECT_EQ(size.height, 600);
    EXPECT_TRUE(session.observer.acceptsCloseRequest(window));

    if (&program == &primitivesUnderWine) {
        RgbImage picture = session.waitForPicture(
            window, [&](const RgbImage& image) { return exactDifferences(image, expected).empty(); });
        EXPECT_EQ(exactDifferences(picture, expected), "") << "against the Linux build's picture";
    } else {
        RgbImage picture = session.waitForPicture(window, [](const RgbImage& image) {
            return image.width == 800 && cubesMismatches(image).empty();
        });
        ASSERT_EQ(picture.width, 800);
        EXPECT_EQ(cubesMismatches(picture), "");
        // At 100 degrees a second the cubes turn by about 30 degrees in 300 ms:
        // thousands of pixels change colour by the next frames, however slowly
        // a loaded machine draws them.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        RgbImage later = session.waitForPicture(
            window, [&](const RgbImage& image) { return countDifferingPixels(picture, image) > 1000; });
        EXPECT_GT(countDifferingPixels(picture, later), 1000) << "the cubes stand still";
    }
    EXPECT_TRUE(session.process.running()) << "stderr: " << session.process.stderrText();

    expectEndsWithCode(session, window, GetParam(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DemoUnderWine,
                         testing::Values(EndingCase{&primitivesUnderWine, "Escape"},
                                         EndingCase{&primitivesUnderWine, nullptr},
                                         EndingCase{&cubesUnderWine, "Escape"},
                                         EndingCase{&cubesUnderWine, nullptr}),
                         caseName);

// On a server without GLX no pixel format can be chosen: the box "ERROR"
// with the reason, owned by the program's window that was never shown, and
// exit code 1 once it is dismissed. Wine draws the box with fonts of its own;
// its message-box trace names the text shown.
const char failureText[] = "Failed to choose pixel format.";

class DemoUnderWineWithoutGlx : public UnderWine<testing::TestWithParam<EndingCase>> {};

TEST_P(DemoUnderWineWithoutGlx, ShowsTheReasonInABoxAndEndsWithCodeOneOnceDismissed) {
    const DemoProgram& program = *GetParam().program;
    ASSERT_TRUE(windowsProgramBuilt(program.path));
    DemoSession session(program, ServerSetup{"1024x768x24", {"-extension", "GLX"}}, wineLaunch());
    XClient& observer = session.observer;
    WindowId box = observer.waitForViewableWindow(messageBoxName, wineStartTimeoutMs);
    ASSERT_NE(box, 0u) << "no box \"ERROR\"; stderr: " << session.process.stderrText();

    EXPECT_TRUE(session.process.running()) << "the box must hold the program until it is dismissed";
    std::string shownText = "L\"" + std::string(failureText) + "\"";
    EXPECT_NE(session.process.stderrText().find(shownText), std::string::npos)
        << "the box does not show \"" << failureText << "\"; stderr: " << session.process.stderrText();
    WindowId owner = observer.transientFor(box);
    EXPECT_NE(owner, 0u) << "the box names no owner";
    EXPECT_EQ(observer.windowName(owner), mainWindowName);
    EXPECT_FALSE(observer.isViewable(owner)) << "the program's window was shown although set-up failed";

    expectEndsWithCode(session, box, GetParam(), 1);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DemoUnderWineWithoutGlx,
                         testing::Values(EndingCase{&primitivesUnderWine, "Return"},
                                         EndingCase{&primitivesUnderWine, nullptr},
                                         EndingCase{&cubesUnderWine, "Return"},
                                         EndingCase{&cubesUnderWine, nullptr}),
                         caseName);

} // namespace
} // namespace windows_tests
