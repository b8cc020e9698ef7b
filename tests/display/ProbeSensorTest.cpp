/*
 * Checks what a display derives from the probe's sensor word, from line timing and from missing
 * settings. SensorDisplay feeds one word at a time through UpdateTnTeeInfo and reads the result
 * back from the shared state of CStatusProbeSensor, so values from earlier words carry over within
 * a test. ClockControl replaces the performance counter where intervals matter. The remaining
 * tests cover line rate, the base region and the speckle filter defaults.
 */
#include "DisplayFixture.h"

#include "commonui/CStatusProbeSensor.h"
#include "imgchain/prmsFilterB.h"
#include "platform/PerformanceCounter.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/sysutil.h"

#include <atomic>

using namespace display_test;

namespace {

using Sensor = CStatusProbeSensor::SensorData;

// The clock source is a lambda without captures, so the time it returns has to live at namespace
// scope.
std::atomic<std::int64_t> g_now{1};

// Time as the tests set it, in the counter's nanoseconds.
class ClockControl {
public:
    ClockControl() { platform::SetPerformanceCounterSource([] { return g_now.load(); }); }
    ~ClockControl() { platform::SetPerformanceCounterSource(nullptr); }
    // The offset of 1 keeps the counter above zero even at 0 seconds.
    void at(double seconds) { g_now = 1 + static_cast<std::int64_t>(seconds * 1e9); }
};

KvzProbe sensorProbe(int id, bool sensor = true)
{
    KvzProbe probe;
    probe.m_id = id;
    probe.m_tempAngleSensor = sensor;
    return probe;
}

// A display over one frame whose extra word is the sensor word.
class SensorDisplay : public WiredDisplays {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last. The static probe pointer refers to
        // a member of this fixture, so TearDown must clear it before the fixture is destroyed.
        WiredDisplays::SetUp();
        item = CStatusProbeSensor::createInstance();
        VariableReader::m_probe = &probe;
    }
    void TearDown() override
    {
        VariableReader::m_probe = nullptr;
        item.reset();
        WiredDisplays::TearDown();
    }
    Sensor show(std::uint16_t word)
    {
        // The frame carries no image, just the word. The cast to short keeps the bits, so a word
        // with 0x8000 set travels as a negative number.
        display.m_currentFrames[0] = CineBlock::Frame{nullptr, 0, static_cast<short>(word)};
        display.UpdateTnTeeInfo();
        return CStatusProbeSensor::getState();
    }

    KvzProbe probe = sensorProbe(4);
    std::unique_ptr<IStatusItem> item;
    TestDisplay display;
};

// Reports itself as 100 µm by 250 µm per pixel.
class ScaledDisplay : public TestDisplay {
public:
    void GetMicronsPP(int& x, int& y) override
    {
        x = 100;
        y = 250;
    }
};

} // namespace

TEST_F(SensorDisplay, SensorWordsSetTheStatusItem)
{
    const double miniTemperature = sysutil::RawMiniTeeToTemperature(0x7D0);
    // The top two bits give the mux version (0x8000 >> 14 = 2), 0x1000 marks a temperature rather
    // than an angle, and the low bits hold the raw reading, 0x7D0 = 2000.
    Sensor shown = show(0x8000 | 0x1000 | 0x7D0);
    EXPECT_TRUE(shown.isSensorSupported);
    EXPECT_DOUBLE_EQ(shown.temperature, miniTemperature);
    EXPECT_EQ(shown.muxVersion, 2);
    EXPECT_FALSE(shown.errorStatus);
    EXPECT_FALSE(shown.isStaticInfo);

    // With the error bit 0x2000 set, the reading 0x123 is not taken and the previous temperature
    // stays.
    shown = show(0x8000 | 0x2000 | 0x1000 | 0x123);
    EXPECT_TRUE(shown.errorStatus);
    EXPECT_DOUBLE_EQ(shown.temperature, miniTemperature);

    // An all-zero word updates the mux version to 0 but leaves both the error and the temperature
    // from the word before.
    shown = show(0);
    EXPECT_EQ(shown.muxVersion, 0);
    EXPECT_TRUE(shown.errorStatus);
    EXPECT_DOUBLE_EQ(shown.temperature, miniTemperature);

    // The other probes use the full-size conversions; state bits pass as they are.
    probe = sensorProbe(7);
    shown = show(0xC000 | 0x1000 | 0x7D0);
    EXPECT_DOUBLE_EQ(shown.temperature, sysutil::RawTeeToTemperature(0x7D0));
    EXPECT_EQ(shown.muxVersion, 3);
    EXPECT_FALSE(shown.errorStatus);
}

TEST_F(SensorDisplay, OnlyAnglesWithinTheHalfTurnAreKeptForTheFrozenPicture)
{
    probe = sensorProbe(7);
    struct Case {
        int raw;
        bool kept;
    };
    // Without 0x1000 the low bits are an angle. The status item follows each of them, but
    // m_tnteePhase changes just for the kept ones: 4000 and 100 leave it at the angle of 2000,
    // then 1500 replaces it.
    const Case cases[] = {{2000, true}, {4000, false}, {100, false}, {1500, true}};
    double kept = 0;
    for (const Case& c : cases) {
        const double angle = sysutil::RawTnTeeToPhase(c.raw);
        const Sensor shown = show(static_cast<std::uint16_t>(0x8000 | c.raw));
        EXPECT_DOUBLE_EQ(shown.phase, angle) << c.raw;
        if (c.kept)
            kept = angle;
        EXPECT_DOUBLE_EQ(display.m_tnteePhase, kept) << c.raw;
    }
    EXPECT_DOUBLE_EQ(show(0x8000 | 2000).phase, sysutil::RawTnTeeToPhase(2000));
    probe = sensorProbe(4);
    EXPECT_DOUBLE_EQ(show(0x8000 | 2000).phase, sysutil::RawMiniTnTeeToPhase(2000));

    display.SetStaticTnTeeInfo();
    const Sensor still = CStatusProbeSensor::getState();
    EXPECT_TRUE(still.isSensorSupported);
    // The frozen picture shows a fixed temperature, not the last reading, together with the last
    // kept angle.
    EXPECT_DOUBLE_EQ(still.temperature, 28.3);
    EXPECT_DOUBLE_EQ(still.phase, display.m_tnteePhase);
    EXPECT_FALSE(still.errorStatus);
    EXPECT_EQ(still.muxVersion, 2);
    EXPECT_TRUE(still.isStaticInfo);
}

TEST_F(SensorDisplay, AProbeWithoutTheSensorClearsPresenceAndHasNoStaticPicture)
{
    // A valid reading comes first so that the next word, sent for a probe without the sensor, can
    // be seen to clear the presence flag while the old temperature stays.
    show(0x8000 | 0x1000 | 0x7D0);
    probe = sensorProbe(4, false);
    Sensor shown = show(0x8000 | 0x1000 | 0x100);
    EXPECT_FALSE(shown.isSensorSupported);
    EXPECT_DOUBLE_EQ(shown.temperature, sysutil::RawMiniTeeToTemperature(0x7D0));
    display.SetStaticTnTeeInfo();
    EXPECT_FALSE(CStatusProbeSensor::getState().isStaticInfo);

    // A null probe is handled like one without the sensor.
    VariableReader::m_probe = nullptr;
    EXPECT_FALSE(show(0x8000 | 0x1000 | 0x100).isSensorSupported);
}

TEST_F(SensorDisplay, TheTemperatureIsLoggedAtMostEveryThirtySeconds)
{
    ClockControl clock;
    const auto lines = LogLineCapture::during([&] {
        // Init starts the interval at 100 s. The word at 110 comes too early, 130 is exactly 30 s
        // on and is logged as 2001 (0x7D1), 140 is 10 s after that log, and 160 is logged as 2003.
        clock.at(100);
        display.Init();
        clock.at(110);
        show(0x9000 | 0x7D0);
        clock.at(130);
        show(0x9000 | 0x7D1);
        clock.at(140);
        show(0x9000 | 0x7D2);
        clock.at(160);
        show(0x9000 | 0x7D3);
    });
    const auto logged = linesWith(lines, L"TnTEE Temperature:");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find(L"TnTEE Temperature: 2001"), std::wstring::npos);
    EXPECT_NE(logged[1].find(L"TnTEE Temperature: 2003"), std::wstring::npos);
}

TEST_F(WiredDisplays, LineRateFromLineDurationStampsOrSweeps)
{
    ClockControl clock;
    CineRing ring(30);
    for (short i = 0; i < 20; ++i)
        ring.write(i);
    TestDisplay display;
    display.AddCineBlock(kB, &ring.block);
    display.m_lineDuration = 200;
    display.m_clientRect = CRect(0, 0, 400, 300);

    // B mode keeps no stamps.
    modes.setMode(0);
    clock.at(1);
    display.RecordDrawLineTime();
    display.ComputeRealtimeLR();
    clock.at(3);
    display.RecordDrawLineTime();
    display.ComputeRealtimeLR();
    // No stamps exist, so the rate comes from the line duration: 1,000,000 / 200 = 5000.
    EXPECT_DOUBLE_EQ(display.GetLineRate(), 5000.0);

    // Anatomical M wraps but does not stamp lines.
    modes.setMode(17);
    display.RecordDrawLineTime();
    EXPECT_DOUBLE_EQ(display.GetLineRate(), 5000.0);

    modes.setMode(3);
    clock.at(5);
    display.RecordDrawLineTime();
    clock.at(7);
    display.RecordDrawLineTime();
    // The stamps lie 2 s apart, and a rate of 10 over that time makes 20 lines, as many as the
    // ring holds frames.
    EXPECT_DOUBLE_EQ(display.GetLineRate(), 10.0);

    modes.setMode(1);
    clock.at(8);
    display.ComputeRealtimeLR();
    clock.at(10);
    display.ComputeRealtimeLR();
    // Here the two calls mark the ends of a sweep: 400 columns of the client rectangle in 2 s give
    // 200.
    EXPECT_DOUBLE_EQ(display.GetLineRate(), 200.0);
}

TEST_F(WiredDisplays, TheBaseRegionIsTheWholeDisplay)
{
    DisplayVariables variables;
    variables.setRect(10, 20, 50, 60);
    modes.setMode(17);
    DisplayInfo described = info("M 1", DISPLAY_M);
    described.m_name = L"Anatomical";
    ScaledDisplay display;
    display.Create(described, &variables.assigned, nullptr);
    // The vector starts with three entries to show that GetRegions resizes it to the single region
    // it returns.
    std::vector<SRegion> regions(3);
    ASSERT_EQ(display.GetRegions(regions), 1);
    ASSERT_EQ(regions.size(), 1u);
    const SRegion& region = regions[0];
    EXPECT_EQ(region.displayType, DISPLAY_M);
    EXPECT_EQ(region.imagingMode, 17);
    EXPECT_EQ(region.name, L"Anatomical");
    EXPECT_EQ(region.pixelRect, CRect(10, 20, 50, 60));
    EXPECT_DOUBLE_EQ(region.deltaX.getValue(), 100);
    EXPECT_EQ(region.deltaX.getUnit(), CValue::UNIT_UM);
    EXPECT_DOUBLE_EQ(region.deltaY.getValue(), 250);
    EXPECT_EQ(region.flag, 0);
}

TEST(SpeckleSettingsTest, SettingsWithoutVariablesTakeTheirDefaults)
{
    prmsFilterB filter;
    // These values differ from the defaults beforehand, so the comparison fails if
    // PopulateASRVariables leaves them untouched.
    filter.m_asrWeight = 9;
    filter.m_seedSlope = 9;
    TestDisplay display;
    display.PopulateASRVariables(filter);
    prmsFilterB expected;
    expected.m_newAsrTensorSigma = 3;
    expected.m_newAsrTensorSize = 7;
    expected.m_newAsrIndex = 1;
    expected.m_newAsrDecX = 1;
    expected.m_newAsrDecY = 1;
    // Copying this field from the result takes it out of the comparison.
    expected.m_rfDrawLine = filter.m_rfDrawLine;
    EXPECT_EQ(filter, expected);
}
