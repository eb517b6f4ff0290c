// The frame a window's style adds around its client area.
#pragma once

#include <windows.h>

namespace win32 {

struct FrameInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Fixed frame metrics of the classic platform look: the real frame belongs to
// the window manager or compositor, whatever it draws.
FrameInsets frameInsets(DWORD style, bool menu);

// A client extent: the window's extent without its frame, computed without
// overflow and kept to what a native window can have (0..32767).
int clientExtent(int windowExtent, int frameBefore, int frameAfter);

} // namespace win32
