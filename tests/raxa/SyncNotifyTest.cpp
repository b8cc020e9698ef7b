#include "FrameRecorder.h"
#include "RaxaRig.h"

#include "simulators/PciSimulatedBoard.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

namespace {

using raxa_test::FrameRecorder;
using raxa_test::RaxaRig;

std::size_t raxaTestThreads()
{
    // The thread checker starts a thread of its own beside the process's
    // first one, and keeps it: one thread made and joined before the first
    // count keeps it out of what a test counts, whichever test runs first.
    [[maybe_unused]] static const bool runtimeThreadsStarted = [] {
        std::thread([] {}).join();
        return true;
    }();
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// A joined thread can stay listed for a moment after the join returns.
std::size_t raxaTestThreadsSettled(std::size_t expected)
{
    const auto end = std::chrono::steady_clock::now() + kvztest::kPatience;
    std::size_t count = raxaTestThreads();
    while (count > expected && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count = raxaTestThreads();
    }
    return count;
}

TEST(RaxaSyncNotify, ASyncEventReachesTheCallbackAndIsAcknowledged)
{
    RaxaRig rig;
    ASSERT_EQ(rig.init(), 1);
    FrameRecorder recorder;
    raxaSetCallback(&FrameRecorder::record, &recorder);
    // Raised before the thread starts: each poll clears the input whether or
    // not it was set, so an event raised between a poll's read and its clear
    // is gone, as on the board.
    rig.board->setLocalInterrupt(true);
    raxaEnableSyncNotify(1);
    ASSERT_TRUE(recorder.waitFor(1));
    raxaEnableSyncNotify(0);
    const auto calls = recorder.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].data, nullptr);
    EXPECT_EQ(calls[0].frameId, 0);
    EXPECT_GE(rig.board->bncAcks(), 1u);

    // Switched off, the thread is joined: nothing polls the board any more.
    const std::uint32_t acks = rig.board->bncAcks();
    rig.board->setLocalInterrupt(true);
    raxaEnableSyncNotify(0);
    EXPECT_EQ(recorder.calls().size(), 1u);
    EXPECT_EQ(rig.board->bncAcks(), acks);
}

TEST(RaxaSyncNotify, ShutDownJoinsEveryThread)
{
    RaxaRig rig;
    ASSERT_EQ(rig.init(), 1);
    const std::size_t before = raxaTestThreads();
    raxaEnableSyncNotify(1);
    raxaEnableSyncNotify(1);
    EXPECT_EQ(raxaTestThreads(), before + 2);
    raxaShutdown();
    EXPECT_LE(raxaTestThreadsSettled(before), before);

    // A new start-up ends those of the one before as well.
    ASSERT_EQ(rig.init(), 1);
    const std::size_t started = raxaTestThreads();
    raxaEnableSyncNotify(1);
    ASSERT_EQ(rig.init(), 1);
    EXPECT_LE(raxaTestThreadsSettled(started), started);
}

} // namespace

namespace {

// The sync-notify threads poll the driver beside the program's calls: an
// acknowledgement in the middle of a table load would turn the load's
// remaining words into the FIFO, so every reload must leave the same tables.
TEST(RaxaSyncNotify, PollingBesideTheProgramsCallsKeepsToItsTurn)
{
    using Memory = simulators::PciSimulatedBoard::Memory;
    RaxaRig rig;
    ASSERT_EQ(rig.init(), 1);
    ASSERT_EQ(raxaSelectProbe(1), 1);
    ASSERT_EQ(raxaAddTGCFixed(0.5), 1);
    ASSERT_EQ(raxaBeginSequence(), 1);
    raxaLineInfo out;
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(raxaAddLine(raxaTestTransmitAt(4.0 * i), raxaTestReceiveAt(4.0 * i), &out), 1);
    ASSERT_GT(raxaEndSequence(), 0);
    const auto transmit = rig.board->memory(Memory::Transmit, 0, 0x4000);
    const auto delays = rig.board->memory(Memory::Delay, 0, 0x4000);

    FrameRecorder recorder;
    raxaSetCallback(&FrameRecorder::record, &recorder);
    rig.board->setLocalInterrupt(true);
    raxaEnableSyncNotify(1);
    raxaEnableSyncNotify(1);
    ASSERT_TRUE(recorder.waitFor(1));
    const std::uint32_t acks = rig.board->bncAcks();
    int reloads = 0;
    int torn = 0;
    while (reloads < 20 || rig.board->bncAcks() < acks + 10) {
        ASSERT_EQ(raxaSetPower(0, 20, 20), 1);
        ++reloads;
        if (rig.board->memory(Memory::Transmit, 0, 0x4000) != transmit ||
            rig.board->memory(Memory::Delay, 0, 0x4000) != delays)
            ++torn;
    }
    raxaEnableSyncNotify(0);
    EXPECT_EQ(torn, 0) << "of " << reloads << " reloads";
}

} // namespace
