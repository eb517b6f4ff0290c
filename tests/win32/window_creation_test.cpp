// Window classes and window creation: the messages CreateWindowExA sends, the
// refusals it honours, and the X window other clients see.
#include "recording_window.h"

#include <X11/Xutil.h>
#include <algorithm>
#include <string>

namespace layer_test {
namespace {

using WindowCreation = LayerTest;

// As on the platform: an overlapped window hears its first size when it is
// first shown, a pop-up right after WM_CREATE.
TEST_F(WindowCreation, SendsNcCreateCreateAndTheClientSizeWhenFirstShown) {
    // framedWindow keeps the window, so TearDown destroys it.
    HWND window = framedWindow("creation messages");
    ASSERT_NE(window, nullptr);

    // Creating an overlapped window sends only WM_NCCREATE and then WM_CREATE, with no WM_SIZE
    // yet.
    EXPECT_TRUE(sequenceIs(deliveredTo(window), {sent(WM_NCCREATE), sent(WM_CREATE)}));
    messageLog().clear();
    // Show, hide, show: only the first show brings WM_SIZE with the 800x600 client size.
    // MAKELPARAM puts the width in the low word and the height in the high word.
    ShowWindow(window, SW_SHOW);
    ShowWindow(window, SW_HIDE);
    ShowWindow(window, SW_SHOW);
    EXPECT_TRUE(sequenceIs(deliveredTo(window),
                           {sent(WM_SHOWWINDOW, TRUE), sent(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)),
                            sent(WM_SHOWWINDOW, FALSE), sent(WM_SHOWWINDOW, TRUE)}));

    // A 320x200 pop-up gets its WM_SIZE right after WM_CREATE, without being shown.
    HWND popup = keep(createRecordingWindow("pop-up", WS_POPUP, 0, 0, 320, 200));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(sequenceIs(deliveredTo(popup), {sent(WM_NCCREATE), sent(WM_CREATE),
                                                sent(WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 200))}));
    RECT client{};
    // The client area still has the requested size after the shows and the hide.
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right - client.left, 800);
    EXPECT_EQ(client.bottom - client.top, 600);
}

// What the procedure could do with its handle while WM_NCCREATE was being sent.
struct SeenInNcCreate {
    bool called = false;
    bool isWindow = false;
    bool hasDc = false;
    // True when a nested SendMessageA made inside WM_NCCREATE reached the procedure and got the
    // reaction's answer back.
    bool sendReached = false;
    LPVOID createParam = nullptr;
    std::string name;
};

TEST_F(WindowCreation, TheHandleIsUsableInsideNcCreate) {
    SeenInNcCreate seen;
    // The reaction runs inside CreateWindowExA, before the handle is returned, and writes through
    // the reference to seen.
    react([&](HWND window, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            seen.called = true;
            seen.isWindow = IsWindow(window) != FALSE;
            seen.hasDc = GetDC(window) != nullptr;
            // WM_USER + 7 is answered with 77 further down. Getting 77 back shows the half-made
            // window already receives sent messages.
            seen.sendReached = SendMessageA(window, WM_USER + 7, 0, 0) == 77;
            seen.createParam = create->lpCreateParams;
            // lpszName may be null; it is then recorded as an empty string.
            seen.name = create->lpszName ? create->lpszName : "";
        }
        if (message == WM_USER + 7)
            return 77;
        return std::nullopt;
    });
    int marker = 0;
    // marker's address is passed as the create parameter and must come back unchanged in
    // CREATESTRUCTA.
    HWND window =
        keep(createRecordingWindow("inside nccreate", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, &marker));

    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(seen.called);
    EXPECT_TRUE(seen.isWindow);
    EXPECT_TRUE(seen.hasDc);
    EXPECT_TRUE(seen.sendReached);
    EXPECT_EQ(seen.createParam, &marker);
    EXPECT_EQ(seen.name, "inside nccreate");
    // The first message logged for the returned handle names that same handle, so WM_NCCREATE
    // already carried the final one.
    EXPECT_EQ(deliveredTo(window).front().window, window) << "the first message named another handle";
}

// Which message to refuse, and the answer that makes CreateWindowExA fail.
struct CreationRefusal {
    const char* name;
    UINT refusingMessage;
    LRESULT answer;
};

// Makes GoogleTest print the case name instead of the struct's raw bytes.
void PrintTo(const CreationRefusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class RefusedCreation : public LayerTest, public ::testing::WithParamInterface<CreationRefusal> {};

TEST_P(RefusedCreation, FailsAndLeavesNoWindow) {
    const CreationRefusal& refusal = GetParam();
    ::Window xWindow = 0;
    // The X window is captured when WM_NCCREATE arrives, before any refusal, so its removal can be
    // checked afterwards. A 0 fails the assertion further down.
    react([&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_NCCREATE)
            xWindow = xWindowOf(window);
        if (message == refusal.refusingMessage)
            return refusal.answer;
        return std::nullopt;
    });

    // Not passed through keep, since creation is expected to fail.
    HWND window = createFramedWindow(refusal.name);

    EXPECT_EQ(window, nullptr);
    ASSERT_FALSE(messageLog().empty());
    // CreateWindowExA returns null, so the handle the procedure saw comes from the first log
    // entry. It must no longer be a window.
    HWND seenHandle = messageLog().front().window;
    EXPECT_FALSE(IsWindow(seenHandle));
    bool reachedRefusal = false;
    // After the refusing message, no WM_CREATE or WM_SIZE may follow. For example,
    // NcCreateReturnsFalse forbids WM_CREATE after WM_NCCREATE, and CreateReturnsMinusOne forbids
    // WM_SIZE after WM_CREATE.
    for (const Delivered& d : deliveredTo(seenHandle)) {
        EXPECT_FALSE(reachedRefusal && (d.message == WM_CREATE || d.message == WM_SIZE))
            << "message 0x" << std::hex << d.message << " after the refusal";
        reachedRefusal = reachedRefusal || d.message == refusal.refusingMessage;
    }
    EXPECT_TRUE(reachedRefusal);
    ASSERT_NE(xWindow, 0u);
    EXPECT_TRUE(pumpUntil([&] { return !observer.exists(xWindow); })) << "the X window was left behind";
}

// FALSE from WM_NCCREATE and -1 from WM_CREATE are the two answers that make the platform abort
// creation.
const CreationRefusal refusals[] = {
    {"NcCreateReturnsFalse", WM_NCCREATE, FALSE},
    {"CreateReturnsMinusOne", WM_CREATE, -1},
};

INSTANTIATE_TEST_SUITE_P(Answers, RefusedCreation, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<CreationRefusal>& info) {
                             return info.param.name;
                         });

TEST_F(WindowCreation, FramedWindowIsTheClientAreaHiddenUntilShown) {
    HWND window = framedWindow("framed 800x600");
    ASSERT_NE(window, nullptr);
    ::Window xWindow = xWindowOf(window);
    pumpMessages(); // a program's loop sends the layer's requests on their way

    WindowGeometry before = observer.geometry(xWindow);
    // Asserted first, so the checks below do not read the geometry of a window that does not
    // exist.
    ASSERT_NE(before.mapState, MapState::Gone);
    EXPECT_EQ(before.width, 800);
    EXPECT_EQ(before.height, 600);
    EXPECT_EQ(before.mapState, MapState::Unmapped);
    EXPECT_EQ(observer.windowName(xWindow), "framed 800x600");
    EXPECT_EQ(observer.windowClass(xWindow).className, recordingClassName());
    std::vector<std::string> protocols = observer.protocols(xWindow);
    EXPECT_NE(std::find(protocols.begin(), protocols.end(), "WM_DELETE_WINDOW"), protocols.end());
    // A framed window must carry no _MOTIF_WM_HINTS property at all.
    EXPECT_TRUE(observer.longsOf(xWindow, "_MOTIF_WM_HINTS").empty()) << "a framed window asked for no frame";

    messageLog().clear();
    // ShowWindow returns whether the window was visible before the call: FALSE on the first show,
    // TRUE on the second.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW)) << "reported as visible before";
    EXPECT_TRUE(ShowWindow(window, SW_SHOW)) << "not reported as visible";

    // The second show adds no messages, and the 800x600 WM_SIZE comes only once.
    EXPECT_TRUE(sequenceIs(deliveredTo(window),
                           {sent(WM_SHOWWINDOW, TRUE), sent(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600))}));
    // xWindowOf is called again in case the show replaced the X window.
    WindowGeometry after = observer.geometry(xWindowOf(window));
    EXPECT_EQ(after.mapState, MapState::Viewable);
    EXPECT_EQ(after.width, 800);
    EXPECT_EQ(after.height, 600);
}

struct PopupPlacement {
    const char* name;
    int x, y;
};

void PrintTo(const PopupPlacement& placement, std::ostream* out) {
    *out << placement.name;
}

class Popup : public LayerTest, public ::testing::WithParamInterface<PopupPlacement> {};

TEST_P(Popup, SitsAtTheOriginUndecoratedWithItsFullGivenSize) {
    // The size a framed 800x600 window asks for: a pop-up must not take the frame off.
    RECT rect{0, 0, 800, 600};
    // AdjustWindowRect adds the frame, so the pop-up is asked for a size larger than 800x600 and
    // must keep all of it.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // If the frame added nothing, this test could not tell a kept size from a stripped frame.
    ASSERT_GT(width, 800);
    HWND window = keep(createRecordingWindow(GetParam().name, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                             GetParam().x, GetParam().y, width, height));
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    ::Window xWindow = xWindowOf(window);

    WindowGeometry seen = observer.geometry(xWindow);
    ASSERT_NE(seen.mapState, MapState::Gone);
    // Both placements, CW_USEDEFAULT included, must put the pop-up at 0,0.
    EXPECT_EQ(seen.x, 0);
    EXPECT_EQ(seen.y, 0);
    EXPECT_EQ(seen.width, width);
    EXPECT_EQ(seen.height, height);
    // A pop-up gets WM_SIZE during creation, before WM_SHOWWINDOW.
    EXPECT_TRUE(sequenceIs(deliveredTo(window), {sent(WM_NCCREATE), sent(WM_CREATE),
                                                 sent(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height)),
                                                 sent(WM_SHOWWINDOW, TRUE)}));
    std::vector<long> motif = observer.longsOf(xWindow, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u) << "no _MOTIF_WM_HINTS";
    // By the messages below, bit 2 of motif[0] marks the decorations field motif[2] as set, and 0
    // there asks for no decorations.
    EXPECT_TRUE(motif[0] & 2) << "the decorations field is not marked as set";
    EXPECT_EQ(motif[2], 0) << "decorations asked for";
}

const PopupPlacement popupPlacements[] = {
    {"AtZeroZero", 0, 0},
    {"AtDefaultPosition", CW_USEDEFAULT, CW_USEDEFAULT},
};

INSTANTIATE_TEST_SUITE_P(Placements, Popup, ::testing::ValuesIn(popupPlacements),
                         [](const ::testing::TestParamInfo<PopupPlacement>& info) {
                             return info.param.name;
                         });

// Only used to register a class; no window of that class is ever created.
LRESULT CALLBACK unusedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// A plain test without LayerTest, since it makes no window.
TEST(WindowClasses, ANameRegistersOnceWhateverItsCase) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = unusedProcedure;
    windowClass.lpszClassName = "RegisteredOnce";
    ASSERT_NE(RegisterClassA(&windowClass), 0);

    // Registering the same name again, even in another case, fails with
    // ERROR_CLASS_ALREADY_EXISTS, so class names compare without regard to case.
    for (const char* name : {"RegisteredOnce", "REGISTEREDONCE"}) {
        windowClass.lpszClassName = name;
        SetLastError(0);
        EXPECT_EQ(RegisterClassA(&windowClass), 0) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS)) << name;
    }
}

TEST(WindowClasses, AnUnknownClassCreatesNothing) {
    SetLastError(0);
    // A class that was never registered makes CreateWindowExA return null with
    // ERROR_CANNOT_FIND_WND_CLASS.
    HWND window = CreateWindowExA(0, "NeverRegistered", "no class", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

} // namespace
} // namespace layer_test
