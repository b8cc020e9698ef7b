#include "DriverFixture.h"

#include "platform/CapturedStdout.h"

#include <algorithm>
#include <cmath>

namespace {

using TransmitPowerTest = DriverTest;
using Steps = std::vector<std::string>;

// Register access of the third generation (and of the first two).
const Steps kPowerBegin3 = {"dev 0.0", "dev 0.0", "r1=A"};
const Steps kPowerEnd3 = {"dev 0.0", "dev 0.0", "r1=2"};
const Steps kPowerBegin1 = {"r0=A"};
const Steps kPowerEnd1 = {"r0=2"};
const Steps kPulse = {"r1=0", "r1=80", "r1=0"};
const Steps kClock = {"r4=0", "r4=80", "r4=0"};

Steps repeat(int n, const Steps& s)
{
    Steps out;
    for (int i = 0; i < n; ++i)
        out = out + s;
    return out;
}

Steps write(int reg, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, "r%d=%X", reg, value);
    return {text};
}

// reg <- value, then a pulse of register 1.
Steps pulsed(int reg, int value)
{
    return write(reg, value) + kPulse;
}

// The module 4 and 5 relay word shifted in, highest bit first.
Steps serial(int word, int bits)
{
    Steps s = Steps{"dev 1.0"} + write(3, 4) + pulsed(2, 18);
    for (int bit = bits - 1; bit >= 0; --bit)
        s = s + pulsed(2, (word >> bit) & 1 ? 22 : 18) + pulsed(3, 5) + pulsed(3, 4);
    return s + pulsed(2, 26) + pulsed(2, 18);
}

struct Module {
    int generation;
    int module;
    std::array<double, 16> plus;
    std::array<double, 16> minus;
};

const Module kModules[] = {
    {2, 1, {6, 6, 7, 7, 7, 7, 7, 8, 16, 18, 22, 25, 25, 32, 42, 47},
     {-47, -42, -32, -26, -26, -22, -19, -16, -8, -7, -7, -7, -7, -7, -6, -6}},
    {3, 2, {6, 6, 7, 7, 7, 7, 7, 8, 16, 18, 22, 25, 25, 32, 42, 47},
     {-47, -42, -32, -26, -26, -22, -19, -16, -8, -7, -7, -7, -7, -7, -6, -6}},
    {2, 3, {5, 9, 19, 25, 28, 32, 36, 39, 47, 52, 55, 68, 71, 76, 87, 95},
     {-95, -87, -76, -71, -68, -56, -52, -47, -38, -36, -31, -27, -25, -19, -10, -5}},
    {3, 4, {2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 16, 18, 22, 25, 25, 32, 42, 47},
     {-47, -42, -32, -26, -26, -22, -19, -16, -2.5, -2.5, -2.5, -2.5, -2.5, -2.5, -2.5, -2.5}},
    {3, 5, {2.24, 9.97, 10.91, 12.29, 14.22, 15.72, 17.59, 19.12, 22.17, 24.73, 27.02, 30.94, 37.32, 40.02, 45.42, 48.68},
     {-48.53, -45.73, -39.76, -36.96, -30.84, -26.57, -24.82, -22.12, -19.11, -17.04, -15.29, -13.25, -12.08, -10.8,
      -9.53, -2.51}},
};

TEST_F(TransmitPowerTest, SweepReportsEachModulesLevelsAndTheSuppliesReachThem)
{
    for (const Module& m : kModules) {
        SCOPED_TRACE(testing::Message() << "module " << m.module);
        KvzDriver& driver = openModule(m.generation, m.module);
        double measuredPlus[16], measuredMinus[16], expectedPlus[16], expectedMinus[16];
        int settle = 0;
        double tolerance = 0;
        driver.readPowerValues(measuredPlus, measuredMinus, expectedPlus, expectedMinus, &settle, &tolerance);
        EXPECT_EQ(settle, 200);
        EXPECT_EQ(tolerance, 5.0);
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_EQ(expectedPlus[i], m.plus[i]) << i;
            EXPECT_EQ(expectedMinus[i], m.minus[15 - i]) << i;
            // Module 3's supplies take no commands from the driver.
            if (m.module != 3) {
                EXPECT_NEAR(measuredPlus[i], m.plus[i], 0.3) << i;
                EXPECT_NEAR(measuredMinus[i], m.minus[15 - i], 0.3) << i;
            }
        }
        // Module 3 steps by two and halves: the last level is 15 again.
        EXPECT_EQ(access(driver).levelIndices(), std::make_pair(15, 0));
        const Steps s = steps(board->trace());
        EXPECT_EQ(std::count(s.begin(), s.end(), "wait 200000"), 16);
        unplug(driver);
    }
}

TEST_F(TransmitPowerTest, LevelIndicesAreClampedAndHalvedOnModuleThree)
{
    struct Case {
        int module;
        int plus, minus;
        int plusIndex, minusIndex;
    };
    const Case cases[] = {
        {3, 31, -1, 15, 15}, {3, 7, 7, 3, 12}, {3, -5, 40, 0, 0}, {1, 20, -4, 15, 15}, {1, -1, 16, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.module << ": " << c.plus << ", " << c.minus);
        KvzDriver& driver = openModule(2, c.module);
        EXPECT_TRUE(driver.setPower(c.plus, c.minus, false, false, false));
        EXPECT_EQ(access(driver).levelIndices(), std::make_pair(c.plusIndex, c.minusIndex));
        // Module 3's supplies are not driven by level commands.
        if (c.module == 3) {
            EXPECT_TRUE(board->trace().empty());
        }
        unplug(driver);
    }
}

TEST_F(TransmitPowerTest, SupplyCommandsPerModule)
{
    // Module 1: command 1, then both levels in two clocked words; 18 V is
    // above the threshold 9 (command 2), -7 V not (command 5).
    KvzDriver& first = openModule(2, 1);
    EXPECT_TRUE(first.setPower(9, 3, false, false, false));
    const Steps levels = write(5, 0xE) + kClock + write(5, 0x33) + kClock;
    EXPECT_EQ(steps(board->trace()),
              kPowerBegin1 + write(5, 6) + kClock + kPowerEnd1 + kPowerBegin1 + levels + kPowerEnd1 + kPowerBegin1 + levels + kPowerEnd1);
    EXPECT_EQ(board->supplies().plusIndex(), 9);
    EXPECT_EQ(board->supplies().minusIndex(), 12);
    unplug(first);

    // Module 2: 47 V above 9 goes by command 2, -6 V by command 5 (value
    // OR 0x10).
    KvzDriver& second = openModule(3, 2);
    EXPECT_TRUE(second.setPower(20, -4, false, false, false));
    const Steps reset = pulsed(2, 0) + pulsed(2, 1)
                        + repeat(15, Steps{"r2=2", "r1=0", "r1=80", "r4=0"} + pulsed(2, 3));
    EXPECT_EQ(steps(board->trace()),
              kPowerBegin3 + Steps{"dev 1.0"} + reset + kPowerEnd3                                          // command 1
                  + kPowerBegin3 + Steps{"dev 1.0"} + pulsed(2, 0) + pulsed(3, 15) + pulsed(2, 8) + kPowerEnd3     // 2
                  + kPowerBegin3 + Steps{"dev 1.0"} + pulsed(2, 0) + pulsed(3, 0x1F) + pulsed(2, 16) + kPowerEnd3); // 5
    EXPECT_EQ(board->supplies().plusIndex(), 15);
    EXPECT_EQ(board->supplies().minusIndex(), 15);
    // 6 V is not above 9 either: command 3, value OR 0x10.
    board->clearTrace();
    EXPECT_TRUE(second.setPower(0, 15, false, false, false));
    const Steps s = steps(board->trace());
    const Steps low = kPowerBegin3 + Steps{"dev 1.0"} + pulsed(2, 0) + pulsed(3, 0x10) + pulsed(2, 8) + kPowerEnd3;
    ASSERT_GT(s.size(), 2 * low.size());
    EXPECT_EQ(Steps(s.end() - static_cast<std::ptrdiff_t>(2 * low.size()), s.end() - static_cast<std::ptrdiff_t>(low.size())),
              low);
    // -47 V is above 9 in magnitude: command 4, the index without 0x10.
    const Steps highMinus = kPowerBegin3 + Steps{"dev 1.0"} + pulsed(2, 0) + pulsed(3, 0) + pulsed(2, 16) + kPowerEnd3;
    EXPECT_EQ(Steps(s.end() - static_cast<std::ptrdiff_t>(highMinus.size()), s.end()), highMinus);
    EXPECT_EQ(board->supplies().plusIndex(), 0);
    EXPECT_EQ(board->supplies().minusIndex(), 0);
    unplug(second);

    // Module 4: 2.5 V above 2 goes by commands 7 (8 with the fast relay)
    // and 2; negative index 8, -2.5 V, also above 2 in magnitude, by
    // commands 9 (10 with the fast relay) and 4.
    for (bool fast : {false, true}) {
        KvzDriver& fourth = openModule(3, 4);
        EXPECT_TRUE(fourth.setPower(0, 7, false, false, fast));
        const Steps plusRelay = fast ? pulsed(2, 16) + pulsed(2, 17) + pulsed(2, 18)
                                     : pulsed(2, 16) + pulsed(2, 17) + repeat(15, pulsed(2, 18) + pulsed(2, 19));
        const Steps minusRelay = fast ? pulsed(3, 0) + pulsed(3, 2) + pulsed(3, 4) : pulsed(3, 0) + pulsed(3, 2) + repeat(15, pulsed(3, 4) + pulsed(3, 6));
        EXPECT_EQ(steps(board->trace()),
                  kPowerBegin3 + Steps{"dev 1.0"} + plusRelay + kPowerEnd3                                 // 7 or 8
                      + kPowerBegin3 + serial(0xF0, 8) + kPowerEnd3                                        // 2
                      + kPowerBegin3 + Steps{"dev 1.0"} + minusRelay + kPowerEnd3                        // 9 or 10
                      + kPowerBegin3 + serial(0x80, 8) + kPowerEnd3);                                      // 4
        EXPECT_EQ(board->supplies().relayWord(), 0x80u);
        unplug(fourth);
    }
}

TEST_F(TransmitPowerTest, ModuleFiveSendsTheCodesOfEachLevel)
{
    const int plusCodes[16] = {122, 220, 225, 229, 235, 237, 240, 242, 244, 246, 249, 251, 252, 253, 254, 255};
    const int minusCodes[16] = {0, 1, 2, 3, 4, 6, 9, 11, 13, 16, 19, 22, 27, 30, 36, 175};
    KvzDriver& driver = openModule(3, 5);
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        board->clearTrace();
        EXPECT_TRUE(driver.setPower(k, k, false, false, false));
        EXPECT_EQ(board->supplies().relayWord(), static_cast<uint32_t>(plusCodes[k] | minusCodes[15 - k] << 8));
        // Two words of sixteen bits, each after its relay command.
        const Steps s = steps(board->trace());
        EXPECT_EQ(std::count(s.begin(), s.end(), "r2=1A"), 2);
    }
}

TEST_F(TransmitPowerTest, ClosedDriverRefusesPower)
{
    KvzDriver& driver = make(3);
    EXPECT_FALSE(driver.setPower(5, 5, false, false, false));
    ASSERT_FALSE(driver.getErrors(0).empty());
    EXPECT_EQ(driver.getErrors(0).back(), L"setPower failed: HW is not opened");
}

TEST_F(TransmitPowerTest, HighVoltageScales)
{
    struct Case {
        int generation, module;
        double plus, minus, within;
    };
    // One ADC count is 5 / 255 V times the scale: 39 on module 3, else 13.
    const Case cases[] = {{2, 3, 95, -95, 0.77}, {1, 3, 150, -120, 0.77}, {3, 5, 47, -47, 0.26}, {2, 1, 30, -20, 0.26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.generation << "/" << c.module);
        KvzDriver& driver = openModule(c.generation, c.module);
        board->supplies().forceOutputs(c.plus, c.minus);
        double plus = 0, minus = 0;
        driver.readHighVoltage(&plus, &minus);
        EXPECT_NEAR(plus, c.plus, c.within);
        EXPECT_NEAR(minus, c.minus, c.within);
        unplug(driver);
    }
}

TEST_F(TransmitPowerTest, AdcConversionSequences)
{
    const auto toggles = [](int n, int wait) {
        Steps s;
        for (int i = 0; i < n; ++i) {
            s = s + Steps{"r6=1", "r6=9"};
            if (wait)
                s.push_back("wait " + std::to_string(wait));
        }
        return s;
    };
    const Steps first = kPowerBegin1 + Steps{"r6=1", "wait 4000", "r6=11", "wait 4000", "r6=1", "wait 200000"}
                        + toggles(12, 4000) + Steps{"r6?"} + kPowerEnd1;
    const Steps second = kPowerBegin1 + Steps{"r6=1", "wait 1000"} + toggles(8, 0)
                         + Steps{"r6=11", "wait 1000", "r6=1", "wait 10000"} + toggles(8, 0) + Steps{"r6?"} + kPowerEnd1;
    Steps third = second;
    for (auto& step : third)
        if (step.rfind("r6", 0) == 0)
            step = step == "r6?" ? "r3?" : "r4" + step.substr(2);
    third = kPowerBegin3 + Steps{"dev 1.0"} + Steps(third.begin() + 1, third.end() - 1) + kPowerEnd3;

    const std::pair<int, Steps> cases[] = {{1, first}, {2, second}, {3, third}};
    for (const auto& [generation, expected] : cases) {
        SCOPED_TRACE(generation);
        KvzDriver& driver = openModule(generation, 1);
        driver.readAdc(9); // channel 1
        EXPECT_EQ(steps(board->trace()), expected);
        unplug(driver);
    }
}

TEST_F(TransmitPowerTest, PowerTestOnHealthyAndDeadSupplies)
{
    KvzDriver& driver = openModule(3, 5);
    EXPECT_TRUE(driver.setPower(10, 5, true, false, false));
    EXPECT_TRUE(driver.getErrors(2).empty());

    // Supplies that settle only after some conversions pass on a later attempt.
    board->supplies().setSettleReads(6);
    EXPECT_TRUE(driver.setPower(12, 3, true, false, false));

    board->supplies().setFactors(0.0, 1.0);
    board->clearTrace();
    EXPECT_FALSE(driver.setPower(10, 5, true, false, false));
    ASSERT_EQ(driver.getErrors(2).size(), 1u);
    EXPECT_EQ(driver.getErrors(2).back(), L"v5 KvzDriver::testPower - failed (+:0.00/27.02 -:-15.39/-15.29)");
    const Steps s = steps(board->trace());
    EXPECT_EQ(std::count(s.begin(), s.end(), "wait 200000"), 20);
    unplug(driver);

    KvzDriver& second = openModule(3, 2);
    board->supplies().setFactors(1.0, 0.0);
    EXPECT_FALSE(second.setPower(15, 0, true, false, false));
    ASSERT_EQ(second.getErrors(2).size(), 1u);
    EXPECT_EQ(second.getErrors(2).back().substr(0, 40), L"v2 KvzDriver::testPower - failed (+:46.9");
}

TEST_F(TransmitPowerTest, StrictModeAndTolerances)
{
    struct Case {
        int module;
        int plus, minus;
        double plusFactor, minusFactor;
        bool strict;
        bool passes;
    };
    const Case cases[] = {
        // Module 3 at 95 V: 10 % low fails, unless strict; 10 % high fails.
        {3, 31, -1, 0.9, 1.0, false, false},
        {3, 31, -1, 0.9, 1.0, true, true},
        {3, 31, -1, 1.1, 1.0, true, false},
        // Below 5 V of deviation anything passes under module 5.
        {3, 2, 30, 1.1, 1.0, false, true},
        // Module 5: 15 % at positive index 0 and negative index 15, else 5 %.
        {5, 0, 0, 1.1, 1.1, false, true},
        {5, 1, 0, 1.1, 1.0, false, false},
        {5, 0, 1, 1.0, 1.1, false, false},
        // Strict: a negative supply short of its level passes, one beyond fails.
        {5, 8, 8, 1.0, 0.85, true, true},
        {5, 8, 8, 1.0, 1.15, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.module << ": " << c.plus << ", " << c.minus << " strict " << c.strict);
        KvzDriver& driver = openModule(c.module == 3 ? 2 : 3, c.module);
        if (c.module == 3) {
            const double plus[16] = {5, 9, 19, 25, 28, 32, 36, 39, 47, 52, 55, 68, 71, 76, 87, 95};
            const double minus[16] = {-95, -87, -76, -71, -68, -56, -52, -47, -38, -36, -31, -27, -25, -19, -10, -5};
            board->supplies().forceOutputs(plus[std::clamp(c.plus / 2, 0, 15)] * c.plusFactor,
                                           minus[std::clamp(15 - c.minus / 2, 0, 15)] * c.minusFactor);
        } else {
            board->supplies().setFactors(c.plusFactor, c.minusFactor);
        }
        EXPECT_EQ(driver.setPower(c.plus, c.minus, true, c.strict, false), c.passes);
        EXPECT_EQ(driver.getErrors(2).size(), c.passes ? 0u : 1u);
        unplug(driver);
    }
}

TEST_F(TransmitPowerTest, TestParametersKeepSixteenLevels)
{
    KvzDriver& driver = make(3);
    std::vector<int> levels(20);
    for (int i = 0; i < 20; ++i)
        levels[static_cast<size_t>(i)] = i;
    EXPECT_EQ(driver.setPowerTestParams(100, 20, levels.data()), 16);
    EXPECT_EQ(driver.setPowerTestParams(100, 3, nullptr), 0);
    driver.setPowerTolerance(7.5);
    EXPECT_EQ(driver.getPowerTolerance(), 7.5);
}

TEST_F(TransmitPowerTest, VoltageStatisticsPrintSamplesAverageAndSpread)
{
    KvzDriver& driver = openModule(3, 5);
    board->supplies().forceOutputs(47, -47);
    const std::string text = capturedStdout([&] { driver.printVoltageStatistics(3.0); });
    std::string expected;
    for (int i = 0; i < 10; ++i)
        expected += "pvoltagevalue 46.90V mvoltagevalue -47.00V\n";
    expected += "***ave: avePVolt 46.90V aveMVolt -47.00V\n***sd:  SDPVolt 0.00V SDMVolt 0.00V\n\n";
    EXPECT_EQ(text, expected);
    const Steps s = steps(board->trace());
    EXPECT_EQ(std::count(s.begin(), s.end(), "wait 200000"), 9);
}

} // namespace
