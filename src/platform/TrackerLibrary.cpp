#include "platform/TrackerLibrary.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {

// Stands in while no tracker is installed: nothing opens, nothing is read.
class NoTracker final : public TrackerLibrary {
public:
    int InitializeBIRDSystem() override { return kNoTracker; }
    int CloseBIRDSystem() override { return kNoTracker; }
    int SetSystemParameter(int, const void*, int) override { return kNoTracker; }
    int GetBIRDSystemConfiguration(TrackerSystemConfiguration&) override { return kNoTracker; }
    int GetBoardConfiguration(uint16_t, TrackerBoardConfiguration&) override { return kNoTracker; }
    int GetTransmitterParameter(uint16_t, int, void*, int) override { return kNoTracker; }
    int SetTransmitterParameter(uint16_t, int, const void*, int) override { return kNoTracker; }
    int SetSensorParameter(uint16_t, int, const void*, int) override { return kNoTracker; }
    int GetSensorParameter(uint16_t, int, void*, int) override { return kNoTracker; }
    int GetSensorConfiguration(uint16_t, TrackerSensorConfiguration&) override { return kNoTracker; }
    int GetAsynchronousRecord(uint16_t, void*, int) override { return kNotOpen; }
    // Succeeds even here, so a caller can always turn a failure code into text. snprintf cuts the
    // text to size and ends it with a NUL; a null buffer or a size of 0 is left alone.
    int GetErrorText(int code, char* buffer, int size, int) override
    {
        if (buffer && size > 0)
            std::snprintf(buffer, static_cast<size_t>(size), "No tracker is installed (0x%08X)",
                          static_cast<unsigned>(code));
        return 0;
    }
};

struct TrackerRegistry {
    std::mutex lock;
    std::shared_ptr<TrackerLibrary> tracker;
};

TrackerRegistry& trackerRegistry()
{
    static TrackerRegistry instance;
    return instance;
}

} // namespace

void TrackerLibrary::install(std::shared_ptr<TrackerLibrary> tracker)
{
    TrackerRegistry& r = trackerRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // If the registry was the last owner, the previous tracker is destroyed here under the lock,
    // so its destructor must not call install or installed.
    r.tracker = std::move(tracker);
}

std::shared_ptr<TrackerLibrary> TrackerLibrary::installed()
{
    TrackerRegistry& r = trackerRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!r.tracker)
        return std::make_shared<NoTracker>();
    return r.tracker;
}

} // namespace platform
