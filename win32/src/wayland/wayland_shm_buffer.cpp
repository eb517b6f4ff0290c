// Shared-memory buffers for cairo: an anonymous file mapped into the process
// and handed to the compositor as a wl_shm pool with one buffer.
#include "wayland_shm_buffer.h"
#include "wayland_connection.h"

#include <sys/mman.h>
#include <unistd.h>

namespace win32 {

// Each failure returns early and leaves buffer() null; the destructor frees only what was set.
// Cairo's RGB24 stride is used so that cairo and wl_shm's XRGB8888 read rows the same way: width
// 300 gives stride 1200.
ShmBuffer::ShmBuffer(int width, int height) {
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    if (width <= 0 || height <= 0 || stride <= 0 || !globals().shm)
        return;
    size_ = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    int fd = memfd_create("win32-shm-buffer", MFD_CLOEXEC);
    if (fd < 0)
        return;
    if (ftruncate(fd, static_cast<off_t>(size_)) < 0) {
        close(fd);
        return;
    }
    data_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data_ == MAP_FAILED) {
        data_ = nullptr;
        close(fd);
        return;
    }
    // The pool can be destroyed and the file closed right after the buffer is made: the compositor
    // holds its own descriptor, and the buffer keeps the memory alive.
    wl_shm_pool* pool = wl_shm_create_pool(globals().shm, fd, static_cast<int32_t>(size_));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    cairo_ = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data_), CAIRO_FORMAT_RGB24,
                                                 width, height, stride);
}

// Objects are freed in the reverse order of their making, and the mapping goes last because
// cairo's surface draws into it.
ShmBuffer::~ShmBuffer() {
    if (cairo_)
        cairo_surface_destroy(cairo_);
    if (buffer_)
        wl_buffer_destroy(buffer_);
    if (data_)
        munmap(data_, size_);
}

} // namespace win32
