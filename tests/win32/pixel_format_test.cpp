// Pixel formats on a real GLX server: the programs' request, setting a format
// once, and the refusals.
#include "pixel_format_request.h"
#include "recording_window.h"

#include <GL/glx.h>
#include <algorithm>
#include <string>
#include <vector>

namespace layer_test {
namespace {

// Each test gets one framed window, its device context and the number of formats the server
// offers, and starts with an empty message log.
class PixelFormats : public LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        window = framedWindow("pixel formats");
        ASSERT_NE(window, nullptr);
        deviceContext = GetDC(window);
        ASSERT_NE(deviceContext, nullptr);
        // With size 0 and a null descriptor, DescribePixelFormat only reports how many formats
        // exist. That count bounds the valid 1-based indices, 1 to formatCount, that the tests
        // below use.
        formatCount = DescribePixelFormat(deviceContext, 1, 0, nullptr);
        // Two formats are needed so that IsSetOnceAndKeptAgainstAnother can pick an index other
        // than the chosen one.
        ASSERT_GT(formatCount, 1) << "the server offers fewer than two pixel formats";
        // Creating the window and taking its DC log messages, which no test here wants in its log.
        messageLog().clear();
    }

    HWND window = nullptr;
    HDC deviceContext = nullptr;
    int formatCount = 0;
};

TEST_F(PixelFormats, TheProgramsRequestGetsADoubleBufferedRgbaFormat) {
    PIXELFORMATDESCRIPTOR request = programsPixelFormatRequest();
    // The request must carry the descriptor size the layer accepts. ARequestOfAnotherSizeIsRefused
    // shows that any other size makes ChoosePixelFormat return 0.
    ASSERT_EQ(request.nSize, 40);

    int chosen = ChoosePixelFormat(deviceContext, &request);

    ASSERT_GE(chosen, 1);
    ASSERT_LE(chosen, formatCount);
    PIXELFORMATDESCRIPTOR description{};
    // DescribePixelFormat returns the number of formats, not a success flag, whichever valid index
    // it fills in.
    EXPECT_EQ(DescribePixelFormat(deviceContext, chosen, sizeof description, &description), formatCount);
    EXPECT_EQ(description.nSize, sizeof description);
    EXPECT_EQ(description.nVersion, 1);
    // The chosen format must meet a GL program's needs: double buffering, drawing to a window,
    // OpenGL support, RGBA with exactly 24 colour bits, and at least 24 depth bits.
    EXPECT_TRUE(description.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_TRUE(description.dwFlags & PFD_DRAW_TO_WINDOW);
    EXPECT_TRUE(description.dwFlags & PFD_SUPPORT_OPENGL);
    EXPECT_EQ(description.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(description.cColorBits, 24);
    EXPECT_GE(description.cDepthBits, 24);
}

TEST_F(PixelFormats, IsSetOnceAndKeptAgainstAnother) {
    PIXELFORMATDESCRIPTOR request = programsPixelFormatRequest();
    int chosen = ChoosePixelFormat(deviceContext, &request);
    ASSERT_GE(chosen, 1);
    // A fresh DC has no format, so GetPixelFormat reports 0 until SetPixelFormat succeeds.
    EXPECT_EQ(GetPixelFormat(deviceContext), 0);

    ASSERT_TRUE(SetPixelFormat(deviceContext, chosen, &request));
    EXPECT_EQ(GetPixelFormat(deviceContext), chosen);

    // Any valid index other than chosen will do. Index 2 exists whenever chosen is 1, because
    // SetUp asserted formatCount > 1.
    int other = chosen == 1 ? 2 : 1;
    SetLastError(0);
    // A second SetPixelFormat with a different index fails, and the first format stays on the DC.
    EXPECT_FALSE(SetPixelFormat(deviceContext, other, &request));
    EXPECT_EQ(GetPixelFormat(deviceContext), chosen);
    // The window lives on with its format.
    EXPECT_TRUE(IsWindow(window));
    // The recording class sets CS_OWNDC, so GetDC hands back the same DC, the one whose format was
    // set.
    EXPECT_EQ(GetDC(window), deviceContext);
}

// X fixes a window's visual when it is made; setting the format may give the
// window a new X window, which other clients must see as the same window.
TEST_F(PixelFormats, SettingOneKeepsTheWindowAsOtherClientsSeeIt) {
    // The window is shown before the format is set, so any replacement X window must come up
    // already mapped.
    ShowWindow(window, SW_SHOW);
    messageLog().clear(); // the first WM_SIZE comes with the first show
    ::Window before = xWindowOf(window);
    PIXELFORMATDESCRIPTOR request = programsPixelFormatRequest();

    ASSERT_TRUE(SetPixelFormat(deviceContext, ChoosePixelFormat(deviceContext, &request), &request));
    // Dispatches whatever the format change queued before the X side is looked at.
    pumpMessages();

    ::Window after = xWindowOf(window);
    // The old X window has to disappear only if the layer replaced it. pumpUntil keeps pumping and
    // asking the observer for up to its default 2000 ms.
    if (after != before) {
        EXPECT_TRUE(pumpUntil([&] { return !observer.exists(before); }))
            << "the first X window was left behind";
    }
    // The window the observer now sees must keep what it showed before: mapped, 800x600
    // (framedWindow's default client size), the title, the class name and WM_DELETE_WINDOW.
    WindowGeometry seen = observer.geometry(after);
    EXPECT_EQ(seen.mapState, MapState::Viewable);
    EXPECT_EQ(seen.width, 800);
    EXPECT_EQ(seen.height, 600);
    EXPECT_EQ(observer.windowName(after), "pixel formats");
    EXPECT_EQ(observer.windowClass(after).className, recordingClassName());
    std::vector<std::string> protocols = observer.protocols(after);
    EXPECT_NE(std::find(protocols.begin(), protocols.end(), "WM_DELETE_WINDOW"), protocols.end());
    // The log was cleared after the first show, so a WM_SIZE here could only come from setting the
    // format.
    EXPECT_FALSE(wasDelivered(window, sent(WM_SIZE))) << "the client size did not change";

    // Answering 0 keeps WM_CLOSE away from DefWindowProcA, so the close request does not destroy
    // the window during the test.
    react([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return message == WM_CLOSE ? std::optional<LRESULT>(0) : std::nullopt;
    });
    // The close request goes to the new X window. It must come back as a sent WM_CLOSE to the same
    // HWND, which shows the replacement is tied to the original handle.
    observer.requestClose(after);
    EXPECT_TRUE(pumpUntil([&] { return wasDelivered(window, sent(WM_CLOSE)); }))
        << "the new X window's close request did not arrive";
}

using OneXWindow = LayerTest;

// X fixes a window's visual when it is made: the programs' steps (window,
// format, context, show, focus, first frame) make one X window, of the visual
// of the configuration the context draws with.
TEST_F(OneXWindow, IsMadeForAWindowThroughTheProgramsSteps) {
    // The observer listens for CreateNotify on the root's children. XSync puts that selection in
    // force before the layer creates anything.
    Display* other = observer.display();
    ::Window root = DefaultRootWindow(other);
    XSelectInput(other, root, SubstructureNotifyMask);
    XSync(other, False);

    GlReadyWindow gl;
    ASSERT_NO_FATAL_FAILURE(makeGlReady(gl, "one X window"));
    // The three handles are copied out of gl by the structured binding. The window stays kept by
    // the fixture, but the context is deleted at the end of this test.
    auto [window, deviceContext, context] = gl;
    ASSERT_TRUE(wglMakeCurrent(deviceContext, context));
    SetForegroundWindow(window);
    EXPECT_TRUE(SwapBuffers(deviceContext));
    int configId = 0;
    // The context's FBConfig id ties what the layer draws with to a visual the observer can look
    // up on its own connection.
    glXQueryContext(glXGetCurrentDisplay(), glXGetCurrentContext(), GLX_FBCONFIG_ID, &configId);
    // A round trip on the layer's connection, then on the observer's, so every CreateNotify the
    // server produced is queued for the observer before the loop reads it.
    layerRoundTrip();
    XSync(other, False);

    std::vector<::Window> made;
    XEvent event;
    // XCheckTypedWindowEvent does not block. It removes each queued CreateNotify reported on the
    // root and stops when none is left.
    while (XCheckTypedWindowEvent(other, root, CreateNotify, &event))
        made.push_back(event.xcreatewindow.window);
    // Root notifications are turned off before any assertion can end the test early.
    XSelectInput(other, root, NoEventMask);
    ASSERT_EQ(made.size(), 1u) << "X windows made for one window";
    EXPECT_EQ(made[0], xWindowOf(window));
    int count = 0;
    // The attribute list ends with None and asks for the configuration with exactly that id, so
    // one match is expected.
    int wanted[] = {GLX_FBCONFIG_ID, configId, None};
    GLXFBConfig* configs = glXChooseFBConfig(other, DefaultScreen(other), wanted, &count);
    ASSERT_TRUE(configs && count == 1) << "configuration 0x" << std::hex << configId;
    int visualId = 0;
    glXGetFBConfigAttrib(other, configs[0], GLX_VISUAL_ID, &visualId);
    XFree(configs);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(other, made[0], &attributes));
    // The window the layer made must use the visual of the configuration the current context draws
    // with.
    EXPECT_EQ(XVisualIDFromVisual(attributes.visual), static_cast<VisualID>(visualId));
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(wglDeleteContext(context));
}

TEST_F(PixelFormats, OutOfRangeIndicesAreRefused) {
    PIXELFORMATDESCRIPTOR request = programsPixelFormatRequest();
    // Indices are 1-based: 0 and -1 fall below the range, and formatCount + 1 is one past its end.
    for (int index : {0, -1, formatCount + 1}) {
        PIXELFORMATDESCRIPTOR description{};
        SetLastError(0);
        // SetLastError(0) before each call makes sure the ERROR_INVALID_PIXEL_FORMAT checked next
        // comes from that call.
        EXPECT_EQ(DescribePixelFormat(deviceContext, index, sizeof description, &description), 0) << index;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PIXEL_FORMAT)) << index;
        SetLastError(0);
        EXPECT_FALSE(SetPixelFormat(deviceContext, index, &request)) << index;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PIXEL_FORMAT)) << index;
    }
    // None of the refused SetPixelFormat calls left a format on the DC.
    EXPECT_EQ(GetPixelFormat(deviceContext), 0);
}

TEST_F(PixelFormats, ARequestOfAnotherSizeIsRefused) {
    // 39 and 41 are one off the accepted size, while 0 and 80 are further off. Each request is
    // rebuilt, so only nSize differs.
    for (WORD size : {0, 39, 41, 80}) {
        PIXELFORMATDESCRIPTOR request = programsPixelFormatRequest();
        request.nSize = size;
        EXPECT_EQ(ChoosePixelFormat(deviceContext, &request), 0) << size;
    }
    // A null request is also refused with 0 instead of being read.
    EXPECT_EQ(ChoosePixelFormat(deviceContext, nullptr), 0);
}

TEST_F(PixelFormats, NoContextBeforeTheFormatIsSet) {
    // wglCreateContext needs a format on the DC; before SetPixelFormat it returns null.
    EXPECT_EQ(wglCreateContext(deviceContext), nullptr);
}

} // namespace
} // namespace layer_test
