/*
 * A gtest global environment starts one headless Weston before the first case and destroys it
 * after the last. westonFor gives each case that compositor, or for CloseButton a separate one
 * with a pointer, owned by the caller.
 */
#include "shared_weston.h"

#include <gtest/gtest.h>

#include <memory>

namespace wayland_testing {
namespace {

std::unique_ptr<HeadlessWeston> theWeston;

class SharedWestonEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { theWeston = std::make_unique<HeadlessWeston>(); }
    void TearDown() override { theWeston.reset(); }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new SharedWestonEnvironment);

} // namespace

HeadlessWeston& sharedWeston() {
    return *theWeston;
}

HeadlessWeston& westonFor(Dismissal dismissal, std::unique_ptr<HeadlessWeston>& own) {
    if (dismissal != Dismissal::CloseButton)
        return sharedWeston();
    // Replaces whatever own held, and this compositor lives only as long as own does.
    own = std::make_unique<HeadlessWeston>(1280, 1024, true);
    return *own;
}

} // namespace wayland_testing
