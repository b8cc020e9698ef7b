/*
 * Moves calipers over a Doppler spectrum and checks the velocities, pressure gradients, ratios and
 * vector angles the tools publish, both as numbers and as formula texts. With the fixture's
 * baseline on row 200 and 0.01 m/s per row, a row gives (200 - row) x 0.01 m/s. Results appear
 * when an active caliper moves, so scaling, variables and application mode have to be set before
 * the move they should affect. The scaling is static state shared by the tools; the fixture's
 * scope member covers it for the length of a test.
 */
#include "ToolRig.h"

#include "DopplerFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kVelocity1 = 30;
constexpr int kVelocity2 = 4;
constexpr int kVectorAngle = 45;

class SpectralVelocityToolTest : public ::testing::Test {
protected:
    // The baseline on row 200 at 0.01 m/s per row.
    SpectralVelocityToolTest() { CDopplerScaling::SetBaselineStartPos(200); }

    // Gives an empty text both for a missing result and for one that holds no calculation, so a
    // comparison with a formula fails cleanly instead of dereferencing null.
    static std::wstring formula(const ToolRig& rig, const wchar_t* name)
    {
        const CValueVariant* value = rig.variant(name);
        return value && value->isCalc() ? value->getCalculation()->getCalculation() : L"";
    }

    // Members are constructed before the constructor body runs, so the baseline set there comes
    // after the scope's own setup.
    DopplerScalingScope scaling;
};

TEST_F(SpectralVelocityToolTest, OneCaliperGivesItsVelocityOverTheBaselineAndItsGradient)
{
    ToolRig rig(kVelocity1);
    struct Case {
        int row;
        int invert;
        double velocity;
        double gradient;
    };
    // Row 150 lies 50 rows above the baseline: 0.5 m/s, and 4 x 0.5² = 1 mmHg. Squaring drops the
    // sign, so inverting or going below the baseline keeps the gradient at 1. The last case leaves
    // -0.5 m/s for the check after the loop.
    for (const Case& c : {Case{150, 0, 0.5, 1.0}, Case{200, 0, 0, 0}, Case{150, 1, -0.5, 1.0}, Case{250, 0, -0.5, 1.0}}) {
        rig.build();
        // Set after the rebuild and before the move, because the move is what computes.
        rig.variable(mvInvert, c.invert);
        rig.move(100, c.row);
        EXPECT_NEAR(*rig.result(L"VEL", CValue::UNIT_M_S), c.velocity, 1e-6) << c.row << " " << c.invert;
        EXPECT_NEAR(*rig.result(L"PGr", CValue::UNIT_MMHG), c.gradient, 1e-6) << c.row << " " << c.invert;
    }
    // Shown in centimetres per second.
    EXPECT_NEAR(*rig.result(L"VEL", CValue::UNIT_CM_S), -50, 1e-4);
}

TEST_F(SpectralVelocityToolTest, VelocityOneIsCompleteOnlyWithoutAnActiveCaliper)
{
    ToolRig rig(kVelocity1);
    rig.trigger();
    EXPECT_EQ(rig.calipers().size(), 1u);
    EXPECT_EQ(rig.active(), -1);
    EXPECT_TRUE(rig.tool().IsComplete());
    // Placed blind, the caliper computes only once picked up and moved.
    EXPECT_FALSE(rig.result(L"VEL"));
    // With no caliper active, a further trigger picks the placed one up again instead of adding a
    // second.
    rig.trigger();
    EXPECT_EQ(rig.active(), 0);
    rig.move(50, 150);
    EXPECT_NEAR(*rig.result(L"VEL", CValue::UNIT_M_S), 0.5, 1e-6);
    rig.finish();
    EXPECT_EQ(rig.active(), -1);
}

TEST_F(SpectralVelocityToolTest, TwoCalipersGiveTheIndicesAsFormulasOverTheirOwnVelocities)
{
    ToolRig rig(kVelocity2);
    rig.move(100, 150);
    EXPECT_NEAR(*rig.result(L"PSV", CValue::UNIT_M_S), 0.5, 1e-6);
    for (const wchar_t* name : {L"EDV", L"RI", L"SD", L"PSVPG", L"EDVPG"})
        EXPECT_FALSE(rig.result(name)) << name;

    rig.trigger();
    rig.move(130, 180);
    // Row 180 is 20 rows up, 0.2 m/s. From this follow RI = (0.5 - 0.2) / 0.5 = 0.6, S/D = 0.5 /
    // 0.2 = 2.5 and the gradients 4 x 0.25 = 1 and 4 x 0.04 = 0.16.
    EXPECT_NEAR(*rig.result(L"EDV", CValue::UNIT_M_S), 0.2, 1e-6);
    EXPECT_EQ(formula(rig, L"RI"), L"abs(([T.PSV] - [T.EDV]) / [T.PSV])");
    EXPECT_EQ(formula(rig, L"SD"), L"abs([T.PSV] / [T.EDV])");
    EXPECT_EQ(formula(rig, L"PSVPG"), L"[T.PSV{m/s}]^2 * 4");
    EXPECT_EQ(formula(rig, L"EDVPG"), L"[T.EDV{m/s}]^2 * 4");
    EXPECT_NEAR(*rig.result(L"RI", CValue::UNIT_NONE), 0.6, 1e-6);
    EXPECT_NEAR(*rig.result(L"SD", CValue::UNIT_NONE), 2.5, 1e-6);
    EXPECT_NEAR(*rig.result(L"PSVPG", CValue::UNIT_MMHG), 1.0, 1e-6);
    EXPECT_NEAR(*rig.result(L"EDVPG", CValue::UNIT_MMHG), 0.16, 1e-6);

    // Caliper 0 again: a new PSV, the formulas follow.
    rig.trigger();
    // Row 100 gives 1 m/s while EDV stays at 0.2, so RI becomes 0.8.
    rig.move(100, 100);
    EXPECT_NEAR(*rig.result(L"PSV", CValue::UNIT_M_S), 1.0, 1e-6);
    EXPECT_NEAR(*rig.result(L"RI", CValue::UNIT_NONE), 0.8, 1e-6);

    // An end-diastolic velocity on the baseline leaves the S/D ratio out.
    ToolRig flat(kVelocity2);
    flat.click(100, 150);
    // Row 200 makes EDV zero. S/D would divide by it and is absent, while RI divides by PSV and
    // still gives 0.5 / 0.5 = 1.
    flat.move(130, 200);
    EXPECT_FALSE(flat.result(L"SD"));
    EXPECT_NEAR(*flat.result(L"RI", CValue::UNIT_NONE), 1.0, 1e-6);
}

TEST_F(SpectralVelocityToolTest, ApplicationSevenMakesVelocityOneAMagnitudeButNotVelocityTwo)
{
    ToolRig one(kVelocity1);
    ToolRig two(kVelocity2);
    // The settings folder is that of the rig made last.
    ApplicationCollection cardiac(two.scratch, 7);
    for (ToolRig* rig : {&one, &two}) {
        // Inverted, row 150 measures -0.5 m/s in both tools, which makes a dropped sign visible.
        rig->variable(mvInvert, 1);
        rig->move(100, 150);
    }
    EXPECT_NEAR(*one.result(L"VEL", CValue::UNIT_M_S), 0.5, 1e-6);
    EXPECT_NEAR(*two.result(L"PSV", CValue::UNIT_M_S), -0.5, 1e-6);
}

TEST_F(SpectralVelocityToolTest, VectorAngleRowsRunFromPlusToMinusHalfATurn)
{
    // 400 rows span 360 degrees, 0.9 per row: row 0 is +180, row 200 is 0 and row 400 is -180.
    CDopplerScaling::SetPWDisplayHeight(400);
    ToolRig rig(kVectorAngle);
    for (const int row : {0, 200, 400, 37, 123, 399}) {
        rig.build();
        rig.move(100, row);
        // Multiplied in single precision and widened afterwards, like the published angle. The
        // float nearest 0.9 is off by about 2e-8, which over hundreds of rows exceeds the 1e-9
        // tolerance if the product is taken in double.
        const double expected = static_cast<double>(static_cast<float>(400 - row) * static_cast<float>(360.0 / 400)) - 180;
        EXPECT_NEAR(*rig.result(L"ANGLE1", CValue::UNIT_DEG), expected, 1e-9) << row;
    }
    rig.build();
    rig.move(100, 0);
    EXPECT_NEAR(*rig.result(L"ANGLE1", CValue::UNIT_DEG), 180, 1e-9);
    EXPECT_FALSE(rig.result(L"DIFF"));
    rig.trigger();
    rig.move(120, 300);
    EXPECT_NEAR(*rig.result(L"ANGLE2", CValue::UNIT_DEG), -90, 1e-9);
    EXPECT_EQ(rig.variant(L"DIFF")->getCalculation()->getCalculation(), L"abs([T.ANGLE1] - [T.ANGLE2])");
    // The difference is not folded into half a turn: |180 - (-90)| stays 270.
    EXPECT_NEAR(*rig.result(L"DIFF", CValue::UNIT_DEG), 270, 1e-6);

    // The first angle moves on, the second stays.
    rig.trigger();
    rig.move(100, 200);
    EXPECT_NEAR(*rig.result(L"ANGLE1", CValue::UNIT_DEG), 0, 1e-9);
    EXPECT_NEAR(*rig.result(L"ANGLE2", CValue::UNIT_DEG), -90, 1e-9);
    EXPECT_NEAR(*rig.result(L"DIFF", CValue::UNIT_DEG), 90, 1e-6);
}

TEST_F(SpectralVelocityToolTest, VectorAnglesKeepTheirSignUnderApplicationFourWithoutAHeightNothing)
{
    CDopplerScaling::SetPWDisplayHeight(400);
    ToolRig rig(kVectorAngle);
    ApplicationModes vascular(rig.scratch, 4);
    // A raw pointer to a local object, so it is set back to null right after the move. The angle
    // read afterwards is the one computed while the mode was active.
    CMeasurementsApp::instance().m_activeModeVariables = &vascular.modes;
    rig.move(100, 300);
    CMeasurementsApp::instance().m_activeModeVariables = nullptr;
    EXPECT_NEAR(*rig.result(L"ANGLE1", CValue::UNIT_DEG), -90, 1e-9);

    // Without a height there are no degrees per row. The tool is rebuilt before the move so that
    // the earlier angle cannot stand in for a new one.
    CDopplerScaling::SetPWDisplayHeight(0);
    rig.build();
    rig.move(100, 300);
    EXPECT_FALSE(rig.result(L"ANGLE1"));
}

} // namespace
