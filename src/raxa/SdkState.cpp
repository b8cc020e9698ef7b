#include "raxa/SdkState.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "raxa/Collector.h"
#include "seqbuild/SequencerCustom.h"

namespace raxa {

SdkState& SdkState::Get()
{
    static SdkState state;
    return state;
}

KvzDriverBase* SdkState::Driver()
{
    return KvzDriverFactory::getInstance();
}

std::unique_lock<std::recursive_mutex> SdkState::DriverAccess()
{
    return std::unique_lock(Get().driverMutex);
}

SdkState::SdkState() = default;

SdkState::~SdkState()
{
    syncNotifier.stop();
    sequencer.reset();
    collector.reset();
}

} // namespace raxa
