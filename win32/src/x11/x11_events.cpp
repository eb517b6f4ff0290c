// X events into the core's window events: a new size of the X window
// (ConfigureNotify), minimising and restoring (the window manager's WM_STATE),
// the window manager's close request (WM_DELETE_WINDOW), keys, and the X
// window destroyed by another client. Map and unmap only mark the window
// viewable, which focusing needs.
#include "window_events.h"
#include "x11_backend.h"

#include <X11/XKBlib.h>

namespace win32 {
namespace {

void followWindowState(WindowRecord& window) {
    Display* d = display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ErrorTrap trap;
    int status = XGetWindowProperty(d, xWindowOf(window), atoms().wmState, 0, 2, False, atoms().wmState,
                                    &type, &format, &count, &after, &data);
    bool ok = trap.finish() == 0 && status == Success && data && count >= 1 && format == 32;
    long state = ok ? reinterpret_cast<long*>(data)[0] : WithdrawnState;
    if (data)
        XFree(data);
    if (state == IconicState)
        reportMinimized(window, true);
    else if (state == NormalState)
        reportMinimized(window, false);
}

KeyChange keyChange(const XKeyEvent& key, bool pressed) {
    KeyChange change;
    change.keysym = XkbKeycodeToKeysym(key.display, static_cast<KeyCode>(key.keycode), 0, 0);
    change.keycode = key.keycode;
    change.pressed = pressed;
    change.altHeld = (key.state & Mod1Mask) != 0;
    return change;
}

} // namespace

void translateXEvent(const XEvent& event) {
    WindowRecord* window = findWindowOfXWindow(event.xany.window);
    if (!window || window->destroying)
        return;
    switch (event.type) {
    case ConfigureNotify:
        reportClientSize(*window, event.xconfigure.width, event.xconfigure.height);
        return;
    case MapNotify:
        x11Surface(*window).viewable = true;
        return;
    case UnmapNotify:
        x11Surface(*window).viewable = false;
        return;
    case PropertyNotify:
        if (event.xproperty.atom == atoms().wmState)
            followWindowState(*window);
        return;
    case ClientMessage:
        if (event.xclient.message_type == atoms().wmProtocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == atoms().wmDeleteWindow)
            reportCloseRequest(*window);
        return;
    case KeyPress:
    case KeyRelease:
        reportKey(*window, keyChange(event.xkey, event.type == KeyPress));
        return;
    case DestroyNotify:
        if (event.xdestroywindow.window == x11Surface(*window).xWindow) {
            x11Surface(*window).xWindow = 0;
            x11Surface(*window).lost = true;
            reportSurfaceDestroyed(*window);
        }
        return;
    default:
        return;
    }
}

void X11Backend::pollEvents() {
    Display* d = openedDisplay();
    if (!d)
        return;
    // Only what has already arrived: XPending reads without blocking.
    while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        translateXEvent(event);
    }
}

} // namespace win32
