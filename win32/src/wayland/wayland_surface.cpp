// Windows on Wayland: each window is a wl_surface whose size is the client
// area, an xdg_toplevel made and framed by libdecor (title bar and close
// button drawn outside the client area), and, above it, a desynchronised
// subsurface of the same size that the window's GL drawable presents to, so
// that each frame commits that subsurface alone (wayland_backend.h). Each has
// a wp_viewport. The caption is the toplevel's title, the class name its
// app_id.
//
// Nothing is shown until ShowWindow maps the frame; it then waits, within a
// bound, for the compositor's first configure. A configure with a size
// resizes the client area (WM_SIZE follows, as the core rules); a configure
// of 0 by 0 leaves the size to the client, which keeps the size the program
// asked for. Frames are committed only once configured: a SwapBuffers before
// that draws nothing on the screen. A window shown before it has a pixel
// format shows white (the compositor shows no surface without a buffer).
//
// Where Wayland parts from the platform:
// - Position: a client cannot place its windows; the requested position is
//   kept in the record and the compositor places the window.
// - SetForegroundWindow: a client cannot raise or focus a window; the
//   compositor activates a newly shown one by itself. It succeeds for a shown
//   window and fails for a hidden one.
// - SW_MINIMIZE asks the compositor to minimise; Wayland reports neither the
//   minimising nor the restoring, so no SIZE_MINIMIZED follows.
// - WS_POPUP: a pop-up that covers the screen (the emulated mode after
//   ChangeDisplaySettingsA) is a full-screen toplevel whose visible part, the
//   part inside that screen, is scaled to the output with wp_viewport,
//   keeping its aspect; see wayland_display_modes.cpp. Other pop-ups are
//   toplevels without decorations.
// - SW_HIDE unmaps the surface (a null buffer); showing it again maps it anew.
#include "ansi_text.h"
#include "viewporter-client-protocol.h"
#include "wayland_backend.h"

#include <libdecor.h>
#include <wayland-egl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace win32 {
namespace {

constexpr int showTimeoutMs = 2000;
constexpr int destroyTimeoutMs = 1000;

WindowRecord* windowOfUserData(void* data) {
    return windowTable().find(reinterpret_cast<std::uintptr_t>(data));
}

// The part of the client area that lies on the emulated screen, in buffer
// pixels; the whole area when none of it does.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

Rect visiblePart(const WindowRecord& window, const WaylandSurface& s) {
    ScreenSize screen = emulatedScreen();
    Rect whole{0, 0, s.width, s.height};
    if (screen.width <= 0 || screen.height <= 0)
        return whole;
    int left = std::max(0, -window.x), top = std::max(0, -window.y);
    int right = std::min(s.width, screen.width - window.x);
    int bottom = std::min(s.height, screen.height - window.y);
    if (right <= left || bottom <= top)
        return whole;
    return Rect{left, top, right - left, bottom - top};
}

// The largest size of the part's shape that fits the output.
void fitToOutput(const WaylandSurface& s, const Rect& part, int& width, int& height) {
    int areaWidth = s.configuredWidth > 0 ? s.configuredWidth : globals().outputMode.width;
    int areaHeight = s.configuredHeight > 0 ? s.configuredHeight : globals().outputMode.height;
    if (areaWidth <= 0 || areaHeight <= 0) {
        width = part.width;
        height = part.height;
        return;
    }
    double scale =
        std::min(static_cast<double>(areaWidth) / part.width, static_cast<double>(areaHeight) / part.height);
    width = std::max(1, static_cast<int>(std::lround(part.width * scale)));
    height = std::max(1, static_cast<int>(std::lround(part.height * scale)));
}

// Sets the viewport and returns the size the compositor sees the surface at.
void applyViewport(WindowRecord& window, WaylandSurface& s, int& shownWidth, int& shownHeight) {
    if (!s.fullscreen) {
        wl_fixed_t unset = wl_fixed_from_int(-1);
        wp_viewport_set_source(s.viewport, unset, unset, unset, unset);
        wp_viewport_set_destination(s.viewport, -1, -1);
        shownWidth = s.width;
        shownHeight = s.height;
        return;
    }
    Rect part = visiblePart(window, s);
    wp_viewport_set_source(s.viewport, wl_fixed_from_int(part.x), wl_fixed_from_int(part.y),
                           wl_fixed_from_int(part.width), wl_fixed_from_int(part.height));
    fitToOutput(s, part, shownWidth, shownHeight);
    wp_viewport_set_destination(s.viewport, shownWidth, shownHeight);
}

// The toplevel shows its class's usual white background, scaled to the
// client area: what a window shows before it has a pixel format, under the
// content surface.
void showBlank(WaylandSurface& s, int width, int height) {
    if (!s.blank) {
        s.blank = std::make_unique<ShmBuffer>(1, 1);
        if (!s.blank->buffer())
            return;
        cairo_t* cr = cairo_create(s.blank->cairoSurface());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s.blank->cairoSurface());
    }
    if (!s.blank->buffer())
        return;
    wp_viewport_set_destination(s.toplevelViewport, width, height);
    wl_surface_attach(s.toplevel, s.blank->buffer(), 0, 0);
    wl_surface_damage(s.toplevel, 0, 0, width, height);
}

// Commits the frame for the surface's size; configuration is the configure
// being answered, or null.
void commitFrame(WindowRecord& window, WaylandSurface& s, libdecor_configuration* configuration) {
    int shownWidth = 0, shownHeight = 0;
    applyViewport(window, s, shownWidth, shownHeight);
    libdecor_state* state = libdecor_state_new(shownWidth, shownHeight);
    libdecor_frame_commit(s.frame, state, configuration);
    libdecor_state_free(state);
    // A pop-up that is not full screen has no decorations; libdecor can take
    // them away only once the frame has a size.
    bool decorated = !(window.style & WS_POPUP);
    if (libdecor_frame_is_visible(s.frame) != decorated)
        libdecor_frame_set_visibility(s.frame, decorated);
    wl_surface_commit(s.surface);
    showBlank(s, shownWidth, shownHeight);
    wl_surface_commit(s.toplevel);
}

void onConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    WindowRecord* window = windowOfUserData(data);
    if (!window || !window->surface) {
        // The window is going; answer so the compositor is not kept waiting.
        libdecor_state* state = libdecor_state_new(1, 1);
        libdecor_frame_commit(frame, state, configuration);
        libdecor_state_free(state);
        return;
    }
    WaylandSurface& s = waylandSurface(*window);
    int width = 0, height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height))
        width = height = 0;
    s.configuredWidth = width;
    s.configuredHeight = height;
    // A full-screen pop-up keeps its size; the viewport fits it to the output.
    if (!s.fullscreen && width > 0 && height > 0 && (width != s.width || height != s.height)) {
        s.width = width;
        s.height = height;
        if (s.eglWindow)
            wl_egl_window_resize(s.eglWindow, width, height, 0, 0);
        queueClientSize(window->handle, width, height);
    }
    commitFrame(*window, s, configuration);
    s.configured = true;
}

void onClose(libdecor_frame*, void* data) {
    if (WindowRecord* window = windowOfUserData(data))
        queueCloseRequest(window->handle);
}

void onCommit(libdecor_frame*, void* data) {
    WindowRecord* window = windowOfUserData(data);
    if (window && window->surface)
        wl_surface_commit(waylandSurface(*window).toplevel);
}

void onDismissPopup(libdecor_frame*, const char*, void*) {}

libdecor_frame_interface frameInterface = {onConfigure, onClose, onCommit, onDismissPopup, nullptr,
                                           nullptr,     nullptr, nullptr,  nullptr,        nullptr,
                                           nullptr,     nullptr, nullptr,  nullptr};

// A pop-up that covers the whole screen is shown full screen.
bool coversScreen(const WindowRecord& window) {
    ScreenSize screen = emulatedScreen();
    return (window.style & WS_POPUP) && window.x <= 0 && window.y <= 0 &&
           window.x + window.clientWidth >= screen.width && window.y + window.clientHeight >= screen.height;
}

void flush() {
    wl_display_flush(waylandDisplay());
    checkConnection();
}

} // namespace

WaylandSurface& waylandSurface(WindowRecord& window) {
    return static_cast<WaylandSurface&>(*window.surface);
}

WindowRecord* findWindowOfWlSurface(const wl_surface* surface) {
    if (!surface)
        return nullptr;
    return findWindowBySurface([surface](Surface& s) {
        auto& ws = static_cast<WaylandSurface&>(s);
        return ws.toplevel == surface || ws.surface == surface;
    });
}

void present(WindowRecord& window) {
    WaylandSurface& s = waylandSurface(window);
    bool fullscreen = coversScreen(window);
    if (fullscreen != s.fullscreen) {
        s.fullscreen = fullscreen;
        if (fullscreen)
            libdecor_frame_set_fullscreen(s.frame, globals().output);
        else
            libdecor_frame_unset_fullscreen(s.frame);
    }
    if (s.configured)
        commitFrame(window, s, nullptr);
    flush();
}

void presentAll() {
    windowTable().forEach([](WindowRecord& window) {
        if (window.surface && !window.destroying)
            present(window);
    });
}

bool WaylandBackend::createSurface(WindowRecord& window) {
    const Globals& g = globals();
    auto s = std::make_unique<WaylandSurface>();
    s->window = window.handle;
    s->width = std::max(1, window.clientWidth);
    s->height = std::max(1, window.clientHeight);
    s->toplevel = wl_compositor_create_surface(g.compositor);
    s->toplevelViewport = wp_viewporter_get_viewport(g.viewporter, s->toplevel);
    s->frame = libdecor_decorate(g.decor, s->toplevel, &frameInterface, window.handle);
    if (!s->frame) {
        wp_viewport_destroy(s->toplevelViewport);
        wl_surface_destroy(s->toplevel);
        return false;
    }
    s->surface = wl_compositor_create_surface(g.compositor);
    s->viewport = wp_viewporter_get_viewport(g.viewporter, s->surface);
    s->subsurface = wl_subcompositor_get_subsurface(g.subcompositor, s->surface, s->toplevel);
    wl_subsurface_set_desync(s->subsurface);
    libdecor_frame_set_title(s->frame, ansiToUtf8(window.caption).c_str());
    libdecor_frame_set_app_id(s->frame, ansiToUtf8(window.windowClass.name).c_str());
    s->fullscreen = coversScreen(window);
    if (s->fullscreen)
        libdecor_frame_set_fullscreen(s->frame, g.output);
    window.surface = std::move(s);
    flush();
    return true;
}

void WaylandBackend::destroySurface(WindowRecord& window) {
    if (!window.surface)
        return;
    WaylandSurface& s = waylandSurface(window);
    forgetSurface(s.surface);
    forgetSurface(s.toplevel);
    if (s.eglSurface != EGL_NO_SURFACE)
        eglDestroySurface(eglDisplayOf(), s.eglSurface);
    if (s.eglWindow)
        wl_egl_window_destroy(s.eglWindow);
    wl_subsurface_destroy(s.subsurface);
    wp_viewport_destroy(s.viewport);
    wl_surface_destroy(s.surface);
    libdecor_frame_unref(s.frame);
    wp_viewport_destroy(s.toplevelViewport);
    wl_surface_destroy(s.toplevel);
    s = WaylandSurface{};
    // As on the platform, the window is gone once DestroyWindow returns.
    roundTrip(destroyTimeoutMs);
    checkConnection();
}

void WaylandBackend::showSurface(WindowRecord& window) {
    WaylandSurface& s = waylandSurface(window);
    if (s.mapped)
        return;
    s.mapped = true;
    libdecor_frame_map(s.frame);
    HWND handle = window.handle;
    dispatchUntil(
        [handle] {
            WindowRecord* shown = windowTable().find(reinterpret_cast<std::uintptr_t>(handle));
            return !shown || !shown->surface || waylandSurface(*shown).configured;
        },
        showTimeoutMs);
}

void WaylandBackend::hideSurface(WindowRecord& window) {
    WaylandSurface& s = waylandSurface(window);
    if (!s.mapped)
        return;
    s.mapped = false;
    s.configured = false;
    // Unmapping the toplevel hides its subsurface with it.
    wl_surface_attach(s.toplevel, nullptr, 0, 0);
    wl_surface_commit(s.toplevel);
    flush();
}

void WaylandBackend::minimizeSurface(WindowRecord& window) {
    WaylandSurface& s = waylandSurface(window);
    if (!s.configured)
        return;
    libdecor_frame_set_minimized(s.frame);
    flush();
}

bool WaylandBackend::activateSurface(WindowRecord& window) {
    return waylandSurface(window).mapped;
}

} // namespace win32
