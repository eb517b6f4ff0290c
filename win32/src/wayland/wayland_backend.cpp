// The Wayland module's way in, a backend usable once the one connection is
// open, and the backend's reading of events: PeekMessageA never waits, so only what the socket
// already holds is read and dispatched before the window events are told.
#include "display_systems.h"
#include "wayland_backend.h"

// The module's way in, the one name it makes visible.
extern "C" __attribute__((visibility("default"))) win32::OpenBackendEntry win32_open_wayland_backend;

win32::DisplayBackend* win32_open_wayland_backend(const char* compositor, std::string& failure) {
    if (!win32::openConnection(compositor, failure))
        return nullptr;
    return new win32::WaylandBackend();
}

namespace win32 {

void WaylandBackend::pollEvents() {
    presentAfterRestore();
    readAvailableEvents();
    repeatHeldKey();
    deliverQueuedEvents();
}

} // namespace win32
