/*
 * Checks what the lumbo setters and lumboCycleParam do beyond storing a value: refitting the image
 * rectangle, clamping positions, moving the extension angle, setting the filter and refusing bad
 * input. The fixture installs parameters, gives them start values and then ranges, and sets the
 * probe's element count in the shared LumboState. Its tests change a parameter through the C
 * interface and read the effects back through the getters, while modes->set writes a variable
 * directly to arrange a state. The last test runs without the fixture and expects failure.
 */
#include "LumboFixture.h"

#include "lumbo/LumboState.h"
#include "lumbo/lumbo.h"
#include "sysutil/RangeInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

extern "C" int lumboSettersCompileAsC(void);

namespace {

using lumbo_test::LumboTest;

std::vector<int> sides(const LumboRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// The sides start at -1, which no expected rectangle here contains, so a read that writes nothing
// cannot pass for a result. EXPECT is used since gtest's ASSERT macros need a function returning
// void.
LumboRect imageRect()
{
    LumboRect rect{-1, -1, -1, -1};
    EXPECT_EQ(lumboGetParamR("b-image rect", &rect), 1);
    return rect;
}

// The 32 bytes must hold the text and its zero; a longer text is cut and the getter answers 0,
// which fails the expectation.
std::string text(const char* name)
{
    char buffer[32] = {};
    EXPECT_EQ(lumboGetParamS(name, buffer, sizeof buffer), 1);
    return buffer;
}

// The imaging parameters with special handling, without a sequencer, on a
// 128-element probe; depth 40 mm at 40 MHz and 1540 m/s.
class ParameterChangeTest : public LumboTest {
protected:
    void SetUp() override
    {
        modes = &installModes(std::string(lumbo_test::kParameterOfEachType) + R"(
  <variable id="b-sampl freq" type="integer"/>
  <variable id="soundvelocity" type="integer"/>
  <variable id="sector" type="integer"/>
  <variable id="b-extension angle" type="integer"/>
  <variable id="m-mline pos" type="integer"/>
  <variable id="m-mline depth" type="integer"/>
  <variable id="pw-gate pos" type="integer"/>
  <variable id="pw-gate depth" type="integer"/>
  <variable id="pw-gate size" type="integer"/>
  <variable id="mru filtering" type="string"/>
  <variable id="b-filter type" type="integer"/>
)");
        modes->set("b-depth", 40);
        modes->set("b-sampl freq", 40000000);
        modes->set("soundvelocity", 1540);
        // Stored as given: the 95 samples from 5 to 100 are no multiple of 8 and the top is not 0,
        // so a refit, or its absence, shows when the rectangle is read back.
        modes->set("b-image rect", URect(1, 5, 127, 100));
        modes->set("sector", 100);
        modes->set("pw-gate size", 2000);
        modes->set("mru filtering", std::wstring(L"off"));
        ranges("b-depth", {{L"20", L"120", L"10"}});
        ranges("b-sampl freq", {{L"10000000", L"40000000", L"10000000"}});
        ranges("b-extension angle", {{L"0", L"30", L"10"}});
        ranges("mru filtering", {{L"off", L"", L""}, {L"low", L"", L""}, {L"high", L"", L""}});
        lumbo::LumboState::Get().currentProbe.m_numberOfElements = 128;
    }

    void ranges(const char* name, const std::vector<RangeInfo>& list)
    {
        CVariableBase* variable = modes->FindVariable(name, true);
        ASSERT_NE(variable, nullptr) << name;
        variable->LoadRanges(list);
    }

    lumbo_test::ModeVariables* modes = nullptr;
};

TEST_F(ParameterChangeTest, DepthFitsTheImageRectangleToWholeBlocksOfSamples)
{
    // 40 mm at 19.25 microns a sample: 2077.9 samples, stored as 2072.
    ASSERT_EQ(lumboSetParamI("b-depth", 40), 1);
    // 2077 whole samples make 259 blocks of 8, which is 2072. Left and right stay, while the top
    // moves from 5 to 0.
    EXPECT_EQ(sides(imageRect()), std::vector<int>({1, 0, 127, 2072}));

    // Without a speed of sound the standard 1540 m/s holds; 60 mm: 3116.9.
    modes->set("soundvelocity", 0);
    ASSERT_EQ(lumboCycleParam("b-depth", 1, 0), 1) << "50 to 60 mm";
    EXPECT_EQ(lumboGetParam("b-depth"), 50);
    ASSERT_EQ(lumboCycleParam("b-depth", 1, 0), 1);
    EXPECT_EQ(lumboGetParam("b-depth"), 60);
    EXPECT_EQ(sides(imageRect()), std::vector<int>({1, 0, 127, 3112}));
}

TEST_F(ParameterChangeTest, WithoutASamplingFrequencyTheRectangleStays)
{
    // An empty list and a value of 0 leave no frequency to derive a sample's length from, so both
    // the setter and the cycle answer 0 and the rectangle keeps even its top of 5.
    ranges("b-sampl freq", {});
    modes->set("b-sampl freq", 0);
    EXPECT_EQ(lumboSetParamI("b-depth", 50), 0);
    EXPECT_EQ(lumboCycleParam("b-depth", 1, 0), 0);
    EXPECT_EQ(sides(imageRect()), std::vector<int>({1, 5, 127, 100}));
}

TEST_F(ParameterChangeTest, SamplingFrequencyStepsWithoutWrappingAndRefitsTheDepth)
{
    // At the top of its range: wrap or not, it stays, the rectangle refitted.
    ASSERT_EQ(lumboCycleParam("b-sampl freq", 1, 1), 1);
    EXPECT_EQ(lumboGetParam("b-sampl freq"), 40000000);
    EXPECT_EQ(sides(imageRect()), std::vector<int>({1, 0, 127, 2072}));
    // 30 MHz: 25.67 microns a sample, 1558.4 samples.
    ASSERT_EQ(lumboCycleParam("b-sampl freq", 0, 1), 1);
    EXPECT_EQ(lumboGetParam("b-sampl freq"), 30000000);
    EXPECT_EQ(sides(imageRect()), std::vector<int>({1, 0, 127, 1552}));
    // Two steps reach 10 MHz and the other three must stay there. With wrapping, the sequence 20,
    // 10, 40, 30, 20 would end at 20 MHz.
    for (int i = 0; i < 5; ++i)
        lumboCycleParam("b-sampl freq", 0, 1);
    EXPECT_EQ(lumboGetParam("b-sampl freq"), 10000000) << "no wrap at the bottom either";
}

TEST_F(ParameterChangeTest, SectorCentresItsShareOfTheElements)
{
    modes->set("b-extension angle", 20);
    ASSERT_EQ(lumboSetParamI("sector", 50), 1);
    EXPECT_EQ(lumboGetParam("b-extension angle"), 10) << "one step down";
    // 50 percent of 128 elements is 64 lines; the 64 left over are split evenly, so the image runs
    // from 32 to 95.
    EXPECT_EQ(sides(imageRect()), std::vector<int>({32, 5, 95, 100})) << "64 lines, top and bottom kept";

    // Above 100 percent the extension angle widens the image instead.
    ASSERT_EQ(lumboSetParamI("sector", 110), 1);
    EXPECT_EQ(lumboGetParam("b-extension angle"), 20);
    EXPECT_EQ(sides(imageRect()), std::vector<int>({32, 5, 95, 100}));

    // The angle goes up although the percentage goes down: what counts is that the new value, 109,
    // is above 100, not the direction of the change.
    ASSERT_EQ(lumboCycleParam("sector", 0, 0), 1) << "110 to 109 percent, no ranges";
    EXPECT_EQ(lumboGetParam("b-extension angle"), 30);

    // Without a probe there are no elements to fit the lines to.
    lumbo::LumboState::Get().currentProbe.m_numberOfElements = 0;
    EXPECT_EQ(lumboSetParamI("sector", 50), 0);
    EXPECT_EQ(sides(imageRect()), std::vector<int>({32, 5, 95, 100}));
}

TEST_F(ParameterChangeTest, LinePositionsStayOnTheProbeAndGatesWithinTheDepth)
{
    // Depth 40 mm is 40000 microns; the gate is 2000 long.
    const struct {
        const char* name;
        int value;
        int stored;
    } cases[] = {
        {"m-mline pos", 500, 127},       {"m-mline pos", -5, 0},         {"pw-gate pos", 64, 64},
        {"pw-gate pos", 128, 127},       {"pw-gate depth", 39000, 38000}, {"pw-gate depth", 10000, 10000},
        {"pw-gate depth", -3, 0},        {"m-mline depth", INT_MAX, 38000}, {"m-mline depth", 38000, 38000},
    };
    for (const auto& c : cases) {
        // A value out of reach is moved to the nearest limit and still answers 1, whereas a
        // b-depth outside its range is refused with 0.
        EXPECT_EQ(lumboSetParamI(c.name, c.value), 1) << c.name << " " << c.value;
        EXPECT_EQ(lumboGetParam(c.name), c.stored) << c.name << " " << c.value;
    }
}

TEST_F(ParameterChangeTest, RefusedValuesChangeNothing)
{
    EXPECT_EQ(lumboSetParamI("b-depth", 500), 0) << "outside its range";
    EXPECT_EQ(lumboGetParam("b-depth"), 40);
    EXPECT_EQ(sides(imageRect()), std::vector<int>({1, 5, 127, 100}));
    EXPECT_EQ(lumboSetParamS("mru filtering", "medium"), 0) << "not in its list";
    EXPECT_EQ(text("mru filtering"), "off");

    EXPECT_EQ(lumboSetParamI("b map", 3), 0) << "a text";
    EXPECT_EQ(lumboSetParamS("b-depth", "50"), 0) << "a number";
    EXPECT_EQ(lumboSetParamR("origin", 0, 0, 1, 1), 0) << "a point";
    EXPECT_EQ(lumboSetParamI("no such", 1), 0);
    EXPECT_EQ(lumboSetParamI(nullptr, 1), 0);
    EXPECT_EQ(lumboSetParamS("b map", nullptr), 0);
    EXPECT_EQ(lumboSetParamA("b focus boundaries", nullptr, 2), 0);
    EXPECT_EQ(lumboSetParamA("b focus boundaries", nullptr, -1), 0);
    EXPECT_EQ(lumboCycleParam("no such", 1, 1), 0);
    EXPECT_EQ(lumboCycleParam("b map", 1, 1), 1) << "a list without entries stays";
}

// The processing takes an image's samples in blocks of 8: a rectangle given
// whole is rounded down to them, as a depth change rounds; one outside the
// probe or deeper than the deepest depth (120 mm, 6233.8 samples) is refused.
TEST_F(ParameterChangeTest, ImageRectangleTakesWholeBlocksWithinTheProbeAndTheDepths)
{
    struct Case {
        std::vector<int> given; // left, top, right, bottom
        std::vector<int> stored; // empty: refused
    };
    // From 4 to 2077 are 2073 samples, or 259 whole blocks, so the bottom becomes 4 + 2072 = 2076.
    // The deepest bottom is 6232, which is 779 blocks; 6240 is one block too many. From 100 to 104
    // is less than one block, which would leave an empty image and is refused like the reversed
    // sides.
    const Case cases[] = {
        {{0, 0, 127, 2077}, {0, 0, 127, 2072}},
        {{10, 4, 117, 2077}, {10, 4, 117, 2076}},
        {{0, 0, 127, 6232}, {0, 0, 127, 6232}},
        {{0, 0, 127, 6240}, {}},
        {{0, 0, 127, INT_MAX}, {}},
        {{0, 0, 128, 2072}, {}},
        {{-1, 0, 127, 2072}, {}},
        {{0, -8, 127, 2072}, {}},
        {{50, 0, 49, 2072}, {}},
        {{0, 100, 127, 104}, {}},
        {{0, 100, 127, 90}, {}},
    };
    for (const Case& c : cases) {
        // Written afresh for each case, so that a refused rectangle can be told from one stored by
        // the case before.
        modes->set("b-image rect", URect(1, 5, 127, 100));
        const auto& g = c.given;
        EXPECT_EQ(lumboSetParamR("b-image rect", g[0], g[1], g[2], g[3]), c.stored.empty() ? 0 : 1) << g[3];
        EXPECT_EQ(sides(imageRect()), c.stored.empty() ? std::vector<int>({1, 5, 127, 100}) : c.stored) << g[3];
    }
}

TEST_F(ParameterChangeTest, ValuesOfEachTypeReachTheirVariables)
{
    ASSERT_EQ(lumboSetParamS("b map", "Map7"), 1);
    EXPECT_EQ(text("b map"), "Map7");
    ASSERT_EQ(lumboSetParamP("origin", 3, -4), 1);
    LumboPoint point{};
    ASSERT_EQ(lumboGetParamP("origin", &point), 1);
    EXPECT_EQ(std::vector<int>({point.x, point.y}), std::vector<int>({3, -4}));
    ASSERT_EQ(lumboSetParamC("b analog tgc", 1, 2, 3, 4), 1);
    int curve[4] = {};
    ASSERT_EQ(lumboGetParamC("b analog tgc", curve), 1);
    EXPECT_EQ(std::vector<int>(curve, curve + 4), std::vector<int>({1, 2, 3, 4}));
    ASSERT_EQ(lumboSetParamGC("b gains", 0, 1, 2, 3, 4, 5, 6, 7), 1);
    int gains[8] = {};
    ASSERT_EQ(lumboGetParamGC("b gains", gains), 1);
    EXPECT_EQ(std::vector<int>(gains, gains + 8), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));

    const int boundaries[] = {10, 20, 30, 40};
    ASSERT_EQ(lumboSetParamA("b focus boundaries", boundaries, 3), 1);
    int values[4] = {};
    // count goes in as the room in values and comes back as the number of entries, so it is set
    // again before the next read.
    int count = 4;
    ASSERT_EQ(lumboGetParamA("b focus boundaries", values, &count), 1);
    EXPECT_EQ(std::vector<int>(values, values + count), std::vector<int>({10, 20, 30}));
    ASSERT_EQ(lumboSetParamA("b focus boundaries", nullptr, 0), 1);
    count = 4;
    ASSERT_EQ(lumboGetParamA("b focus boundaries", values, &count), 1);
    EXPECT_EQ(count, 0);

    ASSERT_EQ(lumboSetParamR("b-image rect", 2, 3, 4, 19), 1);
    EXPECT_EQ(sides(imageRect()), std::vector<int>({2, 3, 4, 19}));
}

TEST_F(ParameterChangeTest, ListsStepThroughTheirEntriesAndMruFilteringSetsTheFilter)
{
    ASSERT_EQ(lumboCycleParam("mru filtering", 0, 0), 1);
    EXPECT_EQ(text("mru filtering"), "off") << "no wrap below the first";
    EXPECT_EQ(lumboGetParam("b-filter type"), 1);

    modes->set("b-filter type", 0);
    ASSERT_EQ(lumboCycleParam("mru filtering", 0, 1), 1);
    EXPECT_EQ(text("mru filtering"), "high");
    ASSERT_EQ(lumboCycleParam("mru filtering", 1, 1), 1);
    EXPECT_EQ(text("mru filtering"), "off");
    EXPECT_EQ(lumboGetParam("b-filter type"), 1);

    modes->set("b-filter type", 0);
    // An integer is accepted for this text, which has a list, unlike b map above; the filter type
    // is set this way too.
    EXPECT_EQ(lumboSetParamI("mru filtering", 2), 1);
    EXPECT_EQ(lumboGetParam("b-filter type"), 1);

    // Any other integer steps by one without ranges.
    ASSERT_EQ(lumboCycleParam("pw-gate size", 1, 0), 1);
    EXPECT_EQ(lumboGetParam("pw-gate size"), 2001);
}

// TEST instead of TEST_F keeps the fixture from installing any modes, so even values accepted
// elsewhere, such as a depth of 40, answer 0.
TEST(ParameterChangeWithoutStartUp, SettersFail)
{
    EXPECT_EQ(lumboSettersCompileAsC(), 1) << "declared as C sees them";
    const int values[] = {1};
    EXPECT_EQ(lumboSetParamI("b-depth", 40), 0);
    EXPECT_EQ(lumboSetParamS("b map", "Map1"), 0);
    EXPECT_EQ(lumboSetParamR("b-image rect", 0, 0, 1, 1), 0);
    EXPECT_EQ(lumboSetParamA("b focus boundaries", values, 1), 0);
    EXPECT_EQ(lumboCycleParam("b-depth", 1, 0), 0);
    EXPECT_EQ(lumboCycleParam("b-sampl freq", 1, 0), 0);
}

} // namespace
