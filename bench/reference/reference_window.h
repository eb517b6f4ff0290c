// The bare window set-up the reference programs share, in one version per
// window system (reference_window_x11.c: Xlib + GLX; reference_window_wayland.c:
// wayland-client + xdg-shell + EGL; reference_window_libdecor.c: the same
// framed by libdecor, as the demos' windows are): one 800 by 600 window on the
// configuration the demos get (24-bit colour, 24-bit depth, double-buffered,
// no alpha, stencil or multisampling), its desktop GL context made current,
// a poll of the window system's events that never waits, and the swap.
#pragma once

#include <stdint.h>

struct ReferenceWindow;

// Connects to the window system named by the environment and sets everything
// up; NULL (after a line on stderr) when something is missing.
struct ReferenceWindow* openReferenceWindow(int width, int height);

// Reads every event that has already arrived, without waiting. Returns 0
// once the window was asked to close (or, on X11, Escape was pressed).
int pollReferenceEvents(struct ReferenceWindow* reference);

// Presents the back buffer.
void presentReferenceFrame(struct ReferenceWindow* reference);

void closeReferenceWindow(struct ReferenceWindow* reference);

// Milliseconds since the system started, wrapping at 2^32: the tick count the
// demos read.
uint32_t tickCount(void);
