#include "platform/gui/XRandrGammaRamp.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <memory>
#include <vector>

namespace platform {
namespace {

struct XDisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct XScreenResourcesFree {
    void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct XCrtcGammaFree {
    void operator()(XRRCrtcGamma* gamma) const { XRRFreeGamma(gamma); }
};

// An X error in a request of ours fails the call instead of ending the
// process (Xlib's default handler exits).
bool g_randrRequestFailed = false;
int noteRandrError(Display*, XErrorEvent*)
{
    g_randrRequestFailed = true;
    return 0;
}

class RandrErrorTrap {
public:
    RandrErrorTrap() : m_previous(XSetErrorHandler(&noteRandrError)) { g_randrRequestFailed = false; }
    ~RandrErrorTrap() { XSetErrorHandler(m_previous); }
    bool failed(Display* display) const
    {
        XSync(display, False);
        return g_randrRequestFailed;
    }

private:
    int (*m_previous)(Display*, XErrorEvent*);
};

using XDisplayPtr = std::unique_ptr<Display, XDisplayCloser>;
using XResourcesPtr = std::unique_ptr<XRRScreenResources, XScreenResourcesFree>;

// The display and its screen resources, or nulls without RandR 1.2.
struct RandrSession {
    XDisplayPtr display;
    XResourcesPtr resources;

    explicit RandrSession(const std::string& name)
        : display(XOpenDisplay(name.empty() ? nullptr : name.c_str()))
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!display || !XRRQueryExtension(display.get(), &eventBase, &errorBase) ||
            !XRRQueryVersion(display.get(), &major, &minor) || (major == 1 && minor < 2))
            return;
        resources.reset(XRRGetScreenResourcesCurrent(display.get(), DefaultRootWindow(display.get())));
    }
    bool usable() const { return resources && resources->ncrtc > 0; }
};

} // namespace

XRandrGammaRamp::XRandrGammaRamp(const std::string& display) : m_display(display) {}

void XRandrGammaRamp::resample(const std::uint16_t* source, int sourceSize, std::uint16_t* target, int targetSize)
{
    if (sourceSize <= 0 || targetSize <= 0)
        return;
    for (int i = 0; i < targetSize; ++i) {
        if (sourceSize == 1 || targetSize == 1) {
            target[i] = source[0];
            continue;
        }
        const double position = static_cast<double>(i) * (sourceSize - 1) / (targetSize - 1);
        const int low = static_cast<int>(std::floor(position));
        const int high = low + 1 < sourceSize ? low + 1 : low;
        const double fraction = position - low;
        target[i] = static_cast<std::uint16_t>(std::lround(source[low] * (1.0 - fraction) + source[high] * fraction));
    }
}

bool XRandrGammaRamp::get(GammaRamp& ramp)
{
    RandrSession session(m_display);
    if (!session.usable())
        return false;
    RandrErrorTrap trap;
    // The first CRTC stands for the screen: every CRTC gets the same ramp.
    const RRCrtc crtc = session.resources->crtcs[0];
    const int size = XRRGetCrtcGammaSize(session.display.get(), crtc);
    if (size <= 1)
        return false;
    std::unique_ptr<XRRCrtcGamma, XCrtcGammaFree> gamma(XRRGetCrtcGamma(session.display.get(), crtc));
    if (!gamma || gamma->size != size || trap.failed(session.display.get()))
        return false;
    resample(gamma->red, size, ramp.red.data(), 256);
    resample(gamma->green, size, ramp.green.data(), 256);
    resample(gamma->blue, size, ramp.blue.data(), 256);
    return true;
}

bool XRandrGammaRamp::set(const GammaRamp& ramp)
{
    RandrSession session(m_display);
    if (!session.usable())
        return false;
    RandrErrorTrap trap;
    bool all = true;
    for (int c = 0; c < session.resources->ncrtc; ++c) {
        const RRCrtc crtc = session.resources->crtcs[c];
        const int size = XRRGetCrtcGammaSize(session.display.get(), crtc);
        std::unique_ptr<XRRCrtcGamma, XCrtcGammaFree> gamma(size > 1 ? XRRAllocGamma(size) : nullptr);
        if (!gamma) {
            all = false;
            continue;
        }
        resample(ramp.red.data(), 256, gamma->red, size);
        resample(ramp.green.data(), 256, gamma->green, size);
        resample(ramp.blue.data(), 256, gamma->blue, size);
        XRRSetCrtcGamma(session.display.get(), crtc, gamma.get());
    }
    return !trap.failed(session.display.get()) && all;
}

} // namespace platform

#include "platform/gui/X11MacrosEnd.h"
