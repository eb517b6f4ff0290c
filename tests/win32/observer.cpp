/*
 * Implements the test's own X connection. Its queries read window attributes, properties and
 * on-screen pixels as any client sees them. Its actions set focus, send XTest keys, send close
 * requests, resize, move, map, destroy and set WM_STATE, each ending in XSync so the server has
 * handled the request before the call returns. The constructor opens the one Display that every
 * method uses, and the destructor closes it.
 */
#include "observer.h"

#include "x_pixels.h"
#include "x_window_tree.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace layer_test {
Observer::Observer()
    : display_(testing_support::openTestConnection("", false, testing_support::ErrorHandling::LeaveAlone)) {}

Observer::~Observer() {
    XCloseDisplay(display_);
}

// A null window or failed attributes give nullopt. Translating the window's 0, 0 into root
// coordinates gives its top-left corner on screen.
std::optional<ServerGeometry> Observer::geometry(::Window window) {
    XWindowAttributes attributes{};
    if (!window || !XGetWindowAttributes(display_, window, &attributes))
        return std::nullopt;
    ServerGeometry seen;
    ::Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &seen.rootX, &seen.rootY,
                          &child);
    seen.width = static_cast<unsigned>(attributes.width);
    seen.height = static_cast<unsigned>(attributes.height);
    seen.mapState = attributes.map_state;
    return seen;
}

std::string Observer::wmName(::Window window) {
    return testing_support::windowName(display_, window);
}

std::string Observer::wmClassClass(::Window window) {
    XClassHint hint{};
    std::string text;
    // Copies res_class only when set, and frees both strings the hint returned.
    if (XGetClassHint(display_, window, &hint)) {
        if (hint.res_class)
            text = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return text;
}

std::vector<std::string> Observer::protocols(::Window window) {
    Atom* atoms = nullptr;
    int count = 0;
    std::vector<std::string> names;
    if (XGetWMProtocols(display_, window, &atoms, &count)) {
        for (int i = 0; i < count; ++i) {
            char* name = XGetAtomName(display_, atoms[i]);
            // An atom whose name cannot be fetched is kept as an empty string, so names and atoms
            // stay in step.
            names.emplace_back(name ? name : "");
            XFree(name);
        }
        XFree(atoms);
    }
    return names;
}

std::vector<long> Observer::longsOf(::Window window, const char* property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    Atom name = XInternAtom(display_, property, False);
    // Reads at most 64 items from offset 0 and keeps data only in format 32. Xlib hands format-32
    // data back as an array of long.
    if (XGetWindowProperty(display_, window, name, 0, 64, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        const long* values = reinterpret_cast<const long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

bool Observer::focus(::Window window) {
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    // Syncs before asking, so the focus query sees the request already applied.
    XSync(display_, False);
    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus(display_, &focused, &revert);
    return focused == window;
}

void Observer::key(unsigned long keysym, bool press) {
    KeyCode code = XKeysymToKeycode(display_, keysym);
    // CurrentTime makes the fake event take effect with no delay.
    XTestFakeKeyEvent(display_, code, press ? True : False, CurrentTime);
    XSync(display_, False);
}

void Observer::requestClose(::Window window) {
    testing_support::sendCloseRequest(display_, window);
    XSync(display_, False);
}

void Observer::resize(::Window window, unsigned width, unsigned height) {
    XResizeWindow(display_, window, width, height);
    XSync(display_, False);
}

void Observer::move(::Window window, int x, int y) {
    XMoveWindow(display_, window, x, y);
    XSync(display_, False);
}

void Observer::destroy(::Window window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

void Observer::setWmState(::Window window, long state) {
    Atom wmState = XInternAtom(display_, "WM_STATE", False);
    // WM_STATE holds two items, the state and an icon window, here None.
    long value[2] = {state, None};
    XChangeProperty(display_, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(value), 2);
    XSync(display_, False);
}

void Observer::setMapped(::Window window, bool mapped) {
    if (mapped)
        XMapWindow(display_, window);
    else
        XUnmapWindow(display_, window);
    XSync(display_, False);
}

std::optional<Rgb> Observer::pixel(::Window window, int x, int y) {
    XWindowAttributes attributes{};
    // Returns nullopt for an unviewable window, since XGetImage can only read a viewable one. The
    // pixel is converted through the window's own visual.
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    testing_support::Rgb seen = testing_support::rgbOf(XGetPixel(image, 0, 0), attributes.visual);
    XDestroyImage(image);
    return Rgb{seen.r, seen.g, seen.b};
}

} // namespace layer_test
