#include "kvz_driver/KvzDriverFactory.h"
#include "simulators/PciSimulatedKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Exit codes of the child: what it found wrong.
enum Finding { kFine = 0, kNoBoard = 2, kNotAutoRun = 3, kOtherPhantom = 4, kStillThere = 5 };

int inspectDefaultBoard()
{
    KvzDriverFactory::destroyInstance();
    KvzDriverFactory::newDriver(3);
    const auto board = KvzDriverFactory::defaultBoard();
    if (!board)
        return kNoBoard;
    if (!board->config().autoRun)
        return kNotAutoRun;
    // The built-in phantom, scatterer for scatterer: the demo needs no set-up.
    const simulators::PciSimulatedPhantom builtIn;
    const simulators::PciSimulatedPhantom phantom = board->phantom();
    const auto& mine = phantom.scatterers();
    if (mine.size() != builtIn.scatterers().size() ||
        std::memcmp(mine.data(), builtIn.scatterers().data(), mine.size() * sizeof(mine[0])) != 0 ||
        phantom.points().size() != builtIn.points().size())
        return kOtherPhantom;
    KvzDriverFactory::destroyInstance();
    // A kit configured by a caller replaces the default board.
    KvzDriverFactory::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0);
    return KvzDriverFactory::defaultBoard() ? kStillThere : kFine;
}

// Runs in a fresh process, where nothing configured the factory.
TEST(DefaultBoardTest, UnconfiguredFactoryPlugsAnAutoRunBoardWithTheBuiltInPhantom)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(inspectDefaultBoard()), ::testing::ExitedWithCode(kFine), "");
}

} // namespace
