/*
 * Exercises the zone that draws and moves a Doppler or M gate over an image. Tests drive one zone
 * through DoAction codes, PlaceLine and Update, then check the zone's getters, the variables it
 * writes, the commands it posts or the pixels it draws. Gate size and correction angle live in the
 * mode set, while line position and gate start belong to the zone's entry; a changed variable
 * reaches the zone's getters with the next Update. The linear setup has samples of 500 um and an
 * image from sample 10 to 73, from which the expected sample counts follow.
 */
#include "ImageZoneFixture.h"

#include "Zones/CZoneSampleVolume.h"
#include "commonui/CDopplerScaling.h"
#include "platform/gui/CursorClip.h"
#include "platform/gui/CursorPosition.h"
#include "platformgui/DrawingProbe.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zones_test::FeedbackConsumer;
using zones_test::imageVariables;
using zones_test::ImageZoneTest;
using zones_test::zoneEntry;

namespace {

// A main window that keeps the commands posted to it.
class CommandWindow : public CWnd {
public:
    // Holds the WPARAM of each command in order of arrival; that value is the action code the zone
    // asks the main window to carry out.
    std::vector<WPARAM> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only the zone's own command is kept and answered here. Everything else must go on to
        // CWnd, or the window would lose its normal handling of creation and destruction.
        if (message == CZoneSampleVolume::kMainWindowCommand) {
            commands.push_back(wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Keeps one zone on entry 0. The geometry used by at() is the one that sampleVolume() installs, so
// at() gives useful pixels only after that call.
class SampleVolumeZoneTest : public ImageZoneTest {
protected:
    void TearDown() override
    {
        // The vessel angle is static in CDopplerScaling and outlives the zone. Without the reset,
        // the 60000 published by the correction test would still be there for the next test.
        CDopplerScaling::SetPWVesselAngle(0);
        ImageZoneTest::TearDown();
    }
    // A gate of 4000 um (8 samples of 500 um) at 10000 um on element 96.
    CZoneSampleVolume* sampleVolume(const char* type = "Sample Volume Doppler", int mode = 3,
                                    const GeometrySetup& setup = linearSetup())
    {
        // The ranges matter as much as the values: one size action moves the gate by 500 um and
        // one angle action by 2000, which is 2 degrees. The entry loaded below reaches both
        // variables through aliases, so the tests read and change them in the mode set.
        rangedModes(R"(<variable id="SV Size" type="integer"/>
<variable id="Correction angle" type="integer"/>
)",
                    R"(<variable id="SV Size" value="4000"><range start="1000" stop="40000" step="500"/></variable>
<variable id="Correction angle" value="0"><range start="-80000" stop="80000" step="2000"/></variable>
)");
        load(zoneEntry(std::string(R"(id="s" name="Gate" type=")") + type + R"(" container="0")",
                       imageVariables(alias("SV Size") + alias("Correction angle") + R"x(<variable id="Line position" type="integer" value="96"/>
<variable id="Line angle" type="integer" value="0"/>
<variable id="SV Start" type="integer" value="10000"/>
<variable id="Virtual Gates" type="integer" value="0"/>
<variable id="Virtual Gate Start" type="integer" value="0"/>
<variable id="Virtual Gate Spacing" type="integer" value="0"/>
<variable id="Focus Depth" type="integer" value="30000"/>
<variable id="B RF Decimation" type="integer" value="1"/>
<variable id="Image Flip" type="integer" value="0"/>
<variable id="Mode Update" type="integer" value="1"/>
<variable id="Sector" type="integer" value="100"/>
<variable id="SDUV Lines" type="integer" value="-1"/>
<variable id="SDUV Spacing" type="integer" value="-1"/>
)x")),
             {{SOURCE_IMAGING, &modes}});
        // Geometry and mode are in place before the zone is made, so its first full Update already
        // works with them. The gate then covers samples 20 to 28: 10000 / 500 and 8 more.
        useGeometry(0, setup);
        setMode(mode);
        auto* zone = make<CZoneSampleVolume>(0);
        zone->Update(true);
        return zone;
    }
    // A failed ASSERT leaves only this helper. The calling test runs on with the failure recorded,
    // so later failures in it may be mere consequences.
    void setMode(int mode) { ASSERT_TRUE(modes.SetModeID(imagingMode(mode))) << mode; }
    CPoint at(int position, int sample)
    {
        const UPoint p = sysutil::GetPixelCoordinates(position, sample, geometry.origin, geometry.scale,
                                                      geometry.samplingFrequency, 0, geometry.sector,
                                                      &geometry.probe, 1540, 0, geometry.width, geometry.height, 0);
        return CPoint(p.x, p.y);
    }
};

} // namespace

TEST_F(SampleVolumeZoneTest, TheGateIsQuantisedToTheClock)
{
    // 2000 um at 20 MHz: 51 samples of 38.5 um, 2 periods each: 52.
    EXPECT_EQ(CZoneSampleVolume::QuantiseGate(51, 40000000, 20000000, 4), 52);
    // 40 MHz over 1.54 MHz is about 26 periods a sample, so 8 samples are already a multiple of 4
    // periods and the count stays as it is.
    EXPECT_EQ(CZoneSampleVolume::QuantiseGate(8, 40000000, 1540000, 4), 8);
    // A sample shorter than a clock period keeps its count.
    EXPECT_EQ(CZoneSampleVolume::QuantiseGate(51, 40000000, 50000000, 4), 51);
    // A clock of 0 gives no period to round to, and the count comes back unchanged.
    EXPECT_EQ(CZoneSampleVolume::QuantiseGate(51, 0, 20000000, 2), 51);
    CZoneSampleVolume* zone = sampleVolume();
    // The image is made 4000 samples deep because the samples get much shorter here. In the usual
    // 63 samples the gate would be cut to the image, and the rounding could not be seen.
    setRectVar(0, "B image rectangle", CRect(24, 0, 168, 4000));
    setInt(0, "B Sampling freq", 20000000);
    VariableChangeSet changed;
    ASSERT_TRUE(modes.FindIntVariable("SV Size")->SetValue(2000, changed));
    zone->Update(false);
    // 1540 m/s at 20 MHz makes 38.5 um a sample, and 2000 / 38.5 is 51 whole samples. These are
    // 102 periods, which become 104 in groups of 4, so 52 samples.
    EXPECT_EQ(zone->GetGateSamples(), 52);
    setInt(0, "B Sampling freq", 50000000);
    zone->Update(false);
    EXPECT_EQ(zone->GetGateSamples(), 129); // 2000 / 15.4, as it is
}

TEST_F(SampleVolumeZoneTest, TheCorrectionToggleCyclesAndReachesTheDopplerScaling)
{
    CZoneSampleVolume* zone = sampleVolume();
    // The toggle starts from 0 and returns to it after three steps, so the next call below gives
    // 60000 again.
    for (const int expected : {60000, -60000, 0}) {
        zone->DoAction(4, 0);
        EXPECT_EQ(modeInt("Correction angle"), expected);
    }
    zone->DoAction(4, 0);
    // The action changes only the variable that is read above; the static scaling and the label
    // are checked after an Update.
    zone->Update(false);
    EXPECT_EQ(CDopplerScaling::GetPWVesselAngle(), 60000);
    EXPECT_EQ(zone->LabelText(), L"60\u00b0\n4.0mm");
    zone->DoAction(2, 0);
    EXPECT_EQ(modeInt("Correction angle"), 62000);
    // Not in vector Doppler.
    setMode(19);
    // In this mode neither the toggle nor the step down may touch the angle, so the 62000 from
    // before must survive both calls.
    zone->DoAction(4, 0);
    zone->DoAction(3, 0);
    EXPECT_EQ(modeInt("Correction angle"), 62000);
}

TEST_F(SampleVolumeZoneTest, ZoomMStopsAtTheImageDepth)
{
    // 73 samples of 500 um: 36500 um deep; the gate from 20000 um.
    CZoneSampleVolume* zone = sampleVolume("Sample Volume M", 1);
    setInt(0, "SV Start", 20000);
    VariableChangeSet changed;
    ASSERT_TRUE(modes.FindIntVariable("SV Size")->SetValue(16000, changed));
    zone->Update(true);
    zone->DoAction(5, 0); // 36000 below 36500: one step of 500
    EXPECT_EQ(modeInt("SV Size"), 16500);
    zone->Update(false);
    // The gate now ends at 20000 + 16500 = 36500, exactly the image depth. The limit is exclusive:
    // a gate that touches the bottom no longer grows, though it can still shrink.
    zone->DoAction(5, 0); // 36500 reaches it
    EXPECT_EQ(modeInt("SV Size"), 16500);
    zone->DoAction(6, 0);
    EXPECT_EQ(modeInt("SV Size"), 16000);
}

TEST_F(SampleVolumeZoneTest, AGateStaysInsideTheImageAndDragsTheColourBox)
{
    CZoneSampleVolume* zone = sampleVolume();
    MouseCapture::Initialize(CRect(), eInputTouch);
    EXPECT_EQ(zone->GetGateSamples(), 8);
    // Sample 90 lies below the image. The whole gate has to fit, so its start stops 8 samples
    // above the end at 73, not at the last sample.
    zone->PlaceLine(at(100, 90));
    EXPECT_EQ(zone->GetGateStart(), 73 - 8);
    zone->PlaceLine(at(185, 40));
    EXPECT_EQ(zone->GetLinePosition(), 167);
    // In colour, within 5 of the box's edge the box follows, never past the image.
    setMode(2);
    setRectVar(0, "Color image rectangle", CRect(40, 20, 80, 44));
    zone->Update(false);
    zone->PlaceLine(at(78, 30));
    const int line = zone->GetLinePosition();
    // Guards the next check: above 75 the line is within 5 of the box's right edge at 80, so the
    // box must have moved. The exact line depends on how the pixel was rounded.
    ASSERT_GT(line, 75);
    // The box keeps its width of 40 and its rows. A line at 78, for example, moves it from 40..80
    // to 43..83.
    EXPECT_EQ(rectOf(0, "Color image rectangle"), CRect(line + 5 - 40, 20, line + 5, 44));
    // The line stops at 167, and 5 more would put the box's edge at 172, outside the image. The
    // edge is held at 167 instead.
    zone->PlaceLine(at(185, 30));
    EXPECT_EQ(rectOf(0, "Color image rectangle").right, 167);
}

TEST_F(SampleVolumeZoneTest, PushingAgainstTheLeftEdgeSteersUpToTheSectorLimit)
{
    CZoneSampleVolume* zone = sampleVolume("Sample Volume Doppler", 3, phasedSetup());
    // The sector must be below 100 for this test: the limit grows with the part of the sector left
    // unused, and with the 100 from the setup it would be 0.
    setInt(0, "Sector", 60);
    setInt(0, "Probe extension angle", 90000);
    zone->Update(false);
    for (int i = 0; i < 3; ++i)
        zone->PlaceLine(toClient(zone, POINT{0, 40}));
    // Three placements at the left edge add up to 3000, so each one steers by 1000. The B image
    // and the colour image are steered together.
    EXPECT_EQ(intOf(0, "B deviation angle"), 3000);
    EXPECT_EQ(intOf(0, "Color deviation angle"), 3000);
    // At 1000 a time, 43 placements in all would reach 43000, so this run is long enough to hit
    // the limit of 36000 and stay there.
    for (int i = 0; i < 40; ++i)
        zone->PlaceLine(toClient(zone, POINT{0, 40}));
    EXPECT_EQ(intOf(0, "B deviation angle"), 36000); // 90000 * (100 - 60) / 100
}

TEST_F(SampleVolumeZoneTest, DirectDopplerPostsToTheMainWindowInstead)
{
    CommandWindow main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"host", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
    // Written before the zone is made, so the setting is there whenever the zone reads it.
    sysutil::WriteProfileInt(L"Settings", L"DirectDoppler", 1);
    CZoneSampleVolume* zone = sampleVolume();
    setBool(0, "Shown", false);
    zone->Update(true);
    AfxSetMainWnd(&main);
    zone->DoAction(11, 0);
    // The command is posted, not sent, so it arrives only once messages are processed; checking
    // straight after DoAction would be too early.
    EXPECT_TRUE(runQtUntil([&] { return !main.commands.empty(); }));
    // The host is put back before the ASSERT below, which can leave the test early. The
    // application would otherwise keep a pointer to a local window that is gone.
    AfxSetMainWnd(&host);
    ASSERT_EQ(main.commands.size(), 1u);
    EXPECT_EQ(main.commands[0], WPARAM(11));
    EXPECT_FALSE(zone->IsWindowVisible());
}

TEST_F(SampleVolumeZoneTest, ActivationShowsLocksAndPublishesAndDeactivationParksTheCursor)
{
    FeedbackConsumer feedback;
    feedback.listen(ActionStateInfo(L"Gate", ActionStateType(3), L"Angle"));
    feedback.listen(ActionStateInfo(L"Gate", ActionStateType(2), L"Gate"));
    feedback.listen(ActionStateInfo(L"Orvena", ActionStateType(1), L"Update"));
    CZoneSampleVolume* zone = sampleVolume();
    setBool(0, "Shown", false);
    zone->Update(true);
    ASSERT_FALSE(zone->IsWindowVisible());
    MouseCapture::Initialize(CRect(0, 0, 160, 130), eInputMouse);
    zone->DoAction(7, 0);
    EXPECT_TRUE(zone->IsWindowVisible());
    EXPECT_TRUE(zone->IsLocked());
    EXPECT_EQ(zone->GetActiveMode(), 3);
    EXPECT_EQ(feedback.states[L"Angle"], 1);
    EXPECT_EQ(feedback.states[L"Gate"], 1);
    EXPECT_EQ(feedback.states[L"Update"], 1);
    // The gate's point is taken while the zone is active, and the cursor is then sent to 0,0. A
    // match after deactivation can therefore only come from the zone moving the cursor there.
    const POINT gate = zone->GetPrecisionPoint();
    platform::gui::setCursorPos(0, 0);
    zone->DoAction(8, 0);
    EXPECT_FALSE(zone->IsWindowVisible());
    EXPECT_FALSE(zone->IsLocked());
    EXPECT_EQ(zone->GetActiveMode(), -1);
    EXPECT_EQ(feedback.states[L"Angle"], 0);
    EXPECT_EQ(feedback.states[L"Gate"], 0);
    EXPECT_EQ(feedback.states[L"Update"], 0);
    EXPECT_EQ(platform::gui::lastCursorPos().x, gate.x);
    EXPECT_EQ(platform::gui::lastCursorPos().y, gate.y);
}

TEST_F(SampleVolumeZoneTest, WithoutModeUpdatesAPlacedGateWaitsForTheNextCommit)
{
    CZoneSampleVolume* zone = sampleVolume();
    MouseCapture::Initialize(CRect(), eInputTouch);
    zone->PlaceLine(at(100, 40));
    EXPECT_TRUE(zone->IsCommitPending());
    // Runs the timer handler directly instead of waiting. The placed line and gate stay in the
    // zone until this commit, which writes them to the variables and ends the drag.
    fireTimer(zone, CZoneSampleVolume::kCommitTimer);
    EXPECT_EQ(intOf(0, "Line position"), zone->GetLinePosition());
    EXPECT_EQ(intOf(0, "SV Start"), zone->GetGateStart() * 500);
    EXPECT_FALSE(zone->IsDragging());
    setInt(0, "Mode Update", 0);
    zone->Update(false);
    zone->PlaceLine(at(60, 30));
    EXPECT_FALSE(zone->IsCommitPending());
    EXPECT_TRUE(zone->IsDragging());
    EXPECT_NE(intOf(0, "Line position"), zone->GetLinePosition());
    // A gate step commits it.
    zone->DoAction(5, 0);
    EXPECT_EQ(intOf(0, "Line position"), zone->GetLinePosition());
    EXPECT_FALSE(zone->IsDragging());
}

TEST_F(SampleVolumeZoneTest, CorrectionMarksFollowTheDigitalLine)
{
    // A flat, a diagonal and a steep line are tried. At 30 degrees the end is at (141, 25) and the
    // mark at (97, 50), 20 pixels from the centre; y is subtracted because rows count downwards.
    for (const int degrees : {30, 45, 80}) {
        const double theta = degrees * 3.14159265358979323846 / 180.0;
        const POINT centre{80, 60};
        const POINT end{sysutil::round((80 + 70 * std::cos(theta))),
                        sysutil::round((60 - 70 * std::sin(theta)))};
        const POINT mark{sysutil::round((80 + 20 * std::cos(theta))),
                         sysutil::round((60 - 20 * std::sin(theta)))};
        const auto pixels = CZoneSampleVolume::CustomLinePixels(centre, end, mark, 7.0);
        ASSERT_FALSE(pixels.empty()) << degrees;
        POINT previous = pixels.front();
        for (const POINT& p : pixels) {
            // Near the mark's centre, on the line, each next to the one before.
            EXPECT_LT(std::hypot(p.x - mark.x, p.y - mark.y), 7.0) << degrees;
            // Distance of the pixel from the ideal line through the centre. For (97, 50) at 30
            // degrees it is |17 * 0.5 - 10 * 0.866|, about 0.16.
            const double offLine = std::fabs((p.x - centre.x) * std::sin(theta) + (p.y - centre.y) * std::cos(theta));
            EXPECT_LT(offLine, 1.0) << degrees << " " << p.x << "," << p.y;
            EXPECT_LE(std::max(std::abs(p.x - previous.x), std::abs(p.y - previous.y)), 1) << degrees;
            previous = p;
        }
    }
    // The mark is drawn cyan through the gate with a correction angle.
    CZoneSampleVolume* zone = sampleVolume("Sample Volume Doppler", 0);
    zone->DoAction(4, 0);
    zone->Update(false);
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    EXPECT_GT(drawn.count(RGB(0, 255, 255)), 20);
}

TEST_F(SampleVolumeZoneTest, VirtualGatesAreRedAndContinuousWaveShowsACircle)
{
    CZoneSampleVolume* zone = sampleVolume("Sample Volume Doppler", 3);
    DrawingProbe plain(160, 130);
    zone->Draw(&plain.dc);
    EXPECT_GT(plain.count(RGB(0, 255, 255)), 0);
    EXPECT_EQ(plain.count(RGB(255, 0, 0)), 0);
    // One virtual gate each side, 5000 um apart from 5000 um: red bars at 10, 18, 30 and 38 samples.
    setInt(0, "Virtual Gates", 1);
    setInt(0, "Virtual Gate Start", 5000);
    setInt(0, "Virtual Gate Spacing", 5000);
    zone->Update(true);
    DrawingProbe gates(160, 130);
    zone->Draw(&gates.dc);
    // The gate spans samples 20 to 28. The virtual ones are the same 8 samples long and start 10
    // samples before and after it, giving 10 to 18 and 30 to 38. The probe looks 3 pixels beside
    // the line to hit the bar itself.
    for (const int sample : {10, 18, 30, 38}) {
        const CPoint p = at(96, sample);
        EXPECT_EQ(gates.at(p.x + 3, p.y), RGB(255, 0, 0)) << sample;
    }
    // Continuous wave: a circle at the gate's centre, no bars.
    setMode(11);
    zone->Update(false);
    DrawingProbe circle(160, 130);
    zone->Draw(&circle.dc);
    // One virtual gate is still set, so the absence of red shows that this mode leaves the virtual
    // bars out.
    EXPECT_EQ(circle.count(RGB(255, 0, 0)), 0);
    const CPoint centre = at(96, 20 + 4);
    EXPECT_EQ(circle.at(centre.x, centre.y), RGB(0, 0, 0));
    // The box around all cyan pixels must fit the circle, so a leftover gate bar or line in cyan
    // would fail the bounds below too.
    const auto ring = circle.boxWhere(RECT{0, 0, 160, 130}, [&](int x, int y) { return circle.at(x, y) == RGB(0, 255, 255); });
    ASSERT_TRUE(ring.has_value());
    // Radius 3, the 2-pixel pen half a pixel further out.
    EXPECT_GE(ring->left, centre.x - 4);
    EXPECT_LE(ring->right, centre.x + 4);
    EXPECT_GE(ring->top, centre.y - 4);
    EXPECT_LE(ring->bottom, centre.y + 4);
}

TEST_F(SampleVolumeZoneTest, TheMGateCoversTheImageAndALongGateIsCut)
{
    // Color M: from the image's top over its 63 samples, 25 clock periods each.
    CZoneSampleVolume* zone = sampleVolume("Sample Volume M", 15);
    // The setup's gate of 8 samples from sample 20 is replaced in this mode, and the new size is
    // written back to the mode set: 63 * 500 = 31500.
    EXPECT_EQ(zone->GetGateStart(), 10);
    EXPECT_EQ(zone->GetGateSamples(), 63);
    EXPECT_EQ(modeInt("SV Size"), 31500);
}

TEST_F(SampleVolumeZoneTest, AGatePastTheBottomMovesUpAndOneLongerThanTheImageIsCut)
{
    CZoneSampleVolume* zone = sampleVolume();
    VariableChangeSet changed;
    ASSERT_TRUE(modes.FindIntVariable("SV Size")->SetValue(20000, changed));
    setInt(0, "SV Start", 30000);
    zone->Update(true);
    EXPECT_EQ(zone->GetGateSamples(), 40);
    // The gate would run from sample 60 to 100. It keeps its 40 samples and moves up to end at 73,
    // and the moved start is written back to the entry.
    EXPECT_EQ(zone->GetGateStart(), 73 - 40);
    EXPECT_EQ(intOf(0, "SV Start"), 33 * 500);
    // 40000 um are 80 samples: cut to the image's 63 in units of 2 periods of
    // 20 MHz (12 a sample), from its top.
    ASSERT_TRUE(modes.FindIntVariable("SV Size")->SetValue(40000, changed));
    zone->Update(true);
    EXPECT_EQ(zone->GetGateStart(), 10);
    EXPECT_EQ(zone->GetGateSamples(), 63);
    EXPECT_EQ(modeInt("SV Size"), 31500);
}

TEST_F(SampleVolumeZoneTest, TheMLineStepsItsAngleAndGoesDirectWithCodeNine)
{
    CommandWindow main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"host", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
    sysutil::WriteProfileInt(L"Settings", L"DirectM", 1);
    CZoneSampleVolume* zone = sampleVolume("Sample Volume M", 1);
    const int before = intOf(0, "Line angle");
    zone->DoAction(0, 0);
    EXPECT_GT(intOf(0, "Line angle"), before);
    zone->DoAction(1, 0);
    EXPECT_EQ(intOf(0, "Line angle"), before);
    setBool(0, "Shown", false);
    zone->Update(true);
    AfxSetMainWnd(&main);
    zone->DoAction(11, 0);
    EXPECT_TRUE(runQtUntil([&] { return !main.commands.empty(); }));
    AfxSetMainWnd(&host);
    ASSERT_EQ(main.commands.size(), 1u);
    // The zone is given action 11 but posts 9, whereas the Doppler type posts 11 unchanged. The
    // main window can tell the two from the code alone.
    EXPECT_EQ(main.commands[0], WPARAM(9));
    EXPECT_FALSE(zone->IsWindowVisible());
}
