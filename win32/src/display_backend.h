// The one interface between the layer's core (the Win32 semantics) and a
// display system. The core keeps the handles, the window records, the message
// queue and its rules; a backend keeps the native windows, reads the display
// system's events and reports them through window_events.h, and provides the
// pixel formats, rendering contexts, presentation, the message box's window
// and the display modes.
//
// The backend is chosen once, at the first call that needs the display.
#pragma once

#include "pixel_format_choice.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win32 {

struct WindowRecord;

// What a backend keeps of one window: its native window and what drawing to
// it needs. The core holds it in the window's record and never looks inside.
struct Surface {
    virtual ~Surface() = default;
};

// A backend's rendering context; its destructor frees it.
struct NativeContext {
    virtual ~NativeContext() = default;
};

// One mode of the primary display, as the display-mode record reports it.
struct DisplayMode {
    std::uintptr_t id = 0; // the backend's own name for the mode
    DWORD width = 0;
    DWORD height = 0;
    DWORD refresh = 0; // Hz, 0 when unknown
    LONG x = 0;
    LONG y = 0;
};

class DisplayBackend {
  public:
    virtual ~DisplayBackend() = default;

    // Windows. A surface is made hidden, with the window's client size.
    virtual bool createSurface(WindowRecord& window) = 0;
    virtual void destroySurface(WindowRecord& window) = 0;
    // Shows the surface and waits, within a bound, until the display has.
    virtual void showSurface(WindowRecord& window) = 0;
    virtual void hideSurface(WindowRecord& window) = 0;
    virtual void minimizeSurface(WindowRecord& window) = 0;
    // Raises the window and asks for the keyboard focus; false when refused.
    virtual bool activateSurface(WindowRecord& window) = 0;

    // Reads what the display has already sent, without waiting, and reports
    // it through window_events.h.
    virtual void pollEvents() = 0;

    // The pixel formats, numbered from 1 in this order.
    virtual const std::vector<PixelFormatRecord>& pixelFormats() = 0;
    // Prepares a still-hidden or shown surface for drawing in a format.
    virtual bool setPixelFormat(WindowRecord& window, int format) = 0;

    // Rendering contexts of a pixel format, and presentation.
    virtual std::unique_ptr<NativeContext> createContext(int format) = 0;
    virtual bool makeCurrent(WindowRecord& window, NativeContext& context) = 0;
    virtual void releaseCurrent() = 0;
    virtual void swapBuffers(WindowRecord& window) = 0;

    // A modal box showing the lines and an OK button, owned by the window if
    // there is one; returns once dismissed. When it cannot be shown it says
    // why on stderr and returns at once.
    virtual void showMessageBox(WindowRecord* owner, const std::string& caption,
                                const std::vector<std::string>& lines) = 0;

    // Display modes of the primary display.
    virtual DWORD bitsPerPixel() = 0;
    virtual DisplayMode currentMode() = 0;
    virtual std::vector<DisplayMode> modes() = 0;
    // Remembers the current mode, before the first switch.
    virtual void saveMode() = 0;
    virtual bool switchMode(const DisplayMode& mode) = 0;
    // Returns to the remembered mode.
    virtual void restoreMode() = 0;
};

// Says why the call now failing failed, when the cause lies outside the
// program (what the display refused, what the system lacks): the stderr line
// of the next MessageBoxA ends with it.
void noteFailureReason(const std::string& reason);

// The backend, chosen and opened on first use; null when no display system
// accepts the connection (displayFailureReason() then says why).
DisplayBackend* displayBackend();
// The backend if it is already open; never opens it.
DisplayBackend* openedDisplayBackend();
const char* displayFailureReason();

} // namespace win32
