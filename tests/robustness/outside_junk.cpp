/*
 * Sends, through another X client, what a well-behaved window manager would not: client messages
 * of random type, format and data, WM_STATE writes that are valid, invalid or absent, and key
 * presses, some held down. Each function draws all its choices from the given random source.
 */
#include "outside_junk.h"

#include "seeded_random.h"

#include <X11/keysym.h>

namespace robustness {
namespace {

// WM_STATE values a window manager writes.
constexpr long withdrawnState = 0, normalState = 1, iconicState = 3;

} // namespace

void sendJunkClientMessage(testing_support::XClient& outside, testing_support::WindowId window,
                           SeededRandom& random) {
    // Half the messages name WM_PROTOCOLS; the rest take a random atom number from 0 to 600.
    // Formats 0 and 7 lie outside the 8, 16 and 32 that X allows.
    bool protocols = random.percent(50);
    unsigned long type = protocols ? outside.atom("WM_PROTOCOLS") : random.between(0, 600);
    int format = random.pick({8, 16, 32, 0, 7});
    long data[5];
    for (long& value : data)
        value = static_cast<long>(random.next());
    if (protocols && random.percent(50)) // a real protocol other than the close request
        data[0] = static_cast<long>(outside.atom("WM_TAKE_FOCUS"));
    outside.sendClientMessage(window, type, format, data);
}

void sendJunkWindowState(testing_support::XClient& outside, testing_support::WindowId window,
                         SeededRandom& random) {
    unsigned long wmState = outside.atom("WM_STATE");
    if (random.percent(70)) {
        // 2 and -1 are not among the states named above.
        long state[2] = {random.pick({normalState, iconicState, withdrawnState, 2L, -1L}), 0};
        outside.replaceProperty(window, wmState, wmState, 32, state, 2);
    } else if (random.percent(50)) {
        // An 8-bit property with a count drawn from 0 to 3, so WM_STATE may be empty or far
        // shorter than the two 32-bit values it should hold.
        unsigned char bytes[3] = {3, 0, 0};
        outside.replaceProperty(window, wmState, random.percent(50) ? wmState : outside.atom("STRING"), 8,
                                bytes, static_cast<int>(random.between(0, 3)));
    } else {
        outside.deleteProperty(window, wmState);
    }
}

void typeRandomKey(testing_support::XClient& outside, testing_support::WindowId window,
                   SeededRandom& random) {
    outside.focus(window);
    // One time in ten, Alt+F4 is pressed and released in that order.
    if (random.percent(10)) {
        outside.key(XK_Alt_L, true);
        outside.key(XK_F4, true);
        outside.key(XK_F4, false);
        outside.key(XK_Alt_L, false);
    } else {
        // X keycodes run from 8 to 255.
        auto code = static_cast<unsigned>(random.between(8, 255));
        int presses = static_cast<int>(random.between(1, 3)); // more than one: held down
        // The key is pressed `presses` times but released once.
        for (int i = 0; i < presses; ++i)
            outside.keyCode(code, true);
        outside.keyCode(code, false);
    }
}

} // namespace robustness
