// The X11 display backend: Xlib for windows, events and the message box's
// dialog, GLX for pixel formats, contexts and presentation, XRandR for display
// modes. What its files share.
#pragma once

#include "display_backend.h"
#include "objects.h"
#include "x11_connection.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace win32 {

// The X11 part of a window: the X window that carries the GL drawable, so its
// size is the client area. X fixes a window's visual when the window is made,
// so the X window is made only once its visual is known: at SetPixelFormat, or
// with the default visual at the first call that needs it before then.
struct X11Surface : Surface {
    ::Window xWindow = 0;  // 0 until made
    Colormap colormap = 0; // 0 when the window uses the default colormap
    VisualID visual = 0;
    bool viewable = false; // the server reported it mapped
    bool lost = false;     // destroyed, here or by another client; none is made again
    bool iconic = false;   // its WM_STATE says IconicState
};

X11Surface& x11Surface(WindowRecord& window);
// The window's X window, made now with the default visual if it has none yet;
// 0 when it cannot be made or another client destroyed it.
::Window xWindowOf(WindowRecord& window);
WindowRecord* findWindowOfXWindow(::Window xWindow);

// x11_surface.cpp
bool createXWindow(WindowRecord& window, Visual* visual, int depth, VisualID visualId);
void destroyXWindow(const X11Surface& surface);
void awaitMapped(WindowRecord& window);
// Gives the window an X window of the visual a pixel format needs: its first,
// or a new one in place of one made with the default visual.
bool useVisual(WindowRecord& window, const XVisualInfo& visual);

// x11_window_properties.cpp: what a window manager reads of a top-level
// window: its title (an ANSI string, written as WM_NAME and as UTF-8
// _NET_WM_NAME), the process, the delete protocol and the input hints.
void setTopLevelProperties(Display* display, ::Window window, const std::string& ansiTitle);

// x11_events.cpp
void translateXEvent(const XEvent& event);

// x11_formats.cpp
const std::vector<PixelFormatRecord>& serverFormats();
// The GLX configuration of a 1-based pixel format, or null.
GLXFBConfig frameBufferConfig(int pixelFormat);

// x11_message_box.cpp
void showX11MessageBox(WindowRecord* owner, const std::string& caption,
                       const std::vector<std::string>& lines);

class X11Backend final : public DisplayBackend {
  public:
    bool createSurface(WindowRecord& window) override;
    void destroySurface(WindowRecord& window) override;
    void showSurface(WindowRecord& window) override;
    void hideSurface(WindowRecord& window) override;
    void minimizeSurface(WindowRecord& window) override;
    bool activateSurface(WindowRecord& window) override;

    void pollEvents() override;

    const std::vector<PixelFormatRecord>& pixelFormats() override;
    bool setPixelFormat(WindowRecord& window, int format) override;

    std::unique_ptr<NativeContext> createContext(int format) override;
    bool makeCurrent(WindowRecord& window, NativeContext& context) override;
    void releaseCurrent() override;
    void swapBuffers(WindowRecord& window) override;

    void showMessageBox(WindowRecord* owner, const std::string& caption,
                        const std::vector<std::string>& lines) override;

    DWORD bitsPerPixel() override;
    DisplayMode currentMode() override;
    std::vector<DisplayMode> modes() override;
    void saveMode() override;
    bool switchMode(const DisplayMode& mode) override;
    void restoreMode() override;
};

} // namespace win32
