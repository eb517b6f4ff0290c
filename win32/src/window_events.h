// What a display backend reports of a window; the core turns it into the
// window's messages, by the same rules for every display system.
#pragma once

#include "objects.h"

namespace win32 {

// A key pressed or released, named as both display systems name keys: the
// keysym of the key's unshifted level (the X keysym numbering, which
// xkbcommon shares) and the keycode (the kernel's key code + 8).
struct KeyChange {
    unsigned long keysym = 0;
    unsigned keycode = 0;
    bool pressed = false;
    bool altHeld = false; // Alt was already held
};

// The client area now has this size (sent as WM_SIZE when it really changed,
// unless the window is minimised).
void reportClientSize(WindowRecord& window, int width, int height);
// The window was minimised or restored. A backend reports a window
// minimised only while the display does not show it: whenever it is shown
// with a nonzero client size, the program has had the WM_SIZE of that size,
// whatever the window manager (alive, ended or replaced) left in its records.
void reportMinimized(WindowRecord& window, bool minimized);
// The user or the window manager asked the window to close.
void reportCloseRequest(WindowRecord& window);
void reportKey(WindowRecord& window, const KeyChange& key);
// Someone else destroyed the native window: the window closes and ends. The
// backend has already forgotten the native window, so ending it sends no
// request for it.
void reportSurfaceDestroyed(WindowRecord& window);

// The live window whose surface the predicate accepts, or null.
template <typename Accept> WindowRecord* findWindowBySurface(Accept accept) {
    WindowRecord* found = nullptr;
    windowTable().forEach([&](WindowRecord& record) {
        if (!found && record.surface && accept(*record.surface))
            found = &record;
    });
    return found;
}

} // namespace win32
