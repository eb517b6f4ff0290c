// What another client sends the layer's windows that no well-behaved window
// manager would: client messages of random type, format and data, WM_STATE
// garbage, and random keys, some of them held down. They go through the
// test's shared X client, which finds the windows by their (unique) names and
// does the plain meddling (destroy, close request, resize, map and unmap).
#pragma once

#include "x_client.h"

namespace robustness {

class SeededRandom;

// A client message of random type, format and data; sometimes one that
// names WM_PROTOCOLS with a random protocol.
void sendJunkClientMessage(testing_support::XClient& outside, testing_support::WindowId window,
                           SeededRandom& random);
// WM_STATE as a window manager writes it, or garbage of random format, or none.
void sendJunkWindowState(testing_support::XClient& outside, testing_support::WindowId window,
                         SeededRandom& random);
// Focus on the window, then a random key pressed and released; sometimes Alt+F4.
void typeRandomKey(testing_support::XClient& outside, testing_support::WindowId window, SeededRandom& random);

} // namespace robustness
