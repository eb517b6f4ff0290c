// MessageBoxA: a modal box shown by the display backend, mirrored on stderr.
//
// Implements MessageBoxA for MB_OK. The caption (NULL gives "Error") and the
// text always go to stderr first as one line, "<caption>: <text>", with the
// text's line breaks turned into spaces, and when the layer call that failed
// before gave a reason (see noteFailureReason), or there is no display,
// "(<reason>)" ends it. Then the display backend shows a
// modal box with the text, split into lines at '\n', and an OK button, and
// returns once it is dismissed; the result is always IDOK. Without a display
// the stderr line says why and the call returns IDOK at once.
//
// Left out: icons, the other button sets (MB_OKCANCEL, MB_YESNO, ...), default
// button and modality flags; any uType is shown as MB_OK. A NULL, stale or
// foreign owner handle gives a box without owner, not a failure.
#include "layer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace win32 {
namespace {

// Lines of the text; a "\r\n" line end counts as one break.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

void writeStderrLine(const std::string& caption, const std::vector<std::string>& lines,
                     const std::string& reason) {
    std::string line = caption + ": ";
    for (std::size_t i = 0; i < lines.size(); ++i)
        line += (i ? " " : "") + lines[i];
    if (!reason.empty())
        line += " (" + reason + ")";
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The owner's record, or null for a NULL, stale or foreign handle. The lookup
// sets the last error when it refuses a handle; the box does not fail for
// that, so the caller's last error stays as it was.
WindowRecord* ownerRecord(HWND owner) {
    DWORD savedError = GetLastError();
    WindowRecord* record = findWindow(owner);
    SetLastError(savedError);
    return record;
}

} // namespace
} // namespace win32

extern "C" int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    using namespace win32;
    (void)uType;
    std::string caption = lpCaption ? lpCaption : "Error";
    std::vector<std::string> lines = splitLines(lpText ? lpText : "");

    // Why the call before the box failed, when the layer knows more than the box says.
    std::string reason = takeFailureReason();
    DisplayBackend* backend = displayBackend();
    if (!backend)
        reason = std::string("no display: ") + displayFailureReason();
    writeStderrLine(caption, lines, reason);
    if (backend)
        backend->showMessageBox(ownerRecord(hWnd), caption, lines);
    return IDOK;
}
