/*
 * Drives a program's window as a user and window manager would, and counts the frames it presents.
 * Each Desktop action sends its XTest events or requests and then calls XSync, so the server has
 * taken them before the method returns. topLevelOf and closeButtonCentre walk the window tree
 * through the base client's childrenOf and geometry. FrameCounter owns a separate connection: its
 * constructor registers damage on the window, and each frames() call drains that connection's
 * queue into a running total.
 */
#include "desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace reliability {
namespace {

// The pointer moves in steps, so that a window manager sees a drag as one.
constexpr int dragSteps = 10;
// Ten steps at 15 ms, plus one more pause before the release, make a drag last about 165 ms.
constexpr auto dragStepPause = std::chrono::milliseconds(15);

// Depth-first and pre-order: each child is followed by its own descendants, and `under` itself is
// left out.
void collectDescendants(testing_support::XClient& client, WindowId under, std::vector<WindowId>& all) {
    for (WindowId child : client.childrenOf(under)) {
        all.push_back(child);
        collectDescendants(client, child, all);
    }
}

void movePointer(Display* display, Point to) {
    XTestFakeMotionEvent(display, DefaultScreen(display), to.x, to.y, CurrentTime);
    // Syncing makes the server move the pointer before the caller sends a button event, so the
    // press lands at the new position.
    XSync(display, False);
}

} // namespace

WindowId Desktop::topLevelOf(WindowId window) {
    WindowId root = DefaultRootWindow(display());
    WindowId current = window;
    // Climbs one parent per pass. For a client C reparented into frame F: C's parent is F, so
    // current becomes F; F's parent is the root, so F is returned.
    for (;;) {
        WindowId parent = 0;
        childrenOf(current, &parent);
        // No parent means the query failed or `window` is the root itself, and the result is then
        // 0.
        if (!parent || parent == root)
            return parent ? current : 0;
        current = parent;
    }
}

int Desktop::depth(WindowId window) {
    XWindowAttributes attributes;
    // 0 stands for a window whose attributes cannot be read.
    return XGetWindowAttributes(display(), window, &attributes) ? attributes.depth : 0;
}

int Desktop::visualClass(WindowId window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display(), window, &attributes))
        return -1;
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display(), VisualIDMask, &wanted, &count);
    // -1 covers both an unreadable window and a visual the server does not list.
    int visualClass = found && count > 0 ? found->c_class : -1;
    if (found)
        XFree(found);
    return visualClass;
}

std::optional<Point> Desktop::closeButtonCentre(WindowId frame, WindowId client) {
    WindowGeometry frameArea = geometry(frame), clientArea = geometry(client);
    std::vector<WindowId> descendants;
    collectDescendants(*this, frame, descendants);
    std::optional<Point> best;
    for (WindowId candidate : descendants) {
        if (candidate == client || !isViewable(candidate))
            continue;
        WindowGeometry area = geometry(candidate);
        // Squares under 6 pixels wide are skipped.
        bool square = area.width == area.height && area.width >= 6;
        // Example: frame at y 0 and client at y 30; a 16 by 16 button at y 7 fits, since 7 + 16 <=
        // 30.
        bool inTitleStrip = area.y >= frameArea.y && area.y + area.height <= clientArea.y;
        // Keeps the candidate whose centre lies furthest right.
        if (square && inTitleStrip && (!best || area.x + area.width / 2 > best->x))
            best = Point{area.x + area.width / 2, area.y + area.height / 2};
    }
    return best;
}

void Desktop::click(Point at) {
    movePointer(display(), at);
    XTestFakeButtonEvent(display(), Button1, True, CurrentTime);
    XTestFakeButtonEvent(display(), Button1, False, CurrentTime);
    XSync(display(), False);
}

void Desktop::drag(Point from, Point to) {
    movePointer(display(), from);
    XTestFakeButtonEvent(display(), Button1, True, CurrentTime);
    XSync(display(), False);
    for (int step = 1; step <= dragSteps; ++step) {
        std::this_thread::sleep_for(dragStepPause);
        // Integer interpolation, so the last step lands exactly on `to`; from x 100 to 200, step 3
        // gives 130.
        movePointer(display(), Point{from.x + (to.x - from.x) * step / dragSteps,
                                     from.y + (to.y - from.y) * step / dragSteps});
    }
    std::this_thread::sleep_for(dragStepPause);
    XTestFakeButtonEvent(display(), Button1, False, CurrentTime);
    XSync(display(), False);
}

void Desktop::queueKeyEvents(WindowId window, const std::string& keyName, int count,
                             const std::string& then) {
    focus(window);
    KeyCode code = XKeysymToKeycode(display(), XStringToKeysym(keyName.c_str()));
    for (int i = 0; i < count; ++i)
        XTestFakeKeyEvent(display(), code, i % 2 == 0, CurrentTime);
    if (!then.empty()) {
        KeyCode last = XKeysymToKeycode(display(), XStringToKeysym(then.c_str()));
        XTestFakeKeyEvent(display(), last, True, CurrentTime);
        XTestFakeKeyEvent(display(), last, False, CurrentTime);
    }
    XSync(display(), False);
}

void Desktop::queueResizes(WindowId window, const std::vector<Size>& sizes) {
    for (const Size& size : sizes)
        XResizeWindow(display(), window, static_cast<unsigned>(size.width),
                      static_cast<unsigned>(size.height));
    XSync(display(), False);
}

void Desktop::iconify(WindowId window) {
    XIconifyWindow(display(), window, DefaultScreen(display()));
    XSync(display(), False);
}

void Desktop::activate(WindowId window) {
    XEvent activate{};
    activate.xclient.type = ClientMessage;
    activate.xclient.window = window;
    activate.xclient.message_type = XInternAtom(display(), "_NET_ACTIVE_WINDOW", False);
    activate.xclient.format = 32;
    activate.xclient.data.l[0] = 2; // from a pager or task bar
    activate.xclient.data.l[1] = CurrentTime;
    XSendEvent(display(), DefaultRootWindow(display()), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &activate);
    XSync(display(), False);
}

FrameCounter::FrameCounter(const std::string& displayName, WindowId window) : client_(displayName) {
    Display* display = client_.display();
    int errorBase = 0;
    // The event base is kept so that frames() can recognise Damage reports.
    if (!XDamageQueryExtension(display, &damageEventBase_, &errorBase))
        throw std::runtime_error("no Damage on X display " + displayName);
    int major = 1, minor = 1;
    // The extension expects a version query before its other requests.
    XDamageQueryVersion(display, &major, &minor);
    // Raw rectangles report every change on its own, so each full-window update arrives as a
    // separate event.
    damage_ = XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
}

FrameCounter::~FrameCounter() {
    // The damage object went with its window if that is gone; the error is ignored.
    XDamageDestroy(client_.display(), damage_);
}

long FrameCounter::frames() {
    Display* display = client_.display();
    // Syncing first pulls in the reports for everything the server has drawn so far.
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != damageEventBase_ + XDamageNotify)
            continue;
        const auto& report = reinterpret_cast<const XDamageNotifyEvent&>(event);
        // Only a report that covers the whole window counts as a frame; partial updates are
        // ignored.
        if (report.area.x == 0 && report.area.y == 0 && report.area.width == report.geometry.width &&
            report.area.height == report.geometry.height)
            ++frames_;
    }
    return frames_;
}

} // namespace reliability
