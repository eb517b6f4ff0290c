// The message box's window on Wayland: a fixed-size toplevel framed by
// libdecor (title bar with the caption, close button), child of its owner's
// toplevel when the owner has been shown, showing the lines and an OK button
// drawn with pango and cairo into a wl_shm buffer. Return, keypad Enter,
// Escape, space, a click on OK and a close request (the compositor's or the
// frame's close button) dismiss it.
//
// The owner's messages while the box is open: none are delivered. The box
// dispatches the compositor's events, and what they say of the program's
// windows waits in the backend's queue, in order, for the program's message
// loop after the box has closed. The box is drawn at scale 1.
#include "message_box_layout.h"
#include "layer.h"
#include "ansi_text.h"
#include "wayland_backend.h"
#include "wayland_shm_buffer.h"

#include <libdecor.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace win32 {
namespace {

// Each wait in the dismissal loop lasts at most this long, so a pending signal is acted on within
// about this time even when the compositor sends nothing.
constexpr int pollIntervalMs = 100;
// The box is drawn only from a configure; if none arrives within this bound, the dismissal loop
// starts anyway.
constexpr int showTimeoutMs = 2000;
// Bounds the round trip in the destructor that lets the compositor take in the box's destruction.
constexpr int closeTimeoutMs = 1000;
constexpr int margin = messageBoxMargin;
constexpr char fontName[] = "Sans 10";
constexpr const char* okLabel = messageBoxOkLabel;

using Layout = MessageBoxLayout;

// A pango layout of the text in the box's font, on the given cairo context.
PangoLayout* textLayout(cairo_t* cr, const std::string& text) {
    // The caller owns the returned layout and must g_object_unref it; the layout keeps its own
    // copy of the font description, so that can be freed here.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(fontName);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

void pixelSize(cairo_t* cr, const std::string& text, int& width, int& height) {
    PangoLayout* layout = textLayout(cr, text);
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
}

// Pango needs a cairo context to measure with, so a 1 by 1 scratch surface serves and is freed at
// once. The text and the OK label are measured in the same font draw uses, so the box's size and
// button rectangle fit what is drawn.
Layout measure(const std::string& text) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    int textWidth = 0, textHeight = 0, labelWidth = 0, labelHeight = 0;
    pixelSize(cr, text, textWidth, textHeight);
    pixelSize(cr, okLabel, labelWidth, labelHeight);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return layOutMessageBox(textWidth, textHeight, labelWidth, labelHeight);
}

// Between create and destruction, setModalInput routes key and pointer input here; the surface it
// uses throughout comes from ModalInput.
class MessageBoxWindow final : public ModalInput {
  public:
    MessageBoxWindow(const std::string& text, const Layout& layout) : text_(text), layout_(layout) {}
    ~MessageBoxWindow() override;

    bool create(const std::string& title, const std::string& appId, WindowRecord* owner);
    void runUntilDismissed();

    void key(unsigned long keysym) override {
        if (dismissesMessageBox(keysym))
            dismissed_ = true;
    }
    void pointerMoved(double x, double y) override {
        pointerX_ = x;
        pointerY_ = y;
    }
    // A press arms the button only when it lands on OK; the release dismisses only if armed and
    // still on OK. Pressing elsewhere and releasing on OK, or pressing on OK and releasing
    // elsewhere, does nothing. The pointer position is the last one pointerMoved gave, and starts
    // at a point outside the box.
    void pointerButton(bool pressed) override {
        bool onButton = layout_.onButton(pointerX_, pointerY_);
        if (pressed) {
            armed_ = onButton;
        } else {
            // The || keeps a dismissal that a key or close request already made.
            dismissed_ = dismissed_ || (armed_ && onButton);
            armed_ = false;
        }
    }

  private:
    static void onConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data);
    static void onClose(libdecor_frame*, void* data) {
        static_cast<MessageBoxWindow*>(data)->dismissed_ = true;
    }
    // libdecor calls this after changing the frame, so the box's surface must be committed with
    // it.
    static void onCommit(libdecor_frame*, void* data) {
        wl_surface_commit(static_cast<MessageBoxWindow*>(data)->surface);
    }
    // The box opens no pop-ups, so there is nothing to dismiss.
    static void onDismissPopup(libdecor_frame*, const char*, void*) {}
    void draw();

    static libdecor_frame_interface frameInterface_;
    std::string text_;
    Layout layout_;
    libdecor_frame* frame_ = nullptr;
    std::unique_ptr<ShmBuffer> buffer_;
    bool configured_ = false;
    bool dismissed_ = false;
    bool armed_ = false; // pressed on OK, not yet released
    double pointerX_ = -1, pointerY_ = -1;
};

// Only the first four callbacks are given; the rest are left null.
libdecor_frame_interface MessageBoxWindow::frameInterface_ = {MessageBoxWindow::onConfigure,
                                                              MessageBoxWindow::onClose,
                                                              MessageBoxWindow::onCommit,
                                                              MessageBoxWindow::onDismissPopup,
                                                              nullptr,
                                                              nullptr,
                                                              nullptr,
                                                              nullptr,
                                                              nullptr,
                                                              nullptr,
                                                              nullptr,
                                                              nullptr,
                                                              nullptr,
                                                              nullptr};

// Every configure is answered with the layout's size and then redraws the whole buffer; setting
// configured_ ends the first wait in runUntilDismissed.
void MessageBoxWindow::onConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    auto* box = static_cast<MessageBoxWindow*>(data);
    // The box keeps its size whatever the compositor suggests.
    libdecor_state* state = libdecor_state_new(box->layout_.width, box->layout_.height);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    box->configured_ = true;
    box->draw();
}

void MessageBoxWindow::draw() {
    // A box whose buffer could not be had draws nothing; create has already refused it.
    if (!buffer_->buffer())
        return;
    cairo_t* cr = cairo_create(buffer_->cairoSurface());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    PangoLayout* text = textLayout(cr, text_);
    cairo_move_to(cr, margin, margin);
    pango_cairo_show_layout(cr, text);
    g_object_unref(text);

    // A double frame marks OK as the default button.
    cairo_set_line_width(cr, 1);
    const Layout& l = layout_;
    // The half-pixel offsets put the 1-pixel lines on pixel centres so they are sharp. With
    // buttonX 10 and buttonWidth 80, the outer frame runs from 10.5 to 89.5 and the inner from
    // 12.5 to 87.5.
    cairo_rectangle(cr, l.buttonX + 0.5, l.buttonY + 0.5, l.buttonWidth - 1, l.buttonHeight - 1);
    cairo_rectangle(cr, l.buttonX + 2.5, l.buttonY + 2.5, l.buttonWidth - 5, l.buttonHeight - 5);
    cairo_stroke(cr);
    PangoLayout* label = textLayout(cr, okLabel);
    int labelWidth = 0, labelHeight = 0;
    pango_layout_get_pixel_size(label, &labelWidth, &labelHeight);
    // The label is centred with integer halving: a label 17 wide on an 80-wide button starts at
    // buttonX + 31.
    cairo_move_to(cr, l.buttonX + (l.buttonWidth - labelWidth) / 2,
                  l.buttonY + (l.buttonHeight - labelHeight) / 2);
    pango_cairo_show_layout(cr, label);
    g_object_unref(label);
    cairo_destroy(cr);
    // Cairo's writes must reach the shared memory before the compositor is handed the buffer.
    cairo_surface_flush(buffer_->cairoSurface());

    // The same buffer is attached again on each draw, and the whole box is marked damaged.
    wl_surface_attach(surface, buffer_->buffer(), 0, 0);
    wl_surface_damage(surface, 0, 0, l.width, l.height);
    wl_surface_commit(surface);
}

bool MessageBoxWindow::create(const std::string& title, const std::string& appId, WindowRecord* owner) {
    const Globals& g = globals();
    // The buffer comes first: if it cannot be had, no Wayland object exists yet and the box is
    // refused.
    buffer_ = std::make_unique<ShmBuffer>(layout_.width, layout_.height);
    if (!buffer_->buffer())
        return false;
    surface = wl_compositor_create_surface(g.compositor);
    frame_ = libdecor_decorate(g.decor, surface, &frameInterface_, this);
    // If decorating fails, the surface just made is left for the destructor to destroy.
    if (!frame_)
        return false;
    libdecor_frame_set_title(frame_, title.c_str());
    libdecor_frame_set_app_id(frame_, appId.c_str());
    // Removing resize and making the minimum and maximum content sizes equal keep the box at its
    // measured size.
    libdecor_frame_unset_capabilities(frame_, static_cast<libdecor_capabilities>(LIBDECOR_ACTION_RESIZE |
                                                                                 LIBDECOR_ACTION_FULLSCREEN |
                                                                                 LIBDECOR_ACTION_MINIMIZE));
    libdecor_frame_set_min_content_size(frame_, layout_.width, layout_.height);
    libdecor_frame_set_max_content_size(frame_, layout_.width, layout_.height);
    // owner->surface is tested before waylandSurface, which casts and dereferences it; the box is
    // parented only to an owner that is mapped.
    if (owner && owner->surface && waylandSurface(*owner).mapped)
        libdecor_frame_set_parent(frame_, waylandSurface(*owner).frame);
    libdecor_frame_map(frame_);
    setModalInput(this);
    return true;
}

void MessageBoxWindow::runUntilDismissed() {
    // The first wait is bounded, so a compositor that never configures still leaves the loop
    // reachable.
    dispatchUntil([this] { return configured_; }, showTimeoutMs);
    while (!dismissed_) {
        // Signals are acted on between waits, since the box's loop stands in for the program's
        // message loop.
        actOnPendingSignal();
        dispatchUntil([this] { return dismissed_; }, pollIntervalMs);
    }
}

// Modal input is cleared first so no input reaches a box being torn down. The frame is
// unreferenced before the surface it decorates is destroyed, and the round trip lets the
// compositor process the destruction before the owner's loop resumes.
MessageBoxWindow::~MessageBoxWindow() {
    setModalInput(nullptr);
    if (surface)
        forgetSurface(surface);
    if (frame_)
        libdecor_frame_unref(frame_);
    if (surface)
        wl_surface_destroy(surface);
    buffer_.reset();
    roundTrip(closeTimeoutMs);
}

// Each line is converted to UTF-8 and lines are joined by "\n" with none trailing: {"a", "b"}
// gives "a\nb", and no lines give an empty string.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + ansiToUtf8(lines[i]);
    return text;
}

} // namespace

void showWaylandMessageBox(WindowRecord* owner, const std::string& caption,
                           const std::vector<std::string>& lines) {
    std::string text = joinLines(lines);
    MessageBoxWindow box(text, measure(text));
    // Without an owner, the app_id is the program's short invocation name.
    std::string appId = owner ? ansiToUtf8(owner->windowClass.name) : program_invocation_short_name;
    // On refusal the box's destructor still frees whatever create made.
    if (!box.create(ansiToUtf8(caption), appId, owner)) {
        std::fputs("message box: the compositor refused the box's window; no box shown\n", stderr);
        return;
    }
    box.runUntilDismissed();
}

void WaylandBackend::showMessageBox(WindowRecord* owner, const std::string& caption,
                                    const std::vector<std::string>& lines) {
    showWaylandMessageBox(owner, caption, lines);
}

} // namespace win32
