// The Xlib + GLX version of the references' window (reference_window.h).
#include "reference_window.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <stdio.h>

// Holds what closeReferenceWindow must release, plus the atom that pollReferenceEvents compares
// against.
struct ReferenceWindow {
    Display* display;
    Window window;
    Colormap colormap;
    GLXContext context;
    // The WM_DELETE_WINDOW atom, which the window manager sends in a ClientMessage when the user
    // closes the window.
    Atom deleteWindow;
};

// One window per program.
static struct ReferenceWindow theWindow;

// The first configuration, in the server's order, that has exactly what the
// demos ask for and nothing more: the one the demos' pixel format choice
// lands on.
static int hasExactly(Display* display, GLXFBConfig config) {
    // Each row is {attribute, value} and is tested for equality; a failed query leaves -1, which
    // matches no row.
    static const int required[][2] = {
        {GLX_RED_SIZE, 8},       {GLX_GREEN_SIZE, 8},           {GLX_BLUE_SIZE, 8},
        {GLX_ALPHA_SIZE, 0},     {GLX_DEPTH_SIZE, 24},          {GLX_STENCIL_SIZE, 0},
        {GLX_ACCUM_RED_SIZE, 0}, {GLX_ACCUM_ALPHA_SIZE, 0},     {GLX_AUX_BUFFERS, 0},
        {GLX_SAMPLES, 0},        {GLX_CONFIG_CAVEAT, GLX_NONE}, {GLX_DOUBLEBUFFER, True},
        {GLX_STEREO, False}};
    for (size_t i = 0; i < sizeof required / sizeof required[0]; ++i) {
        int value = -1;
        glXGetFBConfigAttrib(display, config, required[i][0], &value);
        if (value != required[i][1])
            return 0;
    }
    // A bit mask, a bit mask and an id: tested for the needed bit or for being nonzero. A visual
    // id of 0 means the config has no X visual, and the window needs one.
    int drawable = 0, render = 0, visual = 0;
    glXGetFBConfigAttrib(display, config, GLX_DRAWABLE_TYPE, &drawable);
    glXGetFBConfigAttrib(display, config, GLX_RENDER_TYPE, &render);
    glXGetFBConfigAttrib(display, config, GLX_VISUAL_ID, &visual);
    return (drawable & GLX_WINDOW_BIT) && (render & GLX_RGBA_BIT) && visual != 0;
}

static GLXFBConfig chooseConfig(Display* display) {
    int count = 0;
    // The returned array is freed with XFree once the scan ends, whether or not a config was
    // chosen.
    GLXFBConfig* configs = glXGetFBConfigs(display, DefaultScreen(display), &count);
    GLXFBConfig chosen = NULL;
    // The !chosen test stops at the first match, so the server's order decides.
    for (int i = 0; configs && i < count && !chosen; ++i)
        if (hasExactly(display, configs[i]))
            chosen = configs[i];
    if (configs)
        XFree(configs);
    return chosen;
}

struct ReferenceWindow* openReferenceWindow(int width, int height) {
    struct ReferenceWindow* reference = &theWindow;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open the X display\n");
        return NULL;
    }
    GLXFBConfig config = chooseConfig(display);
    // No match and no visual both lead to the same message.
    XVisualInfo* visual = config ? glXGetVisualFromFBConfig(display, config) : NULL;
    if (!visual) {
        fprintf(stderr, "no frame-buffer configuration with 24-bit colour and depth\n");
        return NULL;
    }
    Window root = RootWindow(display, DefaultScreen(display));
    XSetWindowAttributes attributes = {0};
    // A window whose visual differs from its parent's needs both a colormap and a border pixel
    // given, or XCreateWindow fails with BadMatch.
    attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    attributes.border_pixel = 0;
    // Only KeyPress among these is acted on; ClientMessage events arrive without any mask.
    attributes.event_mask = StructureNotifyMask | KeyPressMask | KeyReleaseMask;
    Window window =
        XCreateWindow(display, root, 0, 0, (unsigned)width, (unsigned)height, 0, visual->depth, InputOutput,
                      visual->visual, CWColormap | CWBorderPixel | CWEventMask, &attributes);
    // Only the XVisualInfo record is freed, after XCreateWindow has used its visual and depth.
    XFree(visual);
    XStoreName(display, window, "Quorlane");
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // Registering the atom makes the window manager send a close message instead of cutting the
    // connection.
    XSetWMProtocols(display, window, &deleteWindow, 1);

    // True asks for direct rendering; NULL shares no lists with another context.
    GLXContext context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, NULL, True);
    if (!context) {
        fprintf(stderr, "cannot create the GLX context\n");
        return NULL;
    }
    XMapWindow(display, window);
    if (!glXMakeCurrent(display, window, context)) {
        fprintf(stderr, "cannot make the GLX context current\n");
        return NULL;
    }
    glViewport(0, 0, width, height);

    reference->display = display;
    reference->window = window;
    reference->colormap = attributes.colormap;
    reference->context = context;
    reference->deleteWindow = deleteWindow;
    return reference;
}

int pollReferenceEvents(struct ReferenceWindow* reference) {
    int running = 1;
    // XPending counts queued events without blocking, so only what has arrived is drained; every
    // pending event is consumed even after running turns 0.
    while (XPending(reference->display)) {
        XEvent event;
        XNextEvent(reference->display, &event);
        // Index 0 gives the keysym of the key's first level, so Escape matches whatever modifiers
        // are held.
        if (event.type == KeyPress && XLookupKeysym(&event.xkey, 0) == XK_Escape)
            running = 0;
        else if (event.type == ClientMessage && (Atom)event.xclient.data.l[0] == reference->deleteWindow)
            running = 0;
    }
    return running;
}

void presentReferenceFrame(struct ReferenceWindow* reference) {
    glXSwapBuffers(reference->display, reference->window);
}

// The context is released before it is destroyed, the window goes before its colormap, and the
// connection goes last.
void closeReferenceWindow(struct ReferenceWindow* reference) {
    glXMakeCurrent(reference->display, None, NULL);
    glXDestroyContext(reference->display, reference->context);
    XDestroyWindow(reference->display, reference->window);
    XFreeColormap(reference->display, reference->colormap);
    XCloseDisplay(reference->display);
}
