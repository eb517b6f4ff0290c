// One headless Weston shared by the cases of a test program that leave it as
// they found it: started before the first case, ended by its pid after the last.
#pragma once

#include "demo_on_weston.h"
#include "headless_weston.h"

#include <memory>

namespace wayland_testing {

HeadlessWeston& sharedWeston();

// The shared compositor, or for a click on a frame one of the case's own
// with a pointer (kept in own), whose cursor must not show over the pictures
// that other cases read.
HeadlessWeston& westonFor(Dismissal dismissal, std::unique_ptr<HeadlessWeston>& own);

} // namespace wayland_testing
