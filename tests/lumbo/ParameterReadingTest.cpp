/*
 * Checks how the lumbo getters hand values back through the C interface: by return value, through
 * out-parameters and into buffers of a given size. The fixture stores known values of several
 * types, and its tests compare what the getters answer for right names, wrong types, unknown names
 * and short buffers. The last test calls them without the fixture's modes and expects failure.
 */
#include "LumboFixture.h"

#include "lumbo/LumboState.h"
#include "lumbo/lumbo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using lumbo_test::LumboTest;

class ParameterReadingTest : public LumboTest {
protected:
    void SetUp() override
    {
        modes = &installModes(lumbo_test::kParameterOfEachType);
        modes->set("b-depth", 40);
        modes->set("b map", std::wstring(L"Map12"));
        modes->set("b-image rect", URect(1, 0, 127, 2072));
        modes->set("origin", UPoint(5, -6));
        modes->set("b analog tgc", UCurve(10, 20, 30, 40));
        UGainCurve gains;
        for (int i = 0; i < UGainCurve::kPointCount; ++i)
            gains.points[static_cast<std::size_t>(i)] = i * 10;
        modes->set("b gains", gains);
        modes->set("b focus boundaries", std::vector<int>{100, 200, 300});
    }

    lumbo_test::ModeVariables* modes = nullptr;
};

TEST_F(ParameterReadingTest, ValuesOfEachTypeReachTheCaller)
{
    EXPECT_EQ(lumboGetParam("b-depth"), 40);
    // -1 stands for an unknown name and for a wrong type alike; lumboGetParamI reports success
    // separately and still writes -1 on failure.
    EXPECT_EQ(lumboGetParam("no such"), -1);
    EXPECT_EQ(lumboGetParam("b map"), -1) << "not an integer";
    int value = 0;
    EXPECT_EQ(lumboGetParamI("no such", &value), 0);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(lumboGetParamI("b-depth", &value), 1);
    EXPECT_EQ(value, 40);

    int type = 99;
    ASSERT_EQ(lumboGetParamType("b-image rect", &type), 1);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(lumboGetParamType("no such", &type), 0);
    EXPECT_EQ(type, -1);

    LumboRect rect{};
    ASSERT_EQ(lumboGetParamR("b-image rect", &rect), 1);
    EXPECT_EQ(std::vector<int>({rect.left, rect.top, rect.right, rect.bottom}), std::vector<int>({1, 0, 127, 2072}));
    EXPECT_EQ(lumboGetParamR("origin", &rect), 0) << "not a rectangle";
    LumboPoint point{};
    ASSERT_EQ(lumboGetParamP("origin", &point), 1);
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, -6);
    int curve[4] = {};
    ASSERT_EQ(lumboGetParamC("b analog tgc", curve), 1);
    EXPECT_EQ(std::vector<int>(curve, curve + 4), std::vector<int>({10, 20, 30, 40}));
    int gains[8] = {};
    ASSERT_EQ(lumboGetParamGC("b gains", gains), 1);
    EXPECT_EQ(gains[7], 70);
    int minimum = 0, maximum = 0;
    EXPECT_EQ(lumboGetParamMinMax("b-depth", &minimum, &maximum), 0) << "no ranges";
}

TEST_F(ParameterReadingTest, ArraysReportTheirLengthWhenTheBufferIsTooSmall)
{
    int values[3] = {-1, -1, -1};
    // count carries the room in and the length out: 2 is too few for three entries, so nothing is
    // copied, but the 3 that comes back is enough for the second call.
    int count = 2;
    EXPECT_EQ(lumboGetParamA("b focus boundaries", values, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(values[0], -1) << "nothing copied";
    count = 3;
    ASSERT_EQ(lumboGetParamA("b focus boundaries", values, &count), 1);
    EXPECT_EQ(std::vector<int>(values, values + 3), std::vector<int>({100, 200, 300}));
    count = 3;
    EXPECT_EQ(lumboGetParamA("no such", values, &count), 0);
    EXPECT_EQ(count, -1);
}

// A text that fills the buffer is cut and still terminated.
TEST_F(ParameterReadingTest, TextsAreAlwaysTerminated)
{
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // Map12 needs 6 bytes with its zero. Given 5, the getter writes four characters and the zero
    // and answers 0, while the # at index 5 shows that writing stopped in time.
    ASSERT_EQ(lumboGetParamS("b map", buffer, 6), 1);
    EXPECT_STREQ(buffer, "Map12");
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(lumboGetParamS("b map", buffer, 5), 0);
    EXPECT_STREQ(buffer, "Map1");
    EXPECT_EQ(buffer[5], '#') << "nothing past the buffer";
    // An unknown name counts as success here and gives an empty text, unlike the integer getters,
    // which answer -1 or 0.
    ASSERT_EQ(lumboGetParamS("no such", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ParameterReadingTest, PseudoParametersAndTheListBeforeAMode)
{
    for (const char* name : {"lumbo-blines", "lumbo-bsamples", "lumbo-rflines", "lumbo-rfsamples", "lumbo-colorlines",
                             "lumbo-colorsamples", "lumbo-vpos", "lumbo-vneg"})
        EXPECT_EQ(lumboGetParam(name), 0) << name;

    // Each entry keeps its line break, so the second one is 7 characters long and needs 8 bytes.
    // Indices start at 0, which makes 1 the last of two.
    lumbo::LumboState::Get().parameters = {"b-depth\n", "sector\n"};
    EXPECT_EQ(lumboGetNumParams(), 2);
    char buffer[16];
    ASSERT_EQ(lumboGetListParam(buffer, sizeof buffer, 1), 1);
    EXPECT_STREQ(buffer, "sector\n");
    EXPECT_EQ(lumboGetListParam(buffer, sizeof buffer, 2), 0) << "the count is past the list";
    EXPECT_EQ(lumboGetListParam(buffer, 7, 1), 0) << "no room for the zero";
}

// Without the start-up even a pseudo parameter answers -1 instead of the 0 it gives before a mode,
// and the text buffer keeps its old content.
TEST(ParameterReadingWithoutStartUp, AnswersFail)
{
    char buffer[4] = "abc";
    int type = 7;
    EXPECT_EQ(lumboGetParam("b-depth"), -1);
    EXPECT_EQ(lumboGetParam("lumbo-blines"), -1);
    EXPECT_EQ(lumboGetParamS("b-depth", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(lumboGetParamType("b-depth", &type), 0);
    EXPECT_EQ(lumboGetNumParams(), 0);
}

} // namespace
