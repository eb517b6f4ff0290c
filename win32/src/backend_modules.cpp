// The display backends that live in modules of their own, loaded only when
// chosen. The Wayland backend's libraries (libdecor, cairo, pango, glib, EGL)
// would otherwise be loaded and relocated at every start, X11's too. The
// module is looked up by name through the program's run path. It is never
// unloaded, even when its backend cannot be opened: the libraries it brought
// in may have left handlers behind.
#include "display_systems.h"

#include <cstdlib>
#include <dlfcn.h>

namespace win32 {

std::unique_ptr<DisplayBackend> openWaylandBackend(std::string& failure) {
    const char* compositor = std::getenv("WAYLAND_DISPLAY");
    if (!compositor || !*compositor) {
        failure.clear(); // no compositor named, so none refused: nothing to report
        return nullptr;
    }
    void* module = dlopen(WIN32_WAYLAND_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        failure = std::string("cannot load the Wayland backend: ") + dlerror();
        return nullptr;
    }
    auto open = reinterpret_cast<OpenBackendEntry*>(dlsym(module, openWaylandBackendEntry));
    if (!open) {
        failure =
            std::string("the Wayland backend ") + WIN32_WAYLAND_MODULE + " has no " + openWaylandBackendEntry;
        return nullptr;
    }
    return std::unique_ptr<DisplayBackend>(open(failure));
}

} // namespace win32
