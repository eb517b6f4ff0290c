// A window's life as its procedure sees it, printed so that two
// implementations of the platform can be compared. The program registers a
// class and creates and shows a window the way the demos do (the same styles,
// caption and 800 by 600 client area), then runs a message loop until
// WM_QUIT while a test resizes the window, presses Escape and asks the window
// to close. WinMain returns the quit code.
//
// Every event is one line on stderr, "record <kind> ...", in order:
//   begin <call> / end <call>      around the calls the program makes
//   sent <msg> <wParam> <lParam>   the procedure got a message nobody took from the queue
//   posted <msg> <wParam> <lParam> the procedure got the message the loop is dispatching
//   thread <msg> <wParam> <lParam> the loop took a message posted to no window
//   foreign <msg>                  the loop took a message for a window the program did not create
//   quit <code>                    the loop took WM_QUIT
// Numbers are hexadecimal. lParam is printed in its low 32 bits, where every
// documented bit lives.
//
// What the procedure does besides recording:
//   Escape down: posts WM_USER + 1, then sends WM_USER + 2 (sent before posted).
//   WM_DESTROY: posts thread messages WM_USER + 3, quits with code 7, posts
//   WM_USER + 4 (WM_QUIT comes after both).
#include <windows.h>

#include <chrono>
#include <stdio.h>
#include <string.h>
#include <thread>

namespace {

const char className[] = "SEQUENCE";
const char caption[] = "Quorlane";
const int quitCode = 7;

// The message the loop is dispatching, until the procedure has seen it.
const MSG* dispatching = nullptr;
HWND mainWindow = NULL;

void record(const char* line) {
    fprintf(stderr, "record %s\n", line);
    fflush(stderr);
}

void recordMessage(const char* kind, UINT message, WPARAM wParam, LPARAM lParam) {
    fprintf(stderr, "record %s %04x %lx %lx\n", kind, message, (unsigned long)wParam,
            (unsigned long)(lParam & 0xFFFFFFFF));
    fflush(stderr);
}

void begin(const char* call) {
    fprintf(stderr, "record begin %s\n", call);
    fflush(stderr);
}

void end(const char* call) {
    fprintf(stderr, "record end %s\n", call);
    fflush(stderr);
}

LRESULT CALLBACK recordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    bool fromQueue = dispatching && dispatching->hwnd == hWnd && dispatching->message == message &&
                     dispatching->wParam == wParam && dispatching->lParam == lParam;
    dispatching = nullptr; // whatever arrives inside this call was sent
    recordMessage(fromQueue ? "posted" : "sent", message, wParam, lParam);

    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            begin("PostMessageA");
            PostMessageA(hWnd, WM_USER + 1, 1, 0);
            end("PostMessageA");
            begin("SendMessageA");
            SendMessageA(hWnd, WM_USER + 2, 2, 0);
            end("SendMessageA");
        }
        break;
    case WM_DESTROY:
        begin("PostMessageA");
        PostMessageA(NULL, WM_USER + 3, 3, 0);
        end("PostMessageA");
        begin("PostQuitMessage");
        PostQuitMessage(quitCode);
        end("PostQuitMessage");
        begin("PostMessageA");
        PostMessageA(NULL, WM_USER + 4, 4, 0);
        end("PostMessageA");
        break;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA windowClass;
    memset(&windowClass, 0, sizeof windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = recordingProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(NULL, IDI_WINLOGO);
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    windowClass.lpszClassName = className;
    begin("RegisterClassA");
    if (!RegisterClassA(&windowClass)) {
        record("failed RegisterClassA");
        return 1;
    }
    end("RegisterClassA");

    RECT rect = {0, 0, 800, 600};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    begin("CreateWindowExA");
    mainWindow = CreateWindowExA(
        0, className, caption, WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CW_USEDEFAULT,
        CW_USEDEFAULT, rect.right - rect.left, rect.bottom - rect.top, NULL, NULL, instance, NULL);
    if (!mainWindow) {
        record("failed CreateWindowExA");
        return 1;
    }
    end("CreateWindowExA");
    begin("ShowWindow");
    ShowWindow(mainWindow, SW_SHOW);
    end("ShowWindow");
    begin("SetForegroundWindow");
    SetForegroundWindow(mainWindow);
    end("SetForegroundWindow");

    record("begin loop");
    MSG msg;
    for (;;) {
        if (!PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            // Nothing to do until the test acts; a millisecond keeps the loop cheap.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (msg.message == WM_QUIT) {
            char line[32];
            snprintf(line, sizeof line, "quit %lx", (unsigned long)msg.wParam);
            record(line);
            break;
        }
        if (!msg.hwnd) {
            recordMessage("thread", msg.message, msg.wParam, msg.lParam);
            continue;
        }
        if (msg.hwnd != mainWindow) {
            char line[32];
            snprintf(line, sizeof line, "foreign %04x", msg.message);
            record(line);
        }
        TranslateMessage(&msg);
        dispatching = &msg;
        DispatchMessageA(&msg);
        dispatching = nullptr;
    }
    return (int)msg.wParam;
}
