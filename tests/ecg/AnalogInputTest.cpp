/*
 * Checks the analog input calls without a board and then with a simulated one that computes its
 * samples from channel and index, so the ring can be compared exactly. The order matters: install
 * the board, scan, poll until more than a lap is written, stop, and only then read the ring.
 */
#include "platform/AnalogInput.h"
#include "simulators/AnalogInputSimulated.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using platform::AnalogInput;
using platform::SimulatedAnalogBoard;

namespace {

TEST(AnalogInputTest, BoardCallsFailWithoutABoard)
{
    int16_t status = 5;
    long count = 0;
    long index = 0;
    double ring[64];
    long rate = 1000;
    EXPECT_EQ(AnalogInput::getIOStatus(3, &status, &count, &index, AnalogInput::kAnalogInput), AnalogInput::kBadBoard);
    EXPECT_EQ(AnalogInput::scan(3, 0, 0, 64, &rate, AnalogInput::kBipolar10Volts, ring,
                                AnalogInput::kContinuousDoubleScan),
              AnalogInput::kBadBoard);
    EXPECT_EQ(AnalogInput::stopBackground(3, AnalogInput::kAnalogInput), AnalogInput::kBadBoard);
}

TEST(AnalogInputTest, SimulatedBoardFillsTheRingAtTheScanRate)
{
    // Channel 1 gives 170 for sample 70, which lies at place 6 of the ring.
    auto board = std::make_shared<SimulatedAnalogBoard>([](int channel, long n) { return channel * 100.0 + n; });
    AnalogInput::installBoard(2, board);
    std::vector<double> ring(64, -1.0);
    long rate = 2000;

    long bad = 0;
    // These refused calls must leave no scan running, or the valid one below would get
    // kAlreadyActive.
    EXPECT_EQ(AnalogInput::scan(2, 0, 0, 0, &rate, 1, ring.data(), AnalogInput::kContinuousDoubleScan),
              AnalogInput::kBadArgument);
    EXPECT_EQ(AnalogInput::scan(2, 0, 0, 64, &bad, 1, ring.data(), AnalogInput::kContinuousDoubleScan),
              AnalogInput::kBadArgument);
    EXPECT_EQ(AnalogInput::scan(2, 0, 4, 64, &rate, 1, ring.data(), AnalogInput::kContinuousDoubleScan),
              AnalogInput::kBadArgument) << "four channels";

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(AnalogInput::scan(2, 1, 1, 64, &rate, 1, ring.data(), AnalogInput::kContinuousDoubleScan), 0);
    EXPECT_EQ(AnalogInput::scan(2, 1, 1, 64, &rate, 1, ring.data(), AnalogInput::kContinuousDoubleScan),
              AnalogInput::kAlreadyActive);
    int16_t status = 0;
    long count = 0;
    long index = 0;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(AnalogInput::getIOStatus(2, &status, &count, &index, AnalogInput::kAnalogInput), 0);
    } while (count < 100);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(status, 1);
    // The index is the newest sample's place: a count of 100 gives 99 % 64 = 35.
    EXPECT_EQ(index, (count - 1) % 64);
    // The clock starts before the scan and is read after the last status, so a slow machine only
    // loosens the bound. For 50 ms it is 0.05 * 2000 + 1 = 101.
    EXPECT_LE(count, static_cast<long>(seconds * 2000) + 1) << "no faster than the rate";
    ASSERT_EQ(AnalogInput::stopBackground(2, AnalogInput::kAnalogInput), 0);
    // Samples may arrive between the last poll and the stop, so the ring check needs the count
    // read afresh.
    ASSERT_EQ(AnalogInput::getIOStatus(2, &status, &count, &index, AnalogInput::kAnalogInput), 0);
    EXPECT_EQ(status, 0);
    // The ring holds the newest lap: sample n sits at n mod 64.
    for (long n = count - 64; n < count; ++n)
        EXPECT_DOUBLE_EQ(ring[static_cast<size_t>(n % 64)], 100.0 + n);
    AnalogInput::installBoard(2, nullptr);
}

} // namespace
