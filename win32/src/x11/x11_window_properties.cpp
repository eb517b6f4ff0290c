// The properties every top-level X window of the layer carries, for the
// window manager: the title, the process, the delete protocol and the input
// hints. Both the program's windows and the message box's dialog have them.
#include "ansi_text.h"
#include "x11_backend.h"

#include <X11/Xatom.h>
#include <unistd.h>

namespace win32 {

void setTopLevelProperties(Display* display, ::Window window, const std::string& ansiTitle) {
    const Atoms& a = atoms();
    // WM_NAME as the ANSI bytes for old window managers; _NET_WM_NAME, which
    // current ones show, as the UTF-8 its type says.
    XStoreName(display, window, ansiTitle.c_str());
    std::string utf8Title = ansiToUtf8(ansiTitle);
    XChangeProperty(display, window, a.netWmName, a.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8Title.data()),
                    static_cast<int>(utf8Title.size()));

    long pid = getpid();
    XChangeProperty(display, window, a.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);

    // What XSetWMProtocols writes, with the atom already interned: it would
    // ask the server for WM_PROTOCOLS again.
    Atom protocols[] = {a.wmDeleteWindow};
    XChangeProperty(display, window, a.wmProtocols, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(protocols), 1);

    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display, window, &hints);
}

} // namespace win32
