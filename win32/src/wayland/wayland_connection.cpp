// The one Wayland connection: opened to the compositor WAYLAND_DISPLAY names
// (the core reads it) at the first call that needs the display, its globals
// bound from the registry, libdecor's context made on it, and the loss of the
// compositor.
//
// Required: wl_compositor, wl_subcompositor, wl_shm, xdg_wm_base (libdecor binds it) and
// wp_viewporter; a compositor without one of them is not used. A seat and an
// output are taken when there are (a headless compositor may have neither).
// Only the first output is followed: it is the primary display.
//
// Reading never waits unless a caller asks for a bounded wait. When a read,
// flush or dispatch fails, the compositor is gone (or refused a request, which
// ends the connection just the same): one line goes to stderr and the process
// ends with exit code 1 at once, without exit handlers that would talk to it.
#include "wayland_connection.h"
#include "wayland_backend.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <libdecor.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace win32 {
namespace {

constexpr int setupTimeoutMs = 5000;

struct Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    std::string name;
    Globals globals;
    bool hasXdgWmBase = false;
    bool ready = false;  // set up: from now on a failure ends the process
    bool failed = false; // failed while being set up
};

Connection& connection() {
    static Connection state;
    return state;
}

// libwayland's own messages (why a connection failed, the text of a protocol
// error) become part of the one line the layer prints, instead of lines of
// their own on stderr.
std::string& lastLibraryMessage() {
    static std::string message;
    return message;
}

void recordLibraryMessage(const char* format, va_list arguments) {
    char text[300];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string& message = lastLibraryMessage();
    message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ' || message.back() == '.'))
        message.pop_back();
}

[[noreturn]] void reportLostCompositor() {
    Connection& c = connection();
    char line[400];
    int length = 0;
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    std::uint32_t code = c.display && wl_display_get_error(c.display) == EPROTO
                             ? wl_display_get_protocol_error(c.display, &interface, &id)
                             : 0;
    if (interface)
        length = std::snprintf(line, sizeof line,
                               "Wayland compositor ended the connection (display \"%s\"): protocol error %u "
                               "on %s (%s); exiting\n",
                               c.name.c_str(), code, interface->name, lastLibraryMessage().c_str());
    else
        length =
            std::snprintf(line, sizeof line, "Wayland compositor connection lost (display \"%s\"); exiting\n",
                          c.name.c_str());
    if (length > 0) {
        ssize_t ignored =
            write(STDERR_FILENO, line, static_cast<size_t>(std::min<int>(length, sizeof line - 1)));
        (void)ignored;
    }
    _exit(1);
}

void onOutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                      const char*, int32_t) {}

void onOutputMode(void*, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t refresh) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT))
        return;
    OutputMode& mode = connection().globals.outputMode;
    mode.width = width;
    mode.height = height;
    mode.refreshMilliHz = refresh;
}

void onOutputDone(void*, wl_output*) {}
void onOutputScale(void*, wl_output*, int32_t) {}
void onOutputText(void*, wl_output*, const char*) {}

const wl_output_listener outputListener = {onOutputGeometry, onOutputMode, onOutputDone,
                                           onOutputScale,    onOutputText, onOutputText};

void onGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    Globals& g = connection().globals;
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !g.compositor) {
        g.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min<uint32_t>(version, 4)));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !g.shm) {
        g.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g.seat) {
        // Version 4 brings the key repeat rate.
        g.seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min<uint32_t>(version, 5)));
        attachSeat(g.seat);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && !g.output) {
        g.output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 2)));
        wl_output_add_listener(g.output, &outputListener, nullptr);
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0 && !g.subcompositor) {
        g.subcompositor =
            static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && !g.viewporter) {
        g.viewporter =
            static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        connection().hasXdgWmBase = true;
    }
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

void onLibdecorError(libdecor*, libdecor_error, const char* message) {
    // libdecor's errors are the application's mistakes or an unusable
    // compositor; either way the windows cannot work any more.
    Connection& c = connection();
    if (!c.ready) {
        c.failed = true;
        return;
    }
    std::fprintf(stderr, "Wayland window frames failed: %s\n", message ? message : "");
    std::fflush(stderr);
    _exit(1);
}

libdecor_interface decorInterface = {onLibdecorError, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr,         nullptr, nullptr, nullptr, nullptr};

// What the compositor lacks of the required globals, or empty.
std::string missingGlobals(const Connection& c) {
    std::string missing;
    auto need = [&missing](bool present, const char* name) {
        if (!present)
            missing += missing.empty() ? name : std::string(", ") + name;
    };
    need(c.globals.compositor, wl_compositor_interface.name);
    need(c.globals.subcompositor, wl_subcompositor_interface.name);
    need(c.globals.shm, wl_shm_interface.name);
    need(c.hasXdgWmBase, xdg_wm_base_interface.name);
    need(c.globals.viewporter, wp_viewporter_interface.name);
    return missing;
}

void disconnect(Connection& c) {
    if (c.display)
        wl_display_disconnect(c.display);
    c = Connection{};
}

// Before the connection is set up a failure only makes openConnection fail,
// so that another display system can be tried.
void connectionFailed() {
    Connection& c = connection();
    if (c.ready)
        reportLostCompositor();
    c.failed = true;
}

// Flushes, waits up to timeoutMs for the socket, reads what came and
// dispatches it (and what an earlier read left queued). A failed flush still
// reads: a compositor that refused a request has sent why before it closed.
void waitAndRead(int timeoutMs) {
    wl_display* d = connection().display;
    while (wl_display_prepare_read(d) != 0)
        if (wl_display_dispatch_pending(d) < 0)
            return connectionFailed();
    bool flushFailed = wl_display_flush(d) < 0 && errno != EAGAIN;
    pollfd fd{wl_display_get_fd(d), POLLIN, 0};
    int ready;
    do
        ready = poll(&fd, 1, flushFailed ? 0 : timeoutMs);
    while (ready < 0 && errno == EINTR && timeoutMs == 0);
    bool readFailed = false;
    if (ready > 0)
        readFailed = wl_display_read_events(d) < 0;
    else
        wl_display_cancel_read(d);
    if (wl_display_dispatch_pending(d) < 0 || readFailed || flushFailed)
        connectionFailed();
}

} // namespace

bool openConnection(const char* name, std::string& failure) {
    Connection& c = connection();
    c.name = name;
    wl_log_set_handler_client(recordLibraryMessage);
    lastLibraryMessage().clear();
    // Connecting by name: a WAYLAND_SOCKET inherited from elsewhere is not
    // the compositor the user named.
    c.display = wl_display_connect(name);
    if (!c.display) {
        int error = errno;
        failure = "cannot connect to Wayland compositor \"" + c.name +
                  "\": " + (lastLibraryMessage().empty() ? std::strerror(error) : lastLibraryMessage());
        c = Connection{};
        return false;
    }
    c.registry = wl_display_get_registry(c.display);
    wl_registry_add_listener(c.registry, &registryListener, nullptr);
    // The first round trip lists the globals, the second brings the events of
    // those bound (the output's mode, the seat's capabilities).
    if (!roundTrip(setupTimeoutMs) || !roundTrip(setupTimeoutMs)) {
        failure = "Wayland compositor \"" + c.name + "\" does not answer";
        disconnect(c);
        return false;
    }
    std::string missing = missingGlobals(c);
    if (!missing.empty()) {
        failure = "Wayland compositor \"" + c.name + "\" lacks " + missing;
        disconnect(c);
        return false;
    }
    c.globals.decor = libdecor_new(c.display, &decorInterface);
    if (!c.globals.decor || !roundTrip(setupTimeoutMs)) {
        failure = "libdecor cannot work with Wayland compositor \"" + c.name + "\"";
        disconnect(c);
        return false;
    }
    c.ready = true;
    return true;
}

wl_display* waylandDisplay() {
    return connection().display;
}

const Globals& globals() {
    return connection().globals;
}

void readAvailableEvents() {
    if (connection().display)
        waitAndRead(0);
}

bool dispatchUntil(const std::function<bool()>& done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    readAvailableEvents();
    while (!done() && !connection().failed) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        waitAndRead(static_cast<int>(left.count()));
    }
    return done();
}

bool roundTrip(int timeoutMs) {
    wl_display* d = connection().display;
    if (!d)
        return false;
    bool done = false;
    static const wl_callback_listener listener = {[](void* data, wl_callback* callback, uint32_t) {
        *static_cast<bool*>(data) = true;
        wl_callback_destroy(callback);
    }};
    wl_callback* callback = wl_display_sync(d);
    wl_callback_add_listener(callback, &listener, &done);
    if (dispatchUntil([&done] { return done; }, timeoutMs))
        return true;
    // The callback may still come; it must not write to this frame then.
    wl_callback_destroy(callback);
    return false;
}

void checkConnection() {
    wl_display* d = connection().display;
    if (d && wl_display_get_error(d) != 0)
        reportLostCompositor();
}

} // namespace win32
