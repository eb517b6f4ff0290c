// The display backends that live in modules of their own, loaded only when
// chosen. The Wayland backend's libraries (libdecor, cairo, pango, glib, EGL)
// would otherwise be loaded and relocated at every start, X11's too.
//
// The module is looked for at a fixed place relative to the running program
// (where the build puts it, then where an installation does), by its full
// path: a search by name would go by the run path of dlopen's caller, which
// is not the program once a tool that wraps dlopen (a sanitizer, a GL tracer)
// is loaded. It is never unloaded, even when its backend cannot be opened:
// the libraries it brought in may have left handlers behind.
#include "display_systems.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace win32 {
namespace {

// The folder of the running program, without a trailing slash; empty if
// unknown.
std::string programFolder() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/'));
}

// The module, loaded, or null with the reason.
void* loadModule(const char* name, std::string& failure) {
    std::string folder = programFolder();
    if (folder.empty()) {
        failure = "cannot find the running program's folder to load " + std::string(name);
        return nullptr;
    }
    std::string looked;
    for (const char* relative : {WIN32_BUILT_MODULE_FOLDER, WIN32_INSTALLED_MODULE_FOLDER}) {
        std::string path = folder + "/" + relative + "/" + name;
        if (access(path.c_str(), F_OK) != 0) {
            looked += (looked.empty() ? "" : ", ") + path;
            continue;
        }
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
        failure = std::string("cannot load the Wayland backend: ") + dlerror();
        return nullptr;
    }
    failure = "the Wayland backend is missing: no " + looked;
    return nullptr;
}

} // namespace

std::unique_ptr<DisplayBackend> openWaylandBackend(std::string& failure) {
    const char* compositor = std::getenv("WAYLAND_DISPLAY");
    if (!compositor || !*compositor) {
        failure.clear(); // no compositor named, so none refused: nothing to report
        return nullptr;
    }
    void* module = loadModule(WIN32_WAYLAND_MODULE, failure);
    if (!module)
        return nullptr;
    auto open = reinterpret_cast<OpenBackendEntry*>(dlsym(module, openWaylandBackendEntry));
    if (!open) {
        failure =
            std::string("the Wayland backend ") + WIN32_WAYLAND_MODULE + " has no " + openWaylandBackendEntry;
        return nullptr;
    }
    return std::unique_ptr<DisplayBackend>(open(compositor, failure));
}

} // namespace win32
