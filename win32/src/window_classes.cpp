// Window classes: RegisterClassA, and the lookup CreateWindowExA makes.
//
// A class is named by its name (compared without case) or by the atom
// RegisterClassA returned for it. Only the style and the window procedure of
// the record are kept: icons, cursors, brushes and menus name stock objects
// and are never drawn.
#include "layer.h"

#include <strings.h>
#include <vector>

namespace win32 {
namespace {

// The registered classes of the process, by name (names compare without case).
std::vector<WindowClass>& classes() {
    static std::vector<WindowClass> registered;
    return registered;
}

// Class atoms live in the range the platform gives them, in order of registration.
constexpr uintptr_t firstClassAtom = 0xC001;

// A class name may also be a class atom in the low word, the high bits zero.
bool isAtom(const char* nameOrAtom) {
    return reinterpret_cast<uintptr_t>(nameOrAtom) <= 0xFFFF;
}

} // namespace

const WindowClass* findClass(const char* nameOrAtom) {
    if (isAtom(nameOrAtom)) {
        uintptr_t atom = reinterpret_cast<uintptr_t>(nameOrAtom);
        if (atom < firstClassAtom || atom - firstClassAtom >= classes().size())
            return nullptr;
        return &classes()[atom - firstClassAtom];
    }
    for (const WindowClass& c : classes())
        if (strcasecmp(c.name.c_str(), nameOrAtom) == 0)
            return &c;
    return nullptr;
}

} // namespace win32

using namespace win32;

extern "C" ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A name given as an atom can only be one already registered.
    if (findClass(lpWndClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    if (isAtom(lpWndClass->lpszClassName) || !*lpWndClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    classes().push_back(WindowClass{lpWndClass->lpszClassName, lpWndClass->style, lpWndClass->lpfnWndProc});
    return static_cast<ATOM>(firstClassAtom + classes().size() - 1);
}
