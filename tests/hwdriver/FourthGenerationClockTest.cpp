/*
 * Runs the fourth generation driver against a simulated board and checks what reaches the clock
 * synthesisers, the CW clock, the timer and the receive registers. A test opens the board through
 * the fixture, calls the driver, then compares the recorded bus steps or the state the simulated
 * chips end up in. The trace fixes order and waits, while the chip state shows that the words
 * arrived whole. Trace and chip counters build up from call to call, so a test that counts steps
 * clears the trace or starts from a newly opened board.
 */
#include "DriverFixture.h"

#include <algorithm>

namespace {

using Steps = std::vector<std::string>;
using FourthGenerationClockTest = DriverTest;

// A cast to a reference throws std::bad_cast for a driver of another generation, so a test fails
// here instead of going on with a null pointer.
KvzDriver_v4& fourth(KvzDriver& driver)
{
    return dynamic_cast<KvzDriver_v4&>(driver);
}

// The register writes of the trace off the access control (bus 0, device 0)
// as "bus.device rN=V".
Steps deviceWrites(const simulators::PciTrace& trace)
{
    Steps out;
    char text[48];
    for (const auto& e : trace) {
        // Reads and waits are dropped too, so a list made here shows the order of writes but not
        // their timing.
        if (e.kind != simulators::PciTraceEntry::Kind::RegisterWrite || (e.bus == 0 && e.device == 0))
            continue;
        // Registers print in decimal and values in hexadecimal without leading zeros: 0x12 to
        // register 6 of bus 1, device 5 gives "1.5 r6=12".
        std::snprintf(text, sizeof text, "%u.%u r%u=%X", e.bus, e.device, e.address, e.value);
        out.emplace_back(text);
    }
    return out;
}

TEST_F(FourthGenerationClockTest, FreshDriverHasItsOwnLevelsTimerAndMuxMode)
{
    kvz::Released<KvzDriverBase> created(driverBuild::createDriver(4));
    auto& driver = dynamic_cast<KvzDriver_v4&>(*created);
    EXPECT_EQ(driver.getDriverVersion(), 4);
    EXPECT_EQ(driver.cwMuxMode(), 2);

    // Positive level 1 and negative level 14 of module 5 differ from the
    // third generation's; the others are the same.
    struct Case {
        int generation;
        // Two bytes in one word, as << binds tighter than |: 143 | 112 << 8 is 0x708F, with 143 in
        // the low byte and 112 in the high one.
        uint32_t level1Word;
        double plus1, minus14;
    };
    for (const Case& c : {Case{3, 220u | 36u << 8, 9.97, -9.53}, Case{4, 143u | 112u << 8, 5.0, -5.0}}) {
        SCOPED_TRACE(c.generation);
        KvzDriver& opened = openModule(c.generation, 5);
        ASSERT_TRUE(opened.setPower(1, 1, false, false, false));
        EXPECT_EQ(board->supplies().relayWord(), c.level1Word);
        double plus[16] = {};
        double minus[16] = {};
        opened.readPowerValues(nullptr, nullptr, plus, minus, nullptr, nullptr);
        EXPECT_DOUBLE_EQ(plus[1], c.plus1);
        // The negative array is not indexed by level number: level 14 is checked at entry 1.
        EXPECT_DOUBLE_EQ(minus[1], c.minus14);
        EXPECT_DOUBLE_EQ(plus[2], 10.91);
        unplug(opened);
    }
}

TEST_F(FourthGenerationClockTest, ClockWordGoesOutLeastSignificantBitFirstBetweenTwoWaits)
{
    KvzDriver_v4& driver = fourth(open(4));
    driver.writeClockWord(1, 15, 1);
    const Steps s = steps(board->trace());
    // Each line change reads the register back first.
    const Steps head = {"dev 0.0", "dev 0.0", "r1=A",  "wait 2000", "dev 2.13", "r2?", "r2=80", "r2?", "r2=C0",
                        "r2?",     "r2=C0",   "r2?",   "r2=C0",
                        "r2?",     "r2=C2",   "r2?",   "r2=C3",     "r2?",      "r2=C2"}; // bit 0: one
    // A bit takes three changes of register 2: data line (value 2) set, clock (value 1) up, clock
    // down. A zero bit shows C0, C1, C0 where the one in bit 0 showed C2, C3, C2.
    const Steps bitFive = {"r2?", "r2=C0", "r2?", "r2=C1", "r2?", "r2=C0"};
    const Steps tail = {"r2?", "r2=C4", "wait 2000", "dev 0.0", "dev 0.0", "r1=2"};
    // 19 steps up to the end of bit 0, 31 more bits of 6 steps and 6 closing steps make 211. The
    // assertion ends the test before the iterator arithmetic below could run past a shorter list.
    ASSERT_EQ(s.size(), head.size() + 31 * 6 + tail.size());
    EXPECT_EQ(Steps(s.begin(), s.begin() + static_cast<long>(head.size())), head);
    // From bit 1 on, bit n starts (n - 1) * 6 steps after the head, so bit 5 lies at offset 4 * 6.
    EXPECT_EQ(Steps(s.begin() + static_cast<long>(head.size() + 4 * 6), s.begin() + static_cast<long>(head.size() + 5 * 6)),
              bitFive);
    EXPECT_EQ(Steps(s.end() - static_cast<long>(tail.size()), s.end()), tail);
    EXPECT_EQ(board->synthesisers().data(1, 15), 1u);
    EXPECT_EQ(board->synthesisers().words(0), 0u);
}

TEST_F(FourthGenerationClockTest, ClockRegistersReadBackWhatWasWritten)
{
    KvzDriver_v4& driver = fourth(open(4));
    driver.writeClockWord(0, 3, 0xE918600);
    driver.writeClockWord(1, 3, 0x6840000);
    // The two writes have 2 ms waits of their own, which would spoil the counts below.
    board->clearTrace();
    EXPECT_EQ(driver.readClockWord(0, 3), 0xE918600u);
    EXPECT_EQ(driver.readClockWord(1, 3), 0x6840000u);
    EXPECT_EQ(driver.readClockWord(1, 4), 0u);
    EXPECT_EQ(board->synthesisers().readBacks(1), 2u);
    // A read-back writes nothing: the register keeps its word.
    EXPECT_EQ(board->synthesisers().data(0, 3), 0xE918600u);
    // The request, then 1 ms, then the read cycle between its own 2 ms waits.
    const Steps s = steps(board->trace());
    EXPECT_EQ(std::count(s.begin(), s.end(), "wait 1000"), 3);
    EXPECT_EQ(std::count(s.begin(), s.end(), "wait 2000"), 12);
    // A read samples 32 bits: one read of synthesiser 0 through register 3, two of synthesiser 1
    // through register 4.
    EXPECT_EQ(std::count(s.begin(), s.end(), "r3?"), 32);
    EXPECT_EQ(std::count(s.begin(), s.end(), "r4?"), 64);
}

TEST_F(FourthGenerationClockTest, ClockEnablePulse)
{
    KvzDriver_v4& driver = fourth(open(4));
    driver.pulseClockEnable(1);
    // The pulse is bit 0x80 of register 2 going low and, 2 ms later, high again: 6C, then EC.
    EXPECT_EQ(steps(board->trace()), (Steps{"dev 0.0", "dev 0.0", "r1=A", "wait 2000", "dev 2.13", "r2=6C",
                                            "wait 2000", "r2=EC", "dev 0.0", "dev 0.0", "r1=2"}));
}

TEST_F(FourthGenerationClockTest, CwClockRetunesBySynthesiserWordPerFrequency)
{
    // A frequency of 0 expects the same word as 1250000.
    const std::pair<int, uint32_t> cases[] = {
        {1000000, 0x6920005}, {1111111, 0x6912005}, {1250000, 0x6918005}, {1666666, 0x6910005},
        {2000000, 0x6906005}, {2500000, 0x6908005}, {3333333, 0x6902005}, {4000000, 0x6986005},
        {5000000, 0x6900005}, {6666666, 0x6982005}, {0, 0x6918005},
    };
    KvzDriver_v4& driver = fourth(open(4));
    const auto& synth = board->synthesisers();
    for (auto [hz, word] : cases) {
        SCOPED_TRACE(hz);
        board->clearTrace();
        driver.setCWClock(0.0, 1, 2, 3, hz, 0x1234, 3, true);
        EXPECT_EQ(synth.data(0, 0), 0x802C004u);
        EXPECT_EQ(synth.data(0, 1), word);
        const Steps s = steps(board->trace());
        // Synthesiser 1's enable pulsed after both closing words.
        EXPECT_EQ(std::count(s.begin(), s.end(), "r2=6C"), 1);
    }
    const std::pair<int, uint32_t> second[] = {
        {1, 0x8180000}, {2, 0x811C000}, {6, 0x6800020}, {7, 0x211C032}, {9, 0x6801404}, {15, 1}};
    for (auto [address, data] : second)
        EXPECT_EQ(synth.data(1, address), data) << address;
    EXPECT_EQ(synth.data(0, 15), 1u);
    // Driver and board stay open through all 11 cases, so the counts add up: 3 * 11 = 33 words
    // here and 6 * 11 = 66 for synthesiser 1.
    EXPECT_EQ(synth.words(0), 3u * std::size(cases));
    EXPECT_EQ(synth.words(1), 6u * std::size(cases));
    EXPECT_EQ(driver.cwMuxMode(), 3);
}

TEST_F(FourthGenerationClockTest, CwClockWithoutRetuningWritesOnlyTheWordAndDividers)
{
    KvzDriver_v4& driver = fourth(open(4));
    // The 16-bit values go out low byte first, 0xABCD as CD then AB. The third divider keeps 12
    // bits: 0x1FFF sends F as its high byte and the chip holds 0xFFF.
    driver.setCWClock(12.5, 0xABCD, 0x3FF, 0x1FFF, 1250000, 0xBEEF, 1, false);
    EXPECT_EQ(deviceWrites(board->trace()),
              (Steps{"1.5 r1=EF", "1.5 r2=BE", "2.5 r7=CD", "2.5 r8=AB", "2.5 r9=FF", "2.5 r10=3", "2.5 r11=FF",
                     "2.5 r12=F"}));
    EXPECT_EQ(board->synthesisers().words(0) + board->synthesisers().words(1), 0u);
    EXPECT_EQ(board->cwClock().a(), 0xABCDu);
    EXPECT_EQ(board->cwClock().b(), 0x3FFu);
    EXPECT_EQ(board->cwClock().c(), 0xFFFu);
    EXPECT_EQ(driver.cwMuxMode(), 1);
}

TEST_F(FourthGenerationClockTest, TimerValueLoadsAndReadsBack)
{
    KvzDriver& driver = open(4);
    // Zero counts as success without touching the board.
    EXPECT_TRUE(driver.loadTimerValue(0));
    EXPECT_TRUE(board->trace().empty());

    EXPECT_TRUE(driver.loadTimerValue(0x12345678));
    EXPECT_EQ(board->timer().loaded(), 0x12345678u);
    EXPECT_EQ(deviceWrites(board->trace()),
              (Steps{"1.5 r7=0", "1.5 r6=12", "1.5 r5=34", "1.5 r4=56", "1.5 r3=78", "1.5 r7=0", "1.5 r7=2"}));

    // A count that does not read back as loaded fails.
    board->timer().setLag(1);
    // -2 is loaded as its 32-bit pattern 0xFFFFFFFE, and the failed check leaves that count in the
    // timer.
    EXPECT_FALSE(driver.loadTimerValue(-2));
    EXPECT_EQ(board->timer().loaded(), 0xFFFFFFFEu);
}

TEST_F(FourthGenerationClockTest, ReceiveCommandsReadAndWriteGroupRegisters)
{
    KvzDriver_v4& driver = fourth(open(4));
    auto& rx = board->rxCommands();
    rx.setRxRegister(24, 0x1A34);
    EXPECT_EQ(driver.accessRxRegister(24, 0, false), 0x1A34);
    // Register 10 carries bits 8 to 11 low and 12 and 13 in bits 6 and 7.
    const auto trace = board->trace();
    const auto high = std::find_if(trace.begin(), trace.end(), [](const auto& e) {
        return e.kind == simulators::PciTraceEntry::Kind::RegisterRead && e.address == 10;
    });
    ASSERT_NE(high, trace.end());
    // Bits 8 to 11 of 0x1A34 are 0xA and bits 12 and 13 are 1, which gives 0x4A. The remaining
    // 0x10 is no part of the value.
    EXPECT_EQ(high->value, 0x5Au);

    // An address is group * 32 + register, so this one is 101. A write returns -1 in place of a
    // value and adds no read to the count.
    EXPECT_EQ(driver.accessRxRegister(3 * 32 + 5, 0x2ABC, true), -1);
    EXPECT_EQ(rx.rxRegister(101), 0x2ABCu);
    EXPECT_EQ(rx.writes(), 1u);
    EXPECT_EQ(rx.reads(), 1u);
}

TEST_F(FourthGenerationClockTest, ReceiveGroupsFollowRegister24)
{
    struct Case {
        uint32_t value;
        bool written;
        uint32_t reads;
        uint16_t afe50;
    };
    // Values 0 and 1 write registers 28 and 29 in four groups, hence 8 writes. Values 2 and 3
    // write nothing but read 9 times, and 7 ends after a single read.
    const Case cases[] = {{0, true, 1, 0}, {1, true, 1, 0x800}, {2, false, 9, 0}, {3, false, 9, 0}, {7, false, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        KvzDriver_v4& driver = fourth(open(4));
        auto& rx = board->rxCommands();
        // Set after the open, since each case has a new board, and before the set-up that reads
        // it.
        rx.setRxRegister(24, c.value);
        driver.configureRxGroups();
        EXPECT_EQ(rx.writes(), c.written ? 8u : 0u);
        EXPECT_EQ(rx.reads(), c.reads);
        for (uint32_t group = 0; group < 4; ++group) {
            EXPECT_EQ(rx.rxRegister(group * 32 + 28), c.written ? 16u : 0u);
            EXPECT_EQ(rx.rxRegister(group * 32 + 29), c.written ? 8u : 0u);
        }
        for (int afe = 0; afe < 8; ++afe)
            EXPECT_EQ(board->afeBus().afeRegister(afe, 50), c.afe50) << afe;
        // The access ends with the set-up.
        EXPECT_EQ(access(driver).controlShadow() & 8, 0);
        unplug(driver);
    }
}

} // namespace
