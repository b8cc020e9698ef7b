/*
 * Checks the traffic between the reslice 3-D display and the volume slicer tool. Fed B frames must
 * reach the tool's volume store at the right places, and Update must turn variables and probe
 * geometry into the reslice parameters. The tool is a singleton that the display reaches only once
 * it exists, so the point at which a test calls getInstance matters.
 */
#include "SweepDisplayFixture.h"

#include "Display/CDisplayReslice3D.h"
#include "volumeslicer/CVolumeslicerTool.h"
#include "volumeslicer/ResliceDialog.h"
#include "volumeslicer/VolumeStore.h"

#include <QProgressBar>


using namespace display_test;

namespace {

class Reslice3DDisplayTest : public SweepDisplayTest<CDisplayReslice3D> {
protected:
    Reslice3DDisplayTest()
        : SweepDisplayTest({{"Frames/Volume", "integer"},
                            {"Steps/Frame", "integer"},
                            {"Reslice Angle", "integer"},
                            {"Reslice Thickness", "integer"},
                            {"Reslice Needle Origin 0", "integer"},
                            {"Reslice Needle Direction 1", "integer"},
                            {"Reslice Interp Method", "integer"}})
    {
    }
    void SetUp() override
    {
        SweepDisplayTest::SetUp();
        // Six frames make one volume here, and both tests work out their expected values from the
        // 6 and the 3.
        variables.setInt("Frames/Volume", 6);
        variables.setInt("Steps/Frame", 3);
    }
    void TearDown() override
    {
        // The singleton would otherwise carry its volume and image size into the next test, which
        // needs to start without a tool.
        CVolumeslicerTool::destroyInstance();
        SweepDisplayTest::TearDown();
    }
};

} // namespace

// The volume starts marked; the frames the display sends overwrite their
// places with the B frame before scan conversion.
TEST_F(Reslice3DDisplayTest, SendsOnlyTheInnerFramesOfEachSweepToTheTool)
{
    // The tool must exist before Update for the parameters to reach it. The wait for 100 percent
    // lets initialisation finish before the store is filled with marks.
    CVolumeslicerTool* tool = CVolumeslicerTool::getInstance();
    sweep->Update(true);
    ASSERT_TRUE(runQtUntil([&] { return tool->dialog()->form().wProgressBarInit->value() == 100; }));
    int lines = 0, samples = 0;
    sweep->GetRawDataDimensions(lines, samples);
    const std::vector<std::uint8_t> mark(static_cast<std::size_t>(lines) * samples, 0xA5);
    for (int f = 0; f < 6; ++f)
        ASSERT_TRUE(tool->store()->AddFrame(mark.data(), lines, samples, f));
    // Twelve frames are two sweeps of six. Places 0 and 5, the ends of a sweep, must still hold
    // the mark, while 1 to 4 must have lost it.
    for (short id = 0; id < 12; ++id)
        feed(id);
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(tool->store()->CopyFrame(f) == mark, f == 0 || f == 5) << f;
}

TEST_F(Reslice3DDisplayTest, FillsTheRecordFromItsVariablesAndTheProbe)
{
    setup.probe.m_motorFOV = 60000;
    setup.probe.m_motorSteps = 100;
    setup.probe.m_motorRadius = 25000;
    variables.setInt("Reslice Angle", 150);
    variables.setInt("Reslice Thickness", 5);
    variables.setInt("Reslice Needle Origin 0", 2500);
    variables.setInt("Reslice Needle Direction 1", 1);
    variables.setInt("Reslice Interp Method", 2);
    sweep->Update(false);
    int w = -1, h = -1;
    CVolumeslicerTool* tool = CVolumeslicerTool::getInstance();
    tool->GetImageSize(w, h);
    EXPECT_EQ(w, 0);  // no tool when the display updated: nothing sent
    // Now that the tool exists, this second Update delivers the 640 by 480 image size checked
    // further down.
    sweep->Update(false);
    _resliceParams p = sweep->BuildResliceParams();
    int lines = 0, samples = 0;
    sweep->GetRawDataDimensions(lines, samples);
    EXPECT_EQ(p.elementCount, setup.probe.m_numberOfElements);
    EXPECT_EQ(p.pitch, setup.probe.m_pitch);
    EXPECT_EQ(p.radius, setup.probe.m_radius);
    EXPECT_EQ(p.motorRadius, 25000);
    EXPECT_EQ(p.needleAngle, 90);
    EXPECT_EQ(p.lines, lines);
    EXPECT_EQ(p.samples, samples);
    EXPECT_EQ(p.outputHeight, 480);
    EXPECT_EQ(p.outputWidth, 640);
    EXPECT_EQ(p.depth, 0);  // "B Depth" unset: -1 / 1000
    EXPECT_EQ(p.samplingFrequency, 1250000);
    // 0.3 degrees per step, 3 steps per frame, 5 frame intervals.
    EXPECT_FLOAT_EQ(p.frameAngle, 0.9f);
    // 0.9 * 5 = 4.5 degrees, cut to a whole 4.
    EXPECT_EQ(p.sweepAngle, 4);
    // The variables hold scaled integers: 150 / 100 = 1.5 for the angle and 2500 / 1000 = 2.5 for
    // the needle origin, while the direction is taken as it is.
    EXPECT_FLOAT_EQ(p.resliceAngle, 1.5f);
    EXPECT_EQ(p.thickness, 5);
    EXPECT_FLOAT_EQ(p.needleOrigin[0], 2.5f);
    EXPECT_FLOAT_EQ(p.needleDirection[1], 1.0f);
    EXPECT_EQ(p.framesPerVolume, 6);
    EXPECT_EQ(p.lineDensity, 128);  // "B Line Density" unset, no adjustment
    EXPECT_EQ(p.interpMethod, 2);
    tool->GetImageSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);

    // Without a probe the fields derived from it become zero, and no division by its motor steps
    // may take place.
    VariableReader::m_probe = nullptr;
    p = sweep->BuildResliceParams();
    EXPECT_EQ(p.elementCount, 0);
    EXPECT_EQ(p.radius, 0);
    EXPECT_EQ(p.motorRadius, 0);
    EXPECT_EQ(p.frameAngle, 0.0f);
    EXPECT_EQ(p.sweepAngle, 0);
}
