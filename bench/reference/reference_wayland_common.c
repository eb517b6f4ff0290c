/*
 * Sets up the EGL side of a Wayland surface and reads events without blocking. openReferenceEgl
 * wraps the surface in a wl_egl_window, initialises the Wayland EGL display, picks a configuration
 * by testing each reported one attribute by attribute, then makes a desktop GL context current
 * with swap interval 0. closeReferenceEgl undoes those steps in reverse. readWaylandEvents follows
 * libwayland-client's prepare, read or cancel, dispatch sequence.
 */
#include "reference_wayland_common.h"

#include <EGL/eglext.h>
#include <poll.h>
#include <stdio.h>
#include <wayland-client.h>
#include <wayland-egl.h>

// A failed query leaves -1, which equals none of the required values in hasExactly.
static EGLint attribute(EGLDisplay display, EGLConfig config, EGLint name) {
    EGLint value = -1;
    eglGetConfigAttrib(display, config, name, &value);
    return value;
}

// The first configuration, in EGL's order, that draws desktop GL to a window
// and has exactly what the demos ask for and nothing more.
static int hasExactly(EGLDisplay display, EGLConfig config) {
    // Each row is {attribute, value} and is tested for equality, so a zero, as for alpha, stencil
    // and samples, rejects configurations that have more.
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
    // Surface and renderable types are bit masks, so only the one needed bit is tested.
    return (attribute(display, config, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) &&
           (attribute(display, config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT);
}

static EGLConfig chooseConfig(EGLDisplay display) {
    // At most 512 configurations are examined; eglGetConfigs writes at most that many and sets
    // count to how many it wrote.
    EGLConfig configs[512];
    EGLint count = 0;
    if (!eglGetConfigs(display, configs, (EGLint)(sizeof configs / sizeof configs[0]), &count))
        return NULL;
    // The first exact match in eglGetConfigs' order wins; NULL when none matches.
    for (EGLint i = 0; i < count; ++i)
        if (hasExactly(display, configs[i]))
            return configs[i];
    return NULL;
}

int openReferenceEgl(struct ReferenceEgl* egl, struct wl_display* wlDisplay, struct wl_surface* surface,
                     int width, int height) {
    // Made first because the EGL window surface is built on it; a NULL result is caught by the
    // combined test below.
    egl->window = wl_egl_window_create(surface, width, height);
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, wlDisplay, NULL);
    EGLint major = 0, minor = 0;
    // Short-circuit order matters: eglInitialize runs only on a valid display, and eglBindAPI
    // selects desktop OpenGL rather than GLES for the eglCreateContext call below.
    if (!egl->window || display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) ||
        !eglBindAPI(EGL_OPENGL_API)) {
        fprintf(stderr, "no EGL with desktop OpenGL on this compositor\n");
        return 0;
    }
    EGLConfig config = chooseConfig(display);
    if (!config) {
        fprintf(stderr, "no EGL configuration with 24-bit colour and depth\n");
        return 0;
    }
    egl->display = display;
    // No attribute list, so the context gets EGL's default version.
    egl->context = eglCreateContext(display, config, EGL_NO_CONTEXT, NULL);
    egl->surface = eglCreatePlatformWindowSurface(display, config, egl->window, NULL);
    if (egl->context == EGL_NO_CONTEXT || egl->surface == EGL_NO_SURFACE ||
        !eglMakeCurrent(display, egl->surface, egl->surface, egl->context)) {
        fprintf(stderr, "cannot make the EGL context current\n");
        return 0;
    }
    // Interval 0 lets eglSwapBuffers return without waiting for the display's refresh.
    eglSwapInterval(display, 0);
    return 1;
}

void closeReferenceEgl(struct ReferenceEgl* egl) {
    // Releasing the context first means surface and context are destroyed at once rather than
    // deferred while current; the wl_egl_window goes last because the EGL surface sits on it.
    eglMakeCurrent(egl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(egl->display, egl->surface);
    eglDestroyContext(egl->display, egl->context);
    eglTerminate(egl->display);
    wl_egl_window_destroy(egl->window);
}

int readWaylandEvents(struct wl_display* display) {
    // prepare_read fails while events are still queued; those are dispatched until the queue is
    // empty and this thread may read.
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0)
            return 0;
    // Sends pending requests, such as pongs and swaps, before looking for replies.
    wl_display_flush(display);
    struct pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
    // Timeout 0 makes the check immediate. Each successful prepare_read must be followed by
    // exactly one read or cancel, hence the else.
    if (poll(&fd, 1, 0) > 0) {
        if (wl_display_read_events(display) < 0)
            return 0;
    } else {
        wl_display_cancel_read(display);
    }
    // Dispatches what the read queued; a negative result means the connection failed.
    return wl_display_dispatch_pending(display) >= 0;
}
