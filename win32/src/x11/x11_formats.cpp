// Pixel formats on GLX: the server's frame-buffer configurations that can
// draw to a window through an X visual, in the server's order, read once into
// plain records. Setting a format gives the window an X window of the
// configuration's visual.
//
// The attributes of all configurations come in one GLX GetFBConfigs request
// (xcb-glx on the layer's connection): asking the client library for them
// one at a time costs a search of its whole list per attribute. The
// library's own configurations, which contexts are made from, are matched to
// the reply by GLX_FBCONFIG_ID, and the visuals' masks come from one
// XGetVisualInfo.
#include "x11_backend.h"

#include <X11/Xlib-xcb.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <xcb/glx.h>

namespace win32 {
namespace {

struct ServerFormats {
    bool read = false;
    GLXFBConfig* configs = nullptr; // the client library's, in the server's order
    std::vector<PixelFormatRecord> formats;
    std::string failure; // why there are none
};

// One configuration's attributes as the server listed them: name, value,
// name, value...
struct ConfigAttributes {
    const std::uint32_t* pairs = nullptr;
    std::uint32_t count = 0;

    int value(int name, int absent) const {
        for (std::uint32_t i = 0; i < count; ++i)
            if (pairs[2 * i] == static_cast<std::uint32_t>(name))
                return static_cast<int>(pairs[2 * i + 1]);
        return absent;
    }
};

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

// The record of one configuration, read in one pass over its attributes;
// false when it cannot be a pixel format.
bool describeConfig(const ConfigAttributes& config, PixelFormatRecord& f) {
    unsigned visualId = 0;
    int drawableType = 0, renderType = 0, caveat = GLX_NONE;
    for (std::uint32_t i = 0; i < config.count; ++i) {
        int value = static_cast<int>(config.pairs[2 * i + 1]);
        switch (config.pairs[2 * i]) {
        case GLX_VISUAL_ID:
            visualId = static_cast<unsigned>(value);
            break;
        case GLX_DRAWABLE_TYPE:
            drawableType = value;
            break;
        case GLX_RENDER_TYPE:
            renderType = value;
            break;
        case GLX_DOUBLEBUFFER:
            f.doubleBuffer = value != 0;
            break;
        case GLX_STEREO:
            f.stereo = value != 0;
            break;
        case GLX_RED_SIZE:
            f.redBits = value;
            break;
        case GLX_GREEN_SIZE:
            f.greenBits = value;
            break;
        case GLX_BLUE_SIZE:
            f.blueBits = value;
            break;
        case GLX_ALPHA_SIZE:
            f.alphaBits = value;
            break;
        case GLX_DEPTH_SIZE:
            f.depthBits = value;
            break;
        case GLX_STENCIL_SIZE:
            f.stencilBits = value;
            break;
        case GLX_ACCUM_RED_SIZE:
            f.accumRedBits = value;
            break;
        case GLX_ACCUM_GREEN_SIZE:
            f.accumGreenBits = value;
            break;
        case GLX_ACCUM_BLUE_SIZE:
            f.accumBlueBits = value;
            break;
        case GLX_ACCUM_ALPHA_SIZE:
            f.accumAlphaBits = value;
            break;
        case GLX_AUX_BUFFERS:
            f.auxBuffers = value;
            break;
        case GLX_SAMPLES:
            f.samples = value;
            break;
        case GLX_CONFIG_CAVEAT:
            caveat = value;
            break;
        default:
            break;
        }
    }
    // Bit and buffer counts as the record holds them: the descriptor has a
    // byte for each, and the choice adds them up.
    for (int* bits :
         {&f.redBits, &f.greenBits, &f.blueBits, &f.alphaBits, &f.depthBits, &f.stencilBits, &f.accumRedBits,
          &f.accumGreenBits, &f.accumBlueBits, &f.accumAlphaBits, &f.auxBuffers, &f.samples})
        *bits = std::clamp(*bits, 0, 255);
    f.visualId = visualId;
    f.drawToWindow = (drawableType & GLX_WINDOW_BIT) != 0;
    if (!f.visualId || !f.drawToWindow || !(renderType & (GLX_RGBA_BIT | GLX_COLOR_INDEX_BIT)))
        return false;
    f.rgba = (renderType & GLX_RGBA_BIT) != 0;
    f.slow = caveat != GLX_NONE;
    return true;
}

// The server's configurations by GLX_FBCONFIG_ID.
std::unordered_map<int, ConfigAttributes> configsById(const xcb_glx_get_fb_configs_reply_t& reply) {
    std::unordered_map<int, ConfigAttributes> byId;
    const std::uint32_t* pairs = xcb_glx_get_fb_configs_property_list(&reply);
    auto length = static_cast<std::uint32_t>(xcb_glx_get_fb_configs_property_list_length(&reply));
    std::uint32_t perConfig = reply.num_properties;
    if (perConfig == 0 || length / 2 / perConfig < reply.num_FB_configs)
        return byId;
    byId.reserve(reply.num_FB_configs);
    for (std::uint32_t i = 0; i < reply.num_FB_configs; ++i) {
        ConfigAttributes config{pairs + 2 * perConfig * i, perConfig};
        byId.emplace(config.value(GLX_FBCONFIG_ID, 0), config);
    }
    return byId;
}

void readVisualMasks(Display* d, std::vector<PixelFormatRecord>& formats) {
    XVisualInfo wanted{};
    wanted.screen = DefaultScreen(d);
    int count = 0;
    XVisualInfo* visuals = XGetVisualInfo(d, VisualScreenMask, &wanted, &count);
    if (!visuals)
        return;
    std::unordered_map<VisualID, const XVisualInfo*> byId;
    byId.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        byId.emplace(visuals[i].visualid, &visuals[i]);
    for (PixelFormatRecord& f : formats) {
        auto found = byId.find(f.visualId);
        if (found == byId.end())
            continue;
        const XVisualInfo& visual = *found->second;
        f.redShift = maskShift(visual.red_mask);
        f.greenShift = maskShift(visual.green_mask);
        f.blueShift = maskShift(visual.blue_mask);
        f.alphaInWindow = visual.depth > f.colorBits();
    }
    XFree(visuals);
}

// The server's list, asked for and awaited at once: a reply this large that
// comes in while Xlib reads for other reasons makes it wait outside any reply.
xcb_glx_get_fb_configs_reply_t* serverConfigs(Display* d, std::string& failure) {
    xcb_connection_t* c = XGetXCBConnection(d);
    const xcb_query_extension_reply_t* glx = xcb_get_extension_data(c, &xcb_glx_id);
    if (!glx || !glx->present) {
        failure = "the X server has no GLX extension";
        return nullptr;
    }
    auto screen = static_cast<std::uint32_t>(DefaultScreen(d));
    xcb_generic_error_t* error = nullptr;
    xcb_glx_get_fb_configs_reply_t* reply =
        xcb_glx_get_fb_configs_reply(c, xcb_glx_get_fb_configs(c, screen), &error);
    if (!reply)
        failure = "the X server did not list its GLX configurations";
    std::free(error);
    return reply;
}

void readFormats(Display* d, ServerFormats& server) {
    server.read = true;
    xcb_glx_get_fb_configs_reply_t* reply = serverConfigs(d, server.failure);
    if (!reply)
        return;
    std::unordered_map<int, ConfigAttributes> byId = configsById(*reply);
    int count = 0;
    server.configs = glXGetFBConfigs(d, DefaultScreen(d), &count);
    if (!server.configs || count <= 0) {
        // Without a descriptor left, for one, GLX cannot load its driver.
        const char* shortage = descriptorShortage();
        server.failure =
            std::string("GLX lists no frame-buffer configuration") + (*shortage ? ": " : "") + shortage;
        count = 0;
    }
    for (int i = 0; i < count; ++i) {
        int id = 0;
        glXGetFBConfigAttrib(d, server.configs[i], GLX_FBCONFIG_ID, &id);
        auto found = byId.find(id);
        PixelFormatRecord f;
        f.fbConfigIndex = i;
        if (found != byId.end() && describeConfig(found->second, f))
            server.formats.push_back(f);
    }
    std::free(reply);
    readVisualMasks(d, server.formats);
    if (server.formats.empty() && server.failure.empty())
        server.failure = "none of the server's " + std::to_string(count) +
                         " GLX configurations draws to a window through an X visual";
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
    const ServerFormats& server = readServerFormats();
    if (server.formats.empty() && !server.failure.empty())
        noteFailureReason(server.failure);
    return server.formats;
}

bool X11Backend::setPixelFormat(WindowRecord& window, int format) {
    GLXFBConfig config = frameBufferConfig(format);
    if (!config)
        return false;
    XVisualInfo* visual = glXGetVisualFromFBConfig(display(), config);
    if (!visual) {
        noteFailureReason("GLX gives no X visual for pixel format " + std::to_string(format));
        return false;
    }
    bool ok = useVisual(window, *visual);
    XFree(visual);
    return ok;
}

} // namespace win32
