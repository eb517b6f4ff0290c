#include "screen_modes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace testing_support {
namespace {

template <typename T, void (*release)(T*)> struct Releaser {
    void operator()(T* p) const {
        if (p)
            release(p);
    }
};
using Resources = std::unique_ptr<XRRScreenResources, Releaser<XRRScreenResources, XRRFreeScreenResources>>;
using OutputInfo = std::unique_ptr<XRROutputInfo, Releaser<XRROutputInfo, XRRFreeOutputInfo>>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, Releaser<XRRCrtcInfo, XRRFreeCrtcInfo>>;

Resources currentResources(Display* display) {
    return Resources(XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)));
}

// The output's CRTC, or None.
RRCrtc crtcOf(Display* display, XRRScreenResources* resources, RROutput output) {
    OutputInfo info(XRRGetOutputInfo(display, resources, output));
    return info ? info->crtc : None;
}

RROutput findPrimaryOutput(Display* display) {
    Resources resources = currentResources(display);
    if (!resources)
        return None;
    RROutput primary = XRRGetOutputPrimary(display, DefaultRootWindow(display));
    if (primary != None && crtcOf(display, resources.get(), primary) != None)
        return primary;
    for (int i = 0; i < resources->noutput; ++i) {
        OutputInfo info(XRRGetOutputInfo(display, resources.get(), resources->outputs[i]));
        if (info && info->connection == RR_Connected && info->crtc != None)
            return resources->outputs[i];
    }
    return None;
}

unsigned roundedRefresh(const XRRModeInfo& mode) {
    if (mode.hTotal == 0 || mode.vTotal == 0)
        return 0;
    return static_cast<unsigned>(static_cast<double>(mode.dotClock) / (mode.hTotal * mode.vTotal) + 0.5);
}

} // namespace

ScreenModes::ScreenModes(XClient& client) : client_(client), output_(findPrimaryOutput(client.display())) {
    if (output_ == None)
        throw std::runtime_error("no RandR output shows a mode");
}

OutputMode ScreenModes::primaryMode() {
    Display* display = client_.display();
    OutputMode seen;
    Resources resources = currentResources(display);
    if (!resources)
        return seen;
    CrtcInfo crtc(XRRGetCrtcInfo(display, resources.get(), crtcOf(display, resources.get(), output_)));
    if (!crtc)
        return seen;
    seen.id = crtc->mode;
    seen.width = crtc->width;
    seen.height = crtc->height;
    for (int i = 0; i < resources->nmode; ++i)
        if (resources->modes[i].id == crtc->mode)
            seen.refresh = roundedRefresh(resources->modes[i]);
    return seen;
}

ScreenSize ScreenModes::screenSize() {
    Display* display = client_.display();
    Window root = None;
    int x = 0, y = 0;
    unsigned border = 0, depth = 0;
    ScreenSize size;
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &size.width, &size.height, &border,
                 &depth);
    return size;
}

void ScreenModes::showMode(const OutputMode& mode) {
    Display* display = client_.display();
    Window root = DefaultRootWindow(display);
    Resources resources = currentResources(display);
    RRCrtc crtc = crtcOf(display, resources.get(), output_);
    // The screen must hold the CRTC: grow it first, then set the CRTC, then fit it.
    ScreenSize before = screenSize();
    int screen = DefaultScreen(display);
    if (before.width < mode.width || before.height < mode.height)
        XRRSetScreenSize(display, root, std::max(before.width, mode.width),
                         std::max(before.height, mode.height), DisplayWidthMM(display, screen),
                         DisplayHeightMM(display, screen));
    RROutput output = output_;
    XRRSetCrtcConfig(display, resources.get(), crtc, CurrentTime, 0, 0, mode.id, RR_Rotate_0, &output, 1);
    XRRSetScreenSize(display, root, mode.width, mode.height, DisplayWidthMM(display, screen),
                     DisplayHeightMM(display, screen));
    XSync(display, False);
}

unsigned long ScreenModes::addMode(const ModeTimings& timings) {
    Display* display = client_.display();
    XRRModeInfo info{};
    info.width = timings.width;
    info.height = timings.height;
    info.dotClock = timings.dotClock;
    info.hTotal = timings.hTotal;
    info.vTotal = timings.vTotal;
    std::string text = "test " + std::to_string(timings.width) + "x" + std::to_string(timings.height) + " " +
                       std::to_string(timings.dotClock / (timings.hTotal * timings.vTotal)) + " Hz";
    info.name = text.data();
    info.nameLength = static_cast<unsigned>(text.size());
    RRMode mode = XRRCreateMode(display, DefaultRootWindow(display), &info);
    XRRAddOutputMode(display, output_, mode);
    XSync(display, False);
    return mode;
}

void ScreenModes::removeMode(unsigned long mode) {
    Display* display = client_.display();
    XRRDeleteOutputMode(display, output_, mode);
    XRRDestroyMode(display, mode);
    XSync(display, False);
}

} // namespace testing_support
