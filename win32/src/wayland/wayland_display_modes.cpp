// Display modes on Wayland, emulated: a client cannot switch an output's
// mode, so a switch changes nothing global. The modes are the primary
// output's own mode and the usual smaller sizes, all at its refresh rate and
// 32 bits per pixel. After a switch the emulated mode is the screen the
// program sees: a WS_POPUP window covering it is shown full screen, its part
// on that screen scaled to the output with wp_viewport (keeping its aspect,
// as a monitor shows a smaller mode). The program's window and its GL
// drawable keep the size the program gave them. Restoring only ends the
// emulation, so a run that ends without restoring leaves nothing behind.
#include "wayland_backend.h"

#include <iterator>

namespace win32 {
namespace {

constexpr std::uintptr_t outputModeId = 1;

struct Size {
    int width, height;
};

// The sizes programs commonly ask for, offered where the output is as large.
constexpr Size usualSizes[] = {{320, 240},   {400, 300},   {512, 384},   {640, 480},   {800, 600},
                               {1024, 768},  {1152, 864},  {1280, 720},  {1280, 800},  {1280, 960},
                               {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200},
                               {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}};

struct Emulation {
    bool switched = false;
    DisplayMode mode;
    bool restoredSincePresented = false;
};

Emulation& emulation() {
    static Emulation state;
    return state;
}

DisplayMode outputMode() {
    const OutputMode& output = globals().outputMode;
    DisplayMode mode;
    mode.id = outputModeId;
    mode.width = static_cast<DWORD>(output.width);
    mode.height = static_cast<DWORD>(output.height);
    mode.refresh = static_cast<DWORD>((output.refreshMilliHz + 500) / 1000);
    return mode;
}

} // namespace

ScreenSize emulatedScreen() {
    DisplayMode mode = emulation().switched ? emulation().mode : outputMode();
    return ScreenSize{static_cast<int>(mode.width), static_cast<int>(mode.height)};
}

DWORD WaylandBackend::bitsPerPixel() {
    return 32;
}

DisplayMode WaylandBackend::currentMode() {
    return emulation().switched ? emulation().mode : outputMode();
}

std::vector<DisplayMode> WaylandBackend::modes() {
    DisplayMode output = outputMode();
    std::vector<DisplayMode> modes{output};
    for (std::size_t i = 0; i < std::size(usualSizes); ++i) {
        DWORD width = static_cast<DWORD>(usualSizes[i].width),
              height = static_cast<DWORD>(usualSizes[i].height);
        if (width > output.width || height > output.height ||
            (width == output.width && height == output.height))
            continue;
        DisplayMode mode = output;
        mode.id = outputModeId + 1 + i;
        mode.width = width;
        mode.height = height;
        modes.push_back(mode);
    }
    return modes;
}

void WaylandBackend::saveMode() {
    // Nothing global changes, so there is nothing to remember.
}

bool WaylandBackend::switchMode(const DisplayMode& mode) {
    Emulation& e = emulation();
    e.switched = mode.id != outputModeId;
    e.mode = mode;
    e.restoredSincePresented = false;
    presentAll();
    return true;
}

// Restoring may run at exit, when the window records may be gone already:
// the windows are shown for the output's own mode at the next look at events.
void WaylandBackend::restoreMode() {
    Emulation& e = emulation();
    if (!e.switched)
        return;
    e.switched = false;
    e.restoredSincePresented = true;
}

void presentAfterRestore() {
    Emulation& e = emulation();
    if (!e.restoredSincePresented)
        return;
    e.restoredSincePresented = false;
    presentAll();
}

} // namespace win32
