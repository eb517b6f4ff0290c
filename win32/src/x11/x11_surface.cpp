// Windows on X11: each window's X window, made hidden with the client size
// once its visual is known (X fixes a window's visual when it is made, the
// platform only at SetPixelFormat): at SetPixelFormat, or with the default
// visual at the first call that needs it before then, which a format set
// later replaces. Mapped with a bounded wait, iconified through the window
// manager, and focused only when viewable. WS_POPUP windows ask the window
// manager for no decorations.
//
// Window position: honoured for pop-ups and for windows given one; a framed
// window with CW_USEDEFAULT is placed by the window manager.
#include "window_events.h"
#include "x11_backend.h"

#include <X11/Xatom.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <string>

namespace win32 {
namespace {

constexpr int showTimeoutMs = 2000;
constexpr long eventMask = StructureNotifyMask | KeyPressMask | KeyReleaseMask | PropertyChangeMask;

void setWindowProperties(Display* d, const WindowRecord& window, ::Window xWindow) {
    setTopLevelProperties(d, xWindow, window.caption);

    XClassHint classHint;
    classHint.res_name = program_invocation_short_name;
    classHint.res_class = const_cast<char*>(window.windowClass.name.c_str());
    XSetClassHint(d, xWindow, &classHint);

    XSizeHints sizeHints{};
    if (window.placedByUser) {
        sizeHints.flags = USPosition | PPosition;
        sizeHints.x = window.x;
        sizeHints.y = window.y;
    }
    XSetWMNormalHints(d, xWindow, &sizeHints);

    if (window.style & WS_POPUP) {
        // Motif hints: decorations flag set, no decorations.
        long motif[5] = {2, 0, 0, 0, 0};
        Atom hints = atoms().motifWmHints;
        XChangeProperty(d, xWindow, hints, hints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(motif), 5);
    }
}

} // namespace

X11Surface& x11Surface(WindowRecord& window) {
    return static_cast<X11Surface&>(*window.surface);
}

::Window xWindowOf(WindowRecord& window) {
    if (!window.surface)
        return 0;
    X11Surface& surface = x11Surface(window);
    if (!surface.xWindow && !surface.lost) {
        Display* d = display();
        int screen = DefaultScreen(d);
        Visual* visual = DefaultVisual(d, screen);
        createXWindow(window, visual, DefaultDepth(d, screen), XVisualIDFromVisual(visual));
    }
    return surface.xWindow;
}

WindowRecord* findWindowOfXWindow(::Window xWindow) {
    if (!xWindow)
        return nullptr;
    return findWindowBySurface(
        [xWindow](Surface& surface) { return static_cast<X11Surface&>(surface).xWindow == xWindow; });
}

// Creates the X window of a record for the given visual; on success the
// record's surface holds it and the previous X window (if any) is the caller's.
//
// The server's answer is not waited for, which would cost a round trip: it
// refuses a window with a visual and colormap of its own list only when out of
// memory, and then the first call that draws to the window (wglMakeCurrent,
// whose error trap sees the missing drawable) fails instead of SetPixelFormat.
bool createXWindow(WindowRecord& window, Visual* visual, int depth, VisualID visualId) {
    Display* d = display();
    int screen = DefaultScreen(d);
    ::Window root = RootWindow(d, screen);
    bool defaultVisual = visual == DefaultVisual(d, screen);

    Colormap colormap =
        defaultVisual ? DefaultColormap(d, screen) : XCreateColormap(d, root, visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = colormap;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;
    attributes.event_mask = eventMask;
    ::Window xWindow =
        XCreateWindow(d, root, window.x, window.y, static_cast<unsigned>(std::max(1, window.clientWidth)),
                      static_cast<unsigned>(std::max(1, window.clientHeight)), 0, depth, InputOutput, visual,
                      CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
    if (!xWindow) {
        noteFailureReason("Xlib gave no id for a new X window");
        if (!defaultVisual)
            XFreeColormap(d, colormap);
        return false;
    }
    X11Surface& surface = x11Surface(window);
    surface.xWindow = xWindow;
    surface.colormap = defaultVisual ? 0 : colormap;
    surface.visual = visualId;
    setWindowProperties(d, window, xWindow);
    return true;
}

void destroyXWindow(const X11Surface& surface) {
    Display* d = openedDisplay();
    if (!d)
        return;
    if (surface.xWindow)
        XDestroyWindow(d, surface.xWindow);
    if (surface.colormap)
        XFreeColormap(d, surface.colormap);
    XFlush(d);
}

// Waits, within a bound, until the server reports the window mapped.
void awaitMapped(WindowRecord& window) {
    Display* d = display();
    X11Surface& surface = x11Surface(window);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(showTimeoutMs);
    XEvent event;
    for (;;) {
        if (XCheckTypedWindowEvent(d, surface.xWindow, MapNotify, &event)) {
            surface.viewable = true;
            return;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

bool useVisual(WindowRecord& window, const XVisualInfo& visual) {
    X11Surface& surface = x11Surface(window);
    if (surface.lost)
        return false;
    if (!surface.xWindow)
        return createXWindow(window, visual.visual, visual.depth, visual.visualid);
    if (surface.visual == visual.visualid)
        return true;
    X11Surface previous = surface;
    if (!createXWindow(window, visual.visual, visual.depth, visual.visualid))
        return false;
    destroyXWindow(previous);
    surface.viewable = false;
    if (window.shown) {
        XMapWindow(display(), surface.xWindow);
        awaitMapped(window);
    }
    return true;
}

// No X request: the X window waits for its visual (see xWindowOf and useVisual).
bool X11Backend::createSurface(WindowRecord& window) {
    window.surface = std::make_unique<X11Surface>();
    return true;
}

void X11Backend::destroySurface(WindowRecord& window) {
    if (!window.surface)
        return;
    X11Surface& surface = x11Surface(window);
    if (!surface.xWindow && !surface.colormap)
        return; // never made, or already gone
    destroyXWindow(surface);
    surface.xWindow = 0;
    surface.colormap = 0;
    surface.lost = true;
    if (Display* d = openedDisplay())
        XSync(d, False);
}

void X11Backend::showSurface(WindowRecord& window) {
    ::Window xWindow = xWindowOf(window);
    if (!xWindow)
        return;
    XMapWindow(display(), xWindow);
    awaitMapped(window);
}

void X11Backend::hideSurface(WindowRecord& window) {
    ::Window xWindow = x11Surface(window).xWindow;
    if (!xWindow)
        return; // never shown
    Display* d = display();
    XUnmapWindow(d, xWindow);
    XFlush(d);
}

void X11Backend::minimizeSurface(WindowRecord& window) {
    ::Window xWindow = xWindowOf(window);
    if (!xWindow)
        return;
    // The ICCCM request XIconifyWindow sends, with the atom already interned.
    Display* d = display();
    XEvent change{};
    change.xclient.type = ClientMessage;
    change.xclient.window = xWindow;
    change.xclient.message_type = atoms().wmChangeState;
    change.xclient.format = 32;
    change.xclient.data.l[0] = IconicState;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &change);
    XFlush(d);
}

bool X11Backend::activateSurface(WindowRecord& window) {
    if (!xWindowOf(window))
        return false;
    Display* d = display();
    X11Surface& surface = x11Surface(window);
    XRaiseWindow(d, surface.xWindow);
    // Ask a window manager to activate it; without one the message is ignored.
    XEvent activate{};
    activate.xclient.type = ClientMessage;
    activate.xclient.window = surface.xWindow;
    activate.xclient.message_type = atoms().netActiveWindow;
    activate.xclient.format = 32;
    activate.xclient.data.l[0] = 1; // from an application
    activate.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &activate);
    if (!surface.viewable) {
        XFlush(d);
        return false;
    }
    ErrorTrap trap;
    XSetInputFocus(d, surface.xWindow, RevertToParent, CurrentTime);
    return trap.finish() == 0;
}

} // namespace win32
