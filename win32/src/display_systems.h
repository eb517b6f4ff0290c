// Each display system's way in: its backend, opened, or null with the reason
// it could not be opened.
#pragma once

#include "display_backend.h"

#include <memory>
#include <string>

namespace win32 {

std::unique_ptr<DisplayBackend> openX11Backend(std::string& failure);
std::unique_ptr<DisplayBackend> openWaylandBackend(std::string& failure);

} // namespace win32
