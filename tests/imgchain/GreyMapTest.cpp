#include "imgchain/GammaMap.h"
#include "imgchain/GrayMap.h"
#include "imgchain/LogCompression.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
std::vector<int> entries(const std::uint8_t* map)
{
    return std::vector<int>(map, map + 256);
}

std::vector<int> forward(int gamma, int brightness, int contrast, int center, bool invert = false)
{
    GammaMap map;
    map.Init(gamma, brightness, contrast, center, invert);
    return entries(map.GetMap());
}

std::vector<int> reverse(int gamma, int brightness, int contrast, int center, bool invert = false)
{
    GammaMap map;
    map.InitReverse(gamma, brightness, contrast, center, invert);
    return entries(map.GetMap());
}

std::vector<int> identity()
{
    return entries(GammaMap().GetMap());
}
} // namespace

TEST(GammaMap, NeutralSettingsGiveTheIdentityForEveryCentre)
{
    for (int center = -5; center <= 300; ++center) {
        EXPECT_EQ(forward(100, 0, 0, center), identity()) << center;
        EXPECT_EQ(reverse(100, 0, 0, center), identity()) << center;
    }
}

TEST(GammaMap, FullContrastIsAStepAtTheMiddle)
{
    const std::vector<int> map = forward(100, 0, 127, 0);
    for (int j = 0; j < 256; ++j)
        EXPECT_EQ(map[j], j <= 127 ? 0 : 255) << j;
}

TEST(GammaMap, InvertSwaps127PairsAndLeavesTheMiddleTwo)
{
    const std::vector<int> map = forward(100, 0, 0, 0, true);
    for (int j = 0; j < 256; ++j)
        EXPECT_EQ(map[j], j == 127 || j == 128 ? j : 255 - j) << j;
    const std::vector<int> reversed = reverse(100, 0, 0, 0, true);
    EXPECT_EQ(reversed, map);
}

TEST(GammaMap, GammaCurvesForwardReverseAndUnrounded)
{
    // Gamma 200 with the centre at 0: the forward curve is 256 * sqrt(j / 256),
    // the reverse one 255 - 256 * sqrt((255 - j) / 256).
    const std::vector<int> up = forward(200, 0, 0, 0);
    EXPECT_EQ(up[0], 0);
    EXPECT_EQ(up[1], 16);
    EXPECT_EQ(up[2], 23);
    EXPECT_EQ(up[64], 128);
    EXPECT_EQ(up[255], 255); // 255.5 clamped before rounding

    double curve[256];
    GammaMap::Init(200, 0, 0, 0, false, curve);
    EXPECT_DOUBLE_EQ(curve[2], 16 * std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(curve[255], 255.0);
    GammaMap::Init(200, 0, 0, 0, true, curve);
    EXPECT_DOUBLE_EQ(curve[253], 16 * std::sqrt(2.0));

    const std::vector<int> down = reverse(200, 0, 0, 0);
    EXPECT_EQ(down[0], 0);
    EXPECT_EQ(down[191], 127);
    EXPECT_EQ(down[239], 191);
    EXPECT_EQ(down[255], 255);
}

TEST(GammaMap, ArgumentsAreClampedIntoTheirRanges)
{
    EXPECT_EQ(forward(0, 0, 0, 60), forward(1, 0, 0, 60));
    EXPECT_EQ(forward(-50, 300, 0, 60), forward(1, 127, 0, 60));
    EXPECT_EQ(forward(900, -300, -200, 60), forward(500, -127, -127, 60));
    EXPECT_EQ(reverse(900, 0, 400, 999), reverse(500, 0, 127, 255));
    // Negative contrast narrows the output range.
    const std::vector<int> soft = forward(100, 0, -100, 0);
    EXPECT_EQ(soft[0], 100);
    EXPECT_EQ(soft[255], 155);
}

TEST(GammaMap, ExportedDefaultsAndApply)
{
    EXPECT_EQ(GammaMap::DefaultGamma, 100);
    EXPECT_EQ(GammaMap::DefaultBrightness, 0);
    EXPECT_EQ(GammaMap::DefaultContrast, 0);
    EXPECT_EQ(GammaMap::DefaultCenter, 0);
    EXPECT_EQ(GammaMap::DefaultSaturation, 0);
    EXPECT_EQ(GammaMap::DefaultHue, 0);

    GammaMap map;
    map.Init(100, 0, 0, 0, true);
    std::vector<std::uint8_t> data{0, 1, 2, 127, 128, 200, 254, 255, 9};
    const std::vector<std::uint8_t> before = data;
    EXPECT_FALSE(map.Apply(nullptr, 4));
    EXPECT_FALSE(map.Apply(data.data(), 0));
    EXPECT_FALSE(map.Apply(data.data(), -3));
    EXPECT_EQ(data, before);
    EXPECT_TRUE(map.Apply(data.data(), int(data.size())));
    EXPECT_EQ(data, (std::vector<std::uint8_t>{255, 254, 253, 127, 128, 55, 1, 0, 246}));
}

TEST(GrayMap, LogRampBetweenNoiseAndSaturation)
{
    GrayMap map;
    map.InitLog(100, 100, 200); // saturation at the noise level becomes noise + 1
    const std::vector<int> raised = entries(map.GetMap());
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(raised[i], i <= 200 ? 0 : 255) << i;

    map.InitLog(100, 100, 0);
    EXPECT_EQ(map.GetMap()[0], 0);
    EXPECT_EQ(map.GetMap()[50], 127);
    EXPECT_EQ(map.GetMap()[99], 252);
    EXPECT_EQ(map.GetMap()[100], 255);

    // A gamma of 0 or below must not feed an infinite power into the bytes.
    map.InitLog(0, 100, 10);
    EXPECT_EQ(map.GetMap()[50], 0);
    map.InitLog(-100, 100, 10);
    EXPECT_EQ(map.GetMap()[50], 255);

    // Levels at the ends of the int range neither overflow nor wrap.
    map.InitLog(100, 5, INT_MAX);
    EXPECT_EQ(map.GetMap()[255], 0);
    map.InitLog(100, INT_MAX, INT_MIN);
    EXPECT_EQ(map.GetMap()[0], 127);
    map.InitLogPivot(100, 5, INT_MAX, 200);
    EXPECT_EQ(map.GetMap()[255], 0);
}

TEST(GrayMap, PivotRampContinuesAboveSaturation)
{
    GrayMap map;
    // Exponent 1 / (100 / 200 + 1); the ramp ends at 0.99^(2/3) * 200 = 198.66.
    map.InitLogPivot(100, 100, 0, 200);
    const std::vector<int> m = entries(map.GetMap());
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[99], 198);
    EXPECT_EQ(m[100], 198);
    EXPECT_EQ(m[101], 199);
    EXPECT_EQ(m[156], 254);
    EXPECT_EQ(m[157], 255);
    EXPECT_EQ(m[255], 255);

    std::vector<std::uint8_t> data{0, 99, 101, 200};
    EXPECT_FALSE(map.Apply(nullptr, 4));
    EXPECT_FALSE(map.Apply(data.data(), 0));
    EXPECT_TRUE(map.Apply(data.data(), 4));
    EXPECT_EQ(data, (std::vector<std::uint8_t>{0, 198, 199, 255}));
}

namespace
{
prmsLogComp logParams(int reject, int range)
{
    prmsLogComp p;
    p.m_rejectLevel = reject;
    p.m_dynRange1 = range;
    return p;
}
} // namespace

TEST(LogCompression, TableEntries)
{
    EXPECT_EQ(LogCompression::GetTableSize(), 32767);
    struct Case
    {
        int reject, range, index, entry;
    };
    const Case cases[] = {
        {0, 90, 0, 0},        {0, 90, 32766, 255}, // 20 log10(32767) = 90.3 saturates
        {0, 90, 9, 56},       {-9, 90, 0, 25},     // 20 / 90 * 255 and 9 / 90 * 255
        {30, 60, 30, 0},      {30, 60, 99, 42},    // at and above the reject level
        {0, 0, 0, 0},         {0, 0, 1, 255},      // no range: a step at the reject level
        {40, -10, 99, 0},     {40, -10, 100, 255}, // 20 log10(100) = 40 is not above it
        {0, 0, 32766, 255},
    };
    for (const Case& c : cases) {
        LogCompression log;
        EXPECT_EQ(log.GetTable(), nullptr);
        log.SetLogCompParams(logParams(c.reject, c.range));
        log.Calculate();
        ASSERT_NE(log.GetTable(), nullptr);
        EXPECT_EQ(log.GetTable()[c.index], c.entry) << c.reject << " " << c.range << " " << c.index;
    }
}

TEST(LogCompression, RebuildsOnlyWhenParametersChanged)
{
    LogCompression log;
    log.SetLogCompParams(logParams(0, 90));
    log.Calculate();
    // Scribble on the table to see whether a Calculate rebuilds it.
    auto* table = const_cast<std::uint8_t*>(log.GetTable());
    table[100] = 7;

    log.SetLogCompParams(logParams(0, 90));
    log.Calculate();
    EXPECT_EQ(log.GetTable()[100], 7);

    prmsLogComp pivotOnly = logParams(0, 90);
    pivotOnly.m_outputPivot = 3;
    log.SetLogCompParams(pivotOnly);
    log.Calculate();
    EXPECT_EQ(log.GetTable()[100], 113); // 20 log10(101) / 90 * 255

    table = const_cast<std::uint8_t*>(log.GetTable());
    table[100] = 7;
    const LogCompression copy = log;
    EXPECT_EQ(copy.GetTable()[100], 7);
    EXPECT_NE(copy.GetTable(), log.GetTable());
    log.ForceAllCalcs();
    log.Calculate();
    EXPECT_EQ(log.GetTable()[100], 113);

    prmsLogComp out;
    log.GetLogCompParams(out);
    EXPECT_EQ(out, pivotOnly);
}
