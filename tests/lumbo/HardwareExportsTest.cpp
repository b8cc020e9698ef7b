/*
 * Drives the C exports for the BNC lines, supplies, self tests, watchdog, custom DMA and motor
 * homing, and compares their answers with what a simulated PCI board recorded. The fixture tests
 * follow one pattern: note the board's state, call an export, then read the counter, register or
 * move list it should have changed. The bridge's descriptors are decoded from simulated host
 * memory, so the DMA test sees what the hardware would fetch. The last test uses no fixture and
 * checks the answers after a shut-down.
 */
#include "TestProbes.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// C linkage keeps the name unmangled, so a function compiled as C can be linked in. The last test
// expects 1 from it while the SDK is shut down.
extern "C" int lumboHardwareExportsFromC(void);

namespace {

using simulators::PciSimulatedBoard;

class HardwareExportsTest : public lumbo_test::StartedOnTestProbes {
protected:
    PciSimulatedBoard& board() { return *defaults.board; }

    // The first descriptor of the chain the bridge was started on, as the
    // board reads it from host memory: host address, local address, count
    // and next pointer with flags.
    std::array<uint32_t, 4> startDescriptor()
    {
        // The low four bits of the pointer register are flags, not address: 0x12345679 would mean
        // a descriptor at 0x12345670.
        const uint32_t head = board().bridgeRegister(PciSimulatedBoard::kDmaDpr0) & ~0xFu;
        unsigned char bytes[16] = {};
        EXPECT_TRUE(defaults.kit->kernel().readBytes(head, bytes, sizeof bytes));
        std::array<uint32_t, 4> words{};
        // The words are little-endian, so the bytes 00 10 00 00 give 0x1000, or 4096. Each byte is
        // widened to 32 bits before the shift, which keeps a shift by 24 out of a signed int, and
        // the words must start at zero because the bytes are OR-ed in.
        for (size_t i = 0; i < words.size(); ++i)
            for (size_t b = 0; b < 4; ++b)
                words[i] |= uint32_t{bytes[i * 4 + b]} << (8 * b);
        return words;
    }

    lumbo_test::ShippedDefaults defaults;
};

TEST_F(HardwareExportsTest, BncOutputPulsesAndTheInputHoldsUntilAcknowledged)
{
    // The test needs only the difference of one, so pulses made earlier do not matter.
    const uint32_t pulses = board().bncPulses();
    EXPECT_EQ(lumboSignalBnc(), 1);
    EXPECT_EQ(board().bncPulses(), pulses + 1);

    EXPECT_EQ(lumboPollBnc(), 0);
    board().setLocalInterrupt(true);
    EXPECT_EQ(lumboPollBnc(), 1);
    EXPECT_EQ(lumboPollBnc(), 1) << "polling does not clear the input";
    EXPECT_EQ(lumboAckBnc(), 1);
    // Exactly one acknowledgement also shows that neither of the polls made one itself.
    EXPECT_EQ(board().bncAcks(), 1u);
    EXPECT_EQ(lumboPollBnc(), 0);
}

TEST_F(HardwareExportsTest, PowerSweepMeasuresTheSuppliesOfTheBoard)
{
    std::vector<int> levels(20, 3);
    EXPECT_EQ(lumboSetPowerTestParams(7, 20, levels.data()), 16) << "at most 16 levels are kept";

    // One entry for each kept level: a caller's arrays need room for sixteen.
    double plus[16], minus[16], expectedPlus[16], expectedMinus[16];
    // Neither start value would pass the checks below, so a call that left the outputs unwritten
    // is noticed.
    int settle = -1;
    double tolerance = -1.0;
    const int reads = board().supplies().adcReads();
    ASSERT_EQ(lumboReadPowerValues(plus, minus, expectedPlus, expectedMinus, &settle, &tolerance), 1);
    EXPECT_EQ(settle, 7);
    EXPECT_GE(tolerance, 0.0);
    EXPECT_GE(board().supplies().adcReads(), reads + 32) << "each level reads both supplies";
    // The board's supplies follow the commands: each measurement lies near its level.
    for (int i = 0; i < 16; ++i) {
        // The margin is 1 plus 5 percent of the level: 40 allows 3, and 0 still allows 1. The
        // absolute value keeps it from shrinking on negative levels.
        EXPECT_NEAR(plus[i], expectedPlus[i], 1.0 + 0.05 * std::abs(expectedPlus[i])) << i;
        EXPECT_NEAR(minus[i], expectedMinus[i], 1.0 + 0.05 * std::abs(expectedMinus[i])) << i;
    }
    EXPECT_GT(*std::max_element(plus, plus + 16), *std::min_element(plus, plus + 16)) << "the sweep changed levels";

    // Dead supplies measure nothing.
    board().supplies().setFactors(0.0, 0.0);
    // The answer is still 1: it says that the sweep ran, not that the supplies are good. A caller
    // has to compare the measured with the expected values.
    ASSERT_EQ(lumboReadPowerValues(plus, minus, expectedPlus, expectedMinus, &settle, &tolerance), 1);
    EXPECT_LT(*std::max_element(plus, plus + 16), 1.0);

    // A missing array is not written through.
    EXPECT_EQ(lumboReadPowerValues(plus, minus, nullptr, expectedMinus, &settle, &tolerance), 0);

    // A closed card is not swept.
    KvzDriverFactory::getInstance()->closeHW();
    EXPECT_EQ(lumboReadPowerValues(plus, minus, expectedPlus, expectedMinus, &settle, &tolerance), 0);
}

TEST_F(HardwareExportsTest, SelfTestsPassOnASoundBoardAndFailOnAFaultyPart)
{
    using Echo = PciSimulatedBoard::Echo;
    using Memory = PciSimulatedBoard::Memory;
    // Pairs a component number with the fault that must make its self test fail.
    struct Case {
        int component;
        std::function<void(PciSimulatedBoard&)> breakIt;
    };
    const Case cases[] = {
        {0, [](PciSimulatedBoard& b) { b.setEchoFailing(Echo::PciRegister, true); }},
        {3, [](PciSimulatedBoard& b) { b.setEchoFailing(Echo::TransmitMaster, true); }},
        {4, [](PciSimulatedBoard& b) { b.failMemoryWord(Memory::Transmit, 17); }},
    };
    // All components pass first, so a 0 in the next loop comes from the fault just set. Faults are
    // not undone there: when component 4 is tested, both echoes are failing too.
    for (const Case& c : cases)
        EXPECT_EQ(lumboTestElectronicComponent(c.component), 1) << c.component;
    for (const Case& c : cases) {
        c.breakIt(board());
        EXPECT_EQ(lumboTestElectronicComponent(c.component), 0) << c.component;
    }
}

TEST_F(HardwareExportsTest, WatchdogLoadsTheBoardsTimerAndChecksItRuns)
{
    EXPECT_EQ(lumboSetWatchdog(50000), 1);
    EXPECT_EQ(board().timer().loaded(), 50000u);

    // 0 only stores the value: the timer is not touched.
    EXPECT_EQ(lumboSetWatchdog(0), 1);
    EXPECT_EQ(board().timer().loaded(), 50000u);

    // A timer that reads back far from what was loaded has not taken it.
    board().timer().setLag(5000);
    EXPECT_EQ(lumboSetWatchdog(60000), 0);
}

TEST_F(HardwareExportsTest, CustomTransferReplacesTheChainFromTheNextSequenceLoad)
{
    ASSERT_EQ(lumboSelectProbe(1), 1);
    ASSERT_EQ(lumboInitMode(0), 1);
    ASSERT_EQ(lumboRunImage(), 1);
    // Read while running, as the reference for both later runs.
    const std::array<uint32_t, 4> normal = startDescriptor();
    ASSERT_EQ(lumboStopImage(), 1);

    // Into the first piece of the acquisition memory, one page long.
    const uint32_t target = normal[0];
    // The target address comes from the chain that has just run, so the custom transfer writes
    // into memory already used for acquisition. The mode is initialised again afterwards because
    // the new chain takes effect with the next sequence load.
    ASSERT_EQ(lumboSetCustomDMA(1, static_cast<int>(target), 4096), 1);
    ASSERT_EQ(lumboInitMode(0), 1);
    ASSERT_EQ(lumboRunImage(), 1);
    const std::array<uint32_t, 4> custom = startDescriptor();
    EXPECT_EQ(custom[0], target);
    EXPECT_EQ(custom[1], PciSimulatedBoard::kWordAreaOffset);
    EXPECT_EQ(custom[2], 4096u);
    EXPECT_EQ(custom[3] & 0xFu, 9u) << "from the local bus, descriptors in host memory";
    // Both sides drop their flag bits before the comparison: a next pointer of 0x2009 and a
    // register of 0x2001 both mean 0x2000.
    EXPECT_EQ(custom[3] & ~0xFu, board().bridgeRegister(PciSimulatedBoard::kDmaDpr0) & ~0xFu)
        << "the one descriptor loops on itself";
    board().runPasses(2);
    EXPECT_EQ(board().dmaFaults(), 0u);
    ASSERT_EQ(lumboStopImage(), 1);

    ASSERT_EQ(lumboSetCustomDMA(0, 0, 0), 1);
    ASSERT_EQ(lumboInitMode(0), 1);
    ASSERT_EQ(lumboRunImage(), 1);
    EXPECT_EQ(startDescriptor()[2], normal[2]) << "the acquisition chain is back";
}

TEST_F(HardwareExportsTest, HomeParameterAddsStepsToHomingWithoutASensor)
{
    ASSERT_EQ(lumboSelectProbe(10), 1);
    const auto backedOff = [this](int extra) {
        EXPECT_EQ(lumboSetMotorHomeParams(extra), extra);
        // Earlier moves are dropped, so the count below covers this one homing.
        board().motor().clearMoves();
        // The centre: homing alone, no steps after it.
        EXPECT_DOUBLE_EQ(lumboGoToPosition(30.0), 30.0);
        const auto& moves = board().motor().moves();
        return std::count(moves.begin(), moves.end(), -32);
    };
    const auto plain = backedOff(0);
    // Integer division: 120 / 32 is 3, so three moves of -32 are expected here and eight with the
    // extra five.
    EXPECT_EQ(plain, 120 / 32);
    EXPECT_EQ(backedOff(5), plain + 5);
}

TEST(HardwareExportsWithoutStartUp, AnswerZero)
{
    // Ends whatever start-up an earlier test in the same process may have left.
    lumboShutdown();
    double values[16];
    int settle = 0;
    // Some of these calls would succeed on a started SDK, such as the watchdog's 0, which answers
    // 1 above. Here the 0 comes from the missing start-up.
    const std::pair<const char*, std::function<int()>> exports[] = {
        {"signal", [] { return lumboSignalBnc(); }},
        {"poll", [] { return lumboPollBnc(); }},
        {"ack", [] { return lumboAckBnc(); }},
        {"power", [&] { return lumboReadPowerValues(values, values, values, values, &settle, values); }},
        {"power test", [] { return lumboSetPowerTestParams(1, 0, nullptr); }},
        {"self test", [] { return lumboTestElectronicComponent(0); }},
        {"watchdog", [] { return lumboSetWatchdog(0); }},
        {"custom DMA", [] { return lumboSetCustomDMA(1, 0x1000, 64); }},
        {"home", [] { return lumboSetMotorHomeParams(4); }},
    };
    for (const auto& [name, call] : exports)
        EXPECT_EQ(call(), 0) << name;
    EXPECT_EQ(lumboHardwareExportsFromC(), 1);
}

} // namespace
