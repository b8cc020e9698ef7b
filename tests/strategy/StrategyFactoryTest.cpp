/*
 * Checks that the factory turns each listed kind number into an object of the matching class,
 * already carrying that number in its info. Numbers that stand for no kind give a null pointer. No
 * strategy is created from a table entry here, so construction alone must be enough.
 */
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
#include "Strategy/StrategyFactory.h"
#include "Strategy/TriplexActiveStrategy.h"
#include "Strategy/TriplexPRPStrategy.h"
#include "Display/CDisplayCollection.h"

#include <gtest/gtest.h>

#include <typeindex>

namespace {

TEST(StrategyFactory, MakesTheClassOfEachKind)
{
    EXPECT_EQ(StrategyFactory::CreateType(StrategyTypeNone), nullptr);
    // One past 19, the highest number in the table below.
    EXPECT_EQ(StrategyFactory::CreateType(StrategyType(20)), nullptr);

    // std::type_index wraps the result of typeid so that it can be stored in a pair and compared.
    // The order of the rows has no meaning.
    const std::pair<int, std::type_index> kinds[] = {
        {0, typeid(LineDensityStrategy)}, {1, typeid(DopplerStrategy)},  {4, typeid(SizeImageStrategy)},
        {9, typeid(MotorControlStrategy)}, {14, typeid(OAFocusStrategy)}, {17, typeid(DepthAdjustStrategy)},
        {2, typeid(HarmonicsStrategy)}, {5, typeid(BImageStrategy)}, {6, typeid(CompoundStrategy)},
        {8, typeid(DualControlStrategy)}, {15, typeid(TchScrEventToVarStrategy)},
        {16, typeid(CalcDAQVarsFromSystemVarsStrategy)}, {18, typeid(SyncAccessStrategy)},
        {19, typeid(SpeedOfSoundStrategy)},
        {3, typeid(TriplexActiveStrategy)}, {7, typeid(TriplexPRPStrategy)}, {10, typeid(MLRPStrategy)},
        {11, typeid(ColorMRatioStrategy)}, {13, typeid(DizeStrategy)},
    };
    for (const auto& [type, kind] : kinds) {
        std::unique_ptr<Strategy> strategy = StrategyFactory::CreateType(StrategyType(type));
        // Stops the test here, since the next line dereferences the pointer.
        ASSERT_NE(strategy, nullptr) << type;
        // typeid gives the dynamic class only for a reference to a polymorphic object; applied to
        // the pointer it would name the pointer's type. Binding the reference first also keeps the
        // dereference of the smart pointer out of the typeid operand.
        const Strategy& made = *strategy;
        EXPECT_EQ(std::type_index(typeid(made)), kind) << type;
        EXPECT_EQ(strategy->GetInfo().type, type);
    }
    // The breast-scanner kind listens to the display collection, made for it.
    CDisplayCollection::DestroyInstance();
}

} // namespace
