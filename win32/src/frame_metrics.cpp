// AdjustWindowRect, and the frame metrics CreateWindowExA takes off again.
//
// A sizing border of 8, a dialog frame of 3, a thin border of 1, a caption of
// 23 and a menu bar of 20. Framed windows get exactly the client size asked
// for, as the platform gives it; a WS_POPUP window keeps the size it is given.
#include "frame_metrics.h"

#include <algorithm>
#include <cstdint>

namespace win32 {
namespace {

// The largest width or height of a native window: X sizes travel as 16-bit
// fields and larger ones would wrap round.
constexpr long long largestExtent = 32767;

// A rectangle coordinate moved by a frame inset, held at the ends of LONG
// rather than wrapping round.
LONG movedCoordinate(LONG coordinate, long long by) {
    return static_cast<LONG>(
        std::clamp(coordinate + by, static_cast<long long>(INT32_MIN), static_cast<long long>(INT32_MAX)));
}

} // namespace

FrameInsets frameInsets(DWORD style, bool menu) {
    int border = 0;
    if (style & WS_THICKFRAME)
        border = 8;
    else if (style & WS_DLGFRAME)
        border = 3;
    else if (style & WS_BORDER)
        border = 1;
    FrameInsets insets{border, border, border, border};
    if ((style & WS_CAPTION) == WS_CAPTION)
        insets.top += 23;
    if (menu)
        insets.top += 20;
    return insets;
}

int clientExtent(int windowExtent, int frameBefore, int frameAfter) {
    long long extent = static_cast<long long>(windowExtent) - frameBefore - frameAfter;
    return static_cast<int>(std::clamp(extent, 0LL, largestExtent));
}

} // namespace win32

extern "C" BOOL WINAPI AdjustWindowRect(RECT* lpRect, DWORD dwStyle, BOOL bMenu) {
    using namespace win32;
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FrameInsets insets = frameInsets(dwStyle, bMenu != FALSE);
    lpRect->left = movedCoordinate(lpRect->left, -insets.left);
    lpRect->top = movedCoordinate(lpRect->top, -insets.top);
    lpRect->right = movedCoordinate(lpRect->right, insets.right);
    lpRect->bottom = movedCoordinate(lpRect->bottom, insets.bottom);
    return TRUE;
}
