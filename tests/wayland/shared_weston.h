// One headless Weston shared by the cases of a test program that leave it as
// they found it: started before the first case, ended by its pid after the last.
#pragma once

#include "headless_weston.h"

namespace wayland_testing {

HeadlessWeston& sharedWeston();

} // namespace wayland_testing
