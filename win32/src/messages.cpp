// The thread's message queue: PeekMessageA, TranslateMessage,
// DispatchMessageA, DefWindowProcA, SendMessageA, PostMessageA and
// PostQuitMessage.
//
// As on the platform, sent messages are delivered at once and posted ones
// wait. PeekMessageA never waits: it has the display backend read what the
// display has already sent, which delivers the sent messages among it (see
// window_events.cpp) and queues the input, and then removes at most one
// message: posted messages first, then input, each first in first out, and
// WM_QUIT only once neither is left. So a message a procedure posts while
// handling a key comes before the input that was already waiting. Painting, mouse input and focus messages
// are left out: the programs redraw continuously and use neither.
#include "layer.h"

#include <deque>

namespace win32 {
namespace {

struct MessageQueue {
    std::deque<MSG> posted;
    std::deque<MSG> input;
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

namespace {

void queueMessage(std::deque<MSG>& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG queued{};
    queued.hwnd = window;
    queued.message = message;
    queued.wParam = wParam;
    queued.lParam = lParam;
    queued.time = GetTickCount();
    queue.push_back(queued);
}

// Takes out the first message of the queue that matches, if any.
bool takeFirst(MessageQueue& queue, std::deque<MSG>& messages, MSG& taken, HWND window, UINT first, UINT last,
               UINT remove) {
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        if (!matches(*it, window, first, last))
            continue;
        taken = *it;
        if (remove & PM_REMOVE) {
            followKeyState(queue, *it);
            messages.erase(it);
        }
        return true;
    }
    return false;
}

} // namespace

void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    queueMessage(threadQueue().posted, window, message, wParam, lParam);
}

void postInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    queueMessage(threadQueue().input, window, message, wParam, lParam);
}

void dropQueuedMessagesFor(HWND window) {
    for (std::deque<MSG>* messages : {&threadQueue().posted, &threadQueue().input})
        for (auto it = messages->begin(); it != messages->end();)
            it = it->hwnd == window ? messages->erase(it) : it + 1;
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
    if (takeFirst(queue, queue.posted, *lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg) ||
        takeFirst(queue, queue.input, *lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg))
        return TRUE;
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
    // Posted, so the character comes ahead of the input still waiting.
    MSG translated = *lpMsg;
    translated.message = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    translated.wParam = character;
    queue.posted.push_back(translated);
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
