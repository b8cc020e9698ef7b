#include "StatusItemFixture.h"

#include "commonui/CStatusProbeSensor.h"
#include "foundation/KvzTString.h"

namespace {

using Reading = CStatusProbeSensor::SensorData;

Reading reading(double temperature, double phase = 45.0)
{
    Reading data;
    data.isSensorSupported = true;
    data.muxVersion = 2;
    data.temperature = temperature;
    data.phase = phase;
    return data;
}

class ProbeTemperature : public StatusItems {
protected:
    ProbeTemperature()
    {
        KvzTString::loadStringTable(scratch.write("strings.txt", "status.probesensor.maxtemp=Probe too hot\n"
                                                                 "status.probesensor.mintemp=Probe sensor fault\n"));
    }
    ~ProbeTemperature() override { KvzTString::unloadStringTable(); }

    // Draws the reading into a 200 by 30 status bar.
    int show(const Reading& data)
    {
        CStatusProbeSensor::setState(data);
        return draw(*item, target, CRect(0, 0, 200, 30));
    }
    // Whether a pixel of that colour lies in [x0, x1).
    bool has(QRgb colour, int x0 = 0, int x1 = 200) const
    {
        for (int y = 0; y < 30; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(target, x, y) == colour)
                    return true;
        return false;
    }

    IStatusItem* item = &add<CStatusProbeSensor>();
    Gdiplus::Bitmap target{200, 30};
};

constexpr QRgb kLight = 0xFFE7EBF6;
constexpr QRgb kHotRed = 0xFFE70000;
constexpr QRgb kMessage = 0xFFFF0000;
constexpr QRgb kGaugeOutline = 0xFFB4B496;

// The low-side colour, computed as the item computes it.
QRgb lowSide(double temperature)
{
    return qRgb(static_cast<int>((1 - (20.0 - temperature) / 20.0) * 200) & 0xFF, 250, 246);
}

} // namespace

TEST_F(ProbeTemperature, TemperatureColourMessageAndWidth)
{
    const struct {
        double temperature;
        QRgb colour;
        int width;
        bool gauge;
    } cases[] = {
        {37.0, kLight, 102, true},
        {41.0, kHotRed, 102, true},
        {41.5, kHotRed, 200, false},
        {19.9, lowSide(19.9), 102, true},
        {15.0, lowSide(15.0), 102, true},
        {14.9, lowSide(14.9), 200, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(reading(c.temperature)), c.width) << c.temperature;
        EXPECT_TRUE(has(c.colour, 146, 200)) << c.temperature;
        EXPECT_EQ(has(kGaugeOutline), c.gauge) << c.temperature;
        EXPECT_EQ(has(kMessage, 0, 146), !c.gauge) << c.temperature;
    }
}

TEST_F(ProbeTemperature, ErrorStatusShowsTheMessageWithoutGauge)
{
    Reading data = reading(30.0);
    data.errorStatus = true;
    EXPECT_EQ(show(data), 200);
    EXPECT_TRUE(has(kMessage, 0, 146));
    EXPECT_FALSE(has(kGaugeOutline));
}

TEST_F(ProbeTemperature, GaugeWedgeFollowsThePhase)
{
    // The half disc's centre is at (122, 19.5); the wedge runs from the
    // angle down to the left end.
    EXPECT_EQ(show(reading(30.0, 90.0)), 102);
    EXPECT_TRUE(has(kLight, 98, 146));
    EXPECT_EQ(qAlpha(at(target, 104, 28)), 100);
    EXPECT_EQ(qAlpha(at(target, 140, 28)), 0);
    show(reading(30.0, 0.0));
    EXPECT_EQ(qAlpha(at(target, 104, 28)), 0);
    EXPECT_TRUE(has(kGaugeOutline));
}

TEST_F(ProbeTemperature, InvalidReadingsDrawNothing)
{
    Reading data = reading(30.0);
    data.muxVersion = 1;
    EXPECT_EQ(show(data), 0);
    EXPECT_TRUE(item->isVisible());
    EXPECT_FALSE(has(kLight));
    data.isSensorSupported = false;
    data.muxVersion = 2;
    EXPECT_EQ(show(data), 0);
    EXPECT_FALSE(item->isVisible());
}

TEST_F(ProbeTemperature, OnlyAChangedReadingAsksForARedraw)
{
    Reading data = reading(30.0);
    CStatusProbeSensor::setState(data);
    EXPECT_EQ(redraws, 1);
    CStatusProbeSensor::setState(data);
    EXPECT_EQ(redraws, 1);
    data.isStaticInfo = true;
    CStatusProbeSensor::setState(data);
    EXPECT_EQ(redraws, 2);
    EXPECT_TRUE(CStatusProbeSensor::getState().isStaticInfo);
}

TEST_F(ProbeTemperature, LimitsComeFromTheProfile)
{
    EXPECT_DOUBLE_EQ(CStatusProbeSensor::getTemperatureHighThreshold(), 41.0);
    sysutil::WriteProfileStringW(L"Settings", L"TeeTempHighThresh", L"39.5 C");
    sysutil::WriteProfileStringW(L"Settings", L"TeeTempLowThresh", L"cold");
    EXPECT_DOUBLE_EQ(CStatusProbeSensor::getTemperatureHighThreshold(), 39.5);
    EXPECT_DOUBLE_EQ(CStatusProbeSensor::getTemperatureLowThreshold(), 0.0);
    // A new item reads them: 40 is now above the high limit.
    CStatusFactory::destroyInstance();
    item = &add<CStatusProbeSensor>();
    EXPECT_EQ(show(reading(40.0)), 200);
}

TEST(ProbeTemperatureWithoutItem, GivesTheDefaultReading)
{
    CStatusProbeSensor::setState(reading(30.0));
    const Reading data = CStatusProbeSensor::getState();
    EXPECT_DOUBLE_EQ(data.temperature, -1.0);
    EXPECT_DOUBLE_EQ(data.phase, -1.0);
    EXPECT_FALSE(data.isSensorSupported);
}
