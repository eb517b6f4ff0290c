// One demo program started as a client of a private headless Weston, and
// what the compositor shows of it. The program is killed by its pid at the
// end if it still runs.
#pragma once

#include "demo_session.h"
#include "headless_weston.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wayland_testing {

class DemoOnWeston {
  public:
    // extraEnvironment: NAME=VALUE entries on top of the compositor's client environment.
    DemoOnWeston(HeadlessWeston& weston, const testing_support::DemoProgram& program,
                 const std::vector<std::string>& extraEnvironment = {});
    // Any program, argv[0] a path.
    DemoOnWeston(HeadlessWeston& weston, const std::vector<std::string>& argv);

    HeadlessWeston& weston;
    testing_support::ChildProcess process;

    // The program's toplevel titled title once it is mapped; none if
    // the program ended or the bound ran out first.
    std::optional<SceneView> waitForWindow(const std::string& title = testing_support::mainWindowName);
    // The pixels of the toplevel's surface on a screenshot.
    testing_support::RgbImage capture(const SceneView& window);
    // Takes screenshots of the window (wherever it is and whatever its size
    // then) until `wanted` holds or the bound runs out; the last one either way.
    testing_support::RgbImage
    waitForPicture(const std::function<bool(const testing_support::RgbImage&)>& wanted);
    // Moves the window to the output's top-left corner, so that all of it
    // stays on the output when it grows, and asks it for a size (the frame's
    // included); the module's answer.
    std::string moveAndResize(int width, int height);
    // Waits until the window's client area is no longer 800 by 600 and lies
    // wholly on the output; its view then.
    std::optional<SceneView> waitForResize();
};

// How a test asks a window to go: a key (Escape, or Return in a box), the
// compositor's close request, or a click on the close button of the frame.
// Both programs, each way.
enum class Dismissal { Key, CloseRequest, CloseButton };
struct DismissalCase {
    const testing_support::DemoProgram* program;
    Dismissal dismissal;
};
extern const DismissalCase bothProgramsEachWay[6];
std::string dismissalName(const DismissalCase& c);
// Asks the toplevel to go; the module's answer.
std::string dismiss(HeadlessWeston& weston, Dismissal dismissal, const SceneView& window, int keyCode);
void PrintTo(const DismissalCase& c, std::ostream* out);

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second);

} // namespace wayland_testing
