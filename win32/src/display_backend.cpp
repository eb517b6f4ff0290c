// The choice of the display backend: made once, at the first call that needs
// the display, and kept for the life of the process.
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
        c.backend = openX11Backend(c.failure);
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
