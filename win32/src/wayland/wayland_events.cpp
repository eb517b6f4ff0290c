// Window events on Wayland: a configured size, a close request (from the
// compositor or libdecor's close button) and keys, held from the callback
// that reads them until the dispatch is over, then told to the core in the
// order they came (window_events.h makes them WM_SIZE, WM_CLOSE and the key
// messages). A window destroyed meanwhile has its events dropped.
//
// Minimising is not reported: Wayland tells a client neither that it was
// minimised nor that it was restored.
#include "wayland_backend.h"
#include "window_events.h"

#include <cstdint>
#include <deque>

namespace win32 {
namespace {

enum class EventKind { ClientSize, CloseRequest, Key };

struct QueuedEvent {
    HWND window = nullptr;
    EventKind kind = EventKind::ClientSize;
    int width = 0;
    int height = 0;
    KeyChange key;
};

std::deque<QueuedEvent>& queuedEvents() {
    static std::deque<QueuedEvent> events;
    return events;
}

} // namespace

void queueClientSize(HWND window, int width, int height) {
    QueuedEvent event;
    event.window = window;
    event.kind = EventKind::ClientSize;
    event.width = width;
    event.height = height;
    queuedEvents().push_back(event);
}

void queueCloseRequest(HWND window) {
    QueuedEvent event;
    event.window = window;
    event.kind = EventKind::CloseRequest;
    queuedEvents().push_back(event);
}

void queueKey(HWND window, const KeyChange& key) {
    QueuedEvent event;
    event.window = window;
    event.kind = EventKind::Key;
    event.key = key;
    queuedEvents().push_back(event);
}

void deliverQueuedEvents() {
    std::deque<QueuedEvent>& events = queuedEvents();
    // A window procedure may read events itself (a message box): each event
    // leaves the queue before it is told.
    while (!events.empty()) {
        QueuedEvent event = events.front();
        events.pop_front();
        WindowRecord* window = windowTable().find(reinterpret_cast<std::uintptr_t>(event.window));
        if (!window || window->destroying)
            continue;
        switch (event.kind) {
        case EventKind::ClientSize:
            reportClientSize(*window, event.width, event.height);
            break;
        case EventKind::CloseRequest:
            reportCloseRequest(*window);
            break;
        case EventKind::Key:
            reportKey(*window, event.key);
            break;
        }
    }
}

} // namespace win32
