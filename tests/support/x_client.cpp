#include "x_client.h"

#include "bounded_wait.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <ostream>
#include <stdexcept>

namespace testing_support {
namespace {

int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

void replaceFatalErrorHandler() {
    XErrorHandler current = XSetErrorHandler(nullptr);
    XErrorHandler fatalDefault = XSetErrorHandler(current);
    if (current == fatalDefault)
        XSetErrorHandler(ignoreError);
}

int lowestBit(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// One colour channel scaled to 8 bits, whatever the width of the visual's channels.
int channel(unsigned long pixel, unsigned long mask) {
    if (!mask)
        return 0;
    int shift = lowestBit(mask);
    unsigned long maximum = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / maximum);
}

Rgb rgbOf(unsigned long pixel, const Visual* visual) {
    return Rgb{channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
               channel(pixel, visual->blue_mask)};
}

RgbImage toRgb(XImage* image, const Visual* visual) {
    RgbImage rgb;
    rgb.width = image->width;
    rgb.height = image->height;
    rgb.pixels.resize(static_cast<std::size_t>(rgb.width) * rgb.height);
    for (int y = 0; y < rgb.height; ++y)
        for (int x = 0; x < rgb.width; ++x)
            rgb.pixels[static_cast<std::size_t>(y) * rgb.width + x] = rgbOf(XGetPixel(image, x, y), visual);
    return rgb;
}

// The items of a property as Xlib returns them (format-32 items as longs).
struct PropertyItems {
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    PropertyItems() = default;
    PropertyItems(const PropertyItems&) = delete;
    PropertyItems& operator=(const PropertyItems&) = delete;
    ~PropertyItems() {
        if (data)
            XFree(data);
    }
};

void readProperty(Display* display, ::Window window, Atom property, Atom type, long maxItems,
                  PropertyItems& items) {
    Atom actualType = None;
    unsigned long after = 0;
    if (XGetWindowProperty(display, window, property, 0, maxItems, False, type, &actualType, &items.format,
                           &items.count, &after, &items.data) != Success) {
        items.data = nullptr;
        items.count = 0;
    }
}

// The attributes of the window, false when it is gone.
bool attributesOf(Display* display, ::Window window, XWindowAttributes& attributes) {
    return window && XGetWindowAttributes(display, window, &attributes);
}

} // namespace

std::ostream& operator<<(std::ostream& out, MapState state) {
    switch (state) {
    case MapState::Gone:
        return out << "gone";
    case MapState::Unmapped:
        return out << "unmapped";
    case MapState::Unviewable:
        return out << "unviewable";
    case MapState::Viewable:
        return out << "viewable";
    }
    return out << "?";
}

XClient::XClient(const std::string& displayName, ErrorHandling errorHandling) {
    if (errorHandling == ErrorHandling::ReplaceFatalDefault)
        replaceFatalErrorHandler();
    display_ = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display_)
        throw std::runtime_error("cannot open X display " + displayName);
    int event = 0, error = 0, major = 0, minor = 0;
    hasXTest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
}

XClient::~XClient() {
    XCloseDisplay(display_);
}

void XClient::sync() {
    XSync(display_, False);
}

void XClient::needXTest() {
    if (!hasXTest_)
        throw std::runtime_error("no XTest on the X display");
}

std::vector<WindowId> XClient::childrenOf(WindowId window, WindowId* parent) {
    ::Window root = 0, parentFound = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    std::vector<WindowId> result;
    if (parent)
        *parent = 0;
    if (XQueryTree(display_, window, &root, &parentFound, &children, &count)) {
        if (children)
            result.assign(children, children + count);
        if (parent)
            *parent = parentFound;
    }
    if (children)
        XFree(children);
    return result;
}

std::vector<WindowId> XClient::topLevelWindows() {
    return childrenOf(DefaultRootWindow(display_));
}

std::vector<WindowId> XClient::windowsNamed(const std::string& name) {
    std::vector<WindowId> named;
    for (WindowId window : topLevelWindows())
        if (windowName(window) == name)
            named.push_back(window);
    return named;
}

WindowId XClient::waitForViewableWindow(const std::string& name, int timeoutMs) {
    // Depth first from the root, so also inside a window manager's frame.
    std::function<WindowId(WindowId)> findBelow = [&](WindowId under) -> WindowId {
        for (WindowId child : childrenOf(under)) {
            if (windowName(child) == name && isViewable(child))
                return child;
            if (WindowId found = findBelow(child))
                return found;
        }
        return 0;
    };
    WindowId found = 0;
    waitUntil([&] { return (found = findBelow(DefaultRootWindow(display_))) != 0; }, timeoutMs);
    return found;
}

bool XClient::isTopLevel(WindowId window) {
    for (WindowId w : topLevelWindows())
        if (w == window)
            return true;
    return false;
}

bool XClient::isViewable(WindowId window) {
    return geometry(window).mapState == MapState::Viewable;
}

bool XClient::exists(WindowId window) {
    return geometry(window).mapState != MapState::Gone;
}

std::string XClient::windowName(WindowId window) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(display_, window, &name) && name)
        text = name;
    if (name)
        XFree(name);
    return text;
}

WindowClassHint XClient::windowClass(WindowId window) {
    WindowClassHint hint;
    XClassHint raw{};
    if (XGetClassHint(display_, window, &raw)) {
        if (raw.res_name)
            hint.instance = raw.res_name;
        if (raw.res_class)
            hint.className = raw.res_class;
        XFree(raw.res_name);
        XFree(raw.res_class);
    }
    return hint;
}

std::vector<std::string> XClient::protocols(WindowId window) {
    Atom* atoms = nullptr;
    int count = 0;
    std::vector<std::string> names;
    if (XGetWMProtocols(display_, window, &atoms, &count)) {
        for (int i = 0; i < count; ++i) {
            char* name = XGetAtomName(display_, atoms[i]);
            names.emplace_back(name ? name : "");
            if (name)
                XFree(name);
        }
        XFree(atoms);
    }
    return names;
}

bool XClient::acceptsCloseRequest(WindowId window) {
    for (const std::string& protocol : protocols(window))
        if (protocol == "WM_DELETE_WINDOW")
            return true;
    return false;
}

WindowId XClient::transientFor(WindowId window) {
    ::Window owner = 0;
    if (!XGetTransientForHint(display_, window, &owner))
        return 0;
    return owner;
}

std::vector<long> XClient::longsOf(WindowId window, const char* property, const char* type) {
    PropertyItems items;
    readProperty(display_, window, atom(property), type ? atom(type) : AnyPropertyType, 64, items);
    std::vector<long> values;
    if (items.data && items.format == 32) {
        const long* longs = reinterpret_cast<const long*>(items.data);
        values.assign(longs, longs + items.count);
    }
    return values;
}

std::string XClient::textOf(WindowId window, const char* property, const char* type) {
    PropertyItems items;
    readProperty(display_, window, atom(property), type ? atom(type) : AnyPropertyType, 1024, items);
    std::string text;
    if (items.data && items.format == 8)
        text.assign(reinterpret_cast<const char*>(items.data), items.count);
    return text;
}

MotifHints XClient::motifHints(WindowId window) {
    // flags, functions, decorations, input mode, status
    std::vector<long> items = longsOf(window, "_MOTIF_WM_HINTS");
    MotifHints hints;
    if (items.size() >= 3) {
        hints.present = true;
        hints.flags = static_cast<unsigned long>(items[0]);
        hints.decorations = static_cast<unsigned long>(items[2]);
    }
    return hints;
}

long XClient::wmState(WindowId window) {
    PropertyItems items;
    Atom wmStateAtom = atom("WM_STATE");
    readProperty(display_, window, wmStateAtom, wmStateAtom, 2, items);
    if (!items.data || items.format != 32 || items.count < 1)
        return -1;
    return reinterpret_cast<const long*>(items.data)[0];
}

void XClient::setWmState(WindowId window, long state) {
    long value[2] = {state, None};
    Atom wmStateAtom = atom("WM_STATE");
    replaceProperty(window, wmStateAtom, wmStateAtom, 32, value, 2);
}

bool XClient::windowManagerRunning() {
    PropertyItems items;
    readProperty(display_, DefaultRootWindow(display_), atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 1,
                 items);
    return items.data && items.count == 1;
}

unsigned long XClient::atom(const char* name) {
    return XInternAtom(display_, name, False);
}

void XClient::sendClientMessage(WindowId window, unsigned long type, int format, const long (&data)[5]) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = format;
    for (int i = 0; i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void XClient::replaceProperty(WindowId window, unsigned long property, unsigned long type, int format,
                              const void* items, int count) {
    XChangeProperty(display_, window, property, type, format, PropModeReplace,
                    static_cast<const unsigned char*>(items), count);
    XSync(display_, False);
}

void XClient::deleteProperty(WindowId window, unsigned long property) {
    XDeleteProperty(display_, window, property);
    XSync(display_, False);
}

WindowGeometry XClient::geometry(WindowId window) {
    WindowGeometry geometry;
    XWindowAttributes attributes{};
    ::Window child = 0;
    if (!attributesOf(display_, window, attributes) ||
        !XTranslateCoordinates(display_, window, attributes.root, 0, 0, &geometry.x, &geometry.y, &child))
        return WindowGeometry{};
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    geometry.mapState = attributes.map_state == IsViewable     ? MapState::Viewable
                        : attributes.map_state == IsUnviewable ? MapState::Unviewable
                                                               : MapState::Unmapped;
    return geometry;
}

bool XClient::waitForSize(WindowId window, int width, int height, int timeoutMs) {
    return waitUntil(
        [&] {
            WindowGeometry now = geometry(window);
            return now.width == width && now.height == height;
        },
        timeoutMs);
}

void XClient::requestClose(WindowId window) {
    sendClientMessage(window, atom("WM_PROTOCOLS"), 32,
                      {static_cast<long>(atom("WM_DELETE_WINDOW")), CurrentTime, 0, 0, 0});
}

void XClient::resize(WindowId window, int width, int height) {
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

void XClient::move(WindowId window, int x, int y) {
    XMoveWindow(display_, window, x, y);
    XSync(display_, False);
}

void XClient::destroy(WindowId window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

void XClient::setMapped(WindowId window, bool mapped) {
    if (mapped)
        XMapWindow(display_, window);
    else
        XUnmapWindow(display_, window);
    XSync(display_, False);
}

bool XClient::focus(WindowId window) {
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus(display_, &focused, &revert);
    return focused == window;
}

void XClient::pressKey(WindowId window, const std::string& keyName) {
    needXTest();
    focus(window);
    unsigned long keysym = XStringToKeysym(keyName.c_str());
    key(keysym, true);
    key(keysym, false);
}

void XClient::key(unsigned long keysym, bool press) {
    keyCode(XKeysymToKeycode(display_, keysym), press);
}

void XClient::keyCode(unsigned code, bool press) {
    needXTest();
    XTestFakeKeyEvent(display_, code, press ? True : False, CurrentTime);
    XSync(display_, False);
}

RgbImage XClient::capture(WindowId window) {
    XWindowAttributes attributes{};
    if (!attributesOf(display_, window, attributes) || attributes.map_state != IsViewable)
        return {};
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    RgbImage rgb = toRgb(image, attributes.visual);
    XDestroyImage(image);
    return rgb;
}

std::optional<Rgb> XClient::pixel(WindowId window, int x, int y) {
    XWindowAttributes attributes{};
    if (!attributesOf(display_, window, attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    Rgb seen = rgbOf(XGetPixel(image, 0, 0), attributes.visual);
    XDestroyImage(image);
    return seen;
}

RgbImage XClient::renderText(const std::string& fontName, const std::string& text) {
    XFontStruct* font = XLoadQueryFont(display_, fontName.c_str());
    if (!font)
        return {};
    int screen = DefaultScreen(display_);
    int width = XTextWidth(font, text.data(), static_cast<int>(text.size()));
    int height = font->ascent + font->descent;
    Pixmap pixmap =
        XCreatePixmap(display_, RootWindow(display_, screen), static_cast<unsigned>(width),
                      static_cast<unsigned>(height), static_cast<unsigned>(DefaultDepth(display_, screen)));
    XGCValues values{};
    values.font = font->fid;
    values.foreground = WhitePixel(display_, screen);
    GC gc = XCreateGC(display_, pixmap, GCFont | GCForeground, &values);
    XFillRectangle(display_, pixmap, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSetForeground(display_, gc, BlackPixel(display_, screen));
    XDrawString(display_, pixmap, gc, 0, font->ascent, text.data(), static_cast<int>(text.size()));
    XImage* image = XGetImage(display_, pixmap, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    RgbImage rgb;
    if (image) {
        rgb = toRgb(image, DefaultVisual(display_, screen));
        XDestroyImage(image);
    }
    XFreeGC(display_, gc);
    XFreePixmap(display_, pixmap);
    XFreeFont(display_, font);
    return rgb;
}

} // namespace testing_support
