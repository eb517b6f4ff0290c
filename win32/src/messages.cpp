// The thread's message queue: PeekMessageA, TranslateMessage,
// DispatchMessageA, DefWindowProcA, SendMessageA, PostMessageA and
// PostQuitMessage.
//
// As on the platform, sent messages are delivered at once and posted ones
// wait. PeekMessageA never waits: it has the display backend read what the
// display has already sent, which delivers the sent messages among it (see
// window_events.cpp) and queues the input, and then removes at most one
// message: posted and input messages first in first out, WM_QUIT only once
// none is left. Painting, mouse input and focus messages are left out: the
// programs redraw continuously and use neither.
#include "layer.h"

#include <deque>

namespace win32 {
namespace {

struct MessageQueue {
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    bool keyState[256] = {}; // keys as the messages removed so far leave them
};

MessageQueue& threadQueue() {
    thread_local MessageQueue queue;
    return queue;
}

bool matches(const MSG& message, HWND window, UINT first, UINT last) {
    if (window && message.hwnd != window)
        return false;
    if (first == 0 && last == 0)
        return true;
    return message.message >= first && message.message <= last;
}

// The key state that TranslateMessage reads follows the messages as they are
// removed, not the key events as they are read: a key message translated later
// than it was queued still sees the modifiers held when it was pressed.
void followKeyState(MessageQueue& queue, const MSG& message) {
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        queue.keyState[message.wParam & 0xFF] = true;
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        queue.keyState[message.wParam & 0xFF] = false;
        return;
    default:
        return;
    }
}

} // namespace

LRESULT sendMessage(WindowRecord& window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC procedure = window.windowClass.windowProc;
    return procedure ? procedure(window.handle, message, wParam, lParam)
                     : DefWindowProcA(window.handle, message, wParam, lParam);
}

void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG posted{};
    posted.hwnd = window;
    posted.message = message;
    posted.wParam = wParam;
    posted.lParam = lParam;
    posted.time = GetTickCount();
    threadQueue().posted.push_back(posted);
}

void dropQueuedMessagesFor(HWND window) {
    std::deque<MSG>& posted = threadQueue().posted;
    for (auto it = posted.begin(); it != posted.end();)
        it = it->hwnd == window ? posted.erase(it) : it + 1;
}

} // namespace win32

using namespace win32;

extern "C" {

BOOL WINAPI PeekMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    actOnPendingSignal();
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (DisplayBackend* backend = openedDisplayBackend())
        backend->pollEvents();
    MessageQueue& queue = threadQueue();
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!matches(*it, hWnd, wMsgFilterMin, wMsgFilterMax))
            continue;
        *lpMsg = *it;
        if (wRemoveMsg & PM_REMOVE) {
            followKeyState(queue, *it);
            queue.posted.erase(it);
        }
        return TRUE;
    }
    // WM_QUIT is retrieved whatever message range the caller filters on.
    if (queue.quitPosted) {
        *lpMsg = MSG{};
        lpMsg->message = WM_QUIT;
        lpMsg->wParam = static_cast<WPARAM>(queue.quitCode);
        lpMsg->time = GetTickCount();
        if (wRemoveMsg & PM_REMOVE)
            queue.quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN))
        return FALSE;
    MessageQueue& queue = threadQueue();
    UINT character =
        characterFromVirtualKey(static_cast<UINT>(lpMsg->wParam & 0xFF), queue.keyState[VK_SHIFT]);
    if (character == 0)
        return FALSE;
    // The character follows its key at once, ahead of later input.
    MSG translated = *lpMsg;
    translated.message = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    translated.wParam = character;
    queue.posted.push_front(translated);
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!lpMsg->hwnd)
        return 0;
    WindowRecord* window = findWindow(lpMsg->hwnd);
    return window ? sendMessage(*window, lpMsg->message, lpMsg->wParam, lpMsg->lParam) : 0;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowRecord* window = findWindow(hWnd);
    return window ? sendMessage(*window, Msg, wParam, lParam) : 0;
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd && !findWindow(hWnd))
        return FALSE;
    postMessage(hWnd, Msg, wParam, lParam);
    return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode) {
    MessageQueue& queue = threadQueue();
    queue.quitPosted = true;
    queue.quitCode = nExitCode;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & altHeldBit))
            SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

} // extern "C"
