// The pure conversions of the core: ANSI titles to UTF-8, and the keysym
// numbers the key tables use, which must be those both display systems report.
#include <gtest/gtest.h>

#include "ansi_text.h"
#include "keysyms.h"

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

// name becomes the test name's suffix through the lambda at instantiation, so each case needs a
// distinct name that is a valid identifier.
struct AnsiCase {
    const char* name;
    std::string ansi;
    std::string utf8;
};

class AnsiToUtf8 : public testing::TestWithParam<AnsiCase> {};

// Converts the bytes in ansi and compares the result byte for byte with utf8.
TEST_P(AnsiToUtf8, GivesTheCodePagesCharacters) {
    EXPECT_EQ(win32::ansiToUtf8(GetParam().ansi), GetParam().utf8);
}

// Plain ASCII must come back unchanged and the empty string empty. Each non-ASCII byte in the
// other cases grows into a longer UTF-8 sequence.
INSTANTIATE_TEST_SUITE_P(Text, AnsiToUtf8,
                         testing::Values(AnsiCase{"ascii", "Quorlane", "Quorlane"}, AnsiCase{"empty", "", ""},
                                         AnsiCase{"latin1", "Fehler \xE4\xFF", "Fehler \xC3\xA4\xC3\xBF"},
                                         AnsiCase{"euro", "\x80", "\xE2\x82\xAC"},
                                         AnsiCase{"quotes_and_dash", "\x93x\x94\x96",
                                                  "\xE2\x80\x9Cx\xE2\x80\x9D\xE2\x80\x93"},
                                         AnsiCase{"unassigned_byte_is_its_control", "\x81", "\xC2\x81"},
                                         AnsiCase{"trademark", "\x99", "\xE2\x84\xA2"}),
                         [](const testing::TestParamInfo<AnsiCase>& info) { return info.param.name; });

// Both display systems' headers against the core's numbers: a typo in the
// core's table would send the wrong virtual key.
namespace ks = win32::keysym;
// Checked at compile time: any mismatch stops the build with the core name as the message, before
// any test runs. Each line compares one core constant with both the X11 and the xkbcommon value.
#define SAME_KEYSYM(core, x11, xkb) static_assert(ks::core == (x11) && ks::core == (xkb), #core)
SAME_KEYSYM(space, XK_space, XKB_KEY_space);
SAME_KEYSYM(apostrophe, XK_apostrophe, XKB_KEY_apostrophe);
SAME_KEYSYM(comma, XK_comma, XKB_KEY_comma);
SAME_KEYSYM(minus, XK_minus, XKB_KEY_minus);
SAME_KEYSYM(period, XK_period, XKB_KEY_period);
SAME_KEYSYM(slash, XK_slash, XKB_KEY_slash);
// For digits, letters, keypad digits and function keys, only the first and last of each run are
// listed here.
SAME_KEYSYM(digit0, XK_0, XKB_KEY_0);
SAME_KEYSYM(digit9, XK_9, XKB_KEY_9);
SAME_KEYSYM(semicolon, XK_semicolon, XKB_KEY_semicolon);
SAME_KEYSYM(equal, XK_equal, XKB_KEY_equal);
SAME_KEYSYM(upperA, XK_A, XKB_KEY_A);
SAME_KEYSYM(upperZ, XK_Z, XKB_KEY_Z);
SAME_KEYSYM(bracketLeft, XK_bracketleft, XKB_KEY_bracketleft);
SAME_KEYSYM(backslash, XK_backslash, XKB_KEY_backslash);
SAME_KEYSYM(bracketRight, XK_bracketright, XKB_KEY_bracketright);
SAME_KEYSYM(grave, XK_grave, XKB_KEY_grave);
SAME_KEYSYM(lowerA, XK_a, XKB_KEY_a);
SAME_KEYSYM(lowerZ, XK_z, XKB_KEY_z);
SAME_KEYSYM(isoLeftTab, XK_ISO_Left_Tab, XKB_KEY_ISO_Left_Tab);
SAME_KEYSYM(backSpace, XK_BackSpace, XKB_KEY_BackSpace);
SAME_KEYSYM(tab, XK_Tab, XKB_KEY_Tab);
SAME_KEYSYM(returnKey, XK_Return, XKB_KEY_Return);
SAME_KEYSYM(pause, XK_Pause, XKB_KEY_Pause);
SAME_KEYSYM(scrollLock, XK_Scroll_Lock, XKB_KEY_Scroll_Lock);
SAME_KEYSYM(escape, XK_Escape, XKB_KEY_Escape);
SAME_KEYSYM(home, XK_Home, XKB_KEY_Home);
SAME_KEYSYM(left, XK_Left, XKB_KEY_Left);
SAME_KEYSYM(up, XK_Up, XKB_KEY_Up);
SAME_KEYSYM(right, XK_Right, XKB_KEY_Right);
SAME_KEYSYM(down, XK_Down, XKB_KEY_Down);
SAME_KEYSYM(prior, XK_Prior, XKB_KEY_Prior);
SAME_KEYSYM(next, XK_Next, XKB_KEY_Next);
SAME_KEYSYM(end, XK_End, XKB_KEY_End);
SAME_KEYSYM(insert, XK_Insert, XKB_KEY_Insert);
SAME_KEYSYM(numLock, XK_Num_Lock, XKB_KEY_Num_Lock);
SAME_KEYSYM(keypadEnter, XK_KP_Enter, XKB_KEY_KP_Enter);
SAME_KEYSYM(keypadMultiply, XK_KP_Multiply, XKB_KEY_KP_Multiply);
SAME_KEYSYM(keypadAdd, XK_KP_Add, XKB_KEY_KP_Add);
SAME_KEYSYM(keypadSubtract, XK_KP_Subtract, XKB_KEY_KP_Subtract);
SAME_KEYSYM(keypadDecimal, XK_KP_Decimal, XKB_KEY_KP_Decimal);
SAME_KEYSYM(keypadDivide, XK_KP_Divide, XKB_KEY_KP_Divide);
SAME_KEYSYM(keypad0, XK_KP_0, XKB_KEY_KP_0);
SAME_KEYSYM(keypad9, XK_KP_9, XKB_KEY_KP_9);
SAME_KEYSYM(f1, XK_F1, XKB_KEY_F1);
SAME_KEYSYM(f24, XK_F24, XKB_KEY_F24);
// Modifier keys are checked separately for their left and right keysyms where both are listed.
SAME_KEYSYM(shiftLeft, XK_Shift_L, XKB_KEY_Shift_L);
SAME_KEYSYM(shiftRight, XK_Shift_R, XKB_KEY_Shift_R);
SAME_KEYSYM(controlLeft, XK_Control_L, XKB_KEY_Control_L);
SAME_KEYSYM(controlRight, XK_Control_R, XKB_KEY_Control_R);
SAME_KEYSYM(capsLock, XK_Caps_Lock, XKB_KEY_Caps_Lock);
SAME_KEYSYM(metaLeft, XK_Meta_L, XKB_KEY_Meta_L);
SAME_KEYSYM(altLeft, XK_Alt_L, XKB_KEY_Alt_L);
SAME_KEYSYM(altRight, XK_Alt_R, XKB_KEY_Alt_R);
SAME_KEYSYM(deleteKey, XK_Delete, XKB_KEY_Delete);

} // namespace
