#include "window_reader.h"

#include "bounded_wait.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <stdexcept>

namespace picture {
namespace {

// The layer draws through its own connection; the current GLX drawable is the
// X window of the program's window.
Display* drawingDisplay() {
    Display* d = glXGetCurrentDisplay();
    if (!d)
        throw std::runtime_error("no rendering context is current");
    return d;
}

Window currentWindow() {
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (!drawable)
        throw std::runtime_error("the current context has no drawable");
    return drawable;
}

// Generous: a loaded machine may be slow to map a window.
constexpr int viewableTimeoutMs = 20000;

} // namespace

WindowReader::WindowReader() : client_("", testing_support::ErrorHandling::LeaveAlone) {}

WindowReader::~WindowReader() = default;

void WindowReader::awaitViewable() {
    Window window = currentWindow();
    if (!testing_support::waitUntil([&] { return client_.isViewable(window); }, viewableTimeoutMs, 10))
        throw std::runtime_error("the window did not become viewable");
}

Picture WindowReader::capture() {
    XSync(drawingDisplay(), False);
    testing_support::RgbImage rgb = client_.capture(currentWindow());
    if (rgb.empty())
        throw std::runtime_error("cannot read the window's pixels: gone or not viewable");
    Picture picture(rgb.width, rgb.height);
    for (int row = 0; row < rgb.height; ++row)
        for (int column = 0; column < rgb.width; ++column)
            picture.set(column, row, rgb.at(column, row));
    return picture;
}

void WindowReader::resize(int width, int height) {
    client_.resize(currentWindow(), width, height);
    // The notification is now on its way to the drawing connection; a round
    // trip there makes sure it has arrived before the next message pass.
    XSync(drawingDisplay(), False);
}

void WindowReader::swapCurrentBuffers() {
    glXSwapBuffers(drawingDisplay(), currentWindow());
}

} // namespace picture
