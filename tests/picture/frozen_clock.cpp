/*
 * Stands in for GetTickCount, returning whatever tick the test sets, and supplies a window
 * procedure that resizes followedWindow on WM_SIZE when one is set.
 */
#include "frozen_clock.h"

#include "cubes_gl_window.h"

namespace frozen_clock {

DWORD tick = 0;
GlWindow* followedWindow = nullptr;

} // namespace frozen_clock

extern "C" DWORD WINAPI GetTickCount(void) {
    return frozen_clock::tick;
}

LRESULT CALLBACK windowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE && frozen_clock::followedWindow)
        frozen_clock::followedWindow->resize(LOWORD(lParam), HIWORD(lParam));
    return DefWindowProcA(hWnd, message, wParam, lParam);
}
