// Rendering contexts and presentation on EGL: desktop OpenGL contexts of a
// configuration (no version asked, so Mesa gives a compatibility context),
// bound to a window's EGL surface, and eglSwapBuffers.
//
// The swap interval is 0: the programs draw as fast as they can, and a swap
// never waits for the compositor's frame callback. A window the compositor
// has not yet configured (not shown yet, or hidden) is not presented: its
// frame stays in the back buffer, as a hidden window's frame stays unseen.
#include "wayland_backend.h"

namespace win32 {
namespace {

struct EglContext : NativeContext {
    explicit EglContext(EGLContext c) : context(c) {}
    ~EglContext() override {
        if (eglDisplayOf() != EGL_NO_DISPLAY)
            eglDestroyContext(eglDisplayOf(), context);
    }
    EGLContext context;
};

} // namespace

std::unique_ptr<NativeContext> WaylandBackend::createContext(int format) {
    EGLConfig config = eglConfigOf(format);
    if (!config)
        return nullptr;
    EGLContext context = eglCreateContext(eglDisplayOf(), config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        checkConnection();
        return nullptr;
    }
    return std::make_unique<EglContext>(context);
}

bool WaylandBackend::makeCurrent(WindowRecord& window, NativeContext& context) {
    EGLSurface surface = waylandSurface(window).eglSurface;
    if (surface == EGL_NO_SURFACE)
        return false;
    EGLDisplay display = eglDisplayOf();
    if (!eglMakeCurrent(display, surface, surface, static_cast<EglContext&>(context).context)) {
        checkConnection();
        return false;
    }
    eglSwapInterval(display, 0);
    return true;
}

void WaylandBackend::releaseCurrent() {
    EGLDisplay display = eglDisplayOf();
    if (display != EGL_NO_DISPLAY)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void WaylandBackend::swapBuffers(WindowRecord& window) {
    WaylandSurface& s = waylandSurface(window);
    if (s.eglSurface == EGL_NO_SURFACE || !s.configured)
        return;
    if (!eglSwapBuffers(eglDisplayOf(), s.eglSurface))
        checkConnection();
}

} // namespace win32
