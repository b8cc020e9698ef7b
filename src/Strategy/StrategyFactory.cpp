#include "Strategy/StrategyFactory.h"

#include "Strategy/BImageGainAutoControlStrategy.h"
#include "Strategy/BImageStrategy.h"
#include "Strategy/CalcDAQVarsFromSystemVarsStrategy.h"
#include "Strategy/ColorMRatioStrategy.h"
#include "Strategy/CompoundStrategy.h"
#include "Strategy/DepthAdjustStrategy.h"
#include "Strategy/DizeStrategy.h"
#include "Strategy/DopplerStrategy.h"
#include "Strategy/DualControlStrategy.h"
#include "Strategy/HarmonicsStrategy.h"
#include "Strategy/LineDensityStrategy.h"
#include "Strategy/MLRPStrategy.h"
#include "Strategy/MotorControlStrategy.h"
#include "Strategy/OAFocusStrategy.h"
#include "Strategy/SizeImageStrategy.h"
#include "Strategy/SpeedOfSoundStrategy.h"
#include "Strategy/SyncAccessStrategy.h"
#include "Strategy/TchScrEventToVarStrategy.h"
#include "Strategy/TriplexActiveStrategy.h"
#include "Strategy/TriplexPRPStrategy.h"

namespace {

template <typename T>
std::unique_ptr<Strategy> make(StrategyType type)
{
    return std::make_unique<T>(type);
}

using Maker = std::unique_ptr<Strategy> (*)(StrategyType);

// One row per kind; kinds still without a class make nothing.
constexpr Maker kMakers[StrategyTypeCount] = {
    make<LineDensityStrategy>,  // 0
    make<DopplerStrategy>,      // 1
    make<HarmonicsStrategy>, // 2
    make<TriplexActiveStrategy>, // 3
    make<SizeImageStrategy>,    // 4
    make<BImageStrategy>, // 5
    make<CompoundStrategy>, // 6
    make<TriplexPRPStrategy>,   // 7
    make<DualControlStrategy>, // 8
    make<MotorControlStrategy>, // 9
    make<MLRPStrategy>,         // 10
    make<ColorMRatioStrategy>,  // 11
    make<BImageGainAutoControlStrategy>, // 12
    make<DizeStrategy>,         // 13
    make<OAFocusStrategy>,      // 14
    make<TchScrEventToVarStrategy>, // 15
    make<CalcDAQVarsFromSystemVarsStrategy>, // 16
    make<DepthAdjustStrategy>,  // 17
    make<SyncAccessStrategy>, // 18
    make<SpeedOfSoundStrategy>, // 19
};

} // namespace

std::unique_ptr<Strategy> StrategyFactory::CreateType(StrategyType type)
{
    const auto index = static_cast<uint32_t>(type);
    if (index >= StrategyTypeCount || !kMakers[index])
        return nullptr;
    return kMakers[index](type);
}
