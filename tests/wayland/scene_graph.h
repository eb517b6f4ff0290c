// The compositor's scene graph as weston-debug prints it: one entry per view
// in the shell's layers, with the role, the owning process, the toplevel's
// title and app_id, and where the view lies on the output. A toplevel's view
// is in a layer once it is mapped: once it committed its first buffer. (The
// buffer itself is not a sign: the GL renderer lets go of a shared-memory
// buffer once it has copied it.)
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace wayland_testing {

struct SceneView {
    std::string role; // "xdg_toplevel", "wl_subsurface", "(null)" for the shell's own
    pid_t pid = 0;
    std::string title, appId; // toplevels only
    int x = 0, y = 0, width = 0, height = 0;
};

// Parses the text of the "scene-graph" debug stream.
std::vector<SceneView> parseSceneGraph(const std::string& text);

} // namespace wayland_testing
