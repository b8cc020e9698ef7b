#include "simulators/PciSimulatedBoard.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using simulators::PciSimulatedBoard;

// Acquisition started and aborted from four threads at once: a board thread
// retired by one while another's still waits to be joined must not be
// joined under the lock it needs to end, nor be lost to the count. Every
// thread started is joined once.
TEST(BoardThreadTest, StartsAndAbortsFromFourThreadsJoinEveryBoardThread)
{
    PciSimulatedBoard board(simulators::PciSimulatedBoardConfig{.autoRun = true});
    const auto cycle = [&board] {
        for (int i = 0; i < 100; ++i) {
            board.writeConfig(PciSimulatedBoard::kDmaCsr0, 3);
            board.writeConfig(PciSimulatedBoard::kDmaCsr0, 4);
        }
    };
    {
        std::jthread others[3] = {std::jthread(cycle), std::jthread(cycle), std::jthread(cycle)};
        cycle();
    }
    board.halt();
    EXPECT_FALSE(board.acquiring());
    EXPECT_GT(board.boardThreadsStarted(), 0u);
    EXPECT_EQ(board.boardThreadsJoined(), board.boardThreadsStarted());
}

} // namespace
