// The layer's live objects (window classes, windows with their own device
// contexts, rendering contexts) and the tables that hold them.
#pragma once

#include "display_backend.h"
#include "handles.h"

#include <windows.h>

#include <memory>
#include <string>

namespace win32 {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC windowProc = nullptr;
};

struct WindowRecord {
    HWND handle = nullptr;
    HDC deviceContext = nullptr;
    WindowClass windowClass;
    std::string caption;
    DWORD style = 0;
    int x = 0, y = 0;          // requested position
    bool placedByUser = false; // false: the window manager places it
    int clientWidth = 0, clientHeight = 0;
    int pixelFormat = 0;      // 0 until SetPixelFormat
    bool shown = false;       // ShowWindow made it visible
    bool sizePending = false; // its first WM_SIZE waits for the first ShowWindow
    bool minimized = false;
    bool destroying = false;
    std::unique_ptr<Surface> surface; // the display backend's part
};

struct ContextRecord {
    HGLRC handle = nullptr;
    int pixelFormat = 0;
    std::unique_ptr<NativeContext> native;
};

HandleTable<WindowRecord>& windowTable();
HandleTable<ContextRecord>& contextTable();

// Lookups that refuse stale and foreign handles (and set the last error).
WindowRecord* findWindow(HWND handle);
WindowRecord* findWindowOfDc(HDC deviceContext);
ContextRecord* findContext(HGLRC handle);

} // namespace win32
