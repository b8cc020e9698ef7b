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

SdkState::SdkState() = default;

SdkState::~SdkState()
{
    syncNotifier.stop();
    sequencer.reset();
    collector.reset();
}

} // namespace raxa
