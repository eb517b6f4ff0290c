// The test's own X connection: it sees the windows of the program (or layer)
// under test the way any other client, a window manager or a user, sees
// them, and acts on them as such a client would: properties, geometry,
// pixels, synthetic input through XTest, the window manager's close request
// and state, resizes, moves, maps and destruction. Requests about a window
// that has gone fail quietly and show in the result. The header keeps Xlib's
// macros out of the tests that include it; a test that needs Xlib itself
// includes it and works on display().
#pragma once

#include "rgb.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace testing_support {

using WindowId = unsigned long; // an X window id; 0 for none

struct WindowClassHint {
    std::string instance;  // res_name
    std::string className; // res_class
};

enum class MapState { Gone, Unmapped, Unviewable, Viewable };
std::ostream& operator<<(std::ostream& out, MapState state);

struct WindowGeometry {
    int x = 0, y = 0; // top-left corner in root coordinates
    int width = 0, height = 0;
    MapState mapState = MapState::Gone; // all zero when the window is gone
};

// _MOTIF_WM_HINTS, through which a window asks for (no) decorations.
struct MotifHints {
    bool present = false;
    unsigned long flags = 0;
    unsigned long decorations = 0;
};

// What a connection of the test's own does about the process's X error
// handler. Xlib's default one ends the process, while the program under test
// destroys windows under the observer's feet and a call's own result reports
// the failure: ReplaceFatalDefault puts a handler that ignores errors in its
// place and keeps any other (the layer's, in a test that runs the layer).
// LeaveAlone touches nothing, for a connection opened while the layer may be
// working on another thread, or whose handler must stay the layer's.
enum class ErrorHandling { ReplaceFatalDefault, LeaveAlone };

class XClient {
  public:
    // Opens `displayName` (DISPLAY when empty). Throws std::runtime_error
    // when the display cannot be opened.
    explicit XClient(const std::string& displayName = "",
                     ErrorHandling errorHandling = ErrorHandling::ReplaceFatalDefault);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    _XDisplay* display() const { return display_; }
    // Waits until the server has handled everything this client sent.
    void sync();

    // Finding windows.
    // The children of the root, bottom first.
    std::vector<WindowId> topLevelWindows();
    // The children of `window`; `parent`, when given, receives its parent (0 when gone).
    std::vector<WindowId> childrenOf(WindowId window, WindowId* parent = nullptr);
    // Top-level windows whose WM_NAME is `name`.
    std::vector<WindowId> windowsNamed(const std::string& name);
    // The first viewable window named `name` to appear within the bound, or
    // 0. It is found anywhere below the root, so also inside the frame a
    // window manager has reparented it into.
    WindowId waitForViewableWindow(const std::string& name, int timeoutMs);
    bool isTopLevel(WindowId window);
    bool isViewable(WindowId window);
    bool exists(WindowId window);

    // Properties.
    std::string windowName(WindowId window); // WM_NAME, or empty
    WindowClassHint windowClass(WindowId window);
    // The names of the atoms in WM_PROTOCOLS.
    std::vector<std::string> protocols(WindowId window);
    // Whether WM_DELETE_WINDOW is among the window's WM_PROTOCOLS, the
    // condition for a window manager to send the close request.
    bool acceptsCloseRequest(WindowId window);
    WindowId transientFor(WindowId window);
    // The 32-bit items of a property, empty when it is not set or not of
    // `type` (an atom's name; any type when null).
    std::vector<long> longsOf(WindowId window, const char* property, const char* type = nullptr);
    // The bytes of an 8-bit property (such as a UTF-8 string), empty when it
    // is not set or not of `type`.
    std::string textOf(WindowId window, const char* property, const char* type = nullptr);
    MotifHints motifHints(WindowId window);
    // The state in WM_STATE (NormalState 1, IconicState 3), or -1 when it has none.
    long wmState(WindowId window);
    // What a window manager records when it iconifies (IconicState) or restores (NormalState) the window.
    void setWmState(WindowId window, long state);
    // Whether a window manager that announces itself runs on the screen.
    bool windowManagerRunning();

    // The low-level requests, for what the operations here do not cover.
    unsigned long atom(const char* name);
    // A ClientMessage of `type` and `format` sent to the window itself with no event mask.
    void sendClientMessage(WindowId window, unsigned long type, int format, const long (&data)[5]);
    // Replaces the property with `count` items of `format` bits.
    void replaceProperty(WindowId window, unsigned long property, unsigned long type, int format,
                         const void* items, int count);
    void deleteProperty(WindowId window, unsigned long property);

    // Geometry and state.
    WindowGeometry geometry(WindowId window);
    bool waitForSize(WindowId window, int width, int height, int timeoutMs);
    // The window manager's close request: a WM_DELETE_WINDOW client message.
    void requestClose(WindowId window);
    void resize(WindowId window, int width, int height);
    void move(WindowId window, int x, int y);
    void destroy(WindowId window);
    // Maps or unmaps the window, as a window manager does when it restores or iconifies it.
    void setMapped(WindowId window, bool mapped);

    // Focus and keys (XTest; throws std::runtime_error when the server lacks it).
    // Gives the window the keyboard focus; true when the server reports it focused.
    bool focus(WindowId window);
    // Gives the window the input focus, then presses and releases the key
    // named `keyName` (an X keysym name such as "Escape" or "Return").
    void pressKey(WindowId window, const std::string& keyName);
    // A key of the keyboard pressed or released, as a user would, by its keysym.
    void key(unsigned long keysym, bool press);
    // The same by the key's code, whatever keysym it carries.
    void keyCode(unsigned code, bool press);

    // Pixels.
    // The window's pixels; empty when the window cannot be read (gone,
    // unmapped, partly off the screen).
    RgbImage capture(WindowId window);
    // The colour at a point of the window, or null when it cannot be read.
    std::optional<Rgb> pixel(WindowId window, int x, int y);
    // `text` drawn black on white with the server's core font `fontName`, the
    // baseline at the font's ascent; empty when the font is missing.
    RgbImage renderText(const std::string& fontName, const std::string& text);

  private:
    void needXTest();

    _XDisplay* display_ = nullptr;
    bool hasXTest_ = false;
};

} // namespace testing_support
