// What RandR shows on the primary output of a test's X server, read and set
// through an XClient's connection: the mode shown, the screen size, modes
// added for a test and the repair that puts the server's own mode back.
#pragma once

#include "x_client.h"

#include <string>

namespace testing_support {

struct OutputMode {
    unsigned long id = 0; // the RandR mode; 0 when the output shows none
    unsigned width = 0, height = 0;
    unsigned refresh = 0; // Hz, rounded
};

struct ScreenSize {
    unsigned width = 0, height = 0;
};

// A mode's timings as RandR takes them; the refresh rate is dotClock / (hTotal * vTotal).
struct ModeTimings {
    unsigned width = 0, height = 0;
    unsigned long dotClock = 0;
    unsigned hTotal = 0, vTotal = 0;
};

class ScreenModes {
  public:
    // Throws std::runtime_error when no RandR output of the client's server shows a mode.
    explicit ScreenModes(XClient& client);

    // The mode shown by the primary output (the first connected output with
    // a CRTC when none is marked primary).
    OutputMode primaryMode();
    // From the server: Xlib's cached screen size does not follow RandR changes.
    ScreenSize screenSize();
    // Shows that mode on the primary output again, on a screen of its size: the
    // repair after a case that left the display switched.
    void showMode(const OutputMode& mode);
    // Creates a mode and offers it on the primary output; returns its id.
    unsigned long addMode(const ModeTimings& timings);
    // Withdraws a mode that addMode made and destroys it.
    void removeMode(unsigned long mode);

  private:
    XClient& client_;
    unsigned long output_ = 0; // the primary RROutput
};

} // namespace testing_support
