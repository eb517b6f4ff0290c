/*
 * Records every message the test windows receive into one log shared by the whole process. The
 * class procedure appends the messages it is sent. The pump appends each posted message before
 * dispatching it, and sets a flag so the procedure does not log that message a second time. Tests
 * can set a reaction through react to answer messages in place of DefWindowProcA, then check the
 * log against Expected tables with matches, wasDelivered and sequenceIs. LayerTest clears the
 * reaction, queue and log around each test and destroys the windows it kept, while xWindowOf and
 * layerRoundTrip sync the layer's X connection so the observer client sees what the layer asked
 * for.
 */
#include "recording_window.h"

#include "pixel_format_request.h"

#include "x11_backend.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace layer_test {
namespace {

// One instance is shared by the procedure and the pump, so every window of the recording class
// logs into the same vector.
struct Recorder {
    std::vector<Delivered> log;
    Reaction reaction;
    bool dispatching = false; // the next procedure call is DispatchMessageA's
    // Set by the procedure when a dispatched message reached it. pumpOne copies it into that
    // entry's reachedProcedure.
    bool dispatchReached = false;
};

Recorder& recorder() {
    static Recorder state;
    return state;
}

LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Recorder& r = recorder();
    // The flag is cleared at once, so any message the procedure sends while handling this one is
    // logged as sent.
    if (r.dispatching) {
        // The pump has recorded this one already, as posted.
        r.dispatching = false;
        r.dispatchReached = true;
    } else {
        // Every call made outside a dispatch is logged as sent, with reachedProcedure true.
        r.log.push_back(Delivered{window, Delivery::Sent, message, wParam, lParam, true});
    }
    // When the reaction returns nullopt, or when no reaction is set, the message goes to
    // DefWindowProcA.
    if (r.reaction)
        if (std::optional<LRESULT> answer = r.reaction(window, message, wParam, lParam))
            return *answer;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Gives names only to the messages the tests check. Any other message returns null, and describe
// prints it in hex.
const char* messageName(UINT message) {
    switch (message) {
    case WM_CREATE:
        return "WM_CREATE";
    case WM_DESTROY:
        return "WM_DESTROY";
    case WM_SIZE:
        return "WM_SIZE";
    case WM_CLOSE:
        return "WM_CLOSE";
    case WM_QUIT:
        return "WM_QUIT";
    case WM_SHOWWINDOW:
        return "WM_SHOWWINDOW";
    case WM_NCCREATE:
        return "WM_NCCREATE";
    case WM_NCDESTROY:
        return "WM_NCDESTROY";
    case WM_KEYDOWN:
        return "WM_KEYDOWN";
    case WM_KEYUP:
        return "WM_KEYUP";
    case WM_CHAR:
        return "WM_CHAR";
    case WM_SYSKEYDOWN:
        return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP:
        return "WM_SYSKEYUP";
    default:
        return nullptr;
    }
}

std::string describe(const Delivered& d) {
    std::ostringstream text;
    text << (d.delivery == Delivery::Sent ? "sent " : "posted ");
    if (const char* name = messageName(d.message))
        text << name;
    else
        text << "0x" << std::hex << d.message;
    // lParam is printed in its low 32 bits, the same part that matches compares.
    text << std::hex << " w=0x" << d.wParam << " l=0x" << static_cast<DWORD>(d.lParam);
    return text.str();
}

std::string describe(const Expected& e) {
    std::ostringstream text;
    text << (e.delivery == Delivery::Sent ? "sent " : "posted ");
    if (const char* name = messageName(e.message))
        text << name;
    else
        text << "0x" << std::hex << e.message;
    text << std::hex << " w=";
    // A parameter left empty prints as "*", the same wildcard that matches applies.
    if (e.wParam)
        text << "0x" << *e.wParam;
    else
        text << "*";
    text << " l=";
    if (e.lParam)
        text << "0x" << static_cast<DWORD>(*e.lParam);
    else
        text << "*";
    return text.str();
}

} // namespace

Expected sent(UINT message, std::optional<WPARAM> wParam, std::optional<LPARAM> lParam) {
    return Expected{Delivery::Sent, message, wParam, lParam};
}

Expected posted(UINT message, std::optional<WPARAM> wParam, std::optional<LPARAM> lParam) {
    return Expected{Delivery::Posted, message, wParam, lParam};
}

std::vector<Delivered>& messageLog() {
    return recorder().log;
}

// Copies the entries in log order, so later changes to the log do not touch the result.
std::vector<Delivered> deliveredTo(HWND window) {
    std::vector<Delivered> selected;
    for (const Delivered& d : recorder().log)
        if (d.window == window)
            selected.push_back(d);
    return selected;
}

// For example, sent(WM_SIZE) matches any sent WM_SIZE, while sent(WM_SHOWWINDOW, TRUE) matches
// only one whose wParam is TRUE. A posted entry never matches a sent expectation.
bool matches(const Delivered& d, const Expected& e) {
    return d.delivery == e.delivery && d.message == e.message && (!e.wParam || d.wParam == *e.wParam) &&
           (!e.lParam || static_cast<DWORD>(d.lParam) == static_cast<DWORD>(*e.lParam));
}

bool wasDelivered(HWND window, const Expected& expected) {
    for (const Delivered& d : recorder().log)
        if (d.window == window && matches(d, expected))
            return true;
    return false;
}

::testing::AssertionResult sequenceIs(const std::vector<Delivered>& seen,
                                      const std::vector<Expected>& expected) {
    // Sequences of different length fail at once. Otherwise entries are matched pairwise in order,
    // and the first mismatch ends the loop. On failure, both lists are printed in full.
    bool same = seen.size() == expected.size();
    for (std::size_t i = 0; same && i < seen.size(); ++i)
        same = matches(seen[i], expected[i]);
    if (same)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "\n  expected:";
    for (const Expected& e : expected)
        failure << "\n    " << describe(e);
    failure << "\n  delivered:";
    for (const Delivered& d : seen)
        failure << "\n    " << describe(d);
    return failure;
}

void react(Reaction reaction) {
    // Replaces any earlier reaction. react(nullptr) brings back plain DefWindowProcA handling.
    recorder().reaction = std::move(reaction);
}

const char* recordingClassName() {
    // The static initializer registers the class on the first call only. If registration fails,
    // the name stays null for the rest of the process, and creating a window of this class fails.
    static const char* name = [] {
        WNDCLASSA windowClass{};
        // CS_OWNDC gives each window its own DC, so repeated GetDC calls return the same one,
        // which the pixel format tests rely on.
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
        windowClass.lpfnWndProc = recordingProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.lpszClassName = "LayerTestWindow";
        return RegisterClassA(&windowClass) ? "LayerTestWindow" : nullptr;
    }();
    return name;
}

HWND createRecordingWindow(const char* caption, DWORD style, int x, int y, int width, int height,
                           LPVOID createParam) {
    return CreateWindowExA(0, recordingClassName(), caption, style, x, y, width, height, nullptr, nullptr,
                           GetModuleHandleA(nullptr), createParam);
}

HWND createFramedWindow(const char* caption, int clientWidth, int clientHeight) {
    // AdjustWindowRect grows the rectangle by the frame of this style, so the outer size passed on
    // leaves exactly the requested client area.
    RECT rect{0, 0, clientWidth, clientHeight};
    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    AdjustWindowRect(&rect, style, FALSE);
    return createRecordingWindow(caption, style, 100, 100, rect.right - rect.left, rect.bottom - rect.top);
}

bool pumpOne() {
    MSG message{};
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        return false;
    Recorder& r = recorder();
    // The entry is logged before dispatch, so it keeps queue order even if handling it sends more
    // messages. reachedProcedure starts as false.
    r.log.push_back(
        Delivered{message.hwnd, Delivery::Posted, message.message, message.wParam, message.lParam, false});
    // An index is kept instead of a reference, because messages logged during DispatchMessageA may
    // reallocate the vector.
    std::size_t entry = r.log.size() - 1;
    TranslateMessage(&message);
    // Set after TranslateMessage, so only the next procedure call, the one from DispatchMessageA,
    // counts as this posted message.
    r.dispatching = true;
    r.dispatchReached = false;
    DispatchMessageA(&message);
    // Cleared again in case the procedure was never reached. Otherwise the next sent message would
    // go unlogged.
    r.dispatching = false;
    r.log[entry].reachedProcedure = r.dispatchReached;
    return true;
}

void pumpMessages() {
    while (pumpOne()) {
    }
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    // steady_clock keeps the deadline unaffected by clock changes. Even with a timeout of 0, the
    // condition is checked once after a full pump.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pumpMessages();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void drainQueue() {
    MSG message{};
    // Removed messages are neither dispatched nor logged.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

::Window xWindowOf(HWND window) {
    // Looks the handle up in the layer's own window table. An unknown handle, or one with no X
    // window yet, gives 0 and no sync.
    win32::WindowRecord* record = win32::windowTable().find(reinterpret_cast<std::uintptr_t>(window));
    ::Window xWindow = record ? win32::xWindowOf(*record) : 0;
    // The layer makes an X window when it is first needed without waiting for
    // the server: a round trip here makes sure the test's other client finds it.
    if (xWindow)
        XSync(win32::display(), False);
    return xWindow;
}

void layerRoundTrip() {
    XSync(win32::display(), False);
}

void LayerTest::SetUp() {
    // The queue is drained first, so leftovers from an earlier test are never logged. Then the
    // reaction and log are reset.
    drainQueue();
    react(nullptr);
    messageLog().clear();
}

void LayerTest::TearDown() {
    // The reaction is cleared before any window is destroyed, so a lambda capturing a finished
    // test's locals is not called during destruction.
    react(nullptr);
    // Only windows passed through keep are destroyed here. IsWindow skips any the test already
    // destroyed.
    for (HWND window : windows_)
        if (IsWindow(window))
            DestroyWindow(window);
    drainQueue();
    messageLog().clear();
}

HWND LayerTest::keep(HWND window) {
    // A null handle is not kept, so a failed creation can be passed through unchanged.
    if (window)
        windows_.push_back(window);
    return window;
}

HWND LayerTest::framedWindow(const char* caption, int clientWidth, int clientHeight) {
    return keep(createFramedWindow(caption, clientWidth, clientHeight));
}

void LayerTest::makeGlReady(GlReadyWindow& gl, const char* caption, int clientWidth, int clientHeight) {
    gl.window = framedWindow(caption, clientWidth, clientHeight);
    ASSERT_NE(gl.window, nullptr);
    gl.deviceContext = GetDC(gl.window);
    ASSERT_NE(gl.deviceContext, nullptr);
    PIXELFORMATDESCRIPTOR request = programsPixelFormatRequest();
    // If the request is refused, ChoosePixelFormat gives 0, SetPixelFormat fails, and the
    // assertion returns from makeGlReady.
    ASSERT_TRUE(SetPixelFormat(gl.deviceContext, ChoosePixelFormat(gl.deviceContext, &request), &request));
    gl.context = wglCreateContext(gl.deviceContext);
    ASSERT_NE(gl.context, nullptr);
    // The window is shown only after the context exists. The context is not made current.
    ShowWindow(gl.window, SW_SHOW);
}

void LayerTest::showAndFocus(HWND window) {
    ShowWindow(window, SW_SHOW);
    ::Window xWindow = xWindowOf(window);
    // Failed assertions return from showAndFocus only, not from the calling test.
    ASSERT_NE(xWindow, 0u);
    ASSERT_EQ(observer.geometry(xWindow).mapState, MapState::Viewable)
        << "ShowWindow returned before the window was mapped";
    ASSERT_TRUE(observer.focus(xWindow));
    // Pumps out whatever showing and focusing queued, then clears the log so the test starts from
    // nothing.
    pumpMessages();
    messageLog().clear();
}

} // namespace layer_test
