/* A weston module for tests, loaded with --modules=: headless weston has no
 * seat, so this one adds a seat with a keyboard, and a pointer when
 * WESTON_TEST_POINTER is set (its cursor shows on the screen, over the
 * pictures the tests read; clients bind a pointer only once the seat offers
 * one, so it is there from the start), and it takes commands from
 * the test on a unix socket (path in WESTON_TEST_CONTROL), one line each,
 * answered with one line, "ok" or "error: why":
 *
 *   key TITLE CODE          focus the toplevel titled TITLE, press and release
 *                           the evdev key CODE
 *   close TITLE             the compositor's close request to that toplevel
 *   resize TITLE W H        a configure asking that toplevel for W by H
 *   move TITLE X Y          puts that toplevel's surface at X, Y on the output
 *   click TITLE X Y         moves the pointer to X, Y relative to that
 *                           toplevel's surface (negative: on its frame
 *                           above or left of it) and clicks the left button
 *                           (only with WESTON_TEST_POINTER)
 *
 * The seat functions are exported by libweston but declared only in its
 * private headers, hence the declarations below. */
#define _GNU_SOURCE /* accept4 */
#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

void weston_seat_init(struct weston_seat* seat, struct weston_compositor* compositor, const char* name);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
void weston_seat_init_pointer(struct weston_seat* seat);
void weston_seat_release(struct weston_seat* seat);
void notify_motion_absolute(struct weston_seat* seat, const struct timespec* time, double x, double y);
void notify_button(struct weston_seat* seat, const struct timespec* time, int32_t button,
                   enum wl_pointer_button_state state);
void notify_pointer_frame(struct weston_seat* seat);
void notify_key(struct weston_seat* seat, const struct timespec* time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update);

struct control {
    struct weston_compositor* compositor;
    struct weston_seat seat;
    int listen_fd;
    struct wl_event_source* listen_source;
    struct wl_listener destroy_listener;
    char path[sizeof(((struct sockaddr_un*)0)->sun_path)];
};

struct connection {
    struct control* control;
    int fd;
    struct wl_event_source* source;
    char line[512];
    size_t used;
};

/* The view of the topmost toplevel whose title is title. The shell's layers
 * hold a view from the moment it is mapped (the compositor's own view list
 * only from the next repaint), as the scene graph shows them. */
static struct weston_view* find_toplevel(struct control* control, const char* title) {
    struct weston_layer* layer;
    wl_list_for_each(layer, &control->compositor->layer_list, link) {
        struct weston_view* view;
        wl_list_for_each(view, &layer->view_list.link, layer_link.link) {
            const char* its_title;
            /* A surface whose client has gone may still be on the screen. */
            if (!view->surface->resource || !weston_surface_is_desktop_surface(view->surface))
                continue;
            its_title = weston_desktop_surface_get_title(weston_surface_get_desktop_surface(view->surface));
            if (its_title && strcmp(its_title, title) == 0)
                return view;
        }
    }
    return NULL;
}

static void press(struct control* control, uint32_t code) {
    struct timespec now;
    weston_compositor_get_time(&now);
    notify_key(&control->seat, &now, code, WL_KEYBOARD_KEY_STATE_PRESSED, STATE_UPDATE_AUTOMATIC);
    weston_compositor_get_time(&now);
    notify_key(&control->seat, &now, code, WL_KEYBOARD_KEY_STATE_RELEASED, STATE_UPDATE_AUTOMATIC);
}

static void click(struct control* control, double x, double y) {
    static const int left_button = 0x110; /* BTN_LEFT */
    struct timespec now;
    weston_compositor_get_time(&now);
    notify_motion_absolute(&control->seat, &now, x, y);
    notify_pointer_frame(&control->seat);
    notify_button(&control->seat, &now, left_button, WL_POINTER_BUTTON_STATE_PRESSED);
    notify_pointer_frame(&control->seat);
    weston_compositor_get_time(&now);
    notify_button(&control->seat, &now, left_button, WL_POINTER_BUTTON_STATE_RELEASED);
    notify_pointer_frame(&control->seat);
}

/* Carries out one command line; writes the answer into answer. */
static void run_command(struct control* control, char* line, char* answer, size_t size) {
    char verb[16], title[256];
    int a = 0, b = 0;
    struct weston_view* view;
    struct weston_desktop_surface* surface;
    int fields = sscanf(line, "%15s %255s %d %d", verb, title, &a, &b);

    if (fields < 2) {
        snprintf(answer, size, "error: no command in \"%s\"", line);
        return;
    }
    view = find_toplevel(control, title);
    if (!view) {
        snprintf(answer, size, "error: no toplevel titled \"%s\"", title);
        return;
    }
    surface = weston_surface_get_desktop_surface(view->surface);
    if (strcmp(verb, "key") == 0 && fields == 3) {
        weston_seat_set_keyboard_focus(&control->seat, view->surface);
        press(control, (uint32_t)a);
    } else if (strcmp(verb, "close") == 0 && fields == 2) {
        weston_desktop_surface_close(surface);
    } else if (strcmp(verb, "resize") == 0 && fields == 4) {
        weston_desktop_surface_set_size(surface, a, b);
    } else if (strcmp(verb, "move") == 0 && fields == 4) {
        /* The shell places a resized window relative to where the view's
         * transform says it is: bring that up to date at once. */
        weston_view_set_position(view, (float)a, (float)b);
        weston_view_update_transform(view);
        weston_view_schedule_repaint(view);
    } else if (strcmp(verb, "click") == 0 && fields == 4 && control->seat.pointer_device_count) {
        float x, y;
        weston_view_to_global_float(view, (float)a, (float)b, &x, &y);
        click(control, x, y);
    } else {
        snprintf(answer, size, "error: unknown command \"%s\"", line);
        return;
    }
    snprintf(answer, size, "ok");
}

static void close_connection(struct connection* connection) {
    wl_event_source_remove(connection->source);
    close(connection->fd);
    free(connection);
}

static int on_connection_data(int fd, uint32_t mask, void* data) {
    struct connection* connection = data;
    ssize_t got;
    char* end;
    (void)mask;

    got = read(fd, connection->line + connection->used, sizeof connection->line - 1 - connection->used);
    if (got <= 0) {
        close_connection(connection);
        return 0;
    }
    connection->used += (size_t)got;
    connection->line[connection->used] = '\0';
    while ((end = strchr(connection->line, '\n')) != NULL) {
        char answer[600];
        size_t rest;
        *end = '\0';
        run_command(connection->control, connection->line, answer, sizeof answer);
        strcat(answer, "\n");
        if (write(fd, answer, strlen(answer)) < 0) {
            close_connection(connection);
            return 0;
        }
        rest = connection->used - (size_t)(end + 1 - connection->line);
        memmove(connection->line, end + 1, rest + 1);
        connection->used = rest;
    }
    if (connection->used == sizeof connection->line - 1)
        close_connection(connection); /* a line longer than any command */
    return 0;
}

static int on_new_connection(int fd, uint32_t mask, void* data) {
    struct control* control = data;
    struct connection* connection;
    int accepted = accept4(fd, NULL, NULL, SOCK_CLOEXEC);
    (void)mask;
    if (accepted < 0)
        return 0;
    connection = calloc(1, sizeof *connection);
    if (!connection) {
        close(accepted);
        return 0;
    }
    connection->control = control;
    connection->fd = accepted;
    connection->source = wl_event_loop_add_fd(wl_display_get_event_loop(control->compositor->wl_display),
                                              accepted, WL_EVENT_READABLE, on_connection_data, connection);
    return 0;
}

static void on_compositor_destroy(struct wl_listener* listener, void* data) {
    struct control* control = wl_container_of(listener, control, destroy_listener);
    (void)data;
    wl_event_source_remove(control->listen_source);
    close(control->listen_fd);
    unlink(control->path);
    weston_seat_release(&control->seat);
    free(control);
}

static int listen_on(const char* path) {
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    int fd;
    if (strlen(path) >= sizeof address.sun_path)
        return -1;
    strcpy(address.sun_path, path);
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    unlink(path);
    if (bind(fd, (struct sockaddr*)&address, sizeof address) < 0 || listen(fd, 4) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    const char* path = getenv("WESTON_TEST_CONTROL");
    struct control* control;
    (void)argc;
    (void)argv;

    if (!path) {
        weston_log("test control: WESTON_TEST_CONTROL is not set\n");
        return -1;
    }
    control = calloc(1, sizeof *control);
    if (!control)
        return -1;
    control->compositor = compositor;
    snprintf(control->path, sizeof control->path, "%s", path);
    control->listen_fd = listen_on(path);
    if (control->listen_fd < 0) {
        weston_log("test control: cannot listen on %s: %s\n", path, strerror(errno));
        free(control);
        return -1;
    }
    weston_seat_init(&control->seat, compositor, "test-seat");
    if (getenv("WESTON_TEST_POINTER"))
        weston_seat_init_pointer(&control->seat);
    if (weston_seat_init_keyboard(&control->seat, NULL) < 0) {
        weston_log("test control: no keyboard\n");
        weston_seat_release(&control->seat);
        close(control->listen_fd);
        free(control);
        return -1;
    }
    control->listen_source =
        wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), control->listen_fd,
                             WL_EVENT_READABLE, on_new_connection, control);
    control->destroy_listener.notify = on_compositor_destroy;
    wl_signal_add(&compositor->destroy_signal, &control->destroy_listener);
    weston_log("test control: seat \"test-seat\" with a keyboard, commands on %s\n", path);
    return 0;
}
