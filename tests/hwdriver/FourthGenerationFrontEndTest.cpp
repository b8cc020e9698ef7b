/*
 * Checks how the fourth generation driver sets up the receive front end, aligns its phases and
 * starts a run, using a simulated board. Settings are compared with the stores each of the eight
 * AFEs recorded, alignment with the number of tries and the error list, and a run with the
 * complete list of bus steps. Order matters in most comparisons, so a reordered write fails even
 * if the final register values agree. Cases that need a clean history unplug the driver and open a
 * new one, after which the board's records start again from nothing.
 */
#include "DriverFixture.h"

#include <algorithm>
#include <array>

namespace {

using Steps = std::vector<std::string>;
using Stores = std::vector<std::pair<int, uint16_t>>;
using FourthGenerationFrontEndTest = DriverTest;

constexpr uint32_t kDescriptors = 0x1230;
// The two builds differ in bit 0x40000 of this word. The definition has to stay above the run
// sequence that uses it, because such constants are initialised in the order they stand in the
// file.
const std::string kDmaModeStep = KVZ_DRIVER_BITS == 64 ? "wr 80=45B03" : "wr 80=5B03";

KvzDriver_v4& fourthOf(KvzDriver& driver)
{
    return dynamic_cast<KvzDriver_v4&>(driver);
}

std::vector<std::wstring> frontEndErrors(KvzDriver& driver, int category)
{
    // Copied into a vector so that the whole list can be compared at once, order included.
    const auto& list = driver.getErrors(category);
    return {list.begin(), list.end()};
}

// The stores of an AFE at one register, oldest first.
std::vector<uint16_t> storesAt(simulators::PciSimulatedBoard& board, int afe, int reg)
{
    std::vector<uint16_t> out;
    for (auto [r, value] : board.afeBus().stores(afe))
        if (r == reg)
            out.push_back(value);
    return out;
}

TEST_F(FourthGenerationFrontEndTest, AmplifierSettingsByGainFilterClampIntegratorsAndTermination)
{
    // This driver has been made but not opened, so the settings are refused.
    EXPECT_FALSE(make(4).loadVCA(23, 12, 800, 2, 0, 0, 1, 4));

    struct Case {
        int gain, termination, clamp, filter, lna, pga, hpfEnable, hpfValue;
        // In these cases the low digit of r51 follows the filter: 8 for 0, 4 for 2, 6 for 3 and 0
        // for 7. r21 is twice hpfValue plus the enable bit for the values 2, 4 and 10: 4 enabled
        // gives 9, 10 disabled gives 20. Values 1 and 11 are dropped and leave just the enable
        // bit, 1 and 0.
        uint16_t r51, r52, r59, r21;
    };
    const Case cases[] = {
        // Termination 12 keeps its start bits 0xC0 and sets register 59 to 8.
        {23, 12, 800, 2, 0, 0, 1, 4, 0x21B4, 0x57C0, 8, 9},
        {10, 6, 1200, 0, 1, 1, 0, 11, 0x01A8, 0x2321, 0, 0},
        {0, 0, 0, 7, 1, 1, 1, 2, 0x01A0, 0x0000, 0, 5},
        {31, 3, 400, 3, 1, 0, 0, 10, 0x21B6, 0x6180, 0, 20},
        {5, 19, 0, 2, 0, 1, 1, 1, 0x21A4, 0x113C, 0, 1},
        {0, 11, 0, 2, 1, 1, 0, 0, 0x01A4, 0x0180, 4, 0},
        {0, 13, 0, 2, 1, 1, 0, 0, 0x01A4, 0x0100, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.termination * 1000 + c.gain);
        KvzDriver& driver = open(4);
        ASSERT_TRUE(driver.loadVCA(c.gain, c.termination, c.clamp, c.filter, c.lna, c.pga, c.hpfEnable, c.hpfValue));
        for (int afe = 0; afe < 8; ++afe) {
            const Stores& stores = board->afeBus().stores(afe);
            Stores expected = {{51, c.r51}};
            // A zero means that register 59 is not stored at all. As the whole list is compared, a
            // needless store of 0 would fail too.
            if (c.r59 != 0)
                expected.push_back({59, c.r59});
            // Registers 21 and 33 take the same filter word, and 54 is cleared last.
            expected.insert(expected.end(), {{52, c.r52}, {21, c.r21}, {33, c.r21}, {54, 0}});
            EXPECT_EQ(stores, expected) << afe;
        }
        // Synthesiser 1 back on the imaging clocks.
        EXPECT_EQ(board->synthesisers().data(1, 1), 0x6880045u);
        EXPECT_EQ(board->synthesisers().data(1, 2), 0x6838400u);
        EXPECT_EQ(board->synthesisers().data(1, 7), 0x6818000u);
        unplug(driver);
    }
}

TEST_F(FourthGenerationFrontEndTest, AfeRegistersReadBackPerAfe)
{
    KvzDriver_v4& driver = fourthOf(open(4));
    // The first argument is a mask with one bit per AFE. The values differ for each AFE and have
    // the top bit set; the largest, 0x7777 + 0x8001 = 0xF778, still fits 16 bits.
    for (int afe = 0; afe < 8; ++afe)
        driver.writeAfeRegister(1 << afe, 55, 0x1111 * afe + 0x8001);
    std::array<int, 8> values{};
    // Mask 0x5A selects AFEs 1, 3, 4 and 6; the entries of the others are expected to be 0.
    driver.readAfeRegisters(0x5A, 55, values);
    for (int afe = 0; afe < 8; ++afe)
        EXPECT_EQ(values[static_cast<size_t>(afe)], (0x5A >> afe & 1) ? 0x1111 * afe + 0x8001 : 0) << afe;
    // Reading back must leave register 0 at 0 in all AFEs, including those outside the mask.
    for (int afe = 0; afe < 8; ++afe)
        EXPECT_EQ(board->afeBus().afeRegister(afe, 0), 0) << afe;
    EXPECT_EQ(board->afeBus().brokenCycles(), 0u);
}

// The CW settings of delays over one period P = 160; the codes of group 0
// land in register 55 (channels 0 to 3) and 56 of AFEs 0 and 4.
struct CwCase {
    const char* name;
    int rounding;
    std::array<double, 4> delays;
    // Four codes of four bits with channel 0 in the lowest: codes 0, 15, 1, 0 make 0x01F0.
    uint16_t r55;
};

TEST_F(FourthGenerationFrontEndTest, CwPhaseCodesInIntegerAndRoundingMode)
{
    const CwCase cases[] = {
        // Integer: 5 is a half step (code 0), 6 above it (15), 155 one
        // sixteenth before the end (1), 165 past the period (0).
        {"integer", 0, {5, 6, 155, 165}, 0x01F0},
        // Rounding: 0 is a whole period (0), 4 rounds up past 15 (0), 6 down
        // to 15, 5 (half a sixteenth) up.
        {"rounding", 1, {0, 4, 6, 5}, 0x0F00},
    };
    for (const CwCase& c : cases) {
        SCOPED_TRACE(c.name);
        KvzDriver& driver = open(4);
        // A sixteenth of the period is 10. The expected codes equal (160 - delay) / 10 with halves
        // rounded up and 16 wrapping to 0: delay 6 gives 15.4 and so 15, delay 155 gives 0.5 and
        // so 1. Channels left at 0 give 16, hence code 0 throughout register 56.
        std::array<double, 32> delays{};
        std::copy(c.delays.begin(), c.delays.end(), delays.begin());
        ASSERT_TRUE(driver.loadVCA4CW(delays.data(), 0.0, nullptr, 800, 25, 0x80, 2, 160.0, 2, c.rounding));
        for (int afe : {0, 4}) {
            // The one-element list also proves that the register is stored once and not rewritten.
            EXPECT_EQ(storesAt(*board, afe, 55), std::vector<uint16_t>{c.r55}) << afe;
            EXPECT_EQ(storesAt(*board, afe, 56), std::vector<uint16_t>{0}) << afe;
        }
        EXPECT_TRUE(driver.isCWMode());
        unplug(driver);
    }
}

TEST_F(FourthGenerationFrontEndTest, CwSettingsAndOddGroupsInReverseChannelOrder)
{
    KvzDriver& driver = open(4);
    // Codes 1 to 8 on channels 8 to 15: code c is the delay (16 - c) x 10.
    std::array<double, 32> delays{};
    // Channel 8 gets delay 150 for code 1 and channel 15 gets 80 for code 8. In this group channel
    // 8 lands in the top digit of register 56 and channel 15 in the lowest digit of register 55,
    // giving 0x1234 and 0x5678.
    for (int k = 0; k < 8; ++k)
        delays[static_cast<size_t>(8 + k)] = (16 - (k + 1)) * 10.0;
    ASSERT_TRUE(driver.loadVCA4CW(delays.data(), 0.0, nullptr, 800, 25, 0x80, 2, 160.0, 2, 0));
    // Registers 51, 52, 54, 55 and 56 read back, 16 bits each.
    const Steps s = steps(board->trace());
    // The count is 80 for the whole call, so the read-back is not repeated for each of the eight
    // AFEs.
    EXPECT_EQ(std::count(s.begin(), s.end(), "r4?"), 5 * 16);
    for (int afe : {1, 5}) {
        const Stores& stores = board->afeBus().stores(afe);
        // Register 0 is cleared first, and the phase codes follow once 51, 52, 54 and 50 are set.
        const Stores expected = {{0, 0},      {51, 0x100}, {52, 0x2740}, {54, 0x148}, {50, 0x800},
                                 {55, 0x5678}, {56, 0x1234}};
        // Further stores may follow, so only the opening ones are compared; the assertion keeps
        // the iterator range below inside the list.
        ASSERT_GE(stores.size(), expected.size());
        EXPECT_EQ(Stores(stores.begin(), stores.begin() + static_cast<long>(expected.size())), expected) << afe;
    }
    // The rest of the settings: clamp 1200, amplifier 0, harmonic filter
    // bit 7 clear, I/V gain 0, no termination.
    unplug(driver);
    KvzDriver& other = open(4);
    ASSERT_TRUE(other.loadVCA4CW(delays.data(), 0.0, nullptr, 1200, 0, 0, 0, 160.0, 0, 0));
    EXPECT_EQ(storesAt(*board, 3, 52), std::vector<uint16_t>{0x200});
    EXPECT_EQ(storesAt(*board, 3, 54), std::vector<uint16_t>{0x1C1});
    // Whatever the call stored in register 0 on the way, the last store must be 0.
    EXPECT_EQ(storesAt(*board, 7, 0).back(), 0);

    // A closed driver and a period without sixteenths write nothing.
    EXPECT_FALSE(make(4).loadVCA4CW(delays.data(), 0.0, nullptr, 0, 0, 0, 0, 160.0, 0, 0));
    board->clearTrace();
    // This driver is open and accepted a period of 160 before, so the refusal comes from the
    // period of 10, whose sixteenth is less than one.
    EXPECT_FALSE(other.loadVCA4CW(delays.data(), 0.0, nullptr, 0, 0, 0, 0, 10.0, 0, 0));
    EXPECT_TRUE(board->trace().empty());
}

TEST_F(FourthGenerationFrontEndTest, CwTransmitMutesOrOpensTheGroupsAfes)
{
    KvzDriver& driver = open(4);
    // The first argument is an AFE mask: 0x11 reaches AFEs 0 and 4 with 0xC000, and 0x01 in the
    // next call reaches AFE 0 alone with 0.
    ASSERT_TRUE(driver.setCWTransmit(0x11, 0xFF, 0));
    ASSERT_TRUE(driver.setCWTransmit(0x01, 0, 1));
    for (int afe = 0; afe < 8; ++afe) {
        const std::vector<uint16_t> expected = afe == 0 ? std::vector<uint16_t>{0xC000, 0}
                                               : afe == 4 ? std::vector<uint16_t>{0xC000}
                                                          : std::vector<uint16_t>{};
        EXPECT_EQ(storesAt(*board, afe, 2), expected) << afe;
    }
    board->clearTrace();
    // With 2 as the last argument the call still reports success, but device 2.12 is not selected
    // even though the mask names all AFEs.
    EXPECT_TRUE(driver.setCWTransmit(0xFF, 0xFF, 2));
    const Steps s = steps(board->trace());
    EXPECT_EQ(std::count(s.begin(), s.end(), "dev 2.12"), 0);
}

TEST_F(FourthGenerationFrontEndTest, TestPatternGoesToEveryAfeAndGroup)
{
    KvzDriver& driver = open(4);
    // The pattern comes first and 0 second on the same board, so the second pass shows that both
    // the group registers and the AFEs are cleared again.
    for (int pattern : {0x2A5, 0}) {
        SCOPED_TRACE(pattern);
        ASSERT_TRUE(driver.getPhaseAlignResult(pattern));
        for (uint32_t group = 0; group < 4; ++group)
            EXPECT_EQ(board->rxCommands().rxRegister(group * 32 + 27), pattern ? 32u : 0u);
        for (int afe = 0; afe < 8; ++afe)
            EXPECT_EQ(board->afeBus().afeRegister(afe, 2), pattern);
    }
}

TEST_F(FourthGenerationFrontEndTest, AlignmentRetriesUntilBothChecksPass)
{
    for (bool atDeskew : {false, true}) {
        SCOPED_TRACE(atDeskew);
        KvzDriver& driver = open(4);
        // Two failed tries and a passing third make 3. Each failure adds one message, numbered
        // from 0, that names the check which failed.
        board->rxCommands().failTries(2, atDeskew);
        EXPECT_TRUE(driver.phaseAlign(0x0F));
        EXPECT_EQ(board->rxCommands().tries(), 3u);
        const std::wstring step = atDeskew ? L"(deskew)" : L"(desync)";
        EXPECT_EQ(frontEndErrors(driver, 3), (std::vector<std::wstring>{
                                         L"Phase alignment failed " + step + L": v = 0x8 numTries = 0",
                                         L"Phase alignment failed " + step + L": v = 0x8 numTries = 1"}));
        for (int afe = 0; afe < 8; ++afe) {
            // The test pattern in register 2 has to be off again after the last try, or the AFEs
            // would go on sending it instead of signals.
            EXPECT_EQ(storesAt(*board, afe, 2).back(), 0) << afe;
            EXPECT_EQ(board->afeBus().afeRegister(afe, 4), 0x18) << afe;
        }
        EXPECT_EQ(access(driver).controlShadow() & 8, 0);
        unplug(driver);
    }
}

TEST_F(FourthGenerationFrontEndTest, AlignmentGivesUpAfterTenTriesNamingDeadAfes)
{
    KvzDriver& driver = open(4);
    board->rxCommands().failTries(10);
    board->rxCommands().killAfe(2);
    EXPECT_FALSE(driver.phaseAlign(0));
    EXPECT_EQ(board->rxCommands().tries(), 10u);
    const auto messages = frontEndErrors(driver, 3);
    // Ten messages for the tries and one for the dead AFE. The assertion protects the indexing
    // below. The last message counts the AFE from 0 but its UA label from 1, so AFE 2 is UA3.
    ASSERT_EQ(messages.size(), 11u);
    EXPECT_EQ(messages[9], L"Phase alignment failed (desync): v = 0x8 numTries = 9");
    EXPECT_EQ(messages[10], L"Phase Align: AFE 2 (UA3) failed");
    // The register access opened by the tries is closed again.
    EXPECT_EQ(access(driver).controlShadow() & 8, 0);
}

TEST_F(FourthGenerationFrontEndTest, AlignmentStatusFromTheEightReceiveRegisters)
{
    KvzDriver& driver = open(4);
    board->rxCommands().killAfe(0);
    board->rxCommands().killAfe(7);
    // Starting with all bits set shows that the call overwrites the full 64 bits. Each AFE has one
    // byte, AFE 0 lowest, holding 1 if it is aligned; the dead AFEs 0 and 7 leave the outer bytes
    // 0.
    uint64_t status = ~uint64_t{0};
    driver.getPhaseAlignStatus(&status);
    EXPECT_EQ(status, 0x0001010101010100u);
    EXPECT_EQ(board->rxCommands().reads(), 8u);
}

// A run outside CW mode: the third generation's, with the FIFO selected and
// control bits 0 and 1 set before the DMA start.
const Steps kRunFourth = {
    "dev 0.0", "dev 0.0", "r1=A", "dev 2.1", "r2=44", "r2=40", "dev 0.0", "dev 0.0", "r1=2",
    "dev 0.0", "r1=2", "dev 0.0", "r1=22",
    "dev 0.0", "dev 0.0", "r1=2A", "dev 1.0", "r9=0", "dev 2.1", "r2=48", "r2=40", "r2=74", "dev 2.2", "r3=18",
    "dev 1.0", "r4=40", "r4=0", "r5=0", "r6=0", "r7=0", "r4=20", "r4=0", "dev 0.0", "dev 0.0", "r1=22",
    "dev 0.0", "r1=23", "dev 0.0", "r1=23", "dev 0.0", "r3=80", "dev 0.0", "r5=1", "dev 0.0", "r5=3", "dev 0.0",
    "r5=1", "r3=8", "dev 0.0", "r5=0", "dev 0.0", "r5=2", "dev 0.0", "r5=0",
    "dev 0.0", "r1=23", "dev 0.0", "r1=21", "sel FFFFFFFD",
    kDmaModeStep, "wr 90=1230", "wr A8=1", "wr A8=3",
};

// The receive command write of value 1 to a group's register 26.
Steps cwReceiveStart(const char* address)
{
    // The address passed in is group * 32 + 26 in hexadecimal, so groups 0 to 3 give 1A, 3A, 5A
    // and 7A.
    return {"dev 0.0", "dev 0.0", "r1=2A", "dev 2.3", "r8=30", "r8=70", address, "r7=1", "r15=0",
            "r8=70",   "r8=70",   "r8=50", "r8=70"};
}

TEST_F(FourthGenerationFrontEndTest, RunFollowsTheBoardSequence)
{
    KvzDriver& driver = open(4);
    // An opened driver starts with acquisition disabled and refuses to run until that is lifted.
    EXPECT_FALSE(driver.run(kDescriptors, false));
    driver.setAcquisitionDisabled(false);
    // Without descriptors nothing starts.
    EXPECT_FALSE(driver.run(0, false));
    EXPECT_TRUE(board->trace().empty());

    ASSERT_TRUE(driver.run(kDescriptors, false));
    EXPECT_EQ(steps(board->trace()), kRunFourth);
    EXPECT_TRUE(driver.isRunning());
    EXPECT_TRUE(board->dmaRunning());

    // In CW mode, with receive firmware 4 and a timer value: the CW receive
    // start inside the sequence start, then the timer armed.
    driver.stop();
    unplug(driver);
    KvzDriver& cw = open(4);
    cw.setAcquisitionDisabled(false);
    access(cw).setRxFirmwareId(4);
    ASSERT_TRUE(cw.loadTimerValue(5000));
    cw.setCWMode(true);
    // The zeros do not matter here; the call is made for mux mode 3. It writes registers, as
    // loading the timer does, so both come before the trace is cleared.
    fourthOf(cw).setCWClock(0, 0, 0, 0, 0, 0, 3, false);
    board->clearTrace();
    ASSERT_TRUE(cw.run(kDescriptors, false));
    // The first 32 steps are shared with the normal run. Steps 32 to 34 close the register access;
    // here the CW start comes before that closing, so they are left out, written again further
    // down, and the shared part resumes at 35.
    Steps expected(kRunFourth.begin(), kRunFourth.begin() + 32);
    // Step 23 is the mux control, 0x18 in a normal run and 0x08 for mux mode 3.
    expected[23] = "r3=8";
    expected = expected + Steps{"dev 0.0", "dev 0.0", "r1=2A", "dev 1.0", "r11=0", "r9=1", "dev 2.5", "r5=0"}
               + cwReceiveStart("r6=1A") + cwReceiveStart("r6=3A") + cwReceiveStart("r6=5A")
               + cwReceiveStart("r6=7A")
               + Steps{"dev 0.0", "dev 0.0", "r1=22", "dev 0.0", "dev 0.0", "r1=22", "dev 0.0", "dev 0.0", "r1=2A",
                       "dev 1.5", "r7=0", "r7=2", "r7=3", "dev 0.0", "dev 0.0", "r1=22"}
               + Steps(kRunFourth.begin() + 35, kRunFourth.end());
    EXPECT_EQ(steps(board->trace()), expected);
    EXPECT_EQ(board->timer().armings(), 1u);
    for (uint32_t group = 0; group < 4; ++group)
        EXPECT_EQ(board->rxCommands().rxRegister(group * 32 + 26), 1u);
}

TEST_F(FourthGenerationFrontEndTest, RunMuxControlFollowsTheCwMuxModeAndTimerNeedsAValue)
{
    struct Case {
        bool cwMode;
        int muxMode;
        uint32_t control;
    };
    // In CW mode, modes 0 to 3 give 0, 0x10, 0x18 and 0x08, and the unknown mode 7 gives the same
    // as 2. Outside CW mode the mux mode is ignored: 0 gives 0x18 there.
    const Case cases[] = {{true, 2, 0x18}, {true, 3, 0x08}, {true, 1, 0x10}, {true, 0, 0},
                          {true, 7, 0x18}, {false, 0, 0x18}};
    for (const Case& c : cases) {
        // Adding 100 keeps the label of the case outside CW mode apart from mux mode 0 within it.
        SCOPED_TRACE(c.muxMode + (c.cwMode ? 0 : 100));
        KvzDriver& driver = open(4);
        driver.setAcquisitionDisabled(false);
        access(driver).setRxFirmwareId(4);
        driver.setCWMode(c.cwMode);
        fourthOf(driver).setCWClock(0, 0, 0, 0, 0, 0, c.muxMode, false);
        ASSERT_TRUE(driver.run(kDescriptors, false));
        // The arguments are register, bus and device, so this is the "r3" step after "dev 2.2" in
        // the run sequence.
        EXPECT_EQ(board->boardRegister(3, 2, 2), c.control);
        // No timer value: the timer is cleared, not armed.
        EXPECT_EQ(board->timer().armings(), 0u);
        EXPECT_EQ(board->boardRegister(7, 1, 5), 0u);
        driver.stop();
        unplug(driver);
    }
}

} // namespace
