// The keysyms the key tables name: the X protocol's keysym encoding, which
// xkbcommon shares, so both display systems report keys in these numbers.
// Latin-1 keys are their character codes; the others sit at 0xFF00 upwards.
#pragma once

namespace win32::keysym {

constexpr unsigned long space = 0x0020, apostrophe = 0x0027, comma = 0x002c, minus = 0x002d, period = 0x002e,
                        slash = 0x002f, digit0 = 0x0030, digit9 = 0x0039, semicolon = 0x003b, equal = 0x003d,
                        upperA = 0x0041, upperZ = 0x005a, bracketLeft = 0x005b, backslash = 0x005c,
                        bracketRight = 0x005d, grave = 0x0060, lowerA = 0x0061, lowerZ = 0x007a;

constexpr unsigned long isoLeftTab = 0xfe20, backSpace = 0xff08, tab = 0xff09, returnKey = 0xff0d,
                        pause = 0xff13, scrollLock = 0xff14, escape = 0xff1b, home = 0xff50, left = 0xff51,
                        up = 0xff52, right = 0xff53, down = 0xff54, prior = 0xff55, next = 0xff56,
                        end = 0xff57, insert = 0xff63, numLock = 0xff7f, keypadEnter = 0xff8d,
                        keypadMultiply = 0xffaa, keypadAdd = 0xffab, keypadSubtract = 0xffad,
                        keypadDecimal = 0xffae, keypadDivide = 0xffaf, keypad0 = 0xffb0, keypad9 = 0xffb9,
                        f1 = 0xffbe, f24 = 0xffd5, shiftLeft = 0xffe1, shiftRight = 0xffe2,
                        controlLeft = 0xffe3, controlRight = 0xffe4, capsLock = 0xffe5, metaLeft = 0xffe7,
                        altLeft = 0xffe9, altRight = 0xffea, deleteKey = 0xffff;

} // namespace win32::keysym
