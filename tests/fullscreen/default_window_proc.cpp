// cubes_demo's GlWindow names a window procedure that its program supplies;
// this test program's only does the default.
#include <windows.h>

LRESULT CALLBACK windowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, message, wParam, lParam);
}
