// The choice of the display backend: made once, at the first call that needs
// the display, and kept for the life of the process. Wayland when
// WAYLAND_DISPLAY names a compositor that accepts the connection, otherwise
// X11 through DISPLAY; when neither can be used the reason names both (or
// only X11's when no compositor was named).
#include "display_backend.h"
#include "display_systems.h"

namespace win32 {
namespace {

struct Choice {
    bool made = false;
    std::unique_ptr<DisplayBackend> backend;
    std::string failure;
};

Choice& choice() {
    static Choice state;
    return state;
}

} // namespace

DisplayBackend* displayBackend() {
    Choice& c = choice();
    if (!c.made) {
        c.made = true;
        std::string waylandFailure, x11Failure;
        c.backend = openWaylandBackend(waylandFailure);
        if (!c.backend)
            c.backend = openX11Backend(x11Failure);
        // A compositor that was named and refused is worth a word; without
        // WAYLAND_DISPLAY the X11 reason is the whole story.
        if (!c.backend)
            c.failure =
                waylandFailure.empty() ? x11Failure : "Wayland: " + waylandFailure + "; X11: " + x11Failure;
    }
    return c.backend.get();
}

DisplayBackend* openedDisplayBackend() {
    return choice().backend.get();
}

const char* displayFailureReason() {
    return choice().failure.c_str();
}

} // namespace win32
