// A wl_shm buffer that cairo draws into, for the surfaces the layer draws
// itself (the message box).
#pragma once

#include <cairo.h>
#include <wayland-client.h>

namespace win32 {

class ShmBuffer {
  public:
    // An XRGB buffer of that size; empty (no buffer()) when it cannot be had.
    ShmBuffer(int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    cairo_surface_t* cairoSurface() const { return cairo_; }

  private:
    wl_buffer* buffer_ = nullptr;
    cairo_surface_t* cairo_ = nullptr;
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace win32
