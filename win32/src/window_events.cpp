// The messages a display backend's reports become: WM_SIZE (sent) for a new
// client size and for minimising and restoring, WM_CLOSE (sent) for a close
// request, WM_KEYDOWN/WM_KEYUP (posted, and their WM_SYS forms while Alt is
// held or for F10) for keys, and the end of a window that someone else
// destroyed.
#include "window_events.h"
#include "layer.h"

namespace win32 {
namespace {

constexpr LPARAM previousStateBit = 1 << 30;
constexpr LPARAM transitionBit = static_cast<LPARAM>(1u << 31);
constexpr LPARAM extendedBit = 1 << 24;

// Keys as the reports read so far leave them (TranslateMessage reads the
// state as the removed messages leave it, which the queue keeps).
bool& keyDown(UINT virtualKey) {
    thread_local bool down[256] = {};
    return down[virtualKey & 0xFF];
}

void sendSize(WindowRecord& window, WPARAM kind, int width, int height) {
    sendMessage(window, WM_SIZE, kind, MAKELPARAM(width, height));
}

} // namespace

void reportClientSize(WindowRecord& window, int width, int height) {
    if (window.destroying || (width == window.clientWidth && height == window.clientHeight))
        return;
    window.clientWidth = width;
    window.clientHeight = height;
    // A minimised window hears of its new size when it is restored, a window
    // never shown when it is first shown.
    if (!window.minimized && !window.sizePending)
        sendSize(window, SIZE_RESTORED, width, height);
}

void reportMinimized(WindowRecord& window, bool minimized) {
    if (window.destroying || minimized == window.minimized)
        return;
    window.minimized = minimized;
    if (minimized)
        sendSize(window, SIZE_MINIMIZED, 0, 0);
    else
        sendSize(window, SIZE_RESTORED, window.clientWidth, window.clientHeight);
}

void reportCloseRequest(WindowRecord& window) {
    if (!window.destroying)
        sendMessage(window, WM_CLOSE, 0, 0);
}

void reportKey(WindowRecord& window, const KeyChange& key) {
    UINT virtualKey = virtualKeyFromKeysym(key.keysym);
    if (window.destroying || virtualKey == 0)
        return;
    bool wasDown = keyDown(virtualKey);
    keyDown(virtualKey) = key.pressed;

    LPARAM lParam = 1 | (static_cast<LPARAM>((key.keycode - 8) & 0xFF) << 16);
    if (isExtendedKey(virtualKey, key.keysym))
        lParam |= extendedBit;
    bool alt = key.altHeld || (key.pressed && virtualKey == VK_MENU);
    if (alt)
        lParam |= altHeldBit;
    if (!key.pressed || wasDown)
        lParam |= previousStateBit;
    if (!key.pressed)
        lParam |= transitionBit;
    bool system = alt || virtualKey == VK_F10;
    UINT message = key.pressed ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    postInput(window.handle, message, virtualKey, lParam);
}

void reportSurfaceDestroyed(WindowRecord& window) {
    if (window.destroying)
        return;
    // The program is asked to close, as a user would, and the window ends
    // whatever its procedure does.
    HWND handle = window.handle;
    sendMessage(window, WM_CLOSE, 0, 0);
    if (IsWindow(handle))
        DestroyWindow(handle);
}

} // namespace win32
