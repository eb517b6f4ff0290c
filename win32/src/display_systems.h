// Each display system's way in: its backend, opened, or null with the reason
// it could not be opened.
#pragma once

#include "display_backend.h"

#include <memory>
#include <string>

namespace win32 {

std::unique_ptr<DisplayBackend> openX11Backend(std::string& failure);
// Loads the Wayland module when WAYLAND_DISPLAY names a compositor, and
// opens the backend through the module's way in.
std::unique_ptr<DisplayBackend> openWaylandBackend(std::string& failure);

// A module's way in, looked up by its C name: the backend made on its own
// connection to the named display (owned by the caller), or null with the
// reason.
using OpenBackendEntry = DisplayBackend*(const char* displayName, std::string& failure);
constexpr const char* openWaylandBackendEntry = "win32_open_wayland_backend";

} // namespace win32
