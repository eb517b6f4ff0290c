// The wayland-client + EGL version of the references' window
// (reference_window.h): an xdg-shell toplevel with no decorations of its own
// (the demos draw theirs through libdecor; this is the floor without it), a
// wl_egl_window surface of the configuration the demos' pixel format choice
// lands on, desktop OpenGL, swap interval 0. It reads no keyboard: the
// compositor's close request ends it.
#include "reference_window.h"

#include "xdg-shell-client-protocol.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <EGL/eglext.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>
#include <wayland-egl.h>

struct ReferenceWindow {
    struct wl_display* display;
    struct wl_registry* registry;
    struct wl_compositor* compositor;
    struct xdg_wm_base* wmBase;
    struct wl_surface* surface;
    struct xdg_surface* xdgSurface;
    struct xdg_toplevel* toplevel;
    struct wl_egl_window* eglWindow;
    EGLDisplay eglDisplay;
    EGLSurface eglSurface;
    EGLContext context;
    int configured;
    int closeRequested;
};

// One window per program.
static struct ReferenceWindow theWindow;

static void registryGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                           uint32_t version) {
    struct ReferenceWindow* reference = data;
    (void)version;
    if (strcmp(interface, wl_compositor_interface.name) == 0)
        reference->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
        reference->wmBase = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
}

static void registryGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = {.global = registryGlobal,
                                                             .global_remove = registryGlobalRemove};

static void wmBasePing(void* data, struct xdg_wm_base* wmBase, uint32_t serial) {
    (void)data;
    xdg_wm_base_pong(wmBase, serial);
}

static const struct xdg_wm_base_listener wmBaseListener = {.ping = wmBasePing};

static void surfaceConfigure(void* data, struct xdg_surface* xdgSurface, uint32_t serial) {
    struct ReferenceWindow* reference = data;
    xdg_surface_ack_configure(xdgSurface, serial);
    reference->configured = 1;
}

static const struct xdg_surface_listener surfaceListener = {.configure = surfaceConfigure};

// The window keeps its size whatever the compositor suggests, as the demos'
// does when shown at 800 by 600.
static void toplevelConfigure(void* data, struct xdg_toplevel* toplevel, int32_t width, int32_t height,
                              struct wl_array* states) {
    (void)data;
    (void)toplevel;
    (void)width;
    (void)height;
    (void)states;
}

static void toplevelClose(void* data, struct xdg_toplevel* toplevel) {
    struct ReferenceWindow* reference = data;
    (void)toplevel;
    reference->closeRequested = 1;
}

static const struct xdg_toplevel_listener toplevelListener = {.configure = toplevelConfigure,
                                                              .close = toplevelClose};

static EGLint attribute(EGLDisplay display, EGLConfig config, EGLint name) {
    EGLint value = -1;
    eglGetConfigAttrib(display, config, name, &value);
    return value;
}

// The first configuration, in EGL's order, that draws desktop GL to a window
// and has exactly what the demos ask for and nothing more.
static int hasExactly(EGLDisplay display, EGLConfig config) {
    static const EGLint required[][2] = {{EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER},
                                         {EGL_RED_SIZE, 8},
                                         {EGL_GREEN_SIZE, 8},
                                         {EGL_BLUE_SIZE, 8},
                                         {EGL_ALPHA_SIZE, 0},
                                         {EGL_DEPTH_SIZE, 24},
                                         {EGL_STENCIL_SIZE, 0},
                                         {EGL_SAMPLES, 0},
                                         {EGL_CONFIG_CAVEAT, EGL_NONE}};
    for (size_t i = 0; i < sizeof required / sizeof required[0]; ++i)
        if (attribute(display, config, required[i][0]) != required[i][1])
            return 0;
    return (attribute(display, config, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) &&
           (attribute(display, config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT);
}

static EGLConfig chooseConfig(EGLDisplay display) {
    EGLConfig configs[512];
    EGLint count = 0;
    if (!eglGetConfigs(display, configs, (EGLint)(sizeof configs / sizeof configs[0]), &count))
        return NULL;
    for (EGLint i = 0; i < count; ++i)
        if (hasExactly(display, configs[i]))
            return configs[i];
    return NULL;
}

static int openShellWindow(struct ReferenceWindow* reference, int width, int height) {
    reference->display = wl_display_connect(NULL);
    if (!reference->display) {
        fprintf(stderr, "cannot connect to the Wayland compositor\n");
        return 0;
    }
    reference->registry = wl_display_get_registry(reference->display);
    wl_registry_add_listener(reference->registry, &registryListener, reference);
    wl_display_roundtrip(reference->display);
    if (!reference->compositor || !reference->wmBase) {
        fprintf(stderr, "the compositor offers no wl_compositor or xdg_wm_base\n");
        return 0;
    }
    xdg_wm_base_add_listener(reference->wmBase, &wmBaseListener, reference);
    reference->surface = wl_compositor_create_surface(reference->compositor);
    reference->xdgSurface = xdg_wm_base_get_xdg_surface(reference->wmBase, reference->surface);
    xdg_surface_add_listener(reference->xdgSurface, &surfaceListener, reference);
    reference->toplevel = xdg_surface_get_toplevel(reference->xdgSurface);
    xdg_toplevel_add_listener(reference->toplevel, &toplevelListener, reference);
    xdg_toplevel_set_title(reference->toplevel, "Quorlane");
    wl_surface_commit(reference->surface);
    reference->eglWindow = wl_egl_window_create(reference->surface, width, height);
    return reference->eglWindow != NULL;
}

static int openContext(struct ReferenceWindow* reference) {
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, reference->display, NULL);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_API)) {
        fprintf(stderr, "no EGL with desktop OpenGL on this compositor\n");
        return 0;
    }
    EGLConfig config = chooseConfig(display);
    if (!config) {
        fprintf(stderr, "no EGL configuration with 24-bit colour and depth\n");
        return 0;
    }
    reference->eglDisplay = display;
    reference->context = eglCreateContext(display, config, EGL_NO_CONTEXT, NULL);
    reference->eglSurface = eglCreatePlatformWindowSurface(display, config, reference->eglWindow, NULL);
    if (reference->context == EGL_NO_CONTEXT || reference->eglSurface == EGL_NO_SURFACE ||
        !eglMakeCurrent(display, reference->eglSurface, reference->eglSurface, reference->context)) {
        fprintf(stderr, "cannot make the EGL context current\n");
        return 0;
    }
    eglSwapInterval(display, 0);
    return 1;
}

struct ReferenceWindow* openReferenceWindow(int width, int height) {
    struct ReferenceWindow* reference = &theWindow;
    if (!openShellWindow(reference, width, height) || !openContext(reference))
        return NULL;
    // No frame may be attached before the first configure.
    while (!reference->configured)
        if (wl_display_dispatch(reference->display) < 0) {
            fprintf(stderr, "the compositor closed the connection\n");
            return NULL;
        }
    glViewport(0, 0, width, height);
    return reference;
}

int pollReferenceEvents(struct ReferenceWindow* reference) {
    struct wl_display* display = reference->display;
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0)
            return 0;
    wl_display_flush(display);
    struct pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
    if (poll(&fd, 1, 0) > 0) {
        if (wl_display_read_events(display) < 0)
            return 0;
    } else {
        wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0)
        return 0;
    return !reference->closeRequested;
}

void presentReferenceFrame(struct ReferenceWindow* reference) {
    eglSwapBuffers(reference->eglDisplay, reference->eglSurface);
}

void closeReferenceWindow(struct ReferenceWindow* reference) {
    eglMakeCurrent(reference->eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(reference->eglDisplay, reference->eglSurface);
    eglDestroyContext(reference->eglDisplay, reference->context);
    eglTerminate(reference->eglDisplay);
    wl_egl_window_destroy(reference->eglWindow);
    xdg_toplevel_destroy(reference->toplevel);
    xdg_surface_destroy(reference->xdgSurface);
    wl_surface_destroy(reference->surface);
    xdg_wm_base_destroy(reference->wmBase);
    wl_compositor_destroy(reference->compositor);
    wl_registry_destroy(reference->registry);
    wl_display_disconnect(reference->display);
}
