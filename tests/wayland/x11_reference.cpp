#include "x11_reference.h"

#include "demo_session.h"
#include "picture_probes.h"

namespace wayland_testing {
namespace {

testing_support::RgbImage readReference() {
    testing_support::DemoSession session(testing_support::primitivesDemo);
    testing_support::WindowId window = session.waitForMainWindow();
    if (!window)
        return {};
    // The scene is still: a picture equal to the one before it is the final one.
    testing_support::RgbImage previous;
    return session.waitForPicture(window, [&](const testing_support::RgbImage& image) {
        bool settled = image.width == 800 && image.height == 600 &&
                       end_to_end::countLit(image, 0, 0, 800, 600) && !previous.empty() &&
                       end_to_end::countDifferingPixels(image, previous) == 0;
        previous = image;
        return settled;
    });
}

} // namespace

const testing_support::RgbImage& primitivesPictureOnX11() {
    static const testing_support::RgbImage reference = readReference();
    return reference;
}

} // namespace wayland_testing
