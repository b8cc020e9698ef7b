/*
 * Drives the hip angle tool with pointer moves and triggers and compares its angles, lengths and
 * hip type with values worked out from the same pixels. Six points make three lines in a fixed
 * order, Base, Incl and Roof; (A) is the angle of the second to the base and (B) that of the
 * third. The hip type follows from these two angles, whether they are measured, stored or given
 * straight to Classify.
 */
#include "ToolRig.h"

#include "Measurements/CHipAngle.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kHip = 11;

void HipPlace(ToolRig& rig, const std::vector<UPoint>& points)
{
    // A trigger comes between two moves and none after the last, so six points take five triggers.
    // Four points leave the third line missing.
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            rig.trigger();
        rig.move(points[i].x, points[i].y);
    }
}

// The angle between the lines through the pixel pairs, 0° to 90°.
double LineAngle(UPoint a, UPoint b, UPoint c, UPoint d)
{
    // The sign is dropped and an angle above 90 is folded, because a line has no direction: 120
    // becomes 60.
    const double ux = b.x - a.x, uy = b.y - a.y, wx = d.x - c.x, wy = d.y - c.y;
    const double degrees = std::abs(std::atan2(ux * wy - uy * wx, ux * wx + uy * wy)) * 180.0 / M_PI;
    return degrees > 90 ? 180 - degrees : degrees;
}

// A caliper pair along a line at the given angle to the base direction.
std::pair<UPoint, UPoint> Along(UPoint from, double baseRadians, double degrees, double length)
{
    // Rounding to whole pixels turns the line slightly, by less than 0.4° at length 120. The test
    // therefore expects the angle of the rounded pixels and holds the nominal one only to 0.5°.
    const double t = baseRadians + degrees * M_PI / 180.0;
    return {from, UPoint(from.x + static_cast<int>(std::lround(length * std::cos(t))),
                         from.y + static_cast<int>(std::lround(length * std::sin(t))))};
}

TEST(HipAngleToolTest, AnglesAndLengthsFromTheCaliperPixels)
{
    const UPoint b0(50, 300), b1(350, 250);
    const double base = std::atan2(b1.y - b0.y, b1.x - b0.x);
    // A roof line at 120° checks that the tool folds its angle as well.
    for (const double roof : {41.2, 120.0}) {
        ToolRig rig(kHip);
        const auto incl = Along(UPoint(200, 275), base, 63.5, 150);
        const auto beta = Along(UPoint(220, 272), base, roof, 120);
        HipPlace(rig, {b0, b1, incl.first, incl.second, beta.first, beta.second});
        const double alpha = LineAngle(b0, b1, incl.first, incl.second);
        const double betaAngle = LineAngle(b0, b1, beta.first, beta.second);
        EXPECT_NEAR(alpha, 63.5, 0.5);
        EXPECT_NEAR(betaAngle, roof > 90 ? 180 - roof : roof, 0.5);
        EXPECT_NEAR(rig.result(L"(A)", CValue::UNIT_DEG).value_or(-1), alpha, 1e-4);
        EXPECT_NEAR(rig.result(L"(B)", CValue::UNIT_DEG).value_or(-1), betaAngle, 1e-4);
        auto length = [](UPoint p, UPoint q) { return std::hypot(q.x - p.x, q.y - p.y) * 100.0; };
        EXPECT_NEAR(rig.result(L"Base").value_or(-1), length(b0, b1), 0.5);
        EXPECT_NEAR(rig.result(L"Incl").value_or(-1), length(incl.first, incl.second), 0.5);
        EXPECT_NEAR(rig.result(L"Roof").value_or(-1), length(beta.first, beta.second), 0.5);
        // Calipers 3 and 5 are the second ends of the Incl and Roof lines.
        EXPECT_EQ(rig.tool().GetCalipers()[3].GetText(), L"α");
        EXPECT_EQ(rig.tool().GetCalipers()[5].GetText(), L"β");
        EXPECT_TRUE(rig.tool().hasProperty());
        const auto properties = rig.tool().getProperties();
        ASSERT_EQ(properties.size(), 1u);
        EXPECT_EQ(properties[0].name, CString(L"Graf"));
        // α about 63.5: β 41.2 is type Ia, a β folded to 60 type Ib.
        EXPECT_EQ(properties[0].value, CString(roof < 90 ? L"Ia" : L"Ib"));
        EXPECT_EQ(properties[0].kind, 3);
    }
}

TEST(HipAngleToolTest, ClassificationAtItsBoundaries)
{
    struct Case {
        double alpha;
        double beta;
        const wchar_t* value; // empty: no type
        int kind;
        std::vector<const wchar_t*> options;
    };
    for (const Case& c : std::vector<Case>{
             {60, 55, L"Ia", 3, {}},
             {60, 55.5, L"Ib", 3, {}},
             {60, 0, L"Ia-b", 2, {L"Ia-b", L"Ia", L"Ib"}},
             {59.9, 30, L"IIa-b", 2, {L"IIa-b", L"IIa", L"IIb"}},
             {50, 0, L"IIa-b", 2, {L"IIa-b", L"IIa", L"IIb"}},
             {43, 77, L"IIc", 3, {}},
             {43, 77.1, L"IId", 3, {}},
             {43, 0, L"IIc-d", 2, {L"IIc-d", L"IIc", L"IId"}},
             {42.9, 80, L"III-IV", 2, {L"III-IV", L"III", L"IV"}},
             {-1, 50, L"", 3, {}},
         }) {
        const mmtproperty::MmtProperty property = CHipAngle::Classify(c.alpha, c.beta);
        EXPECT_EQ(property.value, CString(c.value)) << c.alpha << " " << c.beta;
        EXPECT_EQ(property.kind, c.kind) << c.alpha << " " << c.beta;
        // This must stop the test on a mismatch, since the loop below indexes by the expected
        // count.
        ASSERT_EQ(property.options.size(), c.options.size()) << c.alpha;
        for (std::size_t i = 0; i < c.options.size(); ++i)
            EXPECT_EQ(property.options[i], CString(c.options[i]));
    }
}

// No point is placed, so the types come from the passed values alone: α 44 is in the c-d range and
// β 80 is above 77, hence IId. Without β the choice stays open, and without α there is no
// property.
TEST(HipAngleToolTest, PropertiesOfStoredValues)
{
    ToolRig rig(kHip);
    using Values = std::set<std::pair<std::wstring, CValue>>;
    const auto one = rig.tool().getProperties(Values{{L"(A)", CValue(44.0f, CValue::UNIT_DEG)},
                                                     {L"(B)", CValue(80.0f, CValue::UNIT_DEG)},
                                                     {L"Base", CValue(900.0f, CValue::UNIT_UM)}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].value, CString(L"IId"));
    const auto noBeta = rig.tool().getProperties(Values{{L"(A)", CValue(44.0f, CValue::UNIT_DEG)}});
    ASSERT_EQ(noBeta.size(), 1u);
    EXPECT_EQ(noBeta[0].value, CString(L"IIc-d"));
    EXPECT_TRUE(rig.tool().getProperties(Values{{L"(B)", CValue(44.0f, CValue::UNIT_DEG)}}).empty());
    EXPECT_TRUE(rig.tool().getProperties(Values{}).empty());
}

TEST(HipAngleToolTest, MissingLinesWithdrawTheirResults)
{
    ToolRig rig(kHip);
    HipPlace(rig, {{100, 100}, {200, 100}, {150, 100}, {150, 40}});
    EXPECT_NEAR(rig.result(L"(A)", CValue::UNIT_DEG).value_or(-1), 90.0, 1e-4);
    EXPECT_FALSE(rig.result(L"(B)"));
    EXPECT_FALSE(rig.result(L"Roof"));
    EXPECT_FALSE(rig.tool().hasProperty());
    EXPECT_TRUE(rig.tool().getProperties().empty());

    // A base line of no length leaves neither angle nor hip type.
    ToolRig flat(kHip);
    // All three lines are placed, so hasProperty is true although the list is empty; the one does
    // not promise the other. The length 0 is still a result.
    HipPlace(flat, {{100, 100}, {100, 100}, {150, 100}, {150, 40}, {160, 100}, {190, 40}});
    EXPECT_NEAR(flat.result(L"Base").value_or(-1), 0.0, 1e-6);
    EXPECT_FALSE(flat.result(L"(A)"));
    EXPECT_FALSE(flat.result(L"(B)"));
    EXPECT_TRUE(flat.tool().hasProperty());
    EXPECT_TRUE(flat.tool().getProperties().empty());
}

TEST(HipAngleToolTest, HipLinesAreDrawnEvenWithMeasurementLinesOff)
{
    ToolRig rig(kHip);
    sysutil::WriteProfileInt(L"Settings\\Measurements", L"DrawLines", 0);
    rig.build();
    HipPlace(rig, {{20, 50}, {180, 50}});
    // The setting is stored outside the rig, so it is put back for the tests that follow.
    sysutil::WriteProfileInt(L"Settings\\Measurements", L"DrawLines", 1);
    DrawingProbe probe(200, 100, RGB(0, 0, 0));
    rig.tool().Draw(&probe.dc, false);
    // The middle of the base line, 80 pixels from either end, so a mark here comes from the line
    // and not from a caliper end.
    EXPECT_TRUE(probe.drawn(100, 50));
}

} // namespace
