// X events into the core's window events: a new size of the X window
// (ConfigureNotify), minimising and restoring (the window manager's WM_STATE
// and whether the server shows the window, see followMinimizedState), the
// window manager's close request (WM_DELETE_WINDOW), keys, and the X window
// destroyed by another client.
#include "window_events.h"
#include "x11_backend.h"

#include <X11/XKBlib.h>

namespace win32 {
namespace {

void readWindowState(WindowRecord& window) {
    Display* d = display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ErrorTrap trap;
    int status = XGetWindowProperty(d, xWindowOf(window), atoms().wmState, 0, 2, False, atoms().wmState,
                                    &type, &format, &count, &after, &data);
    bool ok = trap.finish() == 0 && status == Success && data && type == atoms().wmState && format == 32 &&
              count >= 1;
    long state = ok ? reinterpret_cast<long*>(data)[0] : WithdrawnState;
    if (data)
        XFree(data);
    x11Surface(window).iconic = state == IconicState;
}

// Whether the server shows the window: it and every window above it mapped.
bool isViewable(WindowRecord& window) {
    XWindowAttributes attributes;
    ErrorTrap trap;
    Status got = XGetWindowAttributes(display(), xWindowOf(window), &attributes);
    return trap.finish() == 0 && got && attributes.map_state == IsViewable;
}

// The window is minimised while its WM_STATE says Iconic and the server does
// not show it. Whenever the server shows it, it is not minimised, whatever
// WM_STATE says: a window manager that ends maps its windows back on the root
// and may leave WM_STATE at Iconic, and any client can write WM_STATE. So a
// viewable window has always had the WM_SIZE of its client size. The server
// is asked (one round trip) only while WM_STATE says Iconic.
void followMinimizedState(WindowRecord& window) {
    reportMinimized(window, x11Surface(window).iconic && !isViewable(window));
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
    case ConfigureNotify: {
        // A minimised window that the server shows at a new size is restored
        // at it. Only a window that was not minimised hears of the size at
        // once, and its procedure may end it then: the record is read first.
        bool minimized = window->minimized;
        reportClientSize(*window, event.xconfigure.width, event.xconfigure.height);
        if (minimized)
            followMinimizedState(*window);
        return;
    }
    case MapNotify:
        x11Surface(*window).viewable = true;
        followMinimizedState(*window);
        return;
    case UnmapNotify:
        x11Surface(*window).viewable = false;
        followMinimizedState(*window);
        return;
    case ReparentNotify:
        // The frame going (its window manager ended) can leave the window shown.
        followMinimizedState(*window);
        return;
    case PropertyNotify:
        if (event.xproperty.atom == atoms().wmState) {
            readWindowState(*window);
            followMinimizedState(*window);
        }
        return;
    case ClientMessage:
        if (event.xclient.message_type == atoms().wmProtocols && event.xclient.format == 32 &&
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
