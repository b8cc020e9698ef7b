#include "Strategy/StrategyFactory.h"

#include "Strategy/BImageGainAutoControlStrategy.h"
#include "Strategy/DepthAdjustStrategy.h"
#include "Strategy/DopplerStrategy.h"
#include "Strategy/LineDensityStrategy.h"
#include "Strategy/MotorControlStrategy.h"
#include "Strategy/OAFocusStrategy.h"
#include "Strategy/SizeImageStrategy.h"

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
    nullptr,                    // 2
    nullptr,                    // 3
    make<SizeImageStrategy>,    // 4
    nullptr,                    // 5
    nullptr,                    // 6
    nullptr,                    // 7
    nullptr,                    // 8
    make<MotorControlStrategy>, // 9
    nullptr,                    // 10
    nullptr,                    // 11
    make<BImageGainAutoControlStrategy>, // 12
    nullptr,                    // 13
    make<OAFocusStrategy>,      // 14
    nullptr,                    // 15
    nullptr,                    // 16
    make<DepthAdjustStrategy>,  // 17
    nullptr,                    // 18
    nullptr,                    // 19
};

} // namespace

std::unique_ptr<Strategy> StrategyFactory::CreateType(StrategyType type)
{
    const auto index = static_cast<uint32_t>(type);
    if (index >= StrategyTypeCount || !kMakers[index])
        return nullptr;
    return kMakers[index](type);
}
