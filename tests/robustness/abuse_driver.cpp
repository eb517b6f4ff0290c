/*
 * Drives a layer that implements the Win32 window, message and WGL calls with weighted random
 * steps. It keeps its own model of which windows, device contexts and GL contexts are alive or
 * destroyed, what has been posted, and whether WM_QUIT is pending, and sends every departure from
 * documented behaviour to the RunReport as a finding. The constructor gathers the steps and makes
 * the driver the target of abuseWindowProcedure. warmUp must run before runSteps, because it
 * registers the classes and learns the programs' pixel format and the format count that the
 * argument makers use; tearDown comes last. The window procedure checks creation and destruction
 * messages against the model and sometimes runs a nested step, so the layer is also used
 * re-entrantly.
 */
#include "abuse_driver.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

namespace robustness {
namespace {

// The window procedure has no user data to reach the driver by.
AbuseDriver* activeDriver = nullptr;

// Messages that only the layer sends: a program that sends them itself only
// fools its own procedure, so the random messages leave them out.
bool isLifecycleMessage(UINT message) {
    // anyMessage draws again whenever this holds, so none of these four is ever returned as a
    // random message.
    return message == WM_NCCREATE || message == WM_CREATE || message == WM_DESTROY || message == WM_NCDESTROY;
}

// The request both programs make.
PIXELFORMATDESCRIPTOR programsRequest() {
    // Zero-initialised, so every field not set below, the stencil and accumulation bits among
    // them, stays 0.
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 32;
    request.cDepthBits = 16;
    request.iLayerType = PFD_MAIN_PLANE;
    return request;
}

// True when a modelled posted message would pass PeekMessageA's filter. A null filter takes any
// window, and the range 0 to 0 takes every message. With first above last, the range test fails
// for every message, so such a filter only matches through the 0 to 0 case.
bool inFilter(const PostedMessage& posted, HWND filter, UINT first, UINT last) {
    if (filter && posted.window != filter)
        return false;
    return (first == 0 && last == 0) || (posted.message >= first && posted.message <= last);
}

} // namespace

// Gives lower-case hex with a 0x prefix for findings: 255 gives "0xff" and 0 gives "0x0". 32
// characters hold the 16 digits of a 64-bit value with room to spare.
std::string hex(std::uintptr_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Every class registered in warmUp points here. With no driver set, messages go straight to
// DefWindowProcA, so a window that outlives the driver still gets default handling.
LRESULT CALLBACK abuseWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!activeDriver)
        return DefWindowProcA(window, message, wParam, lParam);
    return activeDriver->onMessage(window, message, wParam, lParam);
}

// Each add*Steps call appends weighted steps to steps_. totalWeight_ is their sum, which
// runOneStep draws below. The global holds whichever driver was constructed last.
AbuseDriver::AbuseDriver(std::uint64_t seed, RunReport& runReport) : random(seed), report(runReport) {
    addWindowSteps(steps_);
    addPixelFormatSteps(steps_);
    addContextSteps(steps_);
    addMessageSteps(steps_);
    addOtherSteps(steps_);
    addOutsideSteps(steps_);
    for (const Step& step : steps_)
        totalWeight_ += step.weight;
    activeDriver = this;
}

// Clears the global unconditionally, so from here on abuseWindowProcedure hands everything to
// DefWindowProcA.
AbuseDriver::~AbuseDriver() {
    activeDriver = nullptr;
}

// ---- the model --------------------------------------------------------------

WindowState* AbuseDriver::windowOf(std::uintptr_t handle) {
    // Linear search by integer value: arguments travel as uintptr_t, so a made-up or wrong-kind
    // value simply finds nothing and yields nullptr.
    for (WindowState& w : windows)
        if (reinterpret_cast<std::uintptr_t>(w.handle) == handle)
            return &w;
    return nullptr;
}

WindowState* AbuseDriver::windowOfDeviceContext(std::uintptr_t deviceContext) {
    for (WindowState& w : windows)
        if (reinterpret_cast<std::uintptr_t>(w.deviceContext) == deviceContext)
            return &w;
    return nullptr;
}

ContextState* AbuseDriver::contextOf(std::uintptr_t handle) {
    for (ContextState& c : contexts)
        if (reinterpret_cast<std::uintptr_t>(c.handle) == handle)
            return &c;
    return nullptr;
}

// Returns nullptr on an empty model. The argument makers test windows.empty() before calling, so
// they never dereference that.
WindowState* AbuseDriver::randomLiveWindow() {
    if (windows.empty())
        return nullptr;
    return &windows[static_cast<std::size_t>(random.between(0, static_cast<long>(windows.size()) - 1))];
}

// Called from WM_NCCREATE, before CreateWindowExA has returned, so the GetDC here tests that the
// handle is already usable during creation. The caption is copied into a std::string, and a null
// caption is stored as empty.
void AbuseDriver::noteWindowCreated(HWND window, const Creation& creation) {
    WindowState state;
    state.handle = window;
    state.caption = creation.caption ? creation.caption : "";
    clearLastError();
    state.deviceContext = GetDC(window);
    expect(state.deviceContext != nullptr, "GetDC failed inside WM_NCCREATE: the handle is not valid yet");
    windows.push_back(state);
}

// Called on WM_NCDESTROY, and from tearDown when DestroyWindow fails. A handle not in the model is
// ignored. The handle and its device context move to the stale lists that the argument makers draw
// "destroyed" values from. The window's entries leave postedQueue, so peekAndCheck no longer
// expects them.
void AbuseDriver::forgetWindow(HWND window) {
    auto it = std::find_if(windows.begin(), windows.end(),
                           [&](const WindowState& w) { return w.handle == window; });
    if (it == windows.end())
        return;
    if (currentDeviceContext && currentDeviceContext == it->deviceContext)
        currentDeviceContext = nullptr; // the context stays current, bound to nothing
    staleWindows.push_back(it->handle);
    if (it->deviceContext)
        staleDeviceContexts.push_back(it->deviceContext);
    postedQueue.erase(std::remove_if(postedQueue.begin(), postedQueue.end(),
                                     [&](const PostedMessage& p) { return p.window == window; }),
                      postedQueue.end());
    windows.erase(it);
}

// ---- arguments ----------------------------------------------------------------

HandleArgument AbuseDriver::madeUpHandle() {
    switch (random.between(0, 5)) {
    case 0:
        return {static_cast<std::uintptr_t>(random.between(1, 0xFFFF)), "made-up small value"};
    case 1:
        return {static_cast<std::uintptr_t>(random.next()), "made-up random value"};
    case 2: {
        // The layout of the layer's own handles: a kind, a generation, an index.
        std::uint64_t kind = static_cast<std::uint64_t>(random.between(0, 5));
        std::uint64_t generation = static_cast<std::uint64_t>(random.between(0, 4));
        std::uint64_t index = static_cast<std::uint64_t>(random.between(0, 12));
        // For example, kind 2, generation 1 and index 5 give 0x0002000000010005, a value laid out
        // like the layer's own handles as the comment above describes.
        return {static_cast<std::uintptr_t>((kind << 48) | (generation << 16) | index),
                "made-up handle-like value"};
    }
    case 3:
        // All bits set, the widest value a pointer-sized integer holds.
        return {static_cast<std::uintptr_t>(-1), "made-up -1"};
    case 4:
        return {reinterpret_cast<std::uintptr_t>(&windows), "made-up pointer into the test"};
    default:
        return {static_cast<std::uintptr_t>(0x00400000), "the module handle"};
    }
}

HandleArgument AbuseDriver::anyWindow() {
    // The rolls are thresholds on 0..99. With every list filled, 0-54 gives a live window, 55-69 a
    // destroyed one, 70-77 a device context, 78-81 a GL context, 82-94 a made-up value and 95-99
    // null. An empty list passes its range to the next branch: with no destroyed windows, roll 60
    // gives a device context instead.
    int roll = static_cast<int>(random.between(0, 99));
    if (roll < 55 && !windows.empty())
        return {reinterpret_cast<std::uintptr_t>(randomLiveWindow()->handle), "live window"};
    if (roll < 70 && !staleWindows.empty())
        return {reinterpret_cast<std::uintptr_t>(random.pick(staleWindows)), "destroyed window"};
    if (roll < 78 && !windows.empty())
        return {reinterpret_cast<std::uintptr_t>(randomLiveWindow()->deviceContext),
                "device context as a window"};
    if (roll < 82 && !contexts.empty())
        return {reinterpret_cast<std::uintptr_t>(random.pick(contexts).handle), "GL context as a window"};
    if (roll < 95)
        return madeUpHandle();
    return {0, "null"};
}

HandleArgument AbuseDriver::anyDeviceContext() {
    // Same scheme as anyWindow, with live device contexts taking 0-59 while any window lives.
    int roll = static_cast<int>(random.between(0, 99));
    if (roll < 60 && !windows.empty())
        return {reinterpret_cast<std::uintptr_t>(randomLiveWindow()->deviceContext), "live device context"};
    if (roll < 72 && !staleDeviceContexts.empty())
        return {reinterpret_cast<std::uintptr_t>(random.pick(staleDeviceContexts)),
                "device context of a destroyed window"};
    if (roll < 80 && !windows.empty())
        return {reinterpret_cast<std::uintptr_t>(randomLiveWindow()->handle), "window as a device context"};
    if (roll < 84 && !contexts.empty())
        return {reinterpret_cast<std::uintptr_t>(random.pick(contexts).handle),
                "GL context as a device context"};
    if (roll < 95)
        return madeUpHandle();
    return {0, "null"};
}

HandleArgument AbuseDriver::anyContext() {
    // Here made-up values take 82-96 and null only 97-99, and no branch offers a window handle.
    int roll = static_cast<int>(random.between(0, 99));
    if (roll < 55 && !contexts.empty())
        return {reinterpret_cast<std::uintptr_t>(random.pick(contexts).handle), "live GL context"};
    if (roll < 72 && !staleContexts.empty())
        return {reinterpret_cast<std::uintptr_t>(random.pick(staleContexts)), "deleted GL context"};
    if (roll < 82 && !windows.empty())
        return {reinterpret_cast<std::uintptr_t>(randomLiveWindow()->deviceContext),
                "device context as a GL context"};
    if (roll < 97)
        return madeUpHandle();
    return {0, "null"};
}

int AbuseDriver::anyPixelFormat() {
    // 0-39 gives the programs' format, 40-79 an index in 1..formatCount, and 80-99 one of seven
    // edge values such as 0, -1, one past the count and the int limits. All of this relies on
    // warmUp having set programsFormat and formatCount.
    int roll = static_cast<int>(random.between(0, 99));
    if (roll < 40)
        return programsFormat;
    if (roll < 80)
        return static_cast<int>(random.between(1, formatCount));
    return random.pick({0, -1, formatCount + 1, formatCount + 1000, 0x7FFFFFFF, static_cast<int>(0x80000000u),
                        static_cast<int>(random.between(-100000, 100000))});
}

UINT AbuseDriver::anyMessage() {
    for (;;) {
        UINT message = 0;
        // Case 4 gives four of case 0's messages a second chance, so they come up more often than
        // case 0 alone would make them.
        switch (random.between(0, 4)) {
        case 0:
            message = random.pick<UINT>({WM_NULL, WM_MOVE, WM_SIZE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS,
                                         WM_PAINT, WM_CLOSE, WM_QUIT, WM_SHOWWINDOW, WM_KEYDOWN, WM_KEYUP,
                                         WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR, WM_SYSCOMMAND});
            break;
        case 1:
            // WM_USER is 0x0400, so this spans 0x0400 through 0x7FFF.
            message = WM_USER + static_cast<UINT>(random.between(0, 0x7BFF));
            break;
        case 2:
            message = static_cast<UINT>(random.between(0, 0xFFFF));
            break;
        case 3:
            message = static_cast<UINT>(random.next());
            break;
        default:
            message = random.pick<UINT>({WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_KEYDOWN, WM_CLOSE});
            break;
        }
        if (!isLifecycleMessage(message))
            return message;
    }
}

std::uintptr_t AbuseDriver::anyParameter() {
    switch (random.between(0, 6)) {
    case 0:
        return 0;
    case 1:
        return static_cast<std::uintptr_t>(-1);
    case 2:
        return static_cast<std::uintptr_t>(random.between(0, 0xFF));
    case 3: // Alt+F4 as a system key message carries it, or the close command
        // For WM_SYSKEYDOWN, bit 29 of lParam is the context bit that is set while Alt is held,
        // and the low bits carry a repeat count of 1.
        return random.pick<std::uintptr_t>({VK_F4, SC_CLOSE, VK_ESCAPE, 1u << 29, (1u << 29) | 1u});
    case 4:
        return reinterpret_cast<std::uintptr_t>(&windows); // a pointer the layer must not follow
    default:
        return static_cast<std::uintptr_t>(random.next());
    }
}

// ---- checks -------------------------------------------------------------------

void AbuseDriver::trace(const std::string& call) {
    // Records the step number and the nesting depth, so a nested step run from onMessage can be
    // told apart from a top-level one.
    report.step(stepNumber_, depth, call);
}

void AbuseDriver::expect(bool condition, const std::string& what) {
    if (!condition)
        report.finding(what);
}

// A call passes only if it returned its failure value and GetLastError is one of the listed codes.
// For example, with errors {ERROR_INVALID_HANDLE}, a failure that left untouchedError is reported
// as "last error left unset, documented 6".
void AbuseDriver::expectRefused(const std::string& call, bool returnedFailureValue,
                                std::initializer_list<DWORD> errors) {
    if (!returnedFailureValue) {
        report.finding(call + ": succeeded, documented to fail");
        return;
    }
    // Read before any other call can overwrite the last error.
    DWORD error = GetLastError();
    if (std::find(errors.begin(), errors.end(), error) != errors.end())
        return;
    std::string documented;
    for (DWORD e : errors)
        documented += (documented.empty() ? "" : " or ") + std::to_string(e);
    report.finding(call + ": last error " +
                   (error == untouchedError ? std::string("left unset") : std::to_string(error)) +
                   ", documented " + documented);
}

// ---- messages -----------------------------------------------------------------

BOOL AbuseDriver::peekAndCheck(MSG& message, HWND filter, UINT first, UINT last, UINT remove) {
    // Reset, so a peek that finds nothing leaves no fields from an earlier message.
    message = MSG{};
    BOOL got = PeekMessageA(&message, filter, first, last, remove);
    // Filters whose meaning the layer leaves open (a reversed range) are not checked.
    bool checkable = first <= last;
    // The first modelled posted message the filter passes, which is the one PeekMessageA should
    // give before any other.
    auto waiting = std::find_if(postedQueue.begin(), postedQueue.end(),
                                [&](const PostedMessage& p) { return inFilter(p, filter, first, last); });
    if (!got) {
        if (checkable && waiting != postedQueue.end())
            report.finding("PeekMessageA found nothing, but message " + hex(waiting->message) +
                           " posted to " + hex(reinterpret_cast<std::uintptr_t>(waiting->window)) + " waits");
        // The range 0 to 0 also takes WM_QUIT. A pending WM_QUIT only counts as missed when no
        // posted message waits, because posted messages come before it. It is also only checked
        // without a window filter, because WM_QUIT belongs to no window.
        bool quitInRange = (first == 0 && last == 0) || (first <= WM_QUIT && WM_QUIT <= last);
        if (quitPending && quitInRange && !filter && waiting == postedQueue.end())
            report.finding("PeekMessageA did not give the pending WM_QUIT");
        return got;
    }
    // A thread WM_QUIT with a null hwnd is the one message allowed past a window filter.
    if (filter && message.hwnd != filter && !(message.message == WM_QUIT && !message.hwnd))
        report.finding("PeekMessageA gave a message for " +
                       hex(reinterpret_cast<std::uintptr_t>(message.hwnd)) + " to a filter for " +
                       hex(reinterpret_cast<std::uintptr_t>(filter)));
    // Matches on all four fields, so of two identical posts the first copy is the one taken.
    auto same = std::find_if(postedQueue.begin(), postedQueue.end(), [&](const PostedMessage& p) {
        return p.window == message.hwnd && p.message == message.message && p.wParam == message.wParam &&
               p.lParam == message.lParam;
    });
    if (same != postedQueue.end()) {
        // A match that is not the first waiting message means a later post overtook an earlier
        // one.
        if (checkable && same != waiting)
            report.finding("PeekMessageA gave posted message " + hex(message.message) + " before message " +
                           hex(waiting->message) + ", posted earlier");
        // Without PM_REMOVE the model is left as it is, so a later peek can match the same entry
        // again.
        if (remove & PM_REMOVE)
            postedQueue.erase(same);
        return got;
    }
    // Messages the driver did not post: key messages come from the server or TranslateMessage and
    // are accepted, a thread WM_QUIT is checked against quitCode, and anything else is a finding.
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
        // Key input from the server, or a character TranslateMessage made.
        break;
    case WM_QUIT:
        if (message.hwnd == nullptr) {
            expect(quitPending, "PeekMessageA gave a WM_QUIT nobody posted");
            expect(static_cast<int>(message.wParam) == quitCode,
                   "WM_QUIT carries " + std::to_string(static_cast<int>(message.wParam)) + ", posted with " +
                       std::to_string(quitCode));
            if (checkable)
                expect(waiting == postedQueue.end(), "WM_QUIT came before a message posted earlier");
            if (remove & PM_REMOVE)
                quitPending = false;
            break;
        }
        // A WM_QUIT addressed to a window falls through to the finding below.
        [[fallthrough]];
    default:
        report.finding("PeekMessageA gave message " + hex(message.message) + " for " +
                       hex(reinterpret_cast<std::uintptr_t>(message.hwnd)) + ", which nobody posted");
    }
    return got;
}

// Stops after limit messages or at the first empty peek. WM_QUIT is taken off the queue but not
// dispatched, and the loop carries on after it.
void AbuseDriver::pumpMessages(int limit) {
    MSG message;
    for (int i = 0; i < limit && peekAndCheck(message, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (message.message == WM_QUIT)
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void AbuseDriver::checkCreateStruct(HWND window, UINT message, LPARAM lParam) {
    // The creation parameter is the address of a Creation in progress; it is
    // only followed once found among them.
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    if (!create) {
        report.finding("no CREATESTRUCT with " + hex(message));
        return;
    }
    // The pointer is only compared here; it is dereferenced only after it has been found in
    // creations.
    auto* creation = static_cast<Creation*>(create->lpCreateParams);
    if (std::find(creations.begin(), creations.end(), creation) == creations.end()) {
        report.finding("CREATESTRUCT with " + hex(message) + " lost the creation parameter");
        return;
    }
    // Nested CreateWindowExA calls stack on creations, so WM_NCCREATE must belong to the innermost
    // Creation and arrive only once. seen records the window so the matching WM_CREATE can be
    // checked.
    if (message == WM_NCCREATE) {
        if (creation != creations.back() || creation->seen)
            report.finding("WM_NCCREATE for a creation that already had one");
        creation->seen = window;
    } else if (creation->seen != window) {
        report.finding("WM_CREATE for another window than WM_NCCREATE");
    }
    // A default position or size (CW_USEDEFAULT in x or in the width) is
    // resolved by then; everything else arrives as it was passed.
    bool positionGiven = creation->x != CW_USEDEFAULT, sizeGiven = creation->width != CW_USEDEFAULT;
    // lpszName and lpszClass are compared as pointers, so the check requires the very strings
    // passed to CreateWindowExA.
    expect((!positionGiven || (create->x == creation->x && create->y == creation->y)) &&
               (!sizeGiven || (create->cx == creation->width && create->cy == creation->height)) &&
               static_cast<DWORD>(create->style) == creation->style &&
               create->lpszName == creation->caption && create->lpszClass == creation->className,
           "CREATESTRUCT of " + hex(message) + " does not carry CreateWindowExA's arguments");
}

LRESULT AbuseDriver::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only the first message the procedure sees while a delivery is expected is compared with what
    // was sent. Setting arrived keeps later messages, nested ones included, from being checked as
    // well.
    if (expectedDelivery.active && !expectedDelivery.arrived) {
        expectedDelivery.arrived = true;
        expect(window == expectedDelivery.window && message == expectedDelivery.message &&
                   wParam == expectedDelivery.wParam && lParam == expectedDelivery.lParam,
               "SendMessageA delivered " + hex(message) + " (" + hex(wParam) + ", " +
                   hex(static_cast<std::uintptr_t>(lParam)) + ") instead of what was sent");
    }
    switch (message) {
    case WM_NCCREATE: {
        // With no Creation to check against, the window is not recorded.
        if (creations.empty()) {
            report.finding("WM_NCCREATE outside CreateWindowExA");
            break;
        }
        checkCreateStruct(window, message, lParam);
        // Recorded even when it is refused just below, so the model holds the window until
        // forgetWindow drops it.
        noteWindowCreated(window, *creations.back());
        // Returning FALSE from WM_NCCREATE, or -1 from WM_CREATE, is how a window procedure makes
        // CreateWindowExA fail.
        if (creations.back()->refuseAt == WM_NCCREATE)
            return FALSE;
        break;
    }
    case WM_CREATE:
        checkCreateStruct(window, message, lParam);
        // Every Creation is scanned, since the window may belong to an outer one while nested
        // creations are under way.
        for (Creation* creation : creations)
            if (creation->seen == window && creation->refuseAt == WM_CREATE)
                return -1;
        break;
    case WM_DESTROY:
        // destroying marks that WM_DESTROY has been seen; the window stays in the model until
        // WM_NCDESTROY.
        if (WindowState* state = windowOf(reinterpret_cast<std::uintptr_t>(window))) {
            expect(!state->destroying, "a second WM_DESTROY");
            state->destroying = true;
        } else {
            report.finding("WM_DESTROY for a window that is not alive");
        }
        break;
    case WM_NCDESTROY:
        if (!windowOf(reinterpret_cast<std::uintptr_t>(window)))
            report.finding("WM_NCDESTROY for a window that is not alive");
        // Returns without DefWindowProcA and without the nested step below, so no random call runs
        // for a window already dropped from the model.
        forgetWindow(window);
        return 0;
    default:
        break;
    }
    // Now and then the procedure makes calls of its own, as programs do from
    // their messages: re-entrant use of the layer in the middle of its work.
    if (mischief && depth == 0 && random.percent(8)) {
        ++depth;
        ++nestedSteps;
        runOneStep();
        --depth;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// ---- the run -----------------------------------------------------------------

void AbuseDriver::warmUp() {
    // Off, so no nested random steps run before the classes and formats exist.
    mischief = false;
    trace("warm-up: classes, a window, its pixel format and context");
    for (const char* name : {"abuse-plain", "abuse-owndc", "abuse-redraw"}) {
        WNDCLASSA windowClass{};
        windowClass.style = name[7] == 'o' ? CS_OWNDC : CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = abuseWindowProcedure;
        windowClass.lpszClassName = name;
        ATOM atom = RegisterClassA(&windowClass);
        expect(atom != 0, std::string("RegisterClassA ") + name + " failed");
        classNames.push_back(name);
        classAtoms.push_back(atom);
    }

    // Kept in a local, so its c_str stays valid through CreateWindowExA while creation holds its
    // address.
    std::string caption = nextCaption();
    Creation creation;
    creation.style = WS_POPUP;
    creation.width = creation.height = 64;
    creation.caption = caption.c_str();
    creation.className = classNames.front().c_str();
    // The Creation lives on this stack frame. It is pushed just before CreateWindowExA and popped
    // right after, so onMessage reads it only while it is alive.
    creations.push_back(&creation);
    HWND window = CreateWindowExA(0, creation.className, creation.caption, creation.style, 0, 0, 64, 64,
                                  nullptr, nullptr, nullptr, &creation);
    creations.pop_back();
    expect(window != nullptr, "the first window was not created");
    if (!window)
        return;
    HDC deviceContext = GetDC(window);
    PIXELFORMATDESCRIPTOR request = programsRequest();
    // anyPixelFormat draws on both values. DescribePixelFormat with no buffer returns the highest
    // format index.
    programsFormat = ChoosePixelFormat(deviceContext, &request);
    formatCount = DescribePixelFormat(deviceContext, 1, 0, nullptr);
    expect(programsFormat > 0 && formatCount >= programsFormat, "no pixel format for the programs' request");
    // formatDrawsRgbaToWindow[format - 1] is true when that format is RGBA and can both draw to a
    // window and support OpenGL.
    for (int format = 1; format <= formatCount; ++format) {
        PIXELFORMATDESCRIPTOR described{};
        DescribePixelFormat(deviceContext, format, sizeof described, &described);
        DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
        formatDrawsRgbaToWindow.push_back(described.iPixelType == PFD_TYPE_RGBA &&
                                          (described.dwFlags & needed) == needed);
    }
    expect(SetPixelFormat(deviceContext, programsFormat, &request), "SetPixelFormat failed in the warm-up");
    ShowWindow(window, SW_SHOW);
    HGLRC context = wglCreateContext(deviceContext);
    expect(context && wglMakeCurrent(deviceContext, context), "no current context in the warm-up");
    glClear(GL_COLOR_BUFFER_BIT);
    SwapBuffers(deviceContext);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    DestroyWindow(window);
    // The window's WM_NCDESTROY runs forgetWindow, so once the queue has been pumped the model
    // must be empty.
    pumpMessages(1000);
    expect(windows.empty(), "the warm-up window outlived DestroyWindow");
    // Kept as a deleted context, so anyContext can offer it and tearDown checks that deleting it
    // again is refused.
    staleContexts.push_back(context);
    mischief = true;
}

void AbuseDriver::runOneStep() {
    // Weighted pick. With weights 3, 5 and 2 (total 10), roll 6 passes the first step (6 ≥ 3, so
    // roll becomes 3) and picks the second (3 < 5). stepNumber_ counts every step run, nested ones
    // included.
    int roll = static_cast<int>(random.between(0, totalWeight_ - 1));
    for (const Step& step : steps_) {
        if (roll < step.weight) {
            ++stepNumber_;
            step.run(*this);
            return;
        }
        roll -= step.weight;
    }
}

void AbuseDriver::runSteps(long count) {
    for (long i = 0; i < count; ++i)
        runOneStep();
}

void AbuseDriver::tearDown() {
    // Off, so destroying the windows does not set off random steps.
    mischief = false;
    ++stepNumber_;
    trace("tear-down: release the context, delete contexts, destroy windows");
    // Pumped first, so queued messages are handled before the context is released and anything is
    // destroyed.
    pumpMessages(10000);
    expect(wglMakeCurrent(nullptr, nullptr), "wglMakeCurrent(NULL, NULL) failed");
    expect(wglGetCurrentContext() == nullptr, "a context is still current after its release");
    currentContext = nullptr;
    currentDeviceContext = nullptr;
    // Deleted back to front, each moving to staleContexts for the final check.
    while (!contexts.empty()) {
        HGLRC context = contexts.back().handle;
        contexts.pop_back();
        expect(wglDeleteContext(context), "wglDeleteContext of a live context failed");
        staleContexts.push_back(context);
    }
    // The loop relies on WM_NCDESTROY calling forgetWindow to remove windows.back(). When
    // DestroyWindow fails, forgetWindow is called directly, so the loop cannot spin on the same
    // handle.
    while (!windows.empty()) {
        HWND window = windows.back().handle;
        if (!DestroyWindow(window)) {
            report.finding("DestroyWindow of a live window failed");
            forgetWindow(window);
        }
    }
    pumpMessages(10000);
    for (HWND window : staleWindows)
        expect(!IsWindow(window),
               "a destroyed window " + hex(reinterpret_cast<std::uintptr_t>(window)) + " is alive");
    // Every deleted context, the warm-up one included, must now be refused with
    // ERROR_INVALID_HANDLE.
    for (HGLRC context : staleContexts) {
        clearLastError();
        expectRefused("wglDeleteContext(deleted context) at the end", !wglDeleteContext(context),
                      {ERROR_INVALID_HANDLE});
    }
}

} // namespace robustness
