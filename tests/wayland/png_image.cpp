/*
 * Reads a PNG through cairo and unpacks each 32-bit pixel into red, green and blue bytes.
 */
#include "png_image.h"

#include <cairo.h>
#include <cstdint>

namespace wayland_testing {

testing_support::RgbImage readPng(const std::string& path) {
    testing_support::RgbImage image;
    // On failure cairo returns an error surface rather than null, so the status decides and
    // destroy is still called for it.
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        // Cairo hands back 32-bit pixels in native byte order, colour in the
        // low 24 bits; the screenshots are opaque, so no alpha to undo.
        cairo_surface_flush(surface);
        image.width = cairo_image_surface_get_width(surface);
        image.height = cairo_image_surface_get_height(surface);
        // Rows may be padded: stride, not width times four, is each row's length in bytes.
        int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        image.pixels.resize(size_t(image.width) * image.height);
        for (int y = 0; y < image.height; ++y) {
            // Red is bits 16 to 23, green 8 to 15, blue 0 to 7; e.g. 0x00112233 gives 0x11, 0x22,
            // 0x33.
            auto row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
            for (int x = 0; x < image.width; ++x)
                image.pixels[size_t(y) * image.width + x] = {static_cast<unsigned char>(row[x] >> 16),
                                                             static_cast<unsigned char>(row[x] >> 8),
                                                             static_cast<unsigned char>(row[x])};
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

} // namespace wayland_testing
