// Display modes on XRandR 1.3 for the primary output: its modes, the current
// one, and switching its CRTC (the screen sized to the CRTCs it holds). A
// server without CRTCs in use (some virtual servers) has the screen as its one
// mode, which cannot change. X cannot change the depth, so every mode has the
// screen's.
#include "x11_backend.h"

#include <X11/extensions/Xrandr.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace win32 {
namespace {

template <typename T, void (*release)(T*)> struct Releaser {
    void operator()(T* p) const { release(p); }
};
using Resources = std::unique_ptr<XRRScreenResources, Releaser<XRRScreenResources, XRRFreeScreenResources>>;
using OutputInfo = std::unique_ptr<XRROutputInfo, Releaser<XRROutputInfo, XRRFreeOutputInfo>>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, Releaser<XRRCrtcInfo, XRRFreeCrtcInfo>>;

// What a switch sets and a restore puts back: one CRTC and the screen around it.
struct CrtcSetting {
    RRCrtc crtc = None;
    RRMode mode = None;
    int x = 0;
    int y = 0;
    Rotation rotation = RR_Rotate_0;
    std::vector<RROutput> outputs;
    int screenWidth = 0; // pixels
    int screenHeight = 0;
};

// The setting from before the first switch, and the screen's pixel size.
struct SavedCrtc {
    CrtcSetting original;
    int screenWidthMm = 0; // with original's screen size: the pixel size for new screen sizes
    int screenHeightMm = 0;
};

SavedCrtc& savedCrtc() {
    static SavedCrtc state;
    return state;
}

// The primary output as RandR describes it; crtc is null when RandR is older
// than 1.3 or has no CRTC in use (some virtual servers): the screen is then the
// one mode.
struct PrimaryOutput {
    Resources resources;
    OutputInfo output;
    CrtcInfo crtc;
    RRCrtc crtcId = None;
};

bool randrUsable(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 3));
}

PrimaryOutput findPrimaryOutput(Display* display) {
    PrimaryOutput primary;
    if (!randrUsable(display))
        return primary;
    Window root = DefaultRootWindow(display);
    primary.resources.reset(XRRGetScreenResourcesCurrent(display, root));
    if (!primary.resources || primary.resources->ncrtc == 0)
        return primary;
    auto take = [&](RROutput id) {
        OutputInfo output(XRRGetOutputInfo(display, primary.resources.get(), id));
        if (!output || output->connection != RR_Connected || output->crtc == None)
            return false;
        CrtcInfo crtc(XRRGetCrtcInfo(display, primary.resources.get(), output->crtc));
        if (!crtc || crtc->mode == None)
            return false;
        primary.crtcId = output->crtc;
        primary.output = std::move(output);
        primary.crtc = std::move(crtc);
        return true;
    };
    RROutput named = XRRGetOutputPrimary(display, root);
    if (named != None && take(named))
        return primary;
    for (int i = 0; i < primary.resources->noutput; ++i)
        if (take(primary.resources->outputs[i]))
            return primary;
    return primary;
}

void rootSize(Display* display, int& width, int& height) {
    // Asked of the server: Xlib's cached screen size does not follow RandR changes.
    Window root = None;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

DWORD bitsPerPixel(Display* display) {
    int depth = DefaultDepth(display, DefaultScreen(display));
    DWORD bits = static_cast<DWORD>(depth);
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth)
            bits = static_cast<DWORD>(formats[i].bits_per_pixel);
    if (formats)
        XFree(formats);
    return bits;
}

DWORD refreshRate(const XRRModeInfo& mode) {
    double lines = mode.vTotal;
    if (mode.modeFlags & RR_DoubleScan)
        lines *= 2;
    if (mode.modeFlags & RR_Interlace)
        lines /= 2;
    if (mode.dotClock == 0 || mode.hTotal == 0 || lines == 0)
        return 0;
    return static_cast<DWORD>(static_cast<double>(mode.dotClock) / (mode.hTotal * lines) + 0.5);
}

const XRRModeInfo* findMode(const XRRScreenResources& resources, RRMode id) {
    for (int i = 0; i < resources.nmode; ++i)
        if (resources.modes[i].id == id)
            return &resources.modes[i];
    return nullptr;
}

DisplayMode summarise(const XRRModeInfo& mode, const XRRCrtcInfo& crtc) {
    bool turned = crtc.rotation & (RR_Rotate_90 | RR_Rotate_270);
    DisplayMode summary;
    summary.id = mode.id;
    summary.width = turned ? mode.height : mode.width;
    summary.height = turned ? mode.width : mode.height;
    summary.refresh = refreshRate(mode);
    summary.x = crtc.x;
    summary.y = crtc.y;
    return summary;
}

DisplayMode currentMode(Display* display, const PrimaryOutput& primary) {
    DisplayMode summary;
    if (!primary.crtc) {
        int width = 0, height = 0;
        rootSize(display, width, height);
        summary.width = static_cast<DWORD>(width);
        summary.height = static_cast<DWORD>(height);
        return summary;
    }
    if (const XRRModeInfo* mode = findMode(*primary.resources, primary.crtc->mode))
        return summarise(*mode, *primary.crtc);
    summary.id = primary.crtc->mode;
    summary.width = primary.crtc->width;
    summary.height = primary.crtc->height;
    summary.x = primary.crtc->x;
    summary.y = primary.crtc->y;
    return summary;
}

// The primary output's modes in its own order (preferred first).
std::vector<DisplayMode> modesOf(Display* display, const PrimaryOutput& primary) {
    if (!primary.crtc)
        return {currentMode(display, primary)};
    std::vector<DisplayMode> modes;
    for (int i = 0; i < primary.output->nmode; ++i)
        if (const XRRModeInfo* mode = findMode(*primary.resources, primary.output->modes[i]))
            modes.push_back(summarise(*mode, *primary.crtc));
    return modes;
}

CrtcSetting settingOf(Display* display, const PrimaryOutput& primary) {
    CrtcSetting setting;
    setting.crtc = primary.crtcId;
    setting.mode = primary.crtc->mode;
    setting.x = primary.crtc->x;
    setting.y = primary.crtc->y;
    setting.rotation = primary.crtc->rotation;
    setting.outputs.assign(primary.crtc->outputs, primary.crtc->outputs + primary.crtc->noutput);
    rootSize(display, setting.screenWidth, setting.screenHeight);
    return setting;
}

// The screen that holds every CRTC in use once the primary one shows a mode of that size.
void screenSizeFor(Display* display, const PrimaryOutput& primary, const DisplayMode& mode, int& width,
                   int& height) {
    width = primary.crtc->x + static_cast<int>(mode.width);
    height = primary.crtc->y + static_cast<int>(mode.height);
    for (int i = 0; i < primary.resources->ncrtc; ++i) {
        if (primary.resources->crtcs[i] == primary.crtcId)
            continue;
        CrtcInfo other(XRRGetCrtcInfo(display, primary.resources.get(), primary.resources->crtcs[i]));
        if (!other || other->mode == None)
            continue;
        width = std::max(width, other->x + static_cast<int>(other->width));
        height = std::max(height, other->y + static_cast<int>(other->height));
    }
}

void setScreenSize(Display* display, int width, int height) {
    // The physical size keeps the pixel size the screen had before the first switch.
    const SavedCrtc& saved = savedCrtc();
    // Sizes in pixels and millimetres are 16-bit in the protocol: their product needs more than an int.
    auto scaled = [](long long pixels, long long originalMm, long long originalPixels) {
        return originalPixels > 0 ? static_cast<int>(pixels * originalMm / originalPixels) : 0;
    };
    XRRSetScreenSize(display, DefaultRootWindow(display), width, height,
                     scaled(width, saved.screenWidthMm, saved.original.screenWidth),
                     scaled(height, saved.screenHeightMm, saved.original.screenHeight));
}

// Sets the CRTC and the screen size. The server refuses a CRTC that does not
// fit the screen, so the screen grows before the CRTC changes and shrinks after.
bool apply(Display* display, XRRScreenResources* resources, const CrtcSetting& setting) {
    int width = 0, height = 0;
    rootSize(display, width, height);
    int roomyWidth = std::max(width, setting.screenWidth);
    int roomyHeight = std::max(height, setting.screenHeight);
    if (roomyWidth != width || roomyHeight != height)
        setScreenSize(display, roomyWidth, roomyHeight);
    Status status = XRRSetCrtcConfig(
        display, resources, setting.crtc, CurrentTime, setting.x, setting.y, setting.mode, setting.rotation,
        const_cast<RROutput*>(setting.outputs.data()), static_cast<int>(setting.outputs.size()));
    if (status != RRSetConfigSuccess)
        return false;
    if (roomyWidth != setting.screenWidth || roomyHeight != setting.screenHeight)
        setScreenSize(display, setting.screenWidth, setting.screenHeight);
    return true;
}

} // namespace

DWORD X11Backend::bitsPerPixel() {
    return win32::bitsPerPixel(display());
}

DisplayMode X11Backend::currentMode() {
    Display* d = display();
    return win32::currentMode(d, findPrimaryOutput(d));
}

std::vector<DisplayMode> X11Backend::modes() {
    Display* d = display();
    return modesOf(d, findPrimaryOutput(d));
}

void X11Backend::saveMode() {
    Display* d = display();
    SavedCrtc& saved = savedCrtc();
    PrimaryOutput primary = findPrimaryOutput(d);
    if (primary.crtc)
        saved.original = settingOf(d, primary);
    saved.screenWidthMm = DisplayWidthMM(d, DefaultScreen(d));
    saved.screenHeightMm = DisplayHeightMM(d, DefaultScreen(d));
}

bool X11Backend::switchMode(const DisplayMode& mode) {
    Display* d = display();
    PrimaryOutput primary = findPrimaryOutput(d);
    if (!primary.crtc)
        return false;
    CrtcSetting before = settingOf(d, primary);
    CrtcSetting target = before;
    target.mode = static_cast<RRMode>(mode.id);
    screenSizeFor(d, primary, mode, target.screenWidth, target.screenHeight);
    bool switched = false;
    {
        ErrorTrap trap;
        switched = apply(d, primary.resources.get(), target);
        switched = trap.finish() == 0 && switched;
    }
    if (switched)
        return true;
    // Put back what was there before this call.
    ErrorTrap trap;
    Resources resources(XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d)));
    if (resources)
        apply(d, resources.get(), before);
    return false;
}

void X11Backend::restoreMode() {
    Display* d = openedDisplay();
    const SavedCrtc& saved = savedCrtc();
    if (!d || saved.original.crtc == None)
        return;
    ErrorTrap trap; // its end syncs, so the server has the mode before the process goes on or ends
    Resources resources(XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d)));
    if (resources)
        apply(d, resources.get(), saved.original);
}

} // namespace win32
