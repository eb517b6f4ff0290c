/*
 * Builds the expected Win32 and WGL call lists for the GL window layer and checks a recorded call
 * list against them. The builders return plain name or fake::Call lists for a test to compare with
 * its recording. The expect helpers search that recording with fake::indexOf and fake::countOf,
 * then read the bytes captured with a call as the record it was given. A fatal assertion ends only
 * the helper it is in, so the calling test goes on.
 */
#include "window_layer_expectations.h"

#include <gtest/gtest.h>

#include <cstring>

using fake::call;
using fake::Call;
using fake::Value;

namespace contract {

const std::set<std::string> lookupsAndDefaultProcessing = {"LoadIconA", "LoadCursorA", "GetStockObject",
                                                           "DefWindowProcA"};

// Windowed set-up gives 12 names; full screen inserts the two display-mode steps right after
// AdjustWindowRect and before CreateWindowExA, giving 14.
std::vector<std::string> windowSetUpSteps(bool fullscreen) {
    std::vector<std::string> steps = {"GetModuleHandleA", "RegisterClassA", "AdjustWindowRect"};
    if (fullscreen)
        steps.insert(steps.end(), {"EnumDisplaySettingsA", "ChangeDisplaySettingsA"});
    steps.insert(steps.end(),
                 {"CreateWindowExA", "GetDC", "ChoosePixelFormat", "SetPixelFormat", "wglCreateContext",
                  "wglMakeCurrent", "ShowWindow", "SetForegroundWindow", "glViewport"});
    return steps;
}

// Concatenates in list order and keeps duplicates: {{"A"}, {"B", "C"}} gives A, B, C, and an empty
// list gives an empty vector.
std::vector<std::string> joinedNames(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Windowed tear-down is four calls and full screen five; the mode reset (null mode, flags 0) sits
// after ReleaseDC and before DestroyWindow.
std::vector<Call> tearDownCalls(HWND hWnd, HDC hDC, HGLRC hRC, bool fullscreen) {
    std::vector<Call> calls = {
        call("wglMakeCurrent", {nullptr, nullptr}),
        call("wglDeleteContext", {hRC}),
        call("ReleaseDC", {hWnd, hDC}),
    };
    if (fullscreen)
        calls.push_back(call("ChangeDisplaySettingsA", {nullptr, 0u}));
    calls.push_back(call("DestroyWindow", {hWnd}));
    return calls;
}

void expectClassRecord(const std::vector<Call>& calls, const fake::Script& script, const char* className,
                       WNDPROC procedure) {
    const size_t registered = fake::indexOf(calls, "RegisterClassA");
    // The index must fall inside the recording before calls[registered] is read below; otherwise
    // the helper stops here.
    ASSERT_LT(registered, calls.size());
    ASSERT_EQ(fake::countOf(calls, "RegisterClassA"), 1u);
    const unsigned winlogo = 0x7F05, arrow = 0x7F00;
    const int whiteBrush = 0;
    // Each lookup is checked for count, position and exact arguments; a missing one fails its
    // count and the loop goes on to the others.
    for (const Call& expected : {call("LoadIconA", {nullptr, winlogo}), call("LoadCursorA", {nullptr, arrow}),
                                 call("GetStockObject", {whiteBrush})}) {
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(fake::countOf(calls, expected.name), 1u);
        const size_t at = fake::indexOf(calls, expected.name);
        // EXPECT does not stop the loop, so the index is bounds-checked again before calls[at] is
        // read.
        EXPECT_LT(at, registered) << "looked up before the class is registered";
        if (at < calls.size()) {
            EXPECT_EQ(calls[at], expected);
        }
    }

    const WNDCLASSA record = calls[registered].recordAs<WNDCLASSA>();
    EXPECT_EQ(record.style, 0x23u);
    EXPECT_EQ(record.lpfnWndProc, procedure);
    EXPECT_EQ(record.cbClsExtra, 0);
    EXPECT_EQ(record.cbWndExtra, 0);
    // The record must carry the handles that the fake script hands back for the module, icon,
    // cursor and brush lookups.
    EXPECT_EQ(record.hInstance, script.module);
    EXPECT_EQ(record.hIcon, script.icon);
    EXPECT_EQ(record.hCursor, script.cursor);
    EXPECT_EQ(record.hbrBackground, script.whiteBrush);
    EXPECT_EQ(record.lpszMenuName, nullptr);
    ASSERT_NE(record.lpszClassName, nullptr);
    EXPECT_STREQ(record.lpszClassName, className);
}

void expectPixelFormatRequest(const std::vector<Call>& calls, BYTE colorBits) {
    // The memcmp below compares every byte, so the layout must be exactly the 40 bytes that nSize
    // claims.
    static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the request is a 40-byte record");
    PIXELFORMATDESCRIPTOR expected;
    // Zeroing first makes padding and every field not named below zero, so a stray byte anywhere
    // in the request shows in the memcmp.
    std::memset(&expected, 0, sizeof expected);
    expected.nSize = 40;
    expected.nVersion = 1;
    expected.dwFlags = 0x25; // draw to window, OpenGL, double buffer
    expected.iPixelType = 0; // RGBA
    expected.cColorBits = colorBits;
    expected.cDepthBits = 24;

    for (const char* name : {"ChoosePixelFormat", "SetPixelFormat"}) {
        SCOPED_TRACE(name);
        const size_t at = fake::indexOf(calls, name);
        ASSERT_LT(at, calls.size());
        // Guards recordAs against a record shorter than the struct.
        ASSERT_EQ(calls[at].record.size(), sizeof expected);
        const PIXELFORMATDESCRIPTOR given = calls[at].recordAs<PIXELFORMATDESCRIPTOR>();
        EXPECT_EQ(given.cColorBits, colorBits);
        EXPECT_EQ(std::memcmp(&given, &expected, sizeof expected), 0)
            << "a byte other than the request's differs";
    }
}

void expectDisplayModeSwitch(const std::vector<Call>& calls, const fake::Script& script, WORD dmSize,
                             DWORD bitsPerPel, int width, int height) {
    const size_t at = fake::indexOf(calls, "ChangeDisplaySettingsA");
    ASSERT_LT(at, calls.size());
    // The record must hold at least dmSize bytes, because the comparison at the end reads that
    // many.
    ASSERT_GE(calls[at].record.size(), size_t{dmSize});
    const DEVMODEA given = calls[at].recordAs<DEVMODEA>();
    EXPECT_EQ(given.dmSize, dmSize);
    EXPECT_EQ(given.dmBitsPerPel, bitsPerPel);
    EXPECT_EQ(given.dmPelsWidth, static_cast<DWORD>(width));
    EXPECT_EQ(given.dmPelsHeight, static_cast<DWORD>(height));
    EXPECT_EQ(given.dmFields, script.currentMode.dmFields) << "the query's fields are kept";
    EXPECT_EQ(given.dmDisplayFrequency, script.currentMode.dmDisplayFrequency) << "the refresh rate is kept";

    // The expected mode is the queried mode with only size, depth and resolution replaced. memcmp
    // covers just the first dmSize bytes, so fields past dmSize are not compared.
    DEVMODEA expected = script.currentMode;
    expected.dmSize = dmSize;
    expected.dmBitsPerPel = bitsPerPel;
    expected.dmPelsWidth = width;
    expected.dmPelsHeight = height;
    EXPECT_EQ(std::memcmp(&given, &expected, dmSize), 0) << "a field that the query filled was changed";
}

} // namespace contract
