// What the two Wayland references (a bare xdg-shell window, and one framed
// by libdecor) share: the EGL side, a wl_egl_window on the surface, on the
// configuration the demos' pixel-format choice lands on (24-bit colour,
// 24-bit depth, no alpha, stencil or multisampling), a desktop OpenGL
// context made current, swap interval 0; and the reading of events.
#pragma once

#include <EGL/egl.h>

struct wl_display;
struct wl_surface;
struct wl_egl_window;

struct ReferenceEgl {
    struct wl_egl_window* window;
    EGLDisplay display;
    EGLSurface surface;
    EGLContext context;
};

// 0 after a line on stderr when something is missing.
int openReferenceEgl(struct ReferenceEgl* egl, struct wl_display* display, struct wl_surface* surface,
                     int width, int height);
void closeReferenceEgl(struct ReferenceEgl* egl);

// Reads and dispatches what the socket already holds, without waiting; 0
// once the connection failed.
int readWaylandEvents(struct wl_display* display);
