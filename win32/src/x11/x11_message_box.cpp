// The message box's window on X11: a fixed-size top-level dialog drawn with
// core Xlib, showing the lines and an OK button. Return, keypad Enter,
// Escape, space, a click on OK and the window manager's close request
// (WM_DELETE_WINDOW) dismiss it.
//
// The owner's messages while the box is open: none are delivered. The box
// takes only its own window's X events out of Xlib's queue; everything for the
// program's windows waits there, in order, for the program's message loop
// after the box has closed. Drawing uses the core font "fixed" and the
// screen's black and white pixels on its default visual, so the box works on
// any depth and on a server with only built-in fonts.
#include "layer.h"
#include "message_box_layout.h"
#include "x11_backend.h"

#include <X11/Xatom.h>
#include <algorithm>
#include <cstdio>
#include <poll.h>
#include <string>
#include <vector>

namespace win32 {
namespace {

constexpr int pollIntervalMs = 100;
constexpr int margin = messageBoxMargin;
constexpr const char* okLabel = messageBoxOkLabel;
constexpr int okLabelLength = sizeof messageBoxOkLabel - 1;
constexpr long eventMask =
    ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;

int textWidth(XFontStruct* font, const std::string& text) {
    return XTextWidth(font, text.data(), static_cast<int>(text.size()));
}

// The box's layout, and where the lines and the label's baselines fall.
struct Layout : MessageBoxLayout {
    int firstBaseline = 0;
    int lineHeight = 0;
    int labelX = 0, labelY = 0;
};

Layout measure(XFontStruct* font, const std::vector<std::string>& lines, int screenWidth, int screenHeight) {
    int lineHeight = font->ascent + font->descent;
    int widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, textWidth(font, line));
    int labelWidth = XTextWidth(font, okLabel, okLabelLength);
    int textHeight = static_cast<int>(lines.size()) * lineHeight;
    Layout layout;
    static_cast<MessageBoxLayout&>(layout) =
        layOutMessageBox(widest, textHeight, labelWidth, lineHeight, screenWidth, screenHeight);
    layout.lineHeight = lineHeight;
    layout.firstBaseline = margin + font->ascent;
    layout.labelX = layout.buttonX + (layout.buttonWidth - labelWidth) / 2;
    layout.labelY = layout.buttonY + (layout.buttonHeight - lineHeight) / 2 + font->ascent;
    return layout;
}

// The owner's area in root coordinates, when it is viewable.
bool viewableArea(Display* display, ::Window window, XRectangle& area) {
    if (!window)
        return false;
    ErrorTrap trap;
    XWindowAttributes attributes;
    int x = 0, y = 0;
    ::Window child = 0;
    bool found = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
                 XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    if (trap.finish() != 0 || !found)
        return false;
    area = XRectangle{static_cast<short>(x), static_cast<short>(y),
                      static_cast<unsigned short>(attributes.width),
                      static_cast<unsigned short>(attributes.height)};
    return true;
}

// Centred on the viewable owner, else on the screen; kept on the screen.
XPoint place(Display* display, const Layout& layout, ::Window owner) {
    int screen = DefaultScreen(display);
    int screenWidth = DisplayWidth(display, screen), screenHeight = DisplayHeight(display, screen);
    XRectangle area{0, 0, static_cast<unsigned short>(screenWidth),
                    static_cast<unsigned short>(screenHeight)};
    viewableArea(display, owner, area);
    int x = area.x + (area.width - layout.width) / 2;
    int y = area.y + (area.height - layout.height) / 2;
    x = std::max(0, std::min(x, screenWidth - layout.width));
    y = std::max(0, std::min(y, screenHeight - layout.height));
    return XPoint{static_cast<short>(x), static_cast<short>(y)};
}

void describeToWindowManager(Display* display, ::Window window, const Layout& layout, XPoint position,
                             const std::string& title, ::Window owner) {
    setTopLevelProperties(display, window, title);
    const Atoms& a = atoms();
    Atom dialogType = a.netWmWindowTypeDialog;
    XChangeProperty(display, window, a.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialogType), 1);
    if (owner)
        XSetTransientForHint(display, window, owner);

    XSizeHints size{};
    size.flags = PPosition | PSize | PMinSize | PMaxSize;
    size.x = position.x;
    size.y = position.y;
    size.width = size.min_width = size.max_width = layout.width;
    size.height = size.min_height = size.max_height = layout.height;
    XSetWMNormalHints(display, window, &size);
}

struct Dialog {
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    Layout layout;
    std::vector<std::string> lines;
    bool buttonArmed = false; // pressed on OK, not yet released
    bool focused = false;
    bool destroyedElsewhere = false;
};

bool create(Dialog& dialog, const std::string& title, ::Window owner) {
    Display* display = dialog.display;
    int screen = DefaultScreen(display);
    XPoint position = place(display, dialog.layout, owner);

    ErrorTrap trap;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.border_pixel = BlackPixel(display, screen);
    attributes.event_mask = eventMask;
    dialog.window =
        XCreateWindow(display, RootWindow(display, screen), position.x, position.y,
                      static_cast<unsigned>(dialog.layout.width), static_cast<unsigned>(dialog.layout.height),
                      0, DefaultDepth(display, screen), InputOutput, DefaultVisual(display, screen),
                      CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    describeToWindowManager(display, dialog.window, dialog.layout, position, title, owner);
    XGCValues values{};
    values.foreground = BlackPixel(display, screen);
    values.background = WhitePixel(display, screen);
    values.font = dialog.font->fid;
    dialog.gc = XCreateGC(display, dialog.window, GCForeground | GCBackground | GCFont, &values);
    if (trap.finish() == 0)
        return true;
    XFreeGC(display, dialog.gc);
    XDestroyWindow(display, dialog.window);
    dialog.gc = nullptr;
    dialog.window = 0;
    return false;
}

void draw(const Dialog& dialog) {
    Display* display = dialog.display;
    const Layout& layout = dialog.layout;
    XClearWindow(display, dialog.window);
    for (std::size_t i = 0; i < dialog.lines.size(); ++i) {
        const std::string& line = dialog.lines[i];
        XDrawString(display, dialog.window, dialog.gc, margin,
                    layout.firstBaseline + static_cast<int>(i) * layout.lineHeight, line.data(),
                    static_cast<int>(line.size()));
    }
    // A double frame marks OK as the default button.
    unsigned width = static_cast<unsigned>(layout.buttonWidth),
             height = static_cast<unsigned>(layout.buttonHeight);
    XDrawRectangle(display, dialog.window, dialog.gc, layout.buttonX, layout.buttonY, width - 1, height - 1);
    XDrawRectangle(display, dialog.window, dialog.gc, layout.buttonX + 1, layout.buttonY + 1, width - 3,
                   height - 3);
    XDrawString(display, dialog.window, dialog.gc, layout.labelX, layout.labelY, okLabel, okLabelLength);
    XFlush(display);
}

// Focus only a viewable window: focusing an unmapped one is an X error.
void tryToFocus(Dialog& dialog) {
    ErrorTrap trap;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dialog.display, dialog.window, &attributes) ||
        attributes.map_state != IsViewable)
        return;
    XSetInputFocus(dialog.display, dialog.window, RevertToParent, CurrentTime);
    dialog.focused = trap.finish() == 0;
}

// Handles one event of the dialog window; false when the box is to close.
bool handle(Dialog& dialog, XEvent& event) {
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0)
            draw(dialog);
        if (!dialog.focused)
            tryToFocus(dialog);
        return true;
    case MapNotify:
        if (!dialog.focused)
            tryToFocus(dialog);
        return true;
    case KeyPress:
        return !dismissesMessageBox(XLookupKeysym(&event.xkey, 0));
    case ButtonPress:
        if (event.xbutton.button == Button1)
            dialog.buttonArmed = dialog.layout.onButton(event.xbutton.x, event.xbutton.y);
        return true;
    case ButtonRelease:
        if (event.xbutton.button != Button1)
            return true;
        if (dialog.buttonArmed && dialog.layout.onButton(event.xbutton.x, event.xbutton.y))
            return false;
        dialog.buttonArmed = false;
        return true;
    case ClientMessage: {
        const Atoms& a = atoms();
        const XClientMessageEvent& message = event.xclient;
        return !(message.message_type == a.wmProtocols && message.format == 32 &&
                 static_cast<Atom>(message.data.l[0]) == a.wmDeleteWindow);
    }
    case DestroyNotify:
        dialog.destroyedElsewhere = true;
        return false;
    default:
        return true;
    }
}

Bool isForWindow(Display*, XEvent* event, XPointer window) {
    return event->xany.window == *reinterpret_cast<::Window*>(window);
}

// Xlib's queue may hold events of the program's windows that the box leaves
// there, so a non-empty queue says nothing about the dialog: wait on the
// socket itself, bounded, after the queue has been searched.
void waitForServer(Display* display) {
    pollfd socket{ConnectionNumber(display), POLLIN, 0};
    poll(&socket, 1, pollIntervalMs);
}

void runUntilDismissed(Dialog& dialog) {
    XMapRaised(dialog.display, dialog.window);
    XFlush(dialog.display);
    bool open = true;
    while (open) {
        actOnPendingSignal();
        XEvent event;
        while (open &&
               XCheckIfEvent(dialog.display, &event, isForWindow, reinterpret_cast<XPointer>(&dialog.window)))
            open = handle(dialog, event);
        if (open)
            waitForServer(dialog.display);
    }
}

// Destroys the dialog and drops its last events (unmap, destroy), so the
// program's message loop never sees a window it does not know.
void shutDown(Dialog& dialog) {
    Display* display = dialog.display;
    if (!dialog.destroyedElsewhere)
        XDestroyWindow(display, dialog.window);
    XFreeGC(display, dialog.gc);
    XFreeFont(display, dialog.font);
    XSync(display, False);
    XEvent event;
    while (XCheckIfEvent(display, &event, isForWindow, reinterpret_cast<XPointer>(&dialog.window))) {
    }
}

} // namespace

void showX11MessageBox(WindowRecord* owner, const std::string& caption,
                       const std::vector<std::string>& lines) {
    Display* display = win32::display();
    Dialog dialog;
    dialog.display = display;
    dialog.lines = lines;
    dialog.font = XLoadQueryFont(display, "fixed");
    if (!dialog.font) {
        std::fputs("message box: the X server has no font \"fixed\"; no dialog shown\n", stderr);
        return;
    }
    int screen = DefaultScreen(display);
    dialog.layout =
        measure(dialog.font, dialog.lines, DisplayWidth(display, screen), DisplayHeight(display, screen));
    if (!create(dialog, caption, owner ? xWindowOf(*owner) : 0)) {
        XFreeFont(display, dialog.font);
        std::fputs("message box: the X server refused the dialog window; no dialog shown\n", stderr);
        return;
    }
    runUntilDismissed(dialog);
    shutDown(dialog);
}

void X11Backend::showMessageBox(WindowRecord* owner, const std::string& caption,
                                const std::vector<std::string>& lines) {
    showX11MessageBox(owner, caption, lines);
}

} // namespace win32
