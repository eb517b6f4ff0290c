// Input on Wayland: the seat's keyboard, read through xkbcommon, and its
// pointer, which only the message box uses.
//
// A key is reported to the window with the keyboard focus as X11 reports it:
// the keysym of the key's unshifted level in the current layout and the
// kernel's key code + 8, with Alt as it was before the key. The compositor
// sends no repeats; a held key that repeats in the keymap is pressed again at
// the seat's repeat rate, after its delay, as the core expects of a held key
// (repeated WM_KEYDOWN, one WM_KEYUP). Input aimed at the modal message box
// goes to it. Over the layer's own surfaces the pointer shows the theme's
// arrow (the programs' class cursor is IDC_ARROW); libdecor sets its own over
// the frame. Mouse messages, other cursors and text input methods are left
// out.
#include "wayland_backend.h"
#include "window_events.h"

#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <sys/mman.h>
#include <unistd.h>

namespace win32 {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t leftButton = 0x110; // BTN_LEFT of linux/input-event-codes.h
constexpr uint32_t evdevOffset = 8;    // xkb key codes are the kernel's + 8
constexpr int cursorSize = 24;

struct HeldKey {
    bool repeating = false;
    uint32_t key = 0; // the kernel's key code
    Clock::time_point next;
};

struct Input {
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    const wl_surface* keyboardFocus = nullptr;
    const wl_surface* pointerFocus = nullptr;
    int repeatPerSecond = 25;
    int repeatDelayMs = 600;
    HeldKey held;
    ModalInput* modal = nullptr;
    wl_cursor_theme* cursorTheme = nullptr;
    wl_surface* cursorSurface = nullptr;
    wl_cursor_image* arrow = nullptr;
};

Input& input() {
    static Input state;
    return state;
}

void dropKeymap(Input& in) {
    if (in.state)
        xkb_state_unref(in.state);
    if (in.keymap)
        xkb_keymap_unref(in.keymap);
    in.state = nullptr;
    in.keymap = nullptr;
}

void onKeymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    Input& in = input();
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED)
        return;
    if (!in.context)
        in.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap =
        in.context ? xkb_keymap_new_from_buffer(in.context, static_cast<const char*>(text), size - 1,
                                                XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                   : nullptr;
    munmap(text, size);
    if (!keymap)
        return;
    dropKeymap(in);
    in.keymap = keymap;
    in.state = xkb_state_new(keymap);
}

void onKeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
    input().keyboardFocus = surface;
}

void onKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {
    Input& in = input();
    in.keyboardFocus = nullptr;
    in.held.repeating = false;
}

// Tells the focused window (or the modal box) of a key.
void sendKey(Input& in, uint32_t key, bool pressed) {
    if (!in.state || !in.keyboardFocus)
        return;
    xkb_keycode_t code = key + evdevOffset;
    const xkb_keysym_t* symbols = nullptr;
    xkb_layout_index_t layout = xkb_state_key_get_layout(in.state, code);
    int count = xkb_keymap_key_get_syms_by_level(in.keymap, code, layout == XKB_LAYOUT_INVALID ? 0 : layout,
                                                 0, &symbols);
    KeyChange change;
    change.keysym = count > 0 ? symbols[0] : 0;
    change.keycode = code;
    change.pressed = pressed;
    change.altHeld = xkb_state_mod_name_is_active(in.state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
    if (in.modal && in.keyboardFocus == in.modal->surface) {
        if (pressed)
            in.modal->key(change.keysym);
        return;
    }
    if (WindowRecord* window = findWindowOfWlSurface(in.keyboardFocus))
        queueKey(window->handle, change);
}

void onKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    Input& in = input();
    bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    sendKey(in, key, pressed);
    if (pressed && in.keymap && in.repeatPerSecond > 0 &&
        xkb_keymap_key_repeats(in.keymap, key + evdevOffset))
        in.held = HeldKey{true, key, Clock::now() + std::chrono::milliseconds(in.repeatDelayMs)};
    else if (!pressed && in.held.key == key)
        in.held.repeating = false;
}

void onModifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                 uint32_t group) {
    if (xkb_state* state = input().state)
        xkb_state_update_mask(state, depressed, latched, locked, 0, 0, group);
}

void onRepeatInfo(void*, wl_keyboard*, int32_t rate, int32_t delay) {
    input().repeatPerSecond = rate;
    input().repeatDelayMs = delay;
}

const wl_keyboard_listener keyboardListener = {onKeymap, onKeyboardEnter, onKeyboardLeave,
                                               onKey,    onModifiers,     onRepeatInfo};

bool pointerOnModal(const Input& in) {
    return in.modal && in.pointerFocus == in.modal->surface;
}

// The arrow, loaded on first use (the theme's, or libwayland-cursor's own).
bool loadArrow(Input& in) {
    if (in.arrow)
        return true;
    if (!in.cursorTheme)
        in.cursorTheme = wl_cursor_theme_load(nullptr, cursorSize, globals().shm);
    wl_cursor* cursor = in.cursorTheme ? wl_cursor_theme_get_cursor(in.cursorTheme, "left_ptr") : nullptr;
    if (!cursor || cursor->image_count == 0)
        return false;
    in.arrow = cursor->images[0];
    in.cursorSurface = wl_compositor_create_surface(globals().compositor);
    wl_surface_attach(in.cursorSurface, wl_cursor_image_get_buffer(in.arrow), 0, 0);
    wl_surface_damage(in.cursorSurface, 0, 0, static_cast<int32_t>(in.arrow->width),
                      static_cast<int32_t>(in.arrow->height));
    wl_surface_commit(in.cursorSurface);
    return true;
}

void onPointerEnter(void*, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                    wl_fixed_t y) {
    Input& in = input();
    in.pointerFocus = surface;
    bool ours = findWindowOfWlSurface(surface) || (in.modal && surface == in.modal->surface);
    if (ours && loadArrow(in))
        wl_pointer_set_cursor(pointer, serial, in.cursorSurface, static_cast<int32_t>(in.arrow->hotspot_x),
                              static_cast<int32_t>(in.arrow->hotspot_y));
    if (pointerOnModal(in))
        in.modal->pointerMoved(wl_fixed_to_double(x), wl_fixed_to_double(y));
}

void onPointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {
    Input& in = input();
    if (pointerOnModal(in))
        in.modal->pointerMoved(-1, -1);
    in.pointerFocus = nullptr;
}

void onPointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    Input& in = input();
    if (pointerOnModal(in))
        in.modal->pointerMoved(wl_fixed_to_double(x), wl_fixed_to_double(y));
}

void onPointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    Input& in = input();
    if (button == leftButton && pointerOnModal(in))
        in.modal->pointerButton(state == WL_POINTER_BUTTON_STATE_PRESSED);
}

void onPointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void onPointerFrame(void*, wl_pointer*) {}
void onPointerAxisSource(void*, wl_pointer*, uint32_t) {}
void onPointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void onPointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void onPointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener pointerListener = {
    onPointerEnter, onPointerLeave,      onPointerMotion,   onPointerButton,       onPointerAxis,
    onPointerFrame, onPointerAxisSource, onPointerAxisStop, onPointerAxisDiscrete, onPointerAxisValue120};

void onCapabilities(void*, wl_seat* seat, uint32_t capabilities) {
    Input& in = input();
    bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (keyboard && !in.keyboard) {
        in.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(in.keyboard, &keyboardListener, nullptr);
    } else if (!keyboard && in.keyboard) {
        wl_keyboard_destroy(in.keyboard);
        in.keyboard = nullptr;
        in.keyboardFocus = nullptr;
        in.held.repeating = false;
    }
    if (pointer && !in.pointer) {
        in.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(in.pointer, &pointerListener, nullptr);
    } else if (!pointer && in.pointer) {
        wl_pointer_destroy(in.pointer);
        in.pointer = nullptr;
        in.pointerFocus = nullptr;
    }
}

void onSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener = {onCapabilities, onSeatName};

} // namespace

void attachSeat(wl_seat* seat) {
    input().seat = seat;
    wl_seat_add_listener(seat, &seatListener, nullptr);
}

void forgetSurface(const wl_surface* surface) {
    Input& in = input();
    if (in.keyboardFocus == surface) {
        in.keyboardFocus = nullptr;
        in.held.repeating = false;
    }
    if (in.pointerFocus == surface)
        in.pointerFocus = nullptr;
}

void repeatHeldKey() {
    Input& in = input();
    if (!in.held.repeating || in.repeatPerSecond <= 0)
        return;
    Clock::time_point now = Clock::now();
    if (now < in.held.next)
        return;
    sendKey(in, in.held.key, true);
    // One repeat per look: a program that stalled gets no burst of them.
    auto interval = std::chrono::microseconds(1000000 / in.repeatPerSecond);
    in.held.next = std::max(in.held.next + interval, now);
}

void setModalInput(ModalInput* modal) {
    input().modal = modal;
}

} // namespace win32
