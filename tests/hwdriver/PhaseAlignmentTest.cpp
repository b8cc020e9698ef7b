/*
 * Checks how the driver finds a working phase for the DDR clock and how it lines up the AFEs,
 * against a simulated board. A test opens a board, tells its clocks which phases pass or which
 * step fails, runs ddrPhaseAlign and then looks at the result, the stored errors, the final phase
 * and the register trace. Clock settings belong to the board that open has just plugged in, so
 * they come after open and before the alignment.
 */
#include "DriverFixture.h"

#include <algorithm>

namespace {

using Steps = std::vector<std::string>;
using PhaseAlignmentTest = DriverTest;

std::vector<std::wstring> phaseAlignmentTestErrors(KvzDriver& driver, int category)
{
    const auto& list = driver.getErrors(category);
    return {list.begin(), list.end()};
}

const std::wstring kFailed = L"Failed in DDR Clock Phase Align";

// Generation and alignment mode of every DDR path.
struct Path {
    int generation;
    int mode;
};
constexpr Path kPaths[] = {{2, 0}, {3, 0}, {3, 1}};

TEST_F(PhaseAlignmentTest, SweepSettlesInTheMiddleOfTheWidestWindow)
{
    // Both ends of a window pass, and its width is the last phase minus the first. The clock ends
    // half a width above the start: 40 to 70 has width 30 and gives 40 + 15 = 55. Width 12 is
    // accepted and width 9 refused, so these rows hold the minimum between them.
    struct Case {
        std::vector<std::pair<int, int>> windows;
        bool everywhere;
        int phase; // where the clock ends
        // Empty means that the alignment has to succeed and store no error. With a message, phase
        // is not checked and just labels the trace.
        std::wstring message;
    };
    const Case cases[] = {
        // One window 0 to 101 (width 101): down by 101 - 50 = 51 steps.
        {{}, true, 50, L""},
        // Two windows of width 12: the first wins.
        {{{10, 22}, {40, 52}}, false, 16, L""},
        {{{10, 19}, {40, 70}}, false, 55, L""},
        {{{30, 39}}, false, -1, kFailed + L": found range does not meet the minimum requirement."},
        {{}, false, -1, kFailed},
    };
    for (const Path& path : kPaths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << path.generation << "/" << path.mode << " ends at " << c.phase);
            KvzDriver& driver = open(path.generation);
            // A new board passes at all phases unless told otherwise. Setting an empty window list
            // is different: then no phase passes, which the last row needs.
            if (!c.everywhere)
                board->clocks().setPassingWindows(c.windows);
            EXPECT_EQ(driver.ddrPhaseAlign(path.mode), c.message.empty());
            if (c.message.empty()) {
                EXPECT_EQ(board->clocks().phase(path.generation == 3 ? path.mode : 0), c.phase);
                EXPECT_TRUE(phaseAlignmentTestErrors(driver, 3).empty());
            } else {
                EXPECT_EQ(phaseAlignmentTestErrors(driver, 3), std::vector<std::wstring>{c.message});
            }
            unplug(driver);
        }
    }
}

TEST_F(PhaseAlignmentTest, FailedStepsAndVerificationAreNamed)
{
    struct Case {
        int failingStep;
        // The sweep still finds its window with this set; the check after the final move fails,
        // hence a message of its own.
        bool failCounting;
        std::wstring message;
    };
    const Case cases[] = {
        {1, false, kFailed + L": failed to move phase by 1"},
        {60, false, kFailed + L": failed to move phase by 1"},
        // Step 102 is the first one down, after 101 up.
        {102, false, kFailed + L": failed to move phase to the best position."},
        {-1, true, kFailed + L": failed in test pattern."},
    };
    for (const Path& path : kPaths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << path.generation << "/" << path.mode << " step " << c.failingStep);
            KvzDriver& driver = open(path.generation);
            if (c.failingStep > 0)
                board->clocks().failStep(c.failingStep);
            board->clocks().failCounting(c.failCounting);
            EXPECT_FALSE(driver.ddrPhaseAlign(path.mode));
            EXPECT_EQ(phaseAlignmentTestErrors(driver, 3), std::vector<std::wstring>{c.message});
            unplug(driver);
        }
    }
}

TEST_F(PhaseAlignmentTest, UnknownModeAndUnlockedClocksStopBeforeTheSweep)
{
    KvzDriver& second = open(2);
    EXPECT_FALSE(second.ddrPhaseAlign(2));
    EXPECT_EQ(phaseAlignmentTestErrors(second, 3),
              std::vector<std::wstring>{L"Failed in PCI DDR Clock Phase Align: it's not in 80MHz or 20MHz mode"});
    // The mode is refused before the first register access, so not even a lock check may show in
    // the trace.
    EXPECT_TRUE(board->trace().empty());
    unplug(second);

    // Each row unlocks the clock of its own mode and leaves the other locked, so a check of the
    // wrong clock would let the alignment go on.
    struct Case {
        int generation;
        int mode;
        bool locked20;
        bool locked80;
        std::wstring message;
    };
    const Case cases[] = {
        {2, 0, true, false, kFailed + L": 80MHz DCM is not locked"},
        {3, 0, true, false, kFailed + L": 80MHz DCM is not locked"},
        {3, 1, false, true, kFailed + L": 20MHz DCM is not locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.generation * 10 + c.mode);
        KvzDriver& driver = open(c.generation);
        board->clocks().setLocked(c.locked20, c.locked80);
        EXPECT_FALSE(driver.ddrPhaseAlign(c.mode));
        EXPECT_EQ(phaseAlignmentTestErrors(driver, 3), std::vector<std::wstring>{c.message});
        EXPECT_EQ(board->clocks().steps(), 0);
        unplug(driver);
    }
}

TEST_F(PhaseAlignmentTest, TooManyWindowsFailTheAlignment)
{
    // PCI version 4 sweeps 500 steps: 33 one-step windows would need 66 edges.
    KvzDriver& driver = open({.generation = 3, .pciVersion = 4});
    std::vector<std::pair<int, int>> windows;
    // Phases 0, 2, 4 up to 64 pass with a failing phase between neighbours, so the windows cannot
    // merge. The first 32 windows give 64 edges; the next one opens at phase 64 with edge 65,
    // which ends the sweep.
    for (int i = 0; i < 33; ++i)
        windows.emplace_back(2 * i, 2 * i);
    board->clocks().setPassingWindows(windows);
    EXPECT_FALSE(driver.ddrPhaseAlign(0));
    EXPECT_EQ(phaseAlignmentTestErrors(driver, 3), std::vector<std::wstring>{kFailed + L": too many windows."});
    // It stopped where the 33rd window opened.
    EXPECT_EQ(board->clocks().phase(0), 64);
}

TEST_F(PhaseAlignmentTest, ThirdGenerationRegisterSequences)
{
    KvzDriver& driver = open(3);
    board->clocks().setPassingWindows({});
    // 80 MHz: the lock check, the pattern mode, one failing reading, one step up.
    EXPECT_FALSE(driver.ddrPhaseAlign(0));
    // steps turns the trace into short texts: dev for a bus and device selection, r with a decimal
    // register number, = with the hexadecimal value written, ? for a read.
    const Steps s = steps(board->trace());
    // Register access on and off: each selects the control device twice.
    const Steps begin = {"dev 0.0", "dev 0.0", "r1=A"};
    const Steps end = {"dev 0.0", "dev 0.0", "r1=2"};
    const Steps lock = Steps{"dev 0.2", "r1=1", "r1=0"} + begin + end + Steps{"dev 0.1", "r8?"};
    // Device 2.6 keeps 0x18 in register 1 throughout: 0x58 pulses bit 0x40 on top of it, and 0x98
    // holds bit 0x80 while register 9 of device 0.1 is read.
    const Steps dcm4 = begin + Steps{"dev 2.6", "r1=58", "r1=18"} + end + Steps{"dev 0.2", "r1=0", "r1=40", "r1=0"}
                       + begin + Steps{"dev 2.6", "r1=98"} + end + Steps{"dev 0.1", "r9?"} + begin
                       + Steps{"dev 2.6", "r1=18"} + end;
    const Steps read = {"dev 0.2", "r1=0", "r1=20", "r1=0", "dev 0.1", "r10?"};
    const Steps up = {"dev 0.2", "r2=2", "r2=6", "r2=2", "dev 0.1", "r11?"};
    const Steps first = lock + dcm4 + read + up;
    // Asserted first because the next line forms an iterator at first.size(). Comparing the
    // beginning alone leaves the rest of the sweep open.
    ASSERT_GE(s.size(), first.size());
    EXPECT_EQ(Steps(s.begin(), s.begin() + static_cast<long>(first.size())), first);
    unplug(driver);

    // 20 MHz: both sides read nine bits each.
    KvzDriver& slow = open(3);
    board->clocks().setPassingWindows({});
    EXPECT_FALSE(slow.ddrPhaseAlign(1));
    const Steps t = steps(board->trace());
    const Steps dcm20 = Steps{"dev 0.1", "r11?", "dev 0.2", "r4=2", "r4=0"} + begin
                        + Steps{"dev 2.6", "r6=2", "r6=0", "dev 1.0", "r10=2", "r10=0"} + end
                        + Steps{"dev 0.2", "r2=20", "r5=0", "r5=80", "r5=0"} + begin
                        + Steps{"dev 2.6", "r9?", "dev 1.0", "r8?"} + end + Steps{"dev 0.2", "r4=0", "r4=2", "r4=0"};
    // Nine bits do not fit into one eight-bit register, so devices 2.6 and 1.0 are both read twice
    // after their strobe.
    const Steps read20 = begin + Steps{"dev 2.6", "r6=0", "r6=1", "r6=0", "r8?", "r7?", "dev 1.0", "r10=0", "r10=1",
                                       "r10=0", "r7?", "r6?"} + end;
    const Steps up20 = {"dev 0.2", "r1=2", "r1=6", "r1=2", "dev 0.1", "r8?"};
    const Steps first20 = dcm20 + read20 + up20;
    ASSERT_GE(t.size(), first20.size());
    EXPECT_EQ(Steps(t.begin(), t.begin() + static_cast<long>(first20.size())), first20);
}

} // namespace

namespace {

using AfeAlignmentTest = DriverTest;

TEST_F(AfeAlignmentTest, AlignmentPassesForTheBoardsConfigurationOnly)
{
    for (uint32_t configuration : {0u, 15u, 240u}) {
        SCOPED_TRACE(configuration);
        KvzDriver& driver = open({.generation = 3, .rxConfiguration = configuration});
        EXPECT_TRUE(driver.phaseAlign(static_cast<int>(configuration)));
        // Four AFEs get sixteen neutral bytes each.
        EXPECT_EQ(board->afe().accesses(), 64u);
        // AFE 3 starts at 3 * 32 = 96, so its register 24 is number 120. It holds the last word
        // written: index 15 in the upper byte, the neutral value 0x80 in the lower.
        EXPECT_EQ(board->afe().afeRegister(3 * 32 + 24), 15u * 256 + 0x80);
        if (configuration != 0) {
            EXPECT_FALSE(driver.phaseAlign(0));
        }
        unplug(driver);
    }

    // A mask without an expected status fails at its first check.
    KvzDriver& driver = open({.generation = 3, .rxConfiguration = 15});
    EXPECT_FALSE(driver.phaseAlign(3));
    const std::vector<std::string> expected = {"dev 0.0", "dev 0.0", "r1=A", "dev 2.3",   "r1=11",
                                               "r1=13",   "r1=11",   "wait 3000", "dev 2.3", "r3?"};
    EXPECT_EQ(steps(board->trace()), expected);
}

TEST_F(AfeAlignmentTest, SelfTestAlignsWithTheReceiveConfiguration)
{
    KvzDriver& driver = open({.generation = 3, .rxConfiguration = 240});
    auto& access = dynamic_cast<DriverAccess&>(driver);
    // Component 14 takes the configuration from the driver, not from the caller, so it is changed
    // there: 0 does not fit the board's 240 and fails.
    access.setRxConfiguration(0);
    EXPECT_FALSE(driver.testComponent(14));
    access.setRxConfiguration(240);
    EXPECT_TRUE(driver.testComponent(14));
}

TEST_F(AfeAlignmentTest, AfeAccessWritesThroughTheSerialPortAndReadsBack)
{
    KvzDriver& driver = open(3);
    // Address 0x1A5 reaches register 0x25, as the bits 0x180 are dropped. The data is split: 0xC7
    // goes to register 7, and the upper bits, 3, join the control bits in register 8 as 0x73.
    // Going to 0x53 and back pulses bit 0x20; after 1 ms two reads fetch the result.
    EXPECT_EQ(driver.afeAccess(0x1A5, 0x3C7, true), 0x3C7);
    const std::vector<std::string> expected = {
        "dev 0.0", "dev 0.0", "r1=A", "dev 2.3", "r8=30", "r8=70", "r6=25", "r7=C7", "r8=73", "r8=73",
        "r8=53",   "r8=73",   "wait 1000", "r10?", "r9?", "dev 0.0", "dev 0.0", "r1=2"};
    EXPECT_EQ(steps(board->trace()), expected);
    // Without read-back the access only addresses the register: it keeps its value.
    EXPECT_EQ(driver.afeAccess(0x25, 0x001, false), 0x3C7);
    EXPECT_EQ(board->afe().afeRegister(0x25), 0x3C7u);

    const uint8_t block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(driver.writeAfeBlock(2, block), 15 * 256 + 16);
    EXPECT_EQ(board->afe().afeRegister(2 * 32 + 24), 15u * 256 + 16);
}

} // namespace
