// Rendering contexts on a real GLX server: what is cleared and presented
// shows in the window's pixels, and contexts are bound, released and deleted
// as the programs do, including after their window is gone.
#include "recording_window.h"
#include "stderr_capture.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <cstdlib>

namespace layer_test {

namespace {

// Fixture with a window that makeGlReady prepares for GL at 320 by 240, plus its device context
// and rendering context. A test that deletes the context itself sets the member to null, so
// TearDown skips the delete.
class GlWindow : public LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        GlReadyWindow gl;
        makeGlReady(gl, "gl drawing", 320, 240);
        window = gl.window;
        deviceContext = gl.deviceContext;
        context = gl.context;
    }

    void TearDown() override {
        // Releases whatever is current before deleting, so teardown does not depend on deleting a
        // context that is still current.
        wglMakeCurrent(nullptr, nullptr);
        if (context)
            wglDeleteContext(context);
        LayerTest::TearDown();
    }

    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC context = nullptr;
};

struct Colour {
    float red, green, blue;
    Rgb bytes() const {
        return Rgb{static_cast<int>(red * 255 + 0.5f), static_cast<int>(green * 255 + 0.5f),
                   static_cast<int>(blue * 255 + 0.5f)};
    }
};

// Allows one step per channel, so a conversion that rounds the other way from bytes() still
// matches.
bool near(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

TEST_F(GlWindow, ClearedAndSwappedColourShowsInTheWindow) {
    ASSERT_TRUE(wglMakeCurrent(deviceContext, context));
    EXPECT_EQ(wglGetCurrentContext(), context);
    EXPECT_EQ(wglGetCurrentDC(), deviceContext);

    // Two colours in turn, so that the second cannot be a leftover of anything.
    for (Colour colour : {Colour{0.2f, 0.4f, 0.8f}, Colour{0.9f, 0.6f, 0.1f}}) {
        glClearColor(colour.red, colour.green, colour.blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned char back[4] = {};
        // Reads the centre pixel of the 320 by 240 surface before the swap, so the clear itself is
        // checked apart from presentation.
        glReadPixels(160, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, back);
        EXPECT_TRUE(near(Rgb{back[0], back[1], back[2]}, colour.bytes()))
            << "back buffer " << Rgb{back[0], back[1], back[2]} << ", cleared to " << colour.bytes();

        ASSERT_TRUE(SwapBuffers(deviceContext));
        glFinish();

        Rgb onScreen{};
        // Polls the window's centre through the observer's connection until it matches or
        // pumpUntil gives up. An unreadable pixel is kept as -1s so that the failure message shows
        // it.
        bool shown = pumpUntil([&] {
            std::optional<Rgb> seen = observer.pixel(xWindowOf(window), 160, 120);
            onScreen = seen.value_or(Rgb{-1, -1, -1});
            return seen && near(*seen, colour.bytes());
        });
        EXPECT_TRUE(shown) << "the window shows " << onScreen << ", cleared to " << colour.bytes();
    }
}

TEST_F(GlWindow, ReleasingAndDeletingMakeTheContextNonCurrent) {
    ASSERT_TRUE(wglMakeCurrent(deviceContext, context));
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    // Releasing when nothing is current must still succeed.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr)) << "releasing with nothing current";

    ASSERT_TRUE(wglMakeCurrent(deviceContext, context)) << "made current again";
    ASSERT_TRUE(wglDeleteContext(context));
    // Keeps the deleted handle to check that it is rejected. The member is nulled so TearDown does
    // not delete it a second time.
    HGLRC deleted = context;
    context = nullptr;

    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_FALSE(wglMakeCurrent(deviceContext, deleted));
    EXPECT_FALSE(wglDeleteContext(deleted));
}

TEST_F(GlWindow, DestroyingTheWindowOfTheCurrentContextLeavesLaterCallsHarmless) {
    ASSERT_TRUE(wglMakeCurrent(deviceContext, context));
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Capture starts only after setup and the first clear, so only output caused by the window's
    // destruction and the later calls is checked.
    StderrCapture captured;

    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(glXGetCurrentDrawable(), 0u) << "the context still draws to the destroyed window";
    // What a program's frame does before it learns that its window is gone.
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 0);
    glVertex2f(1, 0);
    glVertex2f(0, 1);
    glEnd();
    glFinish();
    EXPECT_FALSE(SwapBuffers(deviceContext));
    // Round trips and a message pump come before the stderr check, so output that the earlier
    // requests lead to has had its chance to appear.
    layerRoundTrip();
    pumpMessages();
    EXPECT_TRUE(wglDeleteContext(context));
    context = nullptr;
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    layerRoundTrip();

    EXPECT_EQ(captured.text(), "");
}

} // namespace
} // namespace layer_test
