// The Wayland display backend: wayland-client with xdg-shell through libdecor
// for windows and their frames, wp_viewporter for the emulated full screen,
// xkbcommon for keys, EGL with the desktop OpenGL API for pixel formats,
// contexts and presentation, and cairo/pango on wl_shm for the message box.
// What its files share.
#pragma once

#include "display_backend.h"
#include "objects.h"
#include "wayland_connection.h"
#include "wayland_shm_buffer.h"
#include "window_events.h"

#include <EGL/egl.h>

#include <memory>

struct libdecor_frame;
struct wl_egl_window;
struct wp_viewport;

namespace win32 {

// The Wayland part of a window: the toplevel's surface, with libdecor's
// frame around it, whose size is the client area and which shows white; and
// above it, as a desynchronised subsurface of the same size, the surface the
// GL drawable presents to. A frame then commits that subsurface alone, which
// the compositor handles without going through the toplevel and its frame.
struct WaylandSurface : Surface {
    HWND window = nullptr;
    wl_surface* toplevel = nullptr;
    wp_viewport* toplevelViewport = nullptr; // scales the blank buffer to the client area
    libdecor_frame* frame = nullptr;
    wl_surface* surface = nullptr; // the client area's content: GL, or nothing
    wl_subsurface* subsurface = nullptr;
    wp_viewport* viewport = nullptr;
    wl_egl_window* eglWindow = nullptr; // from SetPixelFormat on
    EGLSurface eglSurface = EGL_NO_SURFACE;
    std::unique_ptr<ShmBuffer> blank; // one white pixel, under the content
    bool mapped = false;              // asked to be shown since the frame was made or hidden
    bool configured = false;          // the compositor configured it since it was mapped
    bool fullscreen = false;          // a pop-up that covers the (emulated) screen
    int width = 0;                    // the client area the surface has now, in buffer pixels
    int height = 0;
    int configuredWidth = 0; // the size the last configure gave, 0 when it left the choice to us
    int configuredHeight = 0;
};

WaylandSurface& waylandSurface(WindowRecord& window);
WindowRecord* findWindowOfWlSurface(const wl_surface* surface);

// wayland_surface.cpp
// Sets the frame's geometry and the viewport for the window's size and mode,
// and commits it.
void present(WindowRecord& window);
// Re-applies every window's presentation after the emulated mode changed.
void presentAll();

// wayland_events.cpp: what the compositor reports of windows is held until
// its dispatch is over and then told to the core in order, so that a window
// procedure (which may destroy its window) never runs inside a libwayland or
// libdecor callback.
void queueClientSize(HWND window, int width, int height);
void queueCloseRequest(HWND window);
void queueKey(HWND window, const KeyChange& key);
void deliverQueuedEvents();

// wayland_input.cpp: the seat's keyboard (through xkbcommon) and pointer.
void attachSeat(wl_seat* seat);
// The surface is going: input aimed at it goes nowhere from now on.
void forgetSurface(const wl_surface* surface);
// Repeats the held key when its time has come (the compositor sends no repeats).
void repeatHeldKey();
// A modal surface (the message box) takes the input aimed at it.
struct ModalInput {
    wl_surface* surface = nullptr;
    virtual ~ModalInput() = default;
    virtual void key(unsigned long keysym) = 0; // a press, with the key's unshifted keysym
    virtual void pointerMoved(double x, double y) = 0;
    virtual void pointerButton(bool pressed) = 0;
};
void setModalInput(ModalInput* input);

// wayland_formats.cpp
// The EGL display on the connection, initialised for desktop OpenGL; EGL_NO_DISPLAY
// when EGL cannot be used.
EGLDisplay eglDisplayOf();
const std::vector<PixelFormatRecord>& eglFormats();
// The EGL configuration of a 1-based pixel format, or null.
EGLConfig eglConfigOf(int pixelFormat);

// wayland_display_modes.cpp
// The screen as the program sees it: the emulated mode after a switch,
// otherwise the output's own mode.
struct ScreenSize {
    int width = 0;
    int height = 0;
};
ScreenSize emulatedScreen();
// Shows the windows for the output's own mode once the emulated one has ended.
void presentAfterRestore();

// wayland_message_box.cpp
void showWaylandMessageBox(WindowRecord* owner, const std::string& caption,
                           const std::vector<std::string>& lines);

class WaylandBackend final : public DisplayBackend {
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
