// 8-bit RGB colours and pictures, as the tests read them back from a server
// or compute what they should be.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

// Channels are ints so that differences between colours can be taken
// directly; a channel read from the screen lies in 0..255.
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};

inline std::string describe(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << describe(c);
}

// Pixels read back from the server, top row first.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    bool empty() const { return pixels.empty(); }
    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

} // namespace testing_support
