// The process's one connection to the Wayland compositor: its globals,
// libdecor's context on it, reading without waiting, bounded waits, and the
// loss of the compositor.
#pragma once

#include <wayland-client.h>

#include <functional>
#include <string>

struct libdecor;
struct wp_viewporter;

namespace win32 {

// The primary output's current mode as the compositor reports it.
struct OutputMode {
    int width = 0;
    int height = 0;
    int refreshMilliHz = 0;
};

struct Globals {
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    wl_output* output = nullptr; // the first output the compositor announced
    wp_viewporter* viewporter = nullptr;
    libdecor* decor = nullptr;
    OutputMode outputMode;
};

// Connects to the compositor named (WAYLAND_DISPLAY's value) and checks that
// it offers what the backend needs; false with the reason otherwise (and no
// connection is kept).
bool openConnection(const char* name, std::string& failure);
// The open display, or null.
wl_display* waylandDisplay();
const Globals& globals();

// Dispatches what the compositor has already sent, without waiting.
void readAvailableEvents();
// Dispatches the compositor's events until done() holds or timeoutMs passed;
// returns done().
bool dispatchUntil(const std::function<bool()>& done, int timeoutMs);
// Waits, within a bound, until the compositor has handled every request sent so far.
bool roundTrip(int timeoutMs);

// Ends the process with one line on stderr if the connection has failed
// (the compositor is gone, or it refused a request): every later call would
// fail the same way.
void checkConnection();

} // namespace win32
