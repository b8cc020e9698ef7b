/*
 * Routes gamma ramp reads and writes to an installed sink, or else to a new XRandR one made for
 * that call. The override is shared by the process and guarded by one mutex.
 */
#include "platform/gui/DeviceGammaRamp.h"

#include "platform/gui/XRandrGammaRamp.h"

#include <mutex>

namespace {

std::mutex& gammaSinkLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<platform::IGammaRampSink>& gammaSinkOverride()
{
    static std::shared_ptr<platform::IGammaRampSink> sink;
    return sink;
}

std::shared_ptr<platform::IGammaRampSink> currentGammaSink()
{
    {
        // The lock covers only the copying of the pointer; that copy keeps the sink alive if
        // setSink replaces it during the call.
        std::lock_guard guard(gammaSinkLock());
        if (gammaSinkOverride())
            return gammaSinkOverride();
    }
    // A connection per call: the display may come and go between calls.
    return std::make_shared<platform::XRandrGammaRamp>();
}

} // namespace

namespace platform::gamma {

void setSink(std::shared_ptr<IGammaRampSink> sink)
{
    std::lock_guard guard(gammaSinkLock());
    gammaSinkOverride() = std::move(sink);
}

} // namespace platform::gamma

bool GetDeviceGammaRamp(GammaRamp& ramp)
{
    return currentGammaSink()->get(ramp);
}

bool SetDeviceGammaRamp(const GammaRamp& ramp)
{
    return currentGammaSink()->set(ramp);
}
