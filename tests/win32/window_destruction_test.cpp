// Window destruction, and the refusal of every handle that names no live
// window: destroyed ones, ones whose slot a new window took, made-up values.
#include "pixel_format_request.h"
#include "recording_window.h"
#include "stderr_capture.h"

#include "x11_connection.h"

#include <GL/gl.h>
#include <cstdint>
#include <functional>
#include <string>

namespace layer_test {
namespace {

using WindowDestruction = LayerTest;

TEST_F(WindowDestruction, SendsDestroyThenNcDestroyAndRemovesTheXWindow) {
    HWND window = framedWindow("destroyed");
    ASSERT_NE(window, nullptr);
    ::Window xWindow = xWindowOf(window);
    // The log is emptied so that only the messages caused by DestroyWindow are compared.
    messageLog().clear();

    ASSERT_TRUE(DestroyWindow(window));

    EXPECT_TRUE(sequenceIs(deliveredTo(window), {sent(WM_DESTROY), sent(WM_NCDESTROY)}));
    EXPECT_FALSE(IsWindow(window));
    // The observer is a separate X connection, so it may see the removal late; the check is
    // repeated while messages are pumped until the window is gone or pumpUntil gives up.
    EXPECT_TRUE(pumpUntil([&] { return !observer.exists(xWindow); })) << "the X window was left behind";
}

TEST_F(WindowDestruction, DefaultCloseDestroysTheWindow) {
    HWND window = framedWindow("closed by default");
    ASSERT_NE(window, nullptr);
    messageLog().clear();

    SendMessageA(window, WM_CLOSE, 0, 0);

    EXPECT_TRUE(sequenceIs(deliveredTo(window), {sent(WM_CLOSE), sent(WM_DESTROY), sent(WM_NCDESTROY)}));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowDestruction, DropsTheMessagesQueuedForTheWindowOnly) {
    HWND window = framedWindow("queue of a destroyed window");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PostMessageA(window, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 2, 0, 0));
    DestroyWindow(window);
    messageLog().clear();

    // Both posts were queued before the destruction. Only the thread message posted with a null
    // handle (WM_USER + 2) may be delivered; WM_USER + 1 must have been dropped along with its
    // window.
    pumpMessages();

    EXPECT_TRUE(sequenceIs(messageLog(), {posted(WM_USER + 2)}));
}

// A call made with a handle that names no live window, and whether it was refused.
struct HandleUse {
    const char* call;
    // The predicate gets the dead window, its dead device context and a live context. It returns
    // true only when the call failed in the way this entry expects.
    std::function<bool(HWND, HDC, HGLRC)> refused;
};

const HandleUse handleUses[] = {
    {"IsWindow", [](HWND w, HDC, HGLRC) { return !IsWindow(w); }},
    {"GetDC", [](HWND w, HDC, HGLRC) { return GetDC(w) == nullptr; }},
    {"ReleaseDC", [](HWND w, HDC dc, HGLRC) { return ReleaseDC(w, dc) == 0; }},
    {"DestroyWindow",
     [](HWND w, HDC, HGLRC) {
         // Clearing the error code first means a stale ERROR_INVALID_WINDOW_HANDLE from an earlier
         // call cannot make the check pass.
         SetLastError(0);
         return !DestroyWindow(w) && GetLastError() == ERROR_INVALID_WINDOW_HANDLE;
     }},
    {"PostMessageA", [](HWND w, HDC, HGLRC) { return !PostMessageA(w, WM_USER, 0, 0); }},
    {"SendMessageA",
     [](HWND w, HDC, HGLRC) {
         std::size_t before = messageLog().size();
         // A zero result alone could come from a procedure that handled WM_USER. The unchanged log
         // size shows that no procedure was reached at all.
         return SendMessageA(w, WM_USER, 0, 0) == 0 && messageLog().size() == before;
     }},
    {"ShowWindow", [](HWND w, HDC, HGLRC) { return !ShowWindow(w, SW_SHOW); }},
    {"SetForegroundWindow", [](HWND w, HDC, HGLRC) { return !SetForegroundWindow(w); }},
    {"GetClientRect",
     [](HWND w, HDC, HGLRC) {
         RECT rect{};
         return !GetClientRect(w, &rect);
     }},
    {"SwapBuffers", [](HWND, HDC dc, HGLRC) { return !SwapBuffers(dc); }},
    {"ChoosePixelFormat",
     [](HWND, HDC dc, HGLRC) {
         PIXELFORMATDESCRIPTOR request = programsPixelFormatRequest();
         return ChoosePixelFormat(dc, &request) == 0;
     }},
    {"SetPixelFormat",
     [](HWND, HDC dc, HGLRC) {
         PIXELFORMATDESCRIPTOR request = programsPixelFormatRequest();
         return !SetPixelFormat(dc, 1, &request);
     }},
    {"GetPixelFormat", [](HWND, HDC dc, HGLRC) { return GetPixelFormat(dc) == 0; }},
    {"DescribePixelFormat",
     [](HWND, HDC dc, HGLRC) {
         PIXELFORMATDESCRIPTOR description{};
         return DescribePixelFormat(dc, 1, sizeof description, &description) == 0;
     }},
    {"wglCreateContext", [](HWND, HDC dc, HGLRC) { return wglCreateContext(dc) == nullptr; }},
    {"wglMakeCurrent",
     [](HWND, HDC dc, HGLRC context) {
         return !wglMakeCurrent(dc, context) && wglGetCurrentContext() == nullptr;
     }},
};

struct DeadHandle {
    std::string name;
    HWND window;
    HDC deviceContext;
};

template <typename Handle> Handle handleFrom(std::uintptr_t value) {
    return reinterpret_cast<Handle>(value);
}

std::uintptr_t valueOf(const void* handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

class DeadHandles : public LayerTest {
  protected:
    // Every use of every handle is refused, and none sends an X request.
    // (XNextRequest, unlike the NextRequest macro, also counts what libGL
    // sends through XCB.)
    void expectAllRefused(const std::vector<DeadHandle>& handles, HGLRC liveContext) {
        Display* display = win32::display();
        for (const DeadHandle& handle : handles)
            for (const HandleUse& use : handleUses) {
                // The request counter is read before each use and compared afterwards. Any request
                // the use sent, even one sent by libGL, moves the counter.
                unsigned long nextRequest = XNextRequest(display);
                EXPECT_TRUE(use.refused(handle.window, handle.deviceContext, liveContext))
                    << use.call << " with " << handle.name;
                EXPECT_EQ(XNextRequest(display), nextRequest)
                    << use.call << " with " << handle.name << " talked to the X server";
            }
    }
};

TEST_F(DeadHandles, AreRefusedWithoutAnyXRequest) {
    // A window whose handles all work: it shows, draws and presents.
    GlReadyWindow gl;
    ASSERT_NO_FATAL_FAILURE(makeGlReady(gl, "soon destroyed"));
    auto [window, deviceContext, context] = gl;
    ASSERT_TRUE(wglMakeCurrent(deviceContext, context));
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(SwapBuffers(deviceContext));
    // Without this unbinding, the context would stay current, and every wglMakeCurrent check below
    // would fail on wglGetCurrentContext.
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    ASSERT_TRUE(DestroyWindow(window));

    StderrCapture captured;
    expectAllRefused({{"the destroyed window", window, deviceContext}}, context);

    // The table hands the lowest free slot to the next window: the same slot,
    // a later generation.
    HWND successor = framedWindow("takes the slot");
    ASSERT_NE(successor, nullptr);
    ASSERT_NE(successor, window);
    // The low 16 bits are compared as the slot. For example, 0x10003 and 0x20003 share slot 3, so
    // the successor passes this check and the old handle must still be refused.
    ASSERT_EQ(valueOf(successor) & 0xFFFF, valueOf(window) & 0xFFFF) << "the slot was not reused";
    HDC successorDc = GetDC(successor);
    ASSERT_NE(successorDc, nullptr);
    EXPECT_NE(successorDc, deviceContext);

    // Adding 1 << 16 keeps the live slot but names a later generation, for example 0x20003
    // becoming 0x30003. No window holds that value yet.
    std::uintptr_t nextGeneration = valueOf(successor) + (std::uintptr_t{1} << 16);
    expectAllRefused(
        {
            {"the destroyed window after its slot was reused", window, deviceContext},
            {"1", handleFrom<HWND>(1), handleFrom<HDC>(1)},
            {"0x12345678", handleFrom<HWND>(0x12345678), handleFrom<HDC>(0x12345678)},
            {"all ones", handleFrom<HWND>(~std::uintptr_t{0}), handleFrom<HDC>(~std::uintptr_t{0})},
            {"a live window's handles swapped", handleFrom<HWND>(valueOf(successorDc)),
             handleFrom<HDC>(valueOf(successor))},
            {"the live slot's next generation", handleFrom<HWND>(nextGeneration),
             handleFrom<HDC>(valueOf(successorDc) + (std::uintptr_t{1} << 16))},
        },
        context);
    EXPECT_EQ(captured.text(), "");

    EXPECT_TRUE(IsWindow(successor));
    // GetDC must return the same DC as before. This shows that none of the refused uses disturbed
    // the live window's state.
    EXPECT_EQ(GetDC(successor), successorDc);
    // The context survived every refused use and can still be deleted normally.
    EXPECT_TRUE(wglDeleteContext(context));
}

TEST(MadeUpContexts, AreRefused) {
    for (std::uintptr_t value : {std::uintptr_t{1}, std::uintptr_t{0x12345678}, ~std::uintptr_t{0}}) {
        HGLRC context = reinterpret_cast<HGLRC>(value);
        // The error code is cleared for each value so that only this call's failure can set
        // ERROR_INVALID_HANDLE.
        SetLastError(0);
        EXPECT_FALSE(wglDeleteContext(context)) << value;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << value;
    }
}

} // namespace
} // namespace layer_test
