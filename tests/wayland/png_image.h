// A PNG file read into 8-bit RGB pixels.
#pragma once

#include "x_client.h"

#include <string>

namespace wayland_testing {

// Empty when the file cannot be read as a PNG.
testing_support::RgbImage readPng(const std::string& path);

} // namespace wayland_testing
