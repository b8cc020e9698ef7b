/*
 * Checks the motor and timer side of the driver in two ways: by the exact register traffic of each
 * call, and by the state the simulated controller ends up in. The traffic tests clear the board's
 * trace, make one call and compare the steps with a list for that generation. The homing tests set
 * up a probe, a sweep and the simulated motor first, then call homeMotor and inspect moves,
 * position and errors. Homing state persists in the driver, so the order of calls within a test
 * matters.
 */
#include "DriverFixture.h"

#include <algorithm>
#include <functional>

namespace {

using MotorControllerTest = DriverTest;
using Steps = std::vector<std::string>;

// Every expected controller sequence is framed by these steps: A opens it and 2 closes it, in
// register 0 for the second generation and register 1 for the third. A call that makes several
// separate accesses repeats the frame, as the flags and table rows show.
const Steps kBegin1 = {"r0=A"};
const Steps kEnd1 = {"r0=2"};
const Steps kBegin3 = {"dev 0.0", "dev 0.0", "r1=A"};
const Steps kEnd3 = {"dev 0.0", "dev 0.0", "r1=2"};

// A write or read of the index-addressed controller, 0x40008 + offset.
std::string w(int offset, int value)
{
    char text[32];
    // The register number is decimal and the value hex, as in the trace: w(2, 52) gives
    // "r262154=34", since 0x40008 is 262152.
    std::snprintf(text, sizeof text, "r%d=%X", 0x40008 + offset, value);
    return text;
}
std::string r(int offset)
{
    return "r" + std::to_string(0x40008 + offset) + "?";
}

KvzProbe motorProbe(int steps, int homeMethod, int homeCorrection)
{
    KvzProbe probe;
    probe.m_motorSteps = steps;
    probe.m_motorHomeMethod = static_cast<uint8_t>(homeMethod);
    probe.m_motorHomeCorrection = homeCorrection;
    return probe;
}

TEST_F(MotorControllerTest, RegisterSequencesPerGeneration)
{
    struct Case {
        const char* what;
        std::function<void(KvzDriver&)> call;
        Steps second;
        // Where the second generation writes offset 2, the third writes r5 with bit 8 set as well:
        // 52 is 34 in hex and becomes 3C, 53 becomes 3D and 64 becomes 48.
        Steps third;
    };
    // Commands at offset 0 or r1 go out in pairs, the second write repeating the first with bit
    // 0x40 set: 83 then C3, 139 (8B) then 203 (CB). A step count sits in the low bits, so 5
    // appears in C5 and 32 as 20. The period 20000 is sent as 20000 / 4 = 5000 = 0x1388, low byte
    // 88 before high byte 13. The third generation also puts the upper byte of an address in r11:
    // 0x123 gives 1 and 0x1234 gives 12. A null table writes no words, only the length 0, whatever
    // count is passed.
    const Case cases[] = {
        {"step", [](KvzDriver& d) { d.stepMotor(true, false, 5); },
         kBegin1 + Steps{w(2, 0), w(1, 0xC5), w(0, 0x83), w(0, 0xC3)} + kEnd1,
         kBegin3 + Steps{"dev 2.4", "r5=8", "r3=C5", "r1=97", "r1=D7"} + kEnd3},
        {"step back, second flag", [](KvzDriver& d) { d.stepMotor(false, true, 32); },
         kBegin1 + Steps{w(2, 0), w(1, 0x20), w(0, 0x83), w(0, 0xC3)} + kEnd1,
         kBegin3 + Steps{"dev 2.4", "r5=8", "r3=20", "r1=97", "r1=D7"} + kEnd3},
        {"counter reset", [](KvzDriver& d) { d.resetMotorCounter(); },
         kBegin1 + Steps{w(2, 0), "wait 1000", w(2, 52), w(3, 0), "wait 1000", w(2, 53), "wait 1000", w(2, 52)} + kEnd1,
         kBegin3 + Steps{"dev 2.4", "r5=8", "wait 1000", "r5=3C", "r8=0", "wait 1000", "r5=3D", "wait 1000", "r5=3C"}
             + kEnd3},
        {"register write", [](KvzDriver& d) { d.writeMotorRegister(0x123, 7); },
         kBegin1 + Steps{w(2, 0), w(4, 0x123), w(3, 7), w(2, 2)} + kEnd1,
         kBegin3 + Steps{"dev 2.4", "r5=8", "r7=123", "dev 2.7", "r11=1", "dev 2.4", "r8=7", "r5=A"} + kEnd3},
        {"register read", [](KvzDriver& d) { d.readMotorRegister(0x23, 0xFF); },
         kBegin1 + Steps{w(2, 0), w(4, 0x23), r(5)} + kEnd1,
         kBegin3 + Steps{"dev 2.4", "r5=8", "r7=23", "r8?"} + kEnd3},
        {"counter", [](KvzDriver& d) { int v; d.readMotorCounter(&v); },
         kBegin1 + Steps{w(2, 8), "wait 1000", w(1, 1), "wait 1000", w(0, 139), "wait 1000", w(0, 203), "wait 20000", r(1)}
             + kEnd1,
         kBegin3 + Steps{"dev 2.4", "r5=8", "wait 1000", "r3=1", "wait 1000", "r1=8B", "wait 1000", "r1=CB", "wait 20000",
                         "r4?"} + kEnd3},
        {"flags", [](KvzDriver& d) { bool a, b, c; d.readMotorFlags(&a, &b, &c); },
         kBegin1 + Steps{w(2, 8), "wait 1000", w(1, 1), "wait 1000", w(0, 139), "wait 1000", w(0, 203), "wait 1000"} + kEnd1
             + kBegin1 + Steps{r(0), r(2)} + kEnd1,
         kBegin3 + Steps{"dev 2.4", "r5=8", "wait 1000", "r3=1", "wait 1000", "r1=8B", "wait 1000", "r1=CB", "wait 1000"}
             + kEnd3 + kBegin3 + Steps{"dev 2.4", "r2?", "r6?"} + kEnd3},
        {"table", [](KvzDriver& d) { const int values[] = {9, 8}; d.loadMotorTable(values, 2); },
         kBegin1 + Steps{w(2, 0), w(4, 0), w(3, 9), w(2, 2)} + kEnd1 + kBegin1 + Steps{w(2, 0), w(4, 1), w(3, 8), w(2, 2)}
             + kEnd1 + kBegin1 + Steps{w(5, 2)} + kEnd1,
         kBegin3 + Steps{"dev 2.4", "r5=8", "r7=0", "dev 2.7", "r11=0", "dev 2.4", "r8=9", "r5=A"} + kEnd3 + kBegin3
             + Steps{"dev 2.4", "r5=8", "r7=1", "dev 2.7", "r11=0", "dev 2.4", "r8=8", "r5=A"} + kEnd3 + kBegin3
             + Steps{"dev 2.4", "r9=2", "dev 2.7", "r10=0", "r1=0", "r1=1", "r1=0"} + kEnd3},
        {"no table", [](KvzDriver& d) { d.loadMotorTable(nullptr, 5); }, kBegin1 + Steps{w(5, 0)} + kEnd1,
         kBegin3 + Steps{"dev 2.4", "r9=0", "dev 2.7", "r10=0", "r1=0", "r1=1", "r1=0"} + kEnd3},
        {"configuration", [](KvzDriver& d) { d.setMotorConfig({90, 20000, 0x1234, 255, 0}); },
         kBegin1 + Steps{w(6, 90), w(6, 0x88), w(6, 0x13), w(4, 0x1234), w(2, 1), w(2, 0)} + kEnd1,
         kBegin3 + Steps{"dev 2.7", "r2=0", "r3=0", "r5=FF", "r7=0", "r6=0", "r9=0", "r8=0", "r4=A", "r12=1", "dev 2.4",
                         "r10=5A", "r11=88", "r12=13", "r7=1234", "dev 2.7", "r11=12", "dev 2.4", "r5=9", "r5=8"} + kEnd3},
        {"off", [](KvzDriver& d) { d.enableMotor(false); },
         kBegin1 + Steps{"wait 1000", w(2, 64), "wait 1000", w(2, 0), "wait 1000", w(0, 130), "wait 1000", w(0, 194),
                         "wait 1000", w(0, 0)} + kEnd1,
         kBegin3 + Steps{"dev 2.4", "wait 1000", "r5=48", "wait 1000", "r5=8", "wait 1000", "r1=86", "wait 1000", "r1=C6",
                         "wait 1000", "r1=82", "wait 1000", "r1=C2", "wait 1000", "r1=0"} + kEnd3},
    };
    for (int generation : {2, 3}) {
        KvzDriver& driver = open(generation);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << generation << " " << c.what);
            // Drops the steps of opening the driver and of the previous case, so the comparison
            // below sees this call alone.
            board->clearTrace();
            c.call(driver);
            EXPECT_EQ(steps(board->trace()), generation == 3 ? c.third : c.second);
        }
        unplug(driver);
    }
}

TEST_F(MotorControllerTest, ControllerFollowsTheDriver)
{
    for (int generation : {1, 2, 3}) {
        SCOPED_TRACE(generation);
        KvzDriver& driver = open(generation);
        auto& motor = board->motor();
        driver.setMotorParams(70, 30000, 0x155, 99);
        EXPECT_TRUE(driver.enableMotor(true));
        EXPECT_TRUE(motor.enabled());
        // Switching on loads the stored configuration.
        EXPECT_EQ(motor.config().speed, 70u);
        EXPECT_EQ(motor.config().period, 30000u);
        EXPECT_EQ(motor.config().value3, 0x155u);
        // Only the third generation's configuration sequence sends these two values, so they are
        // not checked for the others.
        if (generation == 3) {
            EXPECT_EQ(motor.config().value4, 99u);
            EXPECT_EQ(motor.config().runFlag, 1u);
        }

        driver.stepMotor(true, false, 20);
        driver.stepMotor(false, false, 5);
        // The position is signed, 20 - 5 = 15, while the counter adds steps in both directions, 20
        // + 5 = 25.
        EXPECT_EQ(motor.position(), 15);
        int counter = -1;
        EXPECT_TRUE(driver.readMotorCounter(&counter));
        EXPECT_EQ(counter, 25);
        EXPECT_TRUE(driver.resetMotorCounter());
        EXPECT_TRUE(driver.readMotorCounter(&counter));
        EXPECT_EQ(counter, 0);

        // With 300 entries the index goes past one byte. Entry 299 holds 299 * 7 % 256 = 45, or
        // 0x2D, and reading it through the mask 0xF0 leaves 0x20.
        std::vector<int> table(300);
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<int>(i * 7 % 256);
        EXPECT_TRUE(driver.loadMotorTable(table.data(), 300));
        EXPECT_EQ(motor.tableLength(), 300u);
        EXPECT_EQ(motor.tableWord(299), static_cast<uint32_t>(table[299]));
        EXPECT_EQ(driver.readMotorRegister(299, 0xF0), table[299] & 0xF0);

        // Status flags: 0 to 6 from the first register, then bits 0 to 4, 6
        // and 7 of the second.
        motor.setStatus(0x50, 0xD5);
        bool flags[14];
        EXPECT_TRUE(driver.readStatusBits(flags));
        const bool expected[14] = {false, false, false, false, true, false, true,
                                   true,  false, true,  false, true, true,  true};
        EXPECT_TRUE(std::equal(flags, flags + 14, expected));
        // Each variable starts with the opposite of its expected value, so a flag the driver left
        // unwritten would fail the check.
        bool a = false, b = true, c = false;
        EXPECT_EQ(driver.readMotorFlags(&a, &b, &c), 1);
        EXPECT_TRUE(a);
        EXPECT_FALSE(b);
        EXPECT_TRUE(c);

        EXPECT_TRUE(driver.enableMotor(false));
        EXPECT_FALSE(motor.enabled());
        unplug(driver);
    }
}

TEST_F(MotorControllerTest, HomingWithoutSensorSweepsTheWholeRangeAndBack)
{
    for (int generation : {2, 3}) {
        SCOPED_TRACE(generation);
        KvzDriver& driver = open(generation);
        driver.setProbe(motorProbe(400, 2, 3));
        EXPECT_EQ(driver.setMotorSweep(1, 8, 2), 2);
        board->motor().setBusyReads(2);
        EXPECT_TRUE(driver.homeMotor(0));
        // 25 moves of 32 steps are 800, twice the probe's 400 motor steps.
        std::vector<int> expected(25, 32);
        expected.insert(expected.end(), 17, -32);
        EXPECT_EQ(board->motor().moves(), expected);
        // The stored configuration is back in place.
        EXPECT_EQ(board->motor().config().period, 20000u);

        // Homed and idle: nothing to do.
        board->clearTrace();
        EXPECT_TRUE(driver.homeMotor(0));
        EXPECT_TRUE(board->trace().empty());

        // An active motor is homed again, then backs off a sweep and is no
        // longer at home.
        board->motor().clearMoves();
        // Marking the motor active defeats the early return shown just above, where a homed, idle
        // motor causes no traffic. The 8 extra moves expected below match the second sweep
        // parameter.
        driver.setMotorActive(true);
        EXPECT_FALSE(driver.homeMotor(0));
        EXPECT_EQ(board->motor().moves().size(), 25u + 17u + 8u);
        EXPECT_EQ(board->motor().moves().back(), -1);
        unplug(driver);
    }
}

TEST_F(MotorControllerTest, HomingFindsTheSensorFromEitherSide)
{
    struct Case {
        int start;
        std::optional<int> sensor;
        int endOffset;
        bool homed;
        int position;
    };
    // The end offset is applied at two steps per unit, away from the sensor: 100 - 2 * 2 = 96, and
    // -3 gives 120 + 3 * 2 = 126. The last row has no sensor, so the motor runs to the end of its
    // travel at 400 and homing fails.
    const Case cases[] = {
        {50, 120, 0, true, 120},  // ahead: found going forward
        {350, 100, 2, true, 96},  // behind: forward to the end stop, then back; 2 x 2 steps back
        {50, 120, -3, true, 126}, // a negative end offset steps forward
        {100, 100, 0, true, 100}, // already on
        {50, std::nullopt, 2, false, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        KvzDriver& driver = open(3);
        auto& motor = board->motor();
        motor.setTravel(400);
        motor.setPosition(c.start);
        motor.setHomeSensor(c.sensor);
        driver.setProbe(motorProbe(200, 1, 0));
        driver.setMotorSweep(1, 4, c.endOffset);
        EXPECT_EQ(driver.homeMotor(0), c.homed);
        EXPECT_EQ(motor.position(), c.position);
        const auto& moves = motor.moves();
        // With a sensor method the motor moves in single steps, unlike the 32-step moves of the
        // sensorless homing.
        EXPECT_TRUE(std::all_of(moves.begin(), moves.end(), [](int m) { return m == 1 || m == -1; }));
        if (!c.sensor) {
            // Three sweeps of twice the motor's steps, 50 ms apart.
            EXPECT_EQ(moves.size(), 1200u);
            const Steps s = steps(board->trace());
            // Three sweeps have two gaps between them, so two waits.
            EXPECT_EQ(std::count(s.begin(), s.end(), "wait 50000"), 2);
        }
        unplug(driver);
    }
}

TEST_F(MotorControllerTest, StuckControllerEndsHomingWithAnError)
{
    KvzDriver& driver = open(3);
    driver.setProbe(motorProbe(400, 2, 0));
    board->motor().setStuck(true);
    EXPECT_FALSE(driver.homeMotor(0));
    ASSERT_EQ(driver.getErrors(0).size(), 1u);
    EXPECT_EQ(driver.getErrors(0).back(), L"KvzDriver::homeMotor - the motor controller stays busy");
    EXPECT_TRUE(board->motor().moves().empty());
    // Polling gives up after 1000 status reads instead of waiting forever, and does so before any
    // move is made.
    EXPECT_EQ(board->motor().statusReads(), 1000);
    // The stored configuration must be in place after a failed homing as well.
    EXPECT_EQ(board->motor().config().period, 20000u);

    // Once it answers again, homing works.
    board->motor().setStuck(false);
    EXPECT_TRUE(driver.homeMotor(0));
}

TEST_F(MotorControllerTest, TimerLoadIsCheckedByItsReadBack)
{
    KvzDriver& driver = open(2);
    EXPECT_TRUE(driver.loadTimerValue(0x01020304));
    const std::string data = "r" + std::to_string(0x40004);
    const std::string control = "r" + std::to_string(0x40005);
    // The value goes out most significant byte first, 1 to 4. The read-back then selects each byte
    // through the control register with 0, 2, 4 and 6 and reads the data register after each
    // selection.
    const Steps expected = kBegin1 + Steps{control + "=0", data + "=1", data + "=2", data + "=3", data + "=4", "wait 1000",
                              control + "=1", "wait 1000", control + "=0", control + "=0", data + "?",
                              control + "=2", data + "?", control + "=4", data + "?", control + "=6", data + "?"}
                           + kEnd1;
    EXPECT_EQ(steps(board->trace()), expected);
    EXPECT_EQ(board->timer().loaded(), 0x01020304u);

    // The accepted lag runs from 1 to 99, so both limits are tried from inside and outside; a lag
    // of 0 fails too. Only the first element names std::pair because the braced ones take the type
    // deduced from it.
    for (auto [lag, ok] : {std::pair{1u, true}, {99u, true}, {0u, false}, {100u, false}}) {
        SCOPED_TRACE(lag);
        board->timer().setLag(lag);
        EXPECT_EQ(driver.loadTimerValue(5000), ok);
    }
    board->clearTrace();
    // A value of 0 counts as success without touching the controller.
    EXPECT_TRUE(driver.loadTimerValue(0));
    EXPECT_TRUE(board->trace().empty());
}

} // namespace
