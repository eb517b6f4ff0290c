// Display modes: EnumDisplaySettingsA and ChangeDisplaySettingsA for the
// primary display, with the mode from before the first switch saved once and
// restored once.
//
// EnumDisplaySettingsA takes a null device name or "\\.\DISPLAY1" and
// ENUM_CURRENT_SETTINGS, ENUM_REGISTRY_SETTINGS (the mode from before the first
// switch) or a mode number 0, 1, ... (the display backend's modes, all at the
// current depth). It fills size, bits per pixel, refresh, flags and position,
// and accepts the 148-byte and the 156-byte record, writing nothing past dmSize.
//
// ChangeDisplaySettingsA acts on CDS_TEST (check only); every switch is
// temporary, as with CDS_FULLSCREEN, whatever the other flags say: there is no
// stored setting to update. It honours DM_PELSWIDTH and DM_PELSHEIGHT (an
// unflagged one keeps the current value), DM_BITSPERPEL (only the current
// depth is accepted) and DM_DISPLAYFREQUENCY (nearest rate among the modes of
// that size). A null record returns to the mode saved before the first switch;
// so do process exit and SIGINT/SIGTERM while switched. The signal handlers
// only record the signal; actOnPendingSignal, called from the layer's message
// loops, restores the mode and raises the signal again.
//
// Left out: other displays, DM_POSITION and orientation changes, panning,
// dmDisplayFlags, and any change of depth.
#include "layer.h"

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace win32 {
namespace {

// The older record ends with dmReserved2, the newer adds the panning sizes.
// Every field written here lies in the first 148 bytes.
constexpr WORD shortRecordSize = offsetof(DEVMODEA, dmPanningWidth);
constexpr WORD fullRecordSize = sizeof(DEVMODEA);
static_assert(fullRecordSize == 156, "DEVMODEA must have its documented size");
static_assert(shortRecordSize == 148, "the short record ends with dmReserved2");

constexpr DWORD reportedFields =
    DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY | DM_POSITION;
constexpr WORD specVersion = 0x0401;
constexpr char reportedDeviceName[] = "DISPLAY1";
constexpr char primaryDeviceName[] = "\\\\.\\DISPLAY1";
constexpr int restoringSignals[] = {SIGINT, SIGTERM};
constexpr int restoringSignalCount = sizeof restoringSignals / sizeof restoringSignals[0];

// The mode from before the first switch and what guards its return.
struct SavedMode {
    bool switched = false;
    DisplayMode mode;
    bool exitHandlerRegistered = false;
    bool handlerInstalled[restoringSignalCount] = {};
    struct sigaction previousAction[restoringSignalCount] = {};
};

SavedMode& savedMode() {
    static SavedMode state;
    return state;
}

// Written by the signal handler, so it is constant-initialised (no guard) and
// of the one type a handler may store to.
volatile sig_atomic_t& pendingSignal() {
    static volatile sig_atomic_t number = 0;
    return number;
}

void recordSignal(int number) {
    pendingSignal() = number;
}

// The mode of that size whose rate is nearest; the current mode wins a tie.
const DisplayMode* chooseMode(const std::vector<DisplayMode>& modes, DWORD width, DWORD height, DWORD rate,
                              std::uintptr_t current) {
    const DisplayMode* best = nullptr;
    long bestDistance = 0;
    for (const DisplayMode& mode : modes) {
        if (mode.width != width || mode.height != height)
            continue;
        long distance = std::labs(static_cast<long>(mode.refresh) - static_cast<long>(rate));
        if (!best || distance < bestDistance || (distance == bestDistance && mode.id == current)) {
            best = &mode;
            bestDistance = distance;
        }
    }
    return best;
}

bool recordSizeAccepted(WORD size) {
    return size == shortRecordSize || size == fullRecordSize;
}

bool namesPrimary(LPCSTR deviceName) {
    return !deviceName || std::strcmp(deviceName, primaryDeviceName) == 0 ||
           std::strcmp(deviceName, reportedDeviceName) == 0;
}

void fillRecord(DEVMODEA& record, const DisplayMode& mode, DWORD bits) {
    WORD size = record.dmSize;
    WORD driverExtra = record.dmDriverExtra;
    std::memset(&record, 0, size);
    record.dmSize = size;
    record.dmDriverExtra = driverExtra;
    std::memcpy(record.dmDeviceName, reportedDeviceName, sizeof reportedDeviceName);
    record.dmSpecVersion = specVersion;
    record.dmFields = reportedFields;
    record.dmPosition.x = mode.x;
    record.dmPosition.y = mode.y;
    record.dmBitsPerPel = bits;
    record.dmPelsWidth = mode.width;
    record.dmPelsHeight = mode.height;
    record.dmDisplayFrequency = mode.refresh;
}

// Between the first switch and the restore, SIGINT and SIGTERM only record
// themselves. A signal the process ignores stays ignored.
void installSignalHandlers(SavedMode& saved) {
    struct sigaction recording {};
    recording.sa_handler = recordSignal;
    sigemptyset(&recording.sa_mask);
    recording.sa_flags = SA_RESTART;
    for (int i = 0; i < restoringSignalCount; ++i) {
        sigaction(restoringSignals[i], nullptr, &saved.previousAction[i]);
        bool ignored =
            !(saved.previousAction[i].sa_flags & SA_SIGINFO) && saved.previousAction[i].sa_handler == SIG_IGN;
        saved.handlerInstalled[i] = !ignored && sigaction(restoringSignals[i], &recording, nullptr) == 0;
    }
}

void restoreSignalHandlers(SavedMode& saved) {
    for (int i = 0; i < restoringSignalCount; ++i) {
        if (saved.handlerInstalled[i])
            sigaction(restoringSignals[i], &saved.previousAction[i], nullptr);
        saved.handlerInstalled[i] = false;
    }
}

void restoreOriginalMode() {
    SavedMode& saved = savedMode();
    if (!saved.switched)
        return;
    if (DisplayBackend* backend = openedDisplayBackend())
        backend->restoreMode();
    saved.switched = false;
    restoreSignalHandlers(saved);
}

void restoreAtExit() {
    restoreOriginalMode();
}

// Saves the mode once, before the first switch, and arranges its return.
void saveOriginalMode(DisplayBackend& backend) {
    SavedMode& saved = savedMode();
    saved.mode = backend.currentMode();
    backend.saveMode();
    saved.switched = true;
    installSignalHandlers(saved);
    if (!saved.exitHandlerRegistered)
        saved.exitHandlerRegistered = std::atexit(restoreAtExit) == 0;
}

bool switchTo(DisplayBackend& backend, const DisplayMode& mode) {
    SavedMode& saved = savedMode();
    bool first = !saved.switched;
    if (first)
        saveOriginalMode(backend);
    if (backend.switchMode(mode))
        return true;
    // The backend has put back what was there before; a failed first switch
    // leaves nothing to restore.
    if (first) {
        saved.switched = false;
        restoreSignalHandlers(saved);
    }
    return false;
}

} // namespace

void actOnPendingSignal() {
    int number = pendingSignal();
    if (number == 0)
        return;
    pendingSignal() = 0;
    // Restoring also gives the signal back its earlier disposition (the default
    // unless the program chose one), under which it now ends the process.
    restoreOriginalMode();
    std::raise(number);
}

} // namespace win32

using namespace win32;

extern "C" {

BOOL WINAPI EnumDisplaySettingsA(LPCSTR lpszDeviceName, DWORD iModeNum, DEVMODEA* lpDevMode) {
    if (!lpDevMode || !recordSizeAccepted(lpDevMode->dmSize) || !namesPrimary(lpszDeviceName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DisplayBackend* backend = displayBackend();
    if (!backend)
        return FALSE;
    DisplayMode mode;
    if (iModeNum == ENUM_REGISTRY_SETTINGS && savedMode().switched) {
        mode = savedMode().mode;
    } else if (iModeNum == ENUM_CURRENT_SETTINGS || iModeNum == ENUM_REGISTRY_SETTINGS) {
        mode = backend->currentMode();
    } else {
        std::vector<DisplayMode> modes = backend->modes();
        if (iModeNum >= modes.size())
            return FALSE;
        mode = modes[iModeNum];
    }
    fillRecord(*lpDevMode, mode, backend->bitsPerPixel());
    return TRUE;
}

LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD dwFlags) {
    if (!lpDevMode) {
        if (!(dwFlags & CDS_TEST))
            restoreOriginalMode();
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (!recordSizeAccepted(lpDevMode->dmSize))
        return DISP_CHANGE_BADPARAM;
    DisplayBackend* backend = displayBackend();
    if (!backend)
        return DISP_CHANGE_FAILED;

    const DWORD fields = lpDevMode->dmFields;
    if ((fields & DM_BITSPERPEL) && lpDevMode->dmBitsPerPel != backend->bitsPerPixel())
        return DISP_CHANGE_BADMODE;
    DisplayMode current = backend->currentMode();
    DWORD width = (fields & DM_PELSWIDTH) ? lpDevMode->dmPelsWidth : current.width;
    DWORD height = (fields & DM_PELSHEIGHT) ? lpDevMode->dmPelsHeight : current.height;
    // Rates 0 and 1 mean the hardware's default: keep the current rate if the size has it.
    bool rateGiven = (fields & DM_DISPLAYFREQUENCY) && lpDevMode->dmDisplayFrequency > 1;
    DWORD rate = rateGiven ? lpDevMode->dmDisplayFrequency : current.refresh;

    std::vector<DisplayMode> modes = backend->modes();
    const DisplayMode* chosen = chooseMode(modes, width, height, rate, current.id);
    if (!chosen)
        return DISP_CHANGE_BADMODE;
    if (chosen->id == current.id || (dwFlags & CDS_TEST))
        return DISP_CHANGE_SUCCESSFUL;
    return switchTo(*backend, *chosen) ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
}

} // extern "C"
