// X errors on this connection go to the process's error handler, the layer's,
// which records and returns; a dialog that vanishes under the driver costs a
// failed check, not the process.
#include "dialog_driver.h"

#include "bounded_wait.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace testing_support {
namespace {

constexpr int waitLimitMs = 5000;
constexpr int pollIntervalMs = 10;
// Long enough for the dialog to have handled input it ought to ignore.
constexpr auto settleTime = std::chrono::milliseconds(400);

// Each wait polls the condition every 10 ms and gives up after 5 s, returning false.
bool waitFor(const std::function<bool()>& condition) {
    return waitUntil(condition, waitLimitMs, pollIntervalMs);
}

// The OK button, found in the dialog's pixels: the lowest black frame under
// the middle of the window, with a label inside it and drawn text above it.
bool findButton(XImage* image, unsigned long black, XRectangle& button) {
    // For example, take a 200 by 100 image with a frame on rows 70..90 and columns 60..140. The
    // middle column is scanned up from row 99 and stops at 90, so row is 87. The left and right
    // sides are found at 60 and 140, and the left column is climbed to top 70. The height check
    // passes because 90-70 is at least 10. The label is then searched at y 73..87 and x 63..137,
    // and the text in rows 0..69.
    int width = image->width, height = image->height;
    auto isBlack = [&](int x, int y) { return XGetPixel(image, x, y) == black; };
    int bottom = height - 1;
    while (bottom > height / 2 && !isBlack(width / 2, bottom))
        --bottom;
    int row = bottom - 3; // inside the frame, under the label
    // Fails when the middle column has no black pixel below the middle row, or when the frame is
    // too close to the top for a row three above its edge.
    if (bottom <= height / 2 || row < 0)
        return false;
    int left = 0, right = width - 1;
    while (left < width / 2 && !isBlack(left, row))
        ++left;
    while (right > width / 2 && !isBlack(right, row))
        --right;
    int top = row;
    while (top > 0 && isBlack(left, top - 1))
        --top;
    // The frame must straddle the middle column and be at least 11 rows tall.
    if (left >= width / 2 || right <= width / 2 || bottom - top < 10)
        return false;
    bool label = false, text = false;
    for (int y = top + 3; y <= bottom - 3; ++y)
        for (int x = left + 3; x <= right - 3; ++x)
            label = label || isBlack(x, y);
    for (int y = 0; y < top; ++y)
        for (int x = 0; x < width; ++x)
            text = text || isBlack(x, y);
    // The rectangle is written whether or not a label and text were found.
    button = XRectangle{static_cast<short>(left), static_cast<short>(top),
                        static_cast<unsigned short>(right - left + 1),
                        static_cast<unsigned short>(bottom - top + 1)};
    return label && text;
}

} // namespace

DialogDriver::DialogDriver(const std::string& displayName)
    : XClient(displayName, ErrorHandling::LeaveAlone) {}

bool DialogDriver::findDialog(const std::string& title, DialogObservation& seen) {
    // Succeeds only once a viewable top-level window with exactly this name also holds the input
    // focus, so keys given afterwards reach it. Each poll rereads the window list, so a dialog
    // that maps late is still found.
    return waitFor([&] {
        for (WindowId window : topLevelWindows()) {
            ::Window focus = 0;
            int revert = 0;
            if (windowName(window) != title || !isViewable(window))
                continue;
            XGetInputFocus(display(), &focus, &revert);
            if (focus == window) {
                seen.found = true;
                seen.window = window;
                return true;
            }
        }
        return false;
    });
}

void DialogDriver::readProperties(DialogObservation& seen) {
    seen.wmName = windowName(seen.window);
    seen.netWmName = textOf(seen.window, "_NET_WM_NAME", "UTF8_STRING");
    // dialogType becomes true if any entry of _NET_WM_WINDOW_TYPE is the dialog atom. The geometry
    // is narrowed to the 16-bit fields of XRectangle.
    auto dialog = static_cast<long>(atom("_NET_WM_WINDOW_TYPE_DIALOG"));
    for (long type : longsOf(seen.window, "_NET_WM_WINDOW_TYPE", "ATOM"))
        seen.dialogType = seen.dialogType || type == dialog;

    seen.deleteProtocol = acceptsCloseRequest(seen.window);
    seen.transientFor = transientFor(seen.window);
    testing_support::WindowGeometry area = geometry(seen.window);
    seen.geometry =
        XRectangle{static_cast<short>(area.x), static_cast<short>(area.y),
                   static_cast<unsigned short>(area.width), static_cast<unsigned short>(area.height)};
}

// Clears the window first, so a button found afterwards was drawn again in
// answer to the Expose that the clearing caused.
void DialogDriver::locateButton(DialogObservation& seen) {
    // A width and height of 0 clear the whole window, and True makes the server send Expose.
    XClearArea(display(), seen.window, 0, 0, 0, 0, True);
    unsigned long black = BlackPixel(display(), DefaultScreen(display()));
    // Each poll grabs the window at its recorded size and scans it. After 5 s without a button,
    // buttonDrawn stays false.
    seen.buttonDrawn = waitFor([&] {
        XImage* image = XGetImage(display(), seen.window, 0, 0, seen.geometry.width, seen.geometry.height,
                                  AllPlanes, ZPixmap);
        if (!image)
            return false;
        bool found = findButton(image, black, seen.button);
        XDestroyImage(image);
        return found;
    });
}

void DialogDriver::give(DialogInput input, const DialogObservation& seen) {
    int screen = DefaultScreen(display());
    // The button's centre: the window origin plus the button offset plus half its size. For
    // example, geometry x 100, button x 40 and width 80 give 180.
    int buttonX = seen.geometry.x + seen.button.x + seen.button.width / 2;
    int buttonY = seen.geometry.y + seen.button.y + seen.button.height / 2;
    // The target for clicks and drags that must miss the button: two pixels inside the window's
    // top-left corner.
    int offX = seen.geometry.x + 2, offY = seen.geometry.y + 2;
    auto tap = [&](KeySym symbol) {
        key(symbol, true);
        key(symbol, false);
    };
    auto click = [&](int x, int y, unsigned button) {
        XTestFakeMotionEvent(display(), screen, x, y, CurrentTime);
        XTestFakeButtonEvent(display(), button, True, CurrentTime);
        XTestFakeButtonEvent(display(), button, False, CurrentTime);
    };
    switch (input) {
    case DialogInput::ReturnKey:
        tap(XK_Return);
        break;
    case DialogInput::KeypadEnterKey:
        tap(XK_KP_Enter);
        break;
    case DialogInput::EscapeKey:
        tap(XK_Escape);
        break;
    case DialogInput::SpaceKey:
        tap(XK_space);
        break;
    case DialogInput::LetterKey:
        tap(XK_a);
        break;
    case DialogInput::ClickOk:
        click(buttonX, buttonY, Button1);
        break;
    case DialogInput::ClickOutsideOk:
        click(offX, offY, Button1);
        break;
    case DialogInput::RightClickOk:
        click(buttonX, buttonY, Button3);
        break;
    case DialogInput::DragOffOk:
        // Presses over the button, then moves off it and releases there.
        XTestFakeMotionEvent(display(), screen, buttonX, buttonY, CurrentTime);
        XTestFakeButtonEvent(display(), Button1, True, CurrentTime);
        XTestFakeMotionEvent(display(), screen, offX, offY, CurrentTime);
        XTestFakeButtonEvent(display(), Button1, False, CurrentTime);
        break;
    case DialogInput::CloseRequest:
        requestClose(seen.window);
        break;
    }
    // Waits until the server has processed every faked event, so the input has been delivered
    // before the caller looks at the window.
    XSync(display(), False);
}

DialogObservation DialogDriver::work(const std::string& title, const std::vector<DialogInput>& ignored,
                                     DialogInput dismissal) {
    DialogObservation seen;
    if (!findDialog(title, seen))
        return seen;
    readProperties(seen);
    locateButton(seen);
    for (DialogInput input : ignored)
        give(input, seen);
    if (!ignored.empty())
        std::this_thread::sleep_for(settleTime);
    seen.openAfterIgnoredInput = isTopLevel(seen.window);
    if (!seen.openAfterIgnoredInput)
        return seen;
    give(dismissal, seen);
    seen.closed = waitFor([&] { return !isTopLevel(seen.window); });
    return seen;
}

void DialogDriver::askAllToClose() {
    // Sends a close request to every top-level window, whatever its title. Only window is set,
    // since CloseRequest reads nothing else from the observation.
    DialogObservation any;
    for (WindowId window : topLevelWindows()) {
        any.window = window;
        give(DialogInput::CloseRequest, any);
    }
}

int DialogDriver::fontLineHeight(const char* fontName) {
    // Returns the ascent plus descent of the named core font, or 0 when the server has no such
    // font.
    XFontStruct* font = XLoadQueryFont(display(), fontName);
    if (!font)
        return 0;
    int height = font->ascent + font->descent;
    XFreeFont(display(), font);
    return height;
}

} // namespace testing_support
