// The references' window framed by libdecor (reference_window.h), for a fair
// reading of the demos on a compositor without server-side decorations: the
// demos' windows carry libdecor's frame (title bar, borders, close button),
// which a bare xdg-shell window lacks, and which costs start-up work (the
// decoration plugin, its fonts) and compositing. The same toplevel the bare
// reference makes, titled "Quorlane", with libdecor's frame around its
// 800x600 content; the EGL side is the bare reference's. It reads no
// keyboard: the compositor's close request ends it.
#include "reference_wayland_common.h"
#include "reference_window.h"

#include <GL/gl.h>
#include <libdecor.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

struct ReferenceWindow {
    struct wl_display* display;
    struct wl_registry* registry;
    struct wl_compositor* compositor;
    struct libdecor* decor;
    struct wl_surface* surface;
    struct libdecor_frame* frame;
    struct ReferenceEgl egl;
    int width, height;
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
}

static void registryGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = {.global = registryGlobal,
                                                             .global_remove = registryGlobalRemove};

static void decorError(struct libdecor* decor, enum libdecor_error error, const char* message) {
    (void)decor;
    (void)error;
    fprintf(stderr, "libdecor: %s\n", message);
}

static struct libdecor_interface decorInterface = {.error = decorError};

// The content keeps its size whatever the compositor suggests, as the demos'
// does when shown at 800 by 600.
static void frameConfigure(struct libdecor_frame* frame, struct libdecor_configuration* configuration,
                           void* data) {
    struct ReferenceWindow* reference = data;
    struct libdecor_state* state = libdecor_state_new(reference->width, reference->height);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    reference->configured = 1;
}

static void frameClose(struct libdecor_frame* frame, void* data) {
    struct ReferenceWindow* reference = data;
    (void)frame;
    reference->closeRequested = 1;
}

static void frameCommit(struct libdecor_frame* frame, void* data) {
    struct ReferenceWindow* reference = data;
    (void)frame;
    wl_surface_commit(reference->surface);
}

static struct libdecor_frame_interface frameInterface = {
    .configure = frameConfigure, .close = frameClose, .commit = frameCommit};

static int openFramedWindow(struct ReferenceWindow* reference, int width, int height) {
    reference->display = wl_display_connect(NULL);
    if (!reference->display) {
        fprintf(stderr, "cannot connect to the Wayland compositor\n");
        return 0;
    }
    reference->registry = wl_display_get_registry(reference->display);
    wl_registry_add_listener(reference->registry, &registryListener, reference);
    wl_display_roundtrip(reference->display);
    if (!reference->compositor) {
        fprintf(stderr, "the compositor offers no wl_compositor\n");
        return 0;
    }
    reference->decor = libdecor_new(reference->display, &decorInterface);
    if (!reference->decor) {
        fprintf(stderr, "libdecor cannot work with this compositor\n");
        return 0;
    }
    reference->width = width;
    reference->height = height;
    reference->surface = wl_compositor_create_surface(reference->compositor);
    reference->frame = libdecor_decorate(reference->decor, reference->surface, &frameInterface, reference);
    if (!reference->frame) {
        fprintf(stderr, "libdecor cannot frame the window\n");
        return 0;
    }
    libdecor_frame_set_title(reference->frame, "Quorlane");
    libdecor_frame_set_app_id(reference->frame, "quorlane-reference");
    libdecor_frame_map(reference->frame);
    return openReferenceEgl(&reference->egl, reference->display, reference->surface, width, height);
}

struct ReferenceWindow* openReferenceWindow(int width, int height) {
    struct ReferenceWindow* reference = &theWindow;
    if (!openFramedWindow(reference, width, height))
        return NULL;
    // No frame may be attached before the first configure.
    while (!reference->configured)
        if (libdecor_dispatch(reference->decor, -1) < 0) {
            fprintf(stderr, "the compositor closed the connection\n");
            return NULL;
        }
    glViewport(0, 0, width, height);
    return reference;
}

int pollReferenceEvents(struct ReferenceWindow* reference) {
    return readWaylandEvents(reference->display) && !reference->closeRequested;
}

void presentReferenceFrame(struct ReferenceWindow* reference) {
    eglSwapBuffers(reference->egl.display, reference->egl.surface);
}

void closeReferenceWindow(struct ReferenceWindow* reference) {
    closeReferenceEgl(&reference->egl);
    libdecor_frame_unref(reference->frame);
    wl_surface_destroy(reference->surface);
    libdecor_unref(reference->decor);
    wl_compositor_destroy(reference->compositor);
    wl_registry_destroy(reference->registry);
    wl_display_disconnect(reference->display);
}
