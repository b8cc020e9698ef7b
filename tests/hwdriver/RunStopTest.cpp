/*
 * Pins down the hardware sequences of starting and stopping an acquisition, with CW mode, the BNC
 * trigger and motor probes. run prepares the sequencer and control lines, then loads the
 * descriptor address into the bridge and starts the DMA; stop aborts a busy channel, resets the
 * bridge and puts the control lines back. The expected traces are constants that several tests
 * share, whole or cut before the DMA start, so a change to one reaches all of these tests.
 */
#include "DriverFixture.h"

#include "sysutil/kvzPath.h"

#include <filesystem>
#include "TestData.h"

namespace {

using RunStopTest = DriverTest;
using Steps = std::vector<std::string>;

constexpr uint32_t kRunDescriptors = 0x1230;
// The bridge loads wide descriptors (bit 18) in the build for the 64-bit kernel.
const std::string kRunDmaModeStep = KVZ_DRIVER_BITS == 64 ? "wr 80=45B03" : "wr 80=5B03";

// Generations 1 and 2, probe without motor, outside CW mode, receive firmware
// 1, control shadow 2 after opening.
const Steps kRunFirst = {
    "r0=A", "r11=4", "r11=0", "r0=2", "r0=2", "r0=22",                           // sequence reset, 0x20 pulse
    "r0=2A", "r11=8", "r11=0", "r11=61", "r13=18", "r6=40", "r6=0", "r0=22",     // start sequence
    "r15=120", "r15=320", "r15=10", "r15=210", "r15=10",                         // second control steps
    kRunDmaModeStep, "wr 90=1230", "wr A8=1", "wr A8=3",                            // DMA start
    "r0=21", "sel FFFFFFFD",
};
// Length of the first three rows of kRunFirst, 6 + 8 + 5. It has to follow any change to them, as
// the tests cut the sequence here.
constexpr size_t kRunFirstBeforeDma = 19;

// Reads the channel state, raises control bit 0x40 (0x21 becomes 0x61), takes the channel register
// through 1, 0, 4 and 0xC and reads it again. Bit 0x40 stays up over the bridge reset; the steps
// after that begin with 0x21.
const Steps kAbortFirst = {"rd A8", "r0=61", "wr A8=1", "wr A8=0", "wr A8=4", "wr A8=C", "rd A8"};
// The select word goes back from FFFFFFFD to all ones. The access frame around r11=0 adds 8 to the
// control shadow, 0x23 to 0x2B, and takes it away.
const Steps kStopFirstAfterAbort = {"r0=21", "r0=21", "sel FFFFFFFF", "r0=23", "r0=2B", "r11=0", "r0=23"};

// Two dev 0.0 entries in a row mark the start or end of an access frame, a single one a plain
// control write.
const Steps kRunThird = {
    "dev 0.0", "dev 0.0", "r1=A", "dev 2.1", "r2=44", "r2=40", "dev 0.0", "dev 0.0", "r1=2",
    "dev 0.0", "r1=2", "dev 0.0", "r1=22",
    "dev 0.0", "dev 0.0", "r1=2A", "dev 1.0", "r9=0", "dev 2.1", "r2=48", "r2=40", "r2=74", "dev 2.2", "r3=18",
    "dev 1.0", "r4=40", "r4=0", "r5=0", "r6=0", "r7=0", "r4=20", "r4=0", "dev 0.0", "dev 0.0", "r1=22",
    "dev 0.0", "r1=23", "dev 0.0", "r1=23", "dev 0.0", "r3=80", "dev 0.0", "r5=1", "dev 0.0", "r5=3", "dev 0.0",
    "r5=1", "r3=8", "dev 0.0", "r5=0", "dev 0.0", "r5=2", "dev 0.0", "r5=0",
    "dev 0.0", "r1=23",
    kRunDmaModeStep, "wr 90=1230", "wr A8=1", "wr A8=3",
    "dev 0.0", "r1=21", "sel FFFFFFFD",
};
// The rows before the bridge writes: 9 + 4 + 11 + 11 + 11 + 8 + 2. The last two steps are one
// control write, which the motor test has to step over.
constexpr size_t kRunThirdBeforeDma = 56;

const Steps kAbortThird = {"rd A8", "dev 0.0", "r1=61", "wr A8=1", "wr A8=0", "wr A8=4", "wr A8=C", "rd A8"};
const Steps kStopThirdAfterAbort = {"dev 0.0", "r1=21", "dev 0.0", "dev 0.0", "r1=21", "sel FFFFFFFF", "dev 0.0",
                                    "r1=23", "dev 0.0", "dev 0.0", "r1=2B", "dev 2.1", "r2=40", "dev 0.0",
                                    "dev 0.0", "r1=23"};

struct Golden {
    int generation;
    // A reference, so the sequence must outlive the table; stop is built by value from constants
    // that have to be defined above it.
    const Steps& run;
    size_t beforeDma;
    Steps stop;
};

// Ordered by generation without gaps, because the motor test looks entries up with generation - 1.
const Golden kGoldens[] = {
    {1, kRunFirst, kRunFirstBeforeDma, kAbortFirst + bridgeResetSteps(0x11) + kStopFirstAfterAbort},
    {2, kRunFirst, kRunFirstBeforeDma, kAbortFirst + bridgeResetSteps(0x11) + kStopFirstAfterAbort},
    {3, kRunThird, kRunThirdBeforeDma, kAbortThird + bridgeResetSteps(0x11) + kStopThirdAfterAbort},
};

TEST_F(RunStopTest, RunAndStopFollowTheBoardSequences)
{
    for (const Golden& g : kGoldens) {
        SCOPED_TRACE(g.generation);
        KvzDriver& driver = open(g.generation);
        // A driver opens with acquisition disabled, and run is refused until this is lifted.
        driver.setAcquisitionDisabled(false);
        ASSERT_TRUE(driver.run(kRunDescriptors, false));
        EXPECT_TRUE(driver.isRunning());
        EXPECT_TRUE(board->dmaRunning());
        EXPECT_EQ(board->bridgeRegister(0x90), kRunDescriptors);
        EXPECT_EQ(steps(board->trace()), g.run);

        board->clearTrace();
        EXPECT_TRUE(driver.stop());
        EXPECT_FALSE(driver.isRunning());
        EXPECT_FALSE(board->dmaRunning());
        EXPECT_EQ(steps(board->trace()), g.stop);
        driver.closeHW();
        kit->unplug(board);
    }
}

TEST_F(RunStopTest, RunRefusedWhileDisabledOrWithoutDescriptors)
{
    for (const Golden& g : kGoldens) {
        SCOPED_TRACE(g.generation);
        KvzDriver& driver = open(g.generation);
        EXPECT_FALSE(driver.run(kRunDescriptors, false));
        EXPECT_TRUE(board->trace().empty());

        driver.setAcquisitionDisabled(false);
        EXPECT_FALSE(driver.run(0, false));
        EXPECT_FALSE(driver.isRunning());
        // Missing descriptors are noticed later than the disabled state: the board is already
        // prepared, and the sequence breaks off just before the DMA mode is written.
        EXPECT_EQ(steps(board->trace()), Steps(g.run.begin(), g.run.begin() + static_cast<std::ptrdiff_t>(g.beforeDma)));
        driver.closeHW();
        kit->unplug(board);
    }
}

TEST_F(RunStopTest, StopWithAnIdleChannelSkipsTheAbort)
{
    KvzDriver& driver = open(2);
    EXPECT_TRUE(driver.stop());
    // The read of A8 reports no active channel, so neither the abort writes nor a bridge reset
    // follow; the sequencer is stopped all the same.
    EXPECT_EQ(steps(board->trace()), (Steps{"rd A8", "r0=2", "sel FFFFFFFF", "r0=2", "r0=A", "r11=0", "r0=2"}));
    EXPECT_EQ(board->bridgeResets(), 1u); // only the one of opening
}

TEST_F(RunStopTest, LeavingCwModeCarriesTheCwBitIntoTheSequenceRegister)
{
    KvzDriver& driver = open(2);
    driver.setCWMode(true);
    EXPECT_TRUE(driver.isCWMode());
    // Entering CW mode touches no register; the work is done on leaving it, here through stop.
    EXPECT_TRUE(board->trace().empty());
    EXPECT_TRUE(driver.stop());
    EXPECT_FALSE(driver.isCWMode());
    // setCWMode (false) pulses the reset line, then register 11 gets the bit.
    EXPECT_EQ(steps(board->trace()),
              (Steps{"rd A8", "r0=2", "sel FFFFFFFF", "r0=2", "r0=2", "r0=2", "r0=3", "r0=B", "r0=B", "r11=80",
                     "r0=3"}));
    board->clearTrace();
    // The bit stays for later writes: 1 | 0x80 = 0x81.
    driver.writeRegister(11, 1);
    EXPECT_EQ(steps(board->trace()), Steps{"r11=81"});
}

TEST_F(RunStopTest, BncTriggerSequences)
{
    struct Case {
        int generation;
        int pci;
        Steps arm;
        Steps enable;
        Steps ack;
    };
    // With PCI version 1 control bit 0x80 arms the trigger after a quarter of a second. Version 3
    // uses 0x400 and, for the interrupt, 0x800 of the second control word. Acknowledging pulses
    // 0x1000 and keeps the other bits: 0xC00, 0x1C00, 0xC00. Generation 3 shows the upper byte in
    // register 5, so 0x1C00 appears as 1C.
    const Case cases[] = {
        {2, 1, {"r0=2", "wait 250000", "r0=82", "sel FFFFFFFD"}, {}, {"r15=1000", "r15=0"}},
        {2, 3, {"r15=0", "r15=400"}, {"r15=C00"}, {"r15=1C00", "r15=C00"}},
        {3, 1, {"dev 0.0", "r1=2", "wait 250000", "dev 0.0", "r1=82", "sel FFFFFFFD"}, {}, {"dev 0.0", "r5=10", "dev 0.0", "r5=0", "sel FFFFFFFD"}},
        {3, 3, {"dev 0.0", "r5=0", "dev 0.0", "r5=4", "sel FFFFFFFD"}, {"dev 0.0", "r5=C"},
         {"dev 0.0", "r5=1C", "dev 0.0", "r5=C", "sel FFFFFFFD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.generation << " pci " << c.pci);
        KvzDriver& driver = open(c.generation, c.pci);
        driver.armBnc();
        EXPECT_EQ(steps(board->trace()), c.arm);
        board->clearTrace();
        driver.enableBoardInterrupt();
        EXPECT_EQ(steps(board->trace()), c.enable);
        board->clearTrace();
        driver.ackBnc();
        EXPECT_EQ(steps(board->trace()), c.ack);
        driver.closeHW();
        kit->unplug(board);
    }
}

// With a motor probe on connector 0, run homes the motor and resets its
// counter before the DMA start; unless asked to keep it (or the probe has a
// temperature/angle sensor) it then switches the motor off after 50 ms. stop
// switches it off too.
TEST_F(RunStopTest, MotorProbeIsHomedBeforeTheRunAndStoppedAfter)
{
    kvzPath::setPath(kvzPath::Settings, (kvztest::dataFolder() / "hwdriver").wstring());
    // Steps print register numbers in decimal, so the motor addresses are converted the same way.
    const std::string a = std::to_string(0x4000A) + "=";
    const std::string c = std::to_string(0x40008) + "=";
    // The counter reset pulses the lowest bit, 0x34 to 0x35 and back, with 1 ms between the
    // writes.
    const Steps resetFirst = {"r0=2A", "r" + a + "0", "wait 1000", "r" + a + "34", "r" + std::to_string(0x4000B) + "=0",
                              "wait 1000", "r" + a + "35", "wait 1000", "r" + a + "34", "r0=22"};
    const Steps offFirst = {"r0=2A",       "wait 1000",   "r" + a + "40", "wait 1000", "r" + a + "0",
                            "wait 1000",   "r" + c + "82", "wait 1000",  "r" + c + "C2", "wait 1000",
                            "r" + c + "0", "r0=22"};
    // Frames show 0x2B and 0x23 here, not 0x2A and 0x22, because generation 3 homes the motor
    // after the lowest control bit has been set.
    const Steps resetThird = {"dev 0.0", "dev 0.0", "r1=2B", "dev 2.4", "r5=8", "wait 1000", "r5=3C", "r8=0",
                              "wait 1000", "r5=3D", "wait 1000", "r5=3C", "dev 0.0", "dev 0.0", "r1=23"};
    const Steps offThird = {"dev 0.0",  "dev 0.0", "r1=2B",     "dev 2.4", "wait 1000", "r5=48",   "wait 1000",
                            "r5=8",     "wait 1000", "r1=86",   "wait 1000", "r1=C6",  "wait 1000", "r1=82",
                            "wait 1000", "r1=C2",  "wait 1000", "r1=0",    "dev 0.0",  "dev 0.0", "r1=23"};
    const Steps outputLineKept = {"dev 0.0", "dev 0.0", "r1=2B", "dev 2.8", "r10=2", "r10=1", "dev 0.0", "dev 0.0", "r1=23"};
    const Steps outputLineFree = {"dev 0.0", "dev 0.0", "r1=2B", "dev 2.8", "r10=2", "r10=0", "dev 0.0", "dev 0.0", "r1=23"};

    struct Case {
        int generation;
        int probe; // 4: no home sensor; 6: TEE with sensor
        bool keepMotor;
        Steps motorEnd;  // the end of the motor steps before the DMA start
        bool motorOn;    // after the run
    };
    const Case cases[] = {
        {2, 4, false, resetFirst + Steps{"wait 50000"} + offFirst, false},
        {2, 4, true, resetFirst, true},
        {3, 4, false, resetThird + Steps{"wait 50000"} + offThird, false},
        {3, 6, false, resetThird + outputLineFree, true},
        {3, 6, true, resetThird + outputLineKept, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.generation << " probe " << k.probe << " keep " << k.keepMotor);
        KvzDriver& driver = open(k.generation);
        const Golden& g = kGoldens[k.generation - 1];
        board->connectors().setCode(0, k.probe);
        board->motor().setHomeSensor(10);
        ASSERT_TRUE(driver.activateConnector(0));
        ASSERT_TRUE(driver.isMotorProbe());
        driver.setMotorSweep(1, 0, 2);
        driver.setAcquisitionDisabled(false);
        board->clearTrace();
        ASSERT_TRUE(driver.run(kRunDescriptors, k.keepMotor));
        EXPECT_EQ(board->motor().counter(), 0u);
        EXPECT_EQ(board->motor().enabled(), k.motorOn);
        if (k.probe == 4) {
            EXPECT_EQ(board->motor().moves().size(), 25u + 17u);
        }

        // The golden run around the motor steps; the motor steps start by
        // switching the motor on and end as the case says.
        const Steps s = steps(board->trace());
        // Generation 3 puts the motor steps ahead of its last control write, which takes two
        // entries: 56 - 2 = 54, leaving a tail of 9. For generation 2 the cut is at 19 with a tail
        // of 6.
        const size_t motorAt = k.generation == 3 ? g.beforeDma - 2 : g.beforeDma;
        const size_t tail = g.run.size() - motorAt;
        ASSERT_GT(s.size(), g.run.size() + k.motorEnd.size());
        EXPECT_EQ(Steps(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(motorAt)),
                  Steps(g.run.begin(), g.run.begin() + static_cast<std::ptrdiff_t>(motorAt)));
        EXPECT_EQ(Steps(s.end() - static_cast<std::ptrdiff_t>(tail), s.end()),
                  Steps(g.run.begin() + static_cast<std::ptrdiff_t>(motorAt), g.run.end()));
        const auto motorEnd = s.end() - static_cast<std::ptrdiff_t>(tail);
        EXPECT_EQ(Steps(motorEnd - static_cast<std::ptrdiff_t>(k.motorEnd.size()), motorEnd), k.motorEnd);

        board->clearTrace();
        EXPECT_TRUE(driver.stop());
        EXPECT_FALSE(board->motor().enabled());
        unplug(driver);
    }
    kvzPath::clear();
}

TEST_F(RunStopTest, StopSwitchesTheMotorOffBetweenTheSequenceStopAndTheAccessEnd)
{
    kvzPath::setPath(kvzPath::Settings, (kvztest::dataFolder() / "hwdriver").wstring());
    KvzDriver& driver = open(2);
    board->connectors().setCode(0, 4);
    ASSERT_TRUE(driver.activateConnector(0));
    // There was no run, so the motor is switched on by hand; A8 then reads idle and the abort is
    // left out.
    driver.enableMotor(true);
    board->clearTrace();
    EXPECT_TRUE(driver.stop());
    const std::string a = std::to_string(0x4000A) + "=";
    const std::string c = std::to_string(0x40008) + "=";
    // The switch-off opens an access of its own inside that of the sequence stop. Frames are not
    // counted: 0xA is written a second time, and 2 twice at the end.
    EXPECT_EQ(steps(board->trace()),
              (Steps{"rd A8", "r0=2", "sel FFFFFFFF", "r0=2", "r0=A", "r11=0", "r" + a + "40", "wait 1000", "r" + a + "0",
                     "r0=A", "wait 1000", "r" + a + "40", "wait 1000", "r" + a + "0", "wait 1000", "r" + c + "82",
                     "wait 1000", "r" + c + "C2", "wait 1000", "r" + c + "0", "r0=2", "r0=2"}));
    EXPECT_FALSE(board->motor().enabled());
    kvzPath::clear();
}

} // namespace
