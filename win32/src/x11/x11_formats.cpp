// Pixel formats on GLX: the server's frame-buffer configurations that can
// draw to a window through an X visual, in the server's order, read once into
// plain records. Setting a format gives the window an X window of the
// configuration's visual.
#include "x11_backend.h"

namespace win32 {
namespace {

struct ServerFormats {
    bool read = false;
    GLXFBConfig* configs = nullptr;
    std::vector<PixelFormatRecord> formats;
};

int attribute(Display* d, GLXFBConfig config, int name) {
    int value = 0;
    glXGetFBConfigAttrib(d, config, name, &value);
    return value;
}

int maskShift(unsigned long mask) {
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

void readFormats(Display* d, ServerFormats& server) {
    server.read = true;
    int errorBase = 0, eventBase = 0;
    if (!glXQueryExtension(d, &errorBase, &eventBase))
        return;
    int count = 0;
    server.configs = glXGetFBConfigs(d, DefaultScreen(d), &count);
    for (int i = 0; i < count; ++i) {
        GLXFBConfig config = server.configs[i];
        PixelFormatRecord f;
        f.fbConfigIndex = i;
        f.visualId = static_cast<unsigned long>(attribute(d, config, GLX_VISUAL_ID));
        f.drawToWindow = (attribute(d, config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) != 0;
        if (!f.visualId || !f.drawToWindow)
            continue;
        int renderType = attribute(d, config, GLX_RENDER_TYPE);
        if (!(renderType & (GLX_RGBA_BIT | GLX_COLOR_INDEX_BIT)))
            continue;
        f.rgba = (renderType & GLX_RGBA_BIT) != 0;
        f.doubleBuffer = attribute(d, config, GLX_DOUBLEBUFFER) != 0;
        f.stereo = attribute(d, config, GLX_STEREO) != 0;
        f.redBits = attribute(d, config, GLX_RED_SIZE);
        f.greenBits = attribute(d, config, GLX_GREEN_SIZE);
        f.blueBits = attribute(d, config, GLX_BLUE_SIZE);
        f.alphaBits = attribute(d, config, GLX_ALPHA_SIZE);
        f.depthBits = attribute(d, config, GLX_DEPTH_SIZE);
        f.stencilBits = attribute(d, config, GLX_STENCIL_SIZE);
        f.accumRedBits = attribute(d, config, GLX_ACCUM_RED_SIZE);
        f.accumGreenBits = attribute(d, config, GLX_ACCUM_GREEN_SIZE);
        f.accumBlueBits = attribute(d, config, GLX_ACCUM_BLUE_SIZE);
        f.accumAlphaBits = attribute(d, config, GLX_ACCUM_ALPHA_SIZE);
        f.auxBuffers = attribute(d, config, GLX_AUX_BUFFERS);
        f.samples = attribute(d, config, GLX_SAMPLES);
        f.slow = attribute(d, config, GLX_CONFIG_CAVEAT) != GLX_NONE;
        XVisualInfo wanted{};
        wanted.visualid = f.visualId;
        int matched = 0;
        if (XVisualInfo* visual = XGetVisualInfo(d, VisualIDMask, &wanted, &matched)) {
            f.redShift = maskShift(visual->red_mask);
            f.greenShift = maskShift(visual->green_mask);
            f.blueShift = maskShift(visual->blue_mask);
            f.alphaInWindow = visual->depth > f.colorBits();
            XFree(visual);
        }
        server.formats.push_back(f);
    }
}

ServerFormats& readServerFormats() {
    static ServerFormats server;
    if (!server.read && display())
        readFormats(display(), server);
    return server;
}

} // namespace

const std::vector<PixelFormatRecord>& serverFormats() {
    return readServerFormats().formats;
}

GLXFBConfig frameBufferConfig(int pixelFormat) {
    ServerFormats& server = readServerFormats();
    if (pixelFormat < 1 || pixelFormat > static_cast<int>(server.formats.size()))
        return nullptr;
    return server.configs[server.formats[static_cast<std::size_t>(pixelFormat - 1)].fbConfigIndex];
}

const std::vector<PixelFormatRecord>& X11Backend::pixelFormats() {
    return serverFormats();
}

bool X11Backend::setPixelFormat(WindowRecord& window, int format) {
    GLXFBConfig config = frameBufferConfig(format);
    if (!config)
        return false;
    XVisualInfo* visual = glXGetVisualFromFBConfig(display(), config);
    bool ok = visual && useVisual(window, *visual);
    if (visual)
        XFree(visual);
    return ok;
}

} // namespace win32
