#include "DravelRig.h"

#include <gtest/gtest.h>

namespace dravel_test {
namespace {

class ConsoleBase : public ::testing::Test {
protected:
    DravelRig rig;
};

TEST_F(ConsoleBase, WithoutAConsoleTheQueriesAreMinusOneAndTheRestDoNothing)
{
    unsigned char tgc[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(-1, dravelConnect());
    EXPECT_EQ(-1, dravelIsConnected());
    dravelSetCallback(&EventLog::callback, &rig.log);
    dravelSetFirmwarePath("/nowhere");
    dravelSetAllLEDs(1);
    dravelSetBacklight(1);
    dravelSetLEDVelmora("Freeze", 1);
    dravelSetLEDQuarro(12, 1);
    dravelGetTgc(tgc);
    dravelShutdown();
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 7, 8}), Bytes(tgc, tgc + 8));
    EXPECT_EQ(0u, rig.log.count());
}

TEST_F(ConsoleBase, OnlyTypesTwoAndThreeMakeAConsoleAndAnotherTypeIsKept)
{
    EXPECT_EQ(nullptr, dravelInit(5));
    EXPECT_EQ(-1, dravelIsConnected());
    void* console = dravelInit(2);
    ASSERT_NE(nullptr, console);
    EXPECT_EQ(console, dravelInit(5));
    EXPECT_EQ(0, dravelIsConnected());
    // A console without its firmware folder has no driver to connect.
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, dravelConnect());
    EXPECT_EQ("Failed to connect to serial driver ...\n", testing::internal::GetCapturedStdout());
    dravelShutdown();
    EXPECT_EQ(-1, dravelIsConnected());
    dravelShutdown();
    EXPECT_EQ(-1, dravelConnect());

    ASSERT_NE(nullptr, dravelInit(3));
    EXPECT_EQ(0, dravelIsConnected());
    // A second console of a real type replaces the first.
    ASSERT_NE(nullptr, dravelInit(2));
    EXPECT_EQ(0, dravelIsConnected());
}

TEST_F(ConsoleBase, TheConsoleLeavesWhatItDoesNotHave)
{
    // No board answers: the setters the console lacks send nothing and the
    // slider query of the Quarro console leaves the buffer.
    auto board = DravelRig::plugTouchBoard(203);
    ASSERT_NE(nullptr, dravelInit(3));
    unsigned char tgc[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    dravelGetTgc(tgc);
    EXPECT_EQ(Bytes(8, 9), Bytes(tgc, tgc + 8));
    dravelSetLEDVelmora("Freeze", 1);
    dravelSetLEDQuarro(12, 4);
    EXPECT_TRUE(board->requests().empty());
}

} // namespace
} // namespace dravel_test
