// LoadIconA, LoadCursorA and GetStockObject.
//
// Stock icons, cursors and brushes are named by tagged values and never
// looked into; only the predefined resources of a null instance exist.
#include <windows.h>

#include <cstdint>

extern "C" {

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    uintptr_t id = reinterpret_cast<uintptr_t>(lpIconName);
    if (hInstance || id < 32512 || id > 32517) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<HICON>(0x10000 | id);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    uintptr_t id = reinterpret_cast<uintptr_t>(lpCursorName);
    if (hInstance || id < 32512 || id > 32651) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<HCURSOR>(0x20000 | id);
}

HGDIOBJ WINAPI GetStockObject(int i) {
    if (i < 0 || i > 19) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x30000 | i));
}

} // extern "C"
