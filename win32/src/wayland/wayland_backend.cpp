// The Wayland backend's way in, usable once the one connection is open, and
// its reading of events: PeekMessageA never waits, so only what the socket
// already holds is read and dispatched before the window events are told.
#include "display_systems.h"
#include "wayland_backend.h"

namespace win32 {

std::unique_ptr<DisplayBackend> openWaylandBackend(std::string& failure) {
    if (!openConnection(failure))
        return nullptr;
    return std::make_unique<WaylandBackend>();
}

void WaylandBackend::pollEvents() {
    presentAfterRestore();
    readAvailableEvents();
    repeatHeldKey();
    deliverQueuedEvents();
}

} // namespace win32
