// The GL window variant the test program is built with: the build names its
// header (GL_WINDOW_HEADER) and the variant (VARIANT_NAME). The two variants'
// create calls differ only in the colour depth argument of cubes_demo's.
#include "variant.h"

#include GL_WINDOW_HEADER

namespace fullscreen_test {
namespace {

GlWindow& window() {
    static GlWindow theWindow;
    return theWindow;
}

// Whichever of the two create calls the variant has.
template <typename Window>
auto create(Window& w, int width, int height) -> decltype(w.create(width, height, 32, true)) {
    return w.create(width, height, 32, true);
}

template <typename Window>
auto create(Window& w, int width, int height) -> decltype(w.create(width, height, true)) {
    return w.create(width, height, true);
}

} // namespace

const char* variantName() {
    return VARIANT_NAME;
}

bool createFullScreen(int width, int height) {
    return create(window(), width, height);
}

void destroyWindow() {
    window().destroy();
}

} // namespace fullscreen_test
