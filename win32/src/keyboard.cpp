// Keysyms to virtual-key codes, and the characters TranslateMessage makes.
//
// The virtual key follows the unshifted keysym of the key, as the platform's
// codes name keys rather than characters. Characters cover the printable
// ASCII keys, Return, Escape, Tab and Backspace; dead keys and input methods
// are left out.
#include "layer.h"

#include "keysyms.h"

namespace win32 {
namespace {

struct KeyRange {
    unsigned long firstKeysym;
    unsigned long lastKeysym;
    UINT firstVirtualKey;
};

constexpr KeyRange ranges[] = {
    {keysym::lowerA, keysym::lowerZ, 'A'},          {keysym::upperA, keysym::upperZ, 'A'},
    {keysym::digit0, keysym::digit9, '0'},          {keysym::f1, keysym::f24, VK_F1},
    {keysym::keypad0, keysym::keypad9, VK_NUMPAD0},
};

struct KeyPair {
    unsigned long keysym;
    UINT virtualKey;
};

constexpr KeyPair keys[] = {
    {keysym::backSpace, VK_BACK},
    {keysym::tab, VK_TAB},
    {keysym::isoLeftTab, VK_TAB},
    {keysym::returnKey, VK_RETURN},
    {keysym::keypadEnter, VK_RETURN},
    {keysym::escape, VK_ESCAPE},
    {keysym::space, VK_SPACE},
    {keysym::pause, VK_PAUSE},
    {keysym::capsLock, VK_CAPITAL},
    {keysym::prior, VK_PRIOR},
    {keysym::next, VK_NEXT},
    {keysym::end, VK_END},
    {keysym::home, VK_HOME},
    {keysym::left, VK_LEFT},
    {keysym::up, VK_UP},
    {keysym::right, VK_RIGHT},
    {keysym::down, VK_DOWN},
    {keysym::insert, VK_INSERT},
    {keysym::deleteKey, VK_DELETE},
    {keysym::keypadMultiply, VK_MULTIPLY},
    {keysym::keypadAdd, VK_ADD},
    {keysym::keypadSubtract, VK_SUBTRACT},
    {keysym::keypadDecimal, VK_DECIMAL},
    {keysym::keypadDivide, VK_DIVIDE},
    {keysym::numLock, VK_NUMLOCK},
    {keysym::scrollLock, VK_SCROLL},
    {keysym::shiftLeft, VK_SHIFT},
    {keysym::shiftRight, VK_SHIFT},
    {keysym::controlLeft, VK_CONTROL},
    {keysym::controlRight, VK_CONTROL},
    {keysym::altLeft, VK_MENU},
    {keysym::altRight, VK_MENU},
    {keysym::metaLeft, VK_MENU},
    {keysym::semicolon, VK_OEM_1},
    {keysym::equal, VK_OEM_PLUS},
    {keysym::comma, VK_OEM_COMMA},
    {keysym::minus, VK_OEM_MINUS},
    {keysym::period, VK_OEM_PERIOD},
    {keysym::slash, VK_OEM_2},
    {keysym::grave, VK_OEM_3},
    {keysym::bracketLeft, VK_OEM_4},
    {keysym::backslash, VK_OEM_5},
    {keysym::bracketRight, VK_OEM_6},
    {keysym::apostrophe, VK_OEM_7},
};

struct ShiftedCharacter {
    UINT virtualKey;
    char plain;
    char shifted;
};

constexpr ShiftedCharacter characters[] = {
    {'0', '0', ')'},         {'1', '1', '!'},          {'2', '2', '@'},          {'3', '3', '#'},
    {'4', '4', '$'},         {'5', '5', '%'},          {'6', '6', '^'},          {'7', '7', '&'},
    {'8', '8', '*'},         {'9', '9', '('},          {VK_SPACE, ' ', ' '},     {VK_RETURN, '\r', '\r'},
    {VK_ESCAPE, 0x1B, 0x1B}, {VK_TAB, '\t', '\t'},     {VK_BACK, '\b', '\b'},    {VK_OEM_1, ';', ':'},
    {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'},
    {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},
};

} // namespace

UINT virtualKeyFromKeysym(unsigned long keysym) {
    for (const KeyRange& range : ranges)
        if (keysym >= range.firstKeysym && keysym <= range.lastKeysym)
            return range.firstVirtualKey + static_cast<UINT>(keysym - range.firstKeysym);
    for (const KeyPair& pair : keys)
        if (pair.keysym == keysym)
            return pair.virtualKey;
    return 0;
}

bool isExtendedKey(UINT virtualKey, unsigned long keysym) {
    switch (virtualKey) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_DIVIDE:
    case VK_NUMLOCK:
        return true;
    default:
        return keysym == keysym::keypadEnter || keysym == keysym::controlRight || keysym == keysym::altRight;
    }
}

UINT characterFromVirtualKey(UINT virtualKey, bool shift) {
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return shift ? virtualKey : virtualKey - 'A' + 'a';
    for (const ShiftedCharacter& c : characters)
        if (c.virtualKey == virtualKey)
            return static_cast<unsigned char>(shift ? c.shifted : c.plain);
    return 0;
}

} // namespace win32
