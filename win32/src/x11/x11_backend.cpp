// The X11 backend's way in: usable once the one X connection is open.
#include "display_systems.h"
#include "x11_backend.h"

namespace win32 {

std::unique_ptr<DisplayBackend> openX11Backend(std::string& failure) {
    if (!display()) {
        failure = connectionFailureReason();
        return nullptr;
    }
    return std::make_unique<X11Backend>();
}

} // namespace win32
