// Rendering contexts and presentation on GLX: compatibility contexts of a
// configuration, bound to a window's X window, and glXSwapBuffers.
#include "x11_backend.h"

#include <string>

namespace win32 {
namespace {

struct GlxContext : NativeContext {
    explicit GlxContext(GLXContext c) : context(c) {}
    ~GlxContext() override {
        if (Display* d = openedDisplay())
            glXDestroyContext(d, context);
    }
    GLXContext context;
};

// The X error of a GLX call that failed, or else what the process lacks.
std::string whyGlxFailed(int error) {
    if (error)
        return xErrorText(error);
    const char* shortage = descriptorShortage();
    return *shortage ? shortage : "no reason given";
}

} // namespace

std::unique_ptr<NativeContext> X11Backend::createContext(int format) {
    GLXFBConfig config = frameBufferConfig(format);
    if (!config)
        return nullptr;
    // The client library reports its own failures; the server's answer to
    // the request for its part of the context is not waited for (a round
    // trip). A direct context never uses that part, and an indirect one binds
    // it in wglMakeCurrent, whose error trap then sees a refusal.
    GLXContext glx = glXCreateNewContext(display(), config, GLX_RGBA_TYPE, nullptr, True);
    if (!glx) {
        noteFailureReason("GLX could not create a context: " + whyGlxFailed(0));
        return nullptr;
    }
    return std::make_unique<GlxContext>(glx);
}

bool X11Backend::makeCurrent(WindowRecord& window, NativeContext& context) {
    ErrorTrap trap;
    Bool made = glXMakeCurrent(display(), xWindowOf(window), static_cast<GlxContext&>(context).context);
    int error = trap.finish();
    if (error == 0 && made)
        return true;
    noteFailureReason("GLX could not make the context current: " + whyGlxFailed(error));
    return false;
}

void X11Backend::releaseCurrent() {
    if (Display* d = openedDisplay())
        glXMakeCurrent(d, None, nullptr);
}

void X11Backend::swapBuffers(WindowRecord& window) {
    glXSwapBuffers(display(), xWindowOf(window));
}

} // namespace win32
