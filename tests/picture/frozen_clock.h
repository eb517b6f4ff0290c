// The link seam of the cube picture tests: a program built with
// frozen_clock.cpp gets its GetTickCount in place of the layer's, so that the
// scene draws the pose of a tick the test chooses, and the window procedure
// the scene's GL window calls, which follows size changes as cubes_demo's does.
#pragma once

#include <windows.h>

class GlWindow;

namespace frozen_clock {

extern DWORD tick;
extern GlWindow* followedWindow; // null: size changes are not followed

} // namespace frozen_clock
