// primitives_demo's picture as the X11 backend shows it on a private Xvfb:
// what its picture on Wayland must equal pixel for pixel.
#pragma once

#include "x_client.h"

namespace wayland_testing {

// The 800 by 600 client area once the picture stands still; read once per
// test program. Empty if the program showed no window.
const testing_support::RgbImage& primitivesPictureOnX11();

} // namespace wayland_testing
