// A demo session (demo_session.h) with a second connection that acts on the
// program's window as a user and a window manager would.
#pragma once

#include "demo_session.h"
#include "desktop.h"

#include <string>

namespace reliability {

using testing_support::cubesDemo;
using testing_support::DemoProgram;
using testing_support::DemoSession;
using testing_support::exitTimeoutMs;
using testing_support::largeScreen;
using testing_support::mainWindowName;
using testing_support::messageBoxName;
using testing_support::pictureTimeoutMs;
using testing_support::primitivesDemo;
using testing_support::ServerSetup;
using testing_support::windowTimeoutMs;

class DemoRun : public DemoSession {
  public:
    explicit DemoRun(const DemoProgram& program, const ServerSetup& setup = {},
                     const testing_support::Launch& launch = {})
        : DemoSession(program, setup, launch), desktop(server.displayName()) {}

    Desktop desktop;
};

// What is wrong with the program's picture in a width by height client area
// (primitives_demo's scene is checked at 800 by 600); empty when it is right.
std::string pictureMismatches(const DemoProgram& program, const testing_support::RgbImage& picture, int width,
                              int height);

// The program ends within the bound with exit code 0 and nothing on stderr;
// `after` names what should have ended it.
void expectCleanEnd(DemoRun& run, const char* after);
// Escape pressed in the window, then the clean end.
void expectCleanEndOnEscape(DemoRun& run, WindowId window);

} // namespace reliability
