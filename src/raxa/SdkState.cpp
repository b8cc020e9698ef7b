#include "raxa/SdkState.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "raxa/Collector.h"
#include "seqbuild/SequencerCustom.h"
#include "sysutil/DataBlock.h"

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

const CineBlock* SdkState::CineOf(int blockIndex) const
{
    if (!sequencer)
        return nullptr;
    int index = 0;
    for (const auto& [type, blocks] : sequencer->GetDatablocks())
        for (const auto& block : blocks)
            if (index++ == blockIndex)
                return block ? block->GetCineBlock() : nullptr;
    return nullptr;
}

SdkState::SdkState() = default;

SdkState::~SdkState()
{
    syncNotifier.stop();
    sequencer.reset();
    collector.reset();
}

} // namespace raxa
