// The one X connection: opened on first use from DISPLAY, its atoms interned
// and the GLX extension's number asked for while another answer is awaited,
// one error handler for the whole process, and the loss of the server.
//
// X errors are recorded and never printed; callers whose result depends on a
// request bracket it with an ErrorTrap. When the connection is lost, Xlib calls
// the I/O error handler: it writes one line to stderr and ends the process with
// exit code 1 at once, without running exit handlers that would talk to the
// dead server. SIGPIPE is ignored so that a write to the dead socket reports
// the loss instead of killing the process by a signal.
#include "x11_connection.h"

#include <X11/Xlib-xcb.h>
#include <X11/XKBlib.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/glx.h>

namespace win32 {
namespace {

struct Connection {
    bool tried = false;
    Display* display = nullptr;
    char failure[256] = "";
    Atoms atoms{};
    bool trapping = false;
    unsigned long trapFirstRequest = 0;
    int trappedError = 0;
};

Connection& connection() {
    static Connection state;
    return state;
}

// A name from the environment as it can stand inside one line of text:
// control characters become '?'.
std::string printable(const char* text) {
    std::string shown(text);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F)
            c = '?';
    return shown;
}

int recordError(Display* display, XErrorEvent* event) {
    Connection& c = connection();
    if (display != c.display)
        return 0; // another connection of the process (a test's, say)
    // Only errors of requests made since the trap began count for it.
    if (c.trapping && c.trappedError == 0 && event->serial >= c.trapFirstRequest)
        c.trappedError = event->error_code;
    return 0;
}

[[noreturn]] void reportLostServer(Display* display) {
    std::string name = printable(display ? DisplayString(display) : "");
    char line[320];
    int length = std::snprintf(line, sizeof line, "X server connection lost (display \"%s\"); exiting\n",
                               name.c_str());
    if (length > 0) {
        ssize_t ignored = write(STDERR_FILENO, line, static_cast<size_t>(length));
        (void)ignored;
    }
    _exit(1);
}

int onIoError(Display* display) {
    reportLostServer(display);
}

void onIoErrorExit(Display* display, void*) {
    reportLostServer(display);
}

struct AtomRequests {
    static constexpr const char* names[] = {"WM_PROTOCOLS",
                                            "WM_DELETE_WINDOW",
                                            "WM_STATE",
                                            "WM_CHANGE_STATE",
                                            "_NET_WM_NAME",
                                            "_NET_WM_PID",
                                            "_NET_WM_WINDOW_TYPE",
                                            "_NET_WM_WINDOW_TYPE_DIALOG",
                                            "_NET_ACTIVE_WINDOW",
                                            "_MOTIF_WM_HINTS",
                                            "UTF8_STRING"};
    static constexpr int count = sizeof names / sizeof names[0];
    xcb_intern_atom_cookie_t cookies[count];
};

// Sends the requests for the atoms; their answers are read by internedAtoms.
void askForAtoms(xcb_connection_t* connection, AtomRequests& requests) {
    for (int i = 0; i < AtomRequests::count; ++i)
        requests.cookies[i] =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(AtomRequests::names[i])),
                            AtomRequests::names[i]);
}

void internedAtoms(xcb_connection_t* connection, AtomRequests& requests, Atoms& atoms) {
    Atom* slots[] = {
        &atoms.wmProtocols,     &atoms.wmDeleteWindow, &atoms.wmState,         &atoms.wmChangeState,
        &atoms.netWmName,       &atoms.netWmPid,       &atoms.netWmWindowType, &atoms.netWmWindowTypeDialog,
        &atoms.netActiveWindow, &atoms.motifWmHints,   &atoms.utf8String};
    static_assert(sizeof slots / sizeof slots[0] == AtomRequests::count);
    for (int i = 0; i < AtomRequests::count; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, requests.cookies[i], nullptr);
        *slots[i] = reply ? reply->atom : None;
        std::free(reply);
    }
}

// Xlib writes a server's reason for refusing a connection (no authorization,
// say) to stderr by itself. It is caught here instead and becomes part of the
// one line the program prints about the failure. The capture costs two file
// descriptors; when they are what the connection lacked, it is tried again
// without.
// Opens the display of DISPLAY; when that fails, socketError keeps what the
// socket said (0 when that is not known).
Display* openNoting(int& socketError) {
    errno = 0;
    Display* opened = XOpenDisplay(nullptr);
    int error = errno;
    // Only what a connect() can say: errno is left over from anything else.
    bool fromSocket = error == ECONNREFUSED || error == ENOENT || error == EACCES || error == ETIMEDOUT ||
                      error == EHOSTUNREACH || error == ENETUNREACH;
    socketError = !opened && fromSocket ? error : 0;
    return opened;
}

Display* openCatchingRefusal(char* reason, std::size_t size, int& socketError) {
    reason[0] = '\0';
    std::fflush(stderr);
    int savedStderr = dup(STDERR_FILENO);
    int capture = memfd_create("x-refusal", MFD_CLOEXEC);
    if (savedStderr < 0 || capture < 0 || dup2(capture, STDERR_FILENO) < 0) {
        if (savedStderr >= 0)
            close(savedStderr);
        if (capture >= 0)
            close(capture);
        return openNoting(socketError);
    }
    Display* opened = openNoting(socketError);
    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    ssize_t length = pread(capture, reason, size - 1, 0);
    close(capture);
    reason[length > 0 ? length : 0] = '\0';
    for (char* p = reason; *p; ++p)
        if (static_cast<unsigned char>(*p) < ' ')
            *p = ' ';
    for (std::size_t end = std::strlen(reason); end > 0 && reason[end - 1] == ' '; --end)
        reason[end - 1] = '\0';
    if (!opened && !reason[0])
        opened = openNoting(socketError);
    return opened;
}

// The screen part of a display name ("host:display.screen"), as written; an
// empty string when there is none.
std::string screenPart(const char* name) {
    const char* colon = std::strrchr(name, ':');
    const char* dot = colon ? std::strchr(colon, '.') : nullptr;
    return dot ? std::string(dot + 1) : std::string();
}

// Whether the screen the name asks for is one of the server's. Xlib takes the
// number modulo 2^32 as a signed value and checks only its upper end, so a
// negative or wrapped number would select a screen that does not exist.
bool screenExists(Display* display, const std::string& written) {
    int screen = DefaultScreen(display);
    if (screen < 0 || screen >= ScreenCount(display))
        return false;
    if (written.empty())
        return screen == 0;
    if (written.find_first_not_of("0123456789") != std::string::npos || written.size() > 9)
        return false;
    return std::stoi(written) == screen;
}

// Why a name with a screen part could not be opened when the display itself
// can be: Xlib refuses a screen number past the server's last one silently.
std::string missingScreen(const char* name) {
    std::string base(name, static_cast<std::size_t>(std::strrchr(name, '.') - name));
    Display* plain = XOpenDisplay(base.c_str());
    if (!plain)
        return "";
    std::string why = "the server has no screen " + printable(screenPart(name).c_str()) + " (it has " +
                      std::to_string(ScreenCount(plain)) + ")";
    XCloseDisplay(plain);
    return why;
}

void open(Connection& c) {
    c.tried = true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        std::snprintf(c.failure, sizeof c.failure, "DISPLAY is not set");
        return;
    }
    std::string shownName = printable(name);
    struct sigaction pipe {};
    sigaction(SIGPIPE, nullptr, &pipe);
    if (pipe.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);

    XSetErrorHandler(recordError);
    XSetIOErrorHandler(onIoError);
    char refusal[160];
    int socketError = 0;
    Display* opened = openCatchingRefusal(refusal, sizeof refusal, socketError);
    if (!opened) {
        const char* why = refusal[0] ? refusal : descriptorShortage();
        std::string screenCount;
        if (!*why && !screenPart(name).empty())
            why = (screenCount = missingScreen(name)).c_str();
        if (!*why && socketError)
            why = std::strerror(socketError);
        if (*why)
            std::snprintf(c.failure, sizeof c.failure, "cannot open \"%s\": %s", shownName.c_str(), why);
        else
            std::snprintf(c.failure, sizeof c.failure, "cannot open \"%s\"", shownName.c_str());
        return;
    }
    if (!screenExists(opened, screenPart(name))) {
        std::snprintf(c.failure, sizeof c.failure,
                      "cannot open \"%s\": the server has no screen %s (it has %d)", shownName.c_str(),
                      printable(screenPart(name).c_str()).c_str(), ScreenCount(opened));
        XCloseDisplay(opened);
        return;
    }
    c.display = opened;
    XSetIOErrorExitHandler(c.display, onIoErrorExit, nullptr);
    // The atoms and the GLX extension's number are asked for first: their
    // answers arrive during the wait for the auto-repeat setting's, costing
    // no round trip of their own.
    xcb_connection_t* connection = XGetXCBConnection(c.display);
    xcb_prefetch_extension_data(connection, &xcb_glx_id);
    AtomRequests atomRequests;
    askForAtoms(connection, atomRequests);
    // A held key then reports repeated presses and one release, as Win32 does.
    XkbSetDetectableAutoRepeat(c.display, True, nullptr);
    internedAtoms(connection, atomRequests, c.atoms);
}

} // namespace

std::string xErrorText(int code) {
    char text[128] = "";
    if (Display* d = connection().display)
        XGetErrorText(d, code, text, sizeof text);
    return text[0] ? printable(text) : "X error " + std::to_string(code);
}

const char* descriptorShortage() {
    int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        close(probe);
        return "";
    }
    if (errno != EMFILE && errno != ENFILE)
        return "";
    static char reason[96];
    rlimit limit{};
    if (errno == EMFILE && getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        std::snprintf(reason, sizeof reason, "no file descriptor is left of the %llu the process may open",
                      static_cast<unsigned long long>(limit.rlim_cur));
    else
        std::snprintf(reason, sizeof reason, "no file descriptor is left");
    return reason;
}

Display* display() {
    Connection& c = connection();
    if (!c.tried)
        open(c);
    return c.display;
}

Display* openedDisplay() {
    return connection().display;
}

const char* connectionFailureReason() {
    return connection().failure;
}

const Atoms& atoms() {
    return connection().atoms;
}

ErrorTrap::ErrorTrap() {
    Connection& c = connection();
    // XNextRequest, not the NextRequest macro: libGL sends GLX requests through
    // XCB, which Xlib's own count catches up with only here. With the stale
    // count an error of such an earlier request (a GLX swap on a window that
    // is no GLX drawable) would be taken for one of the trap's own.
    c.trapFirstRequest = c.display ? XNextRequest(c.display) : 0;
    c.trapping = true;
    c.trappedError = 0;
}

ErrorTrap::~ErrorTrap() {
    finish();
}

int ErrorTrap::finish() {
    Connection& c = connection();
    if (!finished_) {
        finished_ = true;
        if (c.display)
            XSync(c.display, False);
        c.trapping = false;
    }
    return c.trappedError;
}

bool waitForXInput(int timeoutMs) {
    Display* d = display();
    if (!d)
        return false;
    if (XPending(d))
        return true;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    return poll(&fd, 1, timeoutMs) > 0;
}

} // namespace win32
