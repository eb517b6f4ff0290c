// X errors are the layer's business: requests about an X window that another
// client destroyed fail, the calls report it, and nothing reaches stderr.
#include "recording_window.h"
#include "stderr_capture.h"

namespace layer_test {
namespace {

using ForeignDestruction = LayerTest;

TEST_F(ForeignDestruction, FailsCallsQuietlyAndEndsTheWindow) {
    GlReadyWindow gl;
    ASSERT_NO_FATAL_FAILURE(makeGlReady(gl, "destroyed by another client"));
    auto [window, deviceContext, context] = gl;
    messageLog().clear();
    StderrCapture captured;

    observer.destroy(xWindowOf(window));
    // The layer has not read of the destruction yet: these requests fail at the server.
    EXPECT_FALSE(SetForegroundWindow(window)) << "focus given to a destroyed window";
    EXPECT_FALSE(wglMakeCurrent(deviceContext, context)) << "a context bound to a destroyed window";
    SwapBuffers(deviceContext);
    ShowWindow(window, SW_HIDE);
    layerRoundTrip();
    bool ended = pumpUntil([&] { return !IsWindow(window); });

    EXPECT_EQ(captured.text(), "");
    EXPECT_TRUE(ended);
    EXPECT_TRUE(sequenceIs(deliveredTo(window), {sent(WM_SHOWWINDOW, FALSE), sent(WM_CLOSE), sent(WM_DESTROY),
                                                 sent(WM_NCDESTROY)}));
    EXPECT_TRUE(wglDeleteContext(context));
}

} // namespace
} // namespace layer_test
