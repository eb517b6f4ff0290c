// Device contexts, pixel formats and presentation: GetDC, ReleaseDC,
// ChoosePixelFormat, SetPixelFormat, GetPixelFormat, DescribePixelFormat and
// SwapBuffers.
//
// Every window owns one device context for its whole life, as with CS_OWNDC;
// ReleaseDC leaves it valid. The pixel formats are the display backend's
// frame-buffer configurations that can draw to a window, numbered from 1 in
// its order, read once into plain records and chosen among by a pure function
// (pixel_format_choice.cpp). Screen device contexts, bitmaps and GDI drawing
// are left out.
#include "layer.h"

#include <string>

namespace win32 {
namespace {

const std::vector<PixelFormatRecord>& formats() {
    static const std::vector<PixelFormatRecord> none;
    DisplayBackend* backend = displayBackend();
    return backend ? backend->pixelFormats() : none;
}

bool isPixelFormat(int format) {
    return format >= 1 && format <= static_cast<int>(formats().size());
}

} // namespace
} // namespace win32

using namespace win32;

extern "C" {

HDC WINAPI GetDC(HWND hWnd) {
    WindowRecord* window = findWindow(hWnd);
    return window ? window->deviceContext : nullptr;
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
    WindowRecord* window = findWindow(hWnd);
    return window && window->deviceContext == hDC ? 1 : 0;
}

int WINAPI ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd) {
    if (!findWindowOfDc(hdc))
        return 0;
    if (!ppfd || ppfd->nSize != sizeof(PIXELFORMATDESCRIPTOR) || ppfd->nVersion != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    forgetFailureReason();
    const std::vector<PixelFormatRecord>& offered = formats(); // notes why when there are none
    int chosen = choosePixelFormat(offered, *ppfd);
    if (chosen == 0) {
        if (!offered.empty())
            noteFailureReason("none of the display's " + std::to_string(offered.size()) +
                              " pixel formats has the pixel type and buffering asked for");
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    }
    return chosen;
}

BOOL WINAPI SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
    WindowRecord* window = findWindowOfDc(hdc);
    if (!window)
        return FALSE;
    if (!isPixelFormat(format) || (window->pixelFormat != 0 && window->pixelFormat != format)) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    if (window->pixelFormat == format)
        return TRUE;
    forgetFailureReason();
    if (!displayBackend()->setPixelFormat(*window, format)) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    window->pixelFormat = format;
    return TRUE;
}

int WINAPI GetPixelFormat(HDC hdc) {
    WindowRecord* window = findWindowOfDc(hdc);
    return window ? window->pixelFormat : 0;
}

int WINAPI DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, PIXELFORMATDESCRIPTOR* ppfd) {
    if (!findWindowOfDc(hdc))
        return 0;
    const std::vector<PixelFormatRecord>& all = formats();
    int count = static_cast<int>(all.size());
    if (!ppfd)
        return count;
    if (iPixelFormat < 1 || iPixelFormat > count) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return 0;
    }
    if (nBytes < sizeof(PIXELFORMATDESCRIPTOR)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    *ppfd = describe(all[static_cast<std::size_t>(iPixelFormat - 1)]);
    return count;
}

BOOL WINAPI SwapBuffers(HDC hdc) {
    WindowRecord* window = findWindowOfDc(hdc);
    if (!window)
        return FALSE;
    if (window->pixelFormat == 0) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    displayBackend()->swapBuffers(*window);
    return TRUE;
}

} // extern "C"
