// The wayland-client + EGL version of the references' window
// (reference_window.h): an xdg-shell toplevel with no decorations of its own
// (the demos draw theirs through libdecor; this is the floor without it), a
// wl_egl_window surface of the configuration the demos' pixel format choice
// lands on, desktop OpenGL, swap interval 0. It reads no keyboard: the
// compositor's close request ends it.
#include "reference_wayland_common.h"
#include "reference_window.h"

#include "xdg-shell-client-protocol.h"

#include <GL/gl.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

// Everything one window owns. Because the instance is static, the pointers start NULL and the
// flags 0 before any event arrives.
struct ReferenceWindow {
    struct wl_display* display;
    struct wl_registry* registry;
    struct wl_compositor* compositor;
    // Bound by registryGlobal during the first roundtrip; stays NULL if the compositor does not
    // advertise it.
    struct xdg_wm_base* wmBase;
    struct wl_surface* surface;
    struct xdg_surface* xdgSurface;
    struct xdg_toplevel* toplevel;
    struct ReferenceEgl egl;
    // Set by surfaceConfigure; openReferenceWindow blocks until it is 1.
    int configured;
    // Set by toplevelClose and read by pollReferenceEvents.
    int closeRequested;
};

// One window per program.
static struct ReferenceWindow theWindow;

// Called once per global the compositor announces. It binds wl_compositor at version 4 and
// xdg_wm_base at version 1, and ignores the other globals and the advertised version.
static void registryGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                           uint32_t version) {
    struct ReferenceWindow* reference = data;
    (void)version;
    if (strcmp(interface, wl_compositor_interface.name) == 0)
        reference->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
        reference->wmBase = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
}

// Removal of a global is ignored.
static void registryGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = {.global = registryGlobal,
                                                             .global_remove = registryGlobalRemove};

// Answers the compositor's liveness check with the same serial; a client that never pongs may be
// treated as unresponsive.
static void wmBasePing(void* data, struct xdg_wm_base* wmBase, uint32_t serial) {
    (void)data;
    xdg_wm_base_pong(wmBase, serial);
}

static const struct xdg_wm_base_listener wmBaseListener = {.ping = wmBasePing};

// Acknowledging with the configure's serial is what allows the surface to get content; the flag
// ends the wait in openReferenceWindow.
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

// Only records the request; the loop ends on the next pollReferenceEvents.
static void toplevelClose(void* data, struct xdg_toplevel* toplevel) {
    struct ReferenceWindow* reference = data;
    (void)toplevel;
    reference->closeRequested = 1;
}

static const struct xdg_toplevel_listener toplevelListener = {.configure = toplevelConfigure,
                                                              .close = toplevelClose};

// Order matters here. The roundtrip finishes before the globals are used. Listeners are attached
// before the first commit so that the configure it triggers is caught. That buffer-less commit is
// how xdg-shell asks for the first configure.
static int openShellWindow(struct ReferenceWindow* reference, int width, int height) {
    reference->display = wl_display_connect(NULL);
    if (!reference->display) {
        fprintf(stderr, "cannot connect to the Wayland compositor\n");
        return 0;
    }
    reference->registry = wl_display_get_registry(reference->display);
    wl_registry_add_listener(reference->registry, &registryListener, reference);
    // Blocks until every global announced so far has reached registryGlobal, so both pointers are
    // final afterwards.
    wl_display_roundtrip(reference->display);
    if (!reference->compositor || !reference->wmBase) {
        fprintf(stderr, "the compositor offers no wl_compositor or xdg_wm_base\n");
        return 0;
    }
    // Without this listener, pings would go unanswered.
    xdg_wm_base_add_listener(reference->wmBase, &wmBaseListener, reference);
    reference->surface = wl_compositor_create_surface(reference->compositor);
    reference->xdgSurface = xdg_wm_base_get_xdg_surface(reference->wmBase, reference->surface);
    xdg_surface_add_listener(reference->xdgSurface, &surfaceListener, reference);
    reference->toplevel = xdg_surface_get_toplevel(reference->xdgSurface);
    xdg_toplevel_add_listener(reference->toplevel, &toplevelListener, reference);
    xdg_toplevel_set_title(reference->toplevel, "Quorlane");
    wl_surface_commit(reference->surface);
    // The EGL surface is made before the configure arrives, but nothing is swapped until
    // openReferenceWindow has seen it.
    return openReferenceEgl(&reference->egl, reference->display, reference->surface, width, height);
}

struct ReferenceWindow* openReferenceWindow(int width, int height) {
    struct ReferenceWindow* reference = &theWindow;
    if (!openShellWindow(reference, width, height))
        return NULL;
    // No frame may be attached before the first configure.
    while (!reference->configured)
        if (wl_display_dispatch(reference->display) < 0) {
            fprintf(stderr, "the compositor closed the connection\n");
            return NULL;
        }
    // The context made current by openReferenceEgl is the one the viewport applies to.
    glViewport(0, 0, width, height);
    return reference;
}

// Returns 0 on a failed connection as well as on a close request.
int pollReferenceEvents(struct ReferenceWindow* reference) {
    return readWaylandEvents(reference->display) && !reference->closeRequested;
}

void presentReferenceFrame(struct ReferenceWindow* reference) {
    eglSwapBuffers(reference->egl.display, reference->egl.surface);
}

// Reverse of creation: the EGL objects built on the surface go first, then the xdg role objects
// before their wl_surface, then the globals and the connection.
void closeReferenceWindow(struct ReferenceWindow* reference) {
    closeReferenceEgl(&reference->egl);
    xdg_toplevel_destroy(reference->toplevel);
    xdg_surface_destroy(reference->xdgSurface);
    wl_surface_destroy(reference->surface);
    xdg_wm_base_destroy(reference->wmBase);
    wl_compositor_destroy(reference->compositor);
    wl_registry_destroy(reference->registry);
    wl_display_disconnect(reference->display);
}
