// GetModuleHandleA and the thread's last error.
//
// GetModuleHandleA knows one module, the running program; any name gives
// ERROR_MOD_NOT_FOUND. Beside the last error the layer keeps a line of why a
// call failed when the cause lies outside the program (the display, the
// system), for MessageBoxA's stderr line. Each call that can fail for such a
// cause forgets the earlier reason when it starts.
#include "layer.h"

#include <windows.h>

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;
thread_local std::string failureReason;

// The program's module handle: the conventional base address of a 32-bit
// program image. It names the module and is never dereferenced.
const HMODULE programModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x00400000));

} // namespace

namespace win32 {

void noteFailureReason(const std::string& reason) {
    failureReason = reason;
}

void forgetFailureReason() {
    failureReason.clear();
}

std::string takeFailureReason() {
    std::string reason;
    reason.swap(failureReason);
    return reason;
}

} // namespace win32

extern "C" {

DWORD WINAPI GetLastError(void) {
    return lastError;
}

void WINAPI SetLastError(DWORD dwErrCode) {
    lastError = dwErrCode;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    if (lpModuleName) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return programModule;
}

} // extern "C"
