// Pixel formats on EGL: the configurations of the EGL display on the Wayland
// connection that can draw to a window with desktop OpenGL, in EGL's order,
// read once into plain records. EGL window surfaces are always double
// buffered and RGBA, so every record is. A configuration with alpha has it
// in the window's pixels: the compositor blends the window with what lies
// below, so it counts as window alpha for the choice. Setting a format gives
// the window its EGL window surface; Wayland, unlike X11, needs no new
// native window for it.
//
// EGL is set up for the desktop OpenGL API (Mesa gives a compatibility
// profile, so OpenGL 1.1 works). When it cannot be (no EGL vendor, no
// desktop OpenGL), there are no formats.
#include "wayland_backend.h"

#include <EGL/eglext.h>
#include <wayland-egl.h>

namespace win32 {
namespace {

struct EglFormats {
    bool read = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    std::vector<EGLConfig> configs;
    std::vector<PixelFormatRecord> formats;
};

int attribute(EGLDisplay display, EGLConfig config, EGLint name) {
    EGLint value = 0;
    eglGetConfigAttrib(display, config, name, &value);
    return value;
}

// The channels' places in a pixel. The native visual of a configuration is a
// DRM format code; its second letter B marks the formats with red lowest.
void setShifts(PixelFormatRecord& f) {
    bool redLowest = ((f.visualId >> 8) & 0xFF) == 'B';
    f.redShift = redLowest ? 0 : f.blueBits + f.greenBits;
    f.greenShift = redLowest ? f.redBits : f.blueBits;
    f.blueShift = redLowest ? f.redBits + f.greenBits : 0;
    f.alphaShift = f.alphaBits ? f.redBits + f.greenBits + f.blueBits : 0;
}

void readConfigs(EglFormats& egl) {
    EGLint count = 0;
    if (!eglGetConfigs(egl.display, nullptr, 0, &count) || count <= 0)
        return;
    std::vector<EGLConfig> all(static_cast<std::size_t>(count));
    eglGetConfigs(egl.display, all.data(), count, &count);
    for (EGLint i = 0; i < count; ++i) {
        EGLConfig config = all[static_cast<std::size_t>(i)];
        if (!(attribute(egl.display, config, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) ||
            !(attribute(egl.display, config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) ||
            attribute(egl.display, config, EGL_COLOR_BUFFER_TYPE) != EGL_RGB_BUFFER)
            continue;
        PixelFormatRecord f;
        f.fbConfigIndex = static_cast<int>(egl.configs.size());
        int nativeVisual = attribute(egl.display, config, EGL_NATIVE_VISUAL_ID);
        f.visualId = static_cast<unsigned long>(nativeVisual ? nativeVisual
                                                             : attribute(egl.display, config, EGL_CONFIG_ID));
        f.redBits = attribute(egl.display, config, EGL_RED_SIZE);
        f.greenBits = attribute(egl.display, config, EGL_GREEN_SIZE);
        f.blueBits = attribute(egl.display, config, EGL_BLUE_SIZE);
        f.alphaBits = attribute(egl.display, config, EGL_ALPHA_SIZE);
        f.depthBits = attribute(egl.display, config, EGL_DEPTH_SIZE);
        f.stencilBits = attribute(egl.display, config, EGL_STENCIL_SIZE);
        f.samples = attribute(egl.display, config, EGL_SAMPLES);
        f.slow = attribute(egl.display, config, EGL_CONFIG_CAVEAT) != EGL_NONE;
        f.alphaInWindow = f.alphaBits > 0;
        setShifts(f);
        egl.configs.push_back(config);
        egl.formats.push_back(f);
    }
}

EglFormats& eglState() {
    static EglFormats egl;
    if (egl.read || !waylandDisplay())
        return egl;
    egl.read = true;
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, waylandDisplay(), nullptr);
    if (display == EGL_NO_DISPLAY)
        return egl;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return egl;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        return egl;
    }
    egl.display = display;
    readConfigs(egl);
    return egl;
}

} // namespace

EGLDisplay eglDisplayOf() {
    return eglState().display;
}

const std::vector<PixelFormatRecord>& eglFormats() {
    return eglState().formats;
}

EGLConfig eglConfigOf(int pixelFormat) {
    EglFormats& egl = eglState();
    if (pixelFormat < 1 || pixelFormat > static_cast<int>(egl.formats.size()))
        return nullptr;
    return egl.configs[static_cast<std::size_t>(
        egl.formats[static_cast<std::size_t>(pixelFormat - 1)].fbConfigIndex)];
}

const std::vector<PixelFormatRecord>& WaylandBackend::pixelFormats() {
    return eglFormats();
}

bool WaylandBackend::setPixelFormat(WindowRecord& window, int format) {
    EGLConfig config = eglConfigOf(format);
    WaylandSurface& s = waylandSurface(window);
    if (!config || s.eglSurface != EGL_NO_SURFACE)
        return false;
    s.eglWindow = wl_egl_window_create(s.surface, s.width, s.height);
    if (!s.eglWindow)
        return false;
    s.eglSurface = eglCreatePlatformWindowSurface(eglDisplayOf(), config, s.eglWindow, nullptr);
    if (s.eglSurface == EGL_NO_SURFACE) {
        wl_egl_window_destroy(s.eglWindow);
        s.eglWindow = nullptr;
        checkConnection();
        return false;
    }
    return true;
}

} // namespace win32
