// Top-level windows: CreateWindowExA, DestroyWindow, IsWindow, ShowWindow,
// SetForegroundWindow and GetClientRect.
//
// A window is a record in the handle table with a surface of the display
// backend whose size is the client area; the frame belongs to the window
// manager or compositor. Framed windows get exactly the client size asked for
// (frame_metrics.cpp); WS_POPUP windows are undecorated and keep the size they
// are given. CW_USEDEFAULT places a pop-up at the screen's top-left and leaves
// a framed window to the window manager.
//
// Creation sends WM_NCCREATE and WM_CREATE, and the handle is valid inside
// the first of them. As on the platform, a pop-up hears its first WM_SIZE
// right after WM_CREATE, and an overlapped window when it is first shown,
// after WM_SHOWWINDOW. Destruction sends WM_DESTROY and WM_NCDESTROY.
// Child windows and menus are left out.
#include "frame_metrics.h"
#include "layer.h"

#include <cstdint>
#include <memory>

namespace win32 {
namespace {

// The record CreateWindowExA's arguments describe, not yet in the table.
std::unique_ptr<WindowRecord> describeWindow(const WindowClass& windowClass, LPCSTR caption, DWORD style,
                                             int x, int y, int width, int height, bool menu) {
    auto record = std::make_unique<WindowRecord>();
    record->windowClass = windowClass;
    record->caption = caption ? caption : "";
    record->style = style;
    FrameInsets insets = frameInsets(style, menu);
    if (width == CW_USEDEFAULT) {
        width = 640 + insets.left + insets.right;
        height = 480 + insets.top + insets.bottom;
    }
    record->clientWidth = clientExtent(width, insets.left, insets.right);
    record->clientHeight = clientExtent(height, insets.top, insets.bottom);
    if (x != CW_USEDEFAULT) {
        record->x = x;
        record->y = y;
        record->placedByUser = true;
    } else if (style & WS_POPUP) {
        record->placedByUser = true; // at the screen's top-left
    }
    return record;
}

// Puts the record in the table and gives it its surface; null on failure.
WindowRecord* addWindow(DisplayBackend& backend, std::unique_ptr<WindowRecord> record) {
    WindowRecord& window = *record;
    std::uintptr_t handle = windowTable().add(std::move(record));
    if (!handle) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    window.handle = reinterpret_cast<HWND>(handle);
    window.deviceContext = reinterpret_cast<HDC>(windowTable().handleAs(HandleKind::DeviceContext, handle));
    if (!backend.createSurface(window)) {
        windowTable().remove(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return &window;
}

void sendFirstSize(WindowRecord& window) {
    window.sizePending = false;
    sendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window.clientWidth, window.clientHeight));
}

// WM_NCCREATE, WM_CREATE and, for a pop-up, the first WM_SIZE; false when the
// window procedure refused the window or destroyed it meanwhile.
bool sendCreationMessages(WindowRecord& window, CREATESTRUCTA& create) {
    HWND hWnd = window.handle;
    LPARAM createParam = reinterpret_cast<LPARAM>(&create);
    if (!sendMessage(window, WM_NCCREATE, 0, createParam)) {
        DestroyWindow(hWnd);
        return false;
    }
    if (!IsWindow(hWnd))
        return false;
    if (sendMessage(window, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(hWnd);
        return false;
    }
    if (!IsWindow(hWnd))
        return false;
    if (!(window.style & WS_POPUP)) {
        window.sizePending = true;
        return true;
    }
    sendFirstSize(window);
    return IsWindow(hWnd);
}

} // namespace

} // namespace win32

using namespace win32;

extern "C" {

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                            int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
    const WindowClass* windowClass = findClass(lpClassName);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (hWndParent || (dwStyle & WS_CHILD)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    forgetFailureReason();
    DisplayBackend* backend = displayBackend();
    if (!backend) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    WindowRecord* window = addWindow(*backend, describeWindow(*windowClass, lpWindowName, dwStyle, X, Y,
                                                              nWidth, nHeight, hMenu != nullptr));
    if (!window)
        return nullptr;
    HWND hWnd = window->handle;
    CREATESTRUCTA create{
        lpParam,      hInstance,   hMenu,    hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
        lpWindowName, lpClassName, dwExStyle};
    if (!sendCreationMessages(*window, create))
        return nullptr;
    if (dwStyle & WS_VISIBLE)
        ShowWindow(hWnd, SW_SHOW);
    return IsWindow(hWnd) ? hWnd : nullptr;
}

BOOL WINAPI IsWindow(HWND hWnd) {
    return windowTable().find(reinterpret_cast<std::uintptr_t>(hWnd)) != nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    WindowRecord* window = findWindow(hWnd);
    if (!window || window->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    window->destroying = true;
    sendMessage(*window, WM_DESTROY, 0, 0);
    sendMessage(*window, WM_NCDESTROY, 0, 0);
    // The record stays in the table until here, whatever the procedure did.
    releaseContextOfWindow(*window);
    // As on the platform, the window is gone for everyone once DestroyWindow
    // returns: the backend waits until the display has destroyed it.
    if (DisplayBackend* backend = openedDisplayBackend())
        backend->destroySurface(*window);
    dropQueuedMessagesFor(hWnd);
    windowTable().remove(reinterpret_cast<std::uintptr_t>(hWnd));
    return TRUE;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    WindowRecord* window = findWindow(hWnd);
    if (!window)
        return FALSE;
    BOOL wasVisible = window->shown ? TRUE : FALSE;
    DisplayBackend& backend = *displayBackend(); // a window exists, so the backend is open
    switch (nCmdShow) {
    case SW_HIDE:
        if (window->shown) {
            sendMessage(*window, WM_SHOWWINDOW, FALSE, 0);
            window = findWindow(hWnd);
            if (!window)
                return wasVisible;
            window->shown = false;
            backend.hideSurface(*window);
        }
        return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (!window->shown)
            ShowWindow(hWnd, SW_SHOW);
        window = findWindow(hWnd);
        if (window)
            backend.minimizeSurface(*window);
        return wasVisible;
    default:
        if (!window->shown) {
            sendMessage(*window, WM_SHOWWINDOW, TRUE, 0);
            window = findWindow(hWnd);
            if (!window)
                return wasVisible;
            window->shown = true;
            backend.showSurface(*window);
            if (window->sizePending)
                sendFirstSize(*window);
        }
        return wasVisible;
    }
}

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
    WindowRecord* window = findWindow(hWnd);
    if (!window)
        return FALSE;
    return displayBackend()->activateSurface(*window) ? TRUE : FALSE;
}

BOOL WINAPI GetClientRect(HWND hWnd, RECT* lpRect) {
    WindowRecord* window = findWindow(hWnd);
    if (!window || !lpRect) {
        if (window)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpRect = RECT{0, 0, window->clientWidth, window->clientHeight};
    return TRUE;
}

} // extern "C"
