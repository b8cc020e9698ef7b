/*
 * Checks how the tracking zone takes up its configuration from the profile and from the XML files
 * in the test folder. A test changes settings or files and then has ApplyTrackingConfig read them
 * again. In these tests that call returns true only when both a calibration for the probe and its
 * sensor and the configured needle are found. Missing sensor offsets lead to a modal dialog, so
 * its answer has to be arranged before the call.
 */
#include "TrackingZoneFixture.h"
#include "ZoneDialogDriver.h"

#include "Zones/CGPSProbeWarn.h"
#include "commonui/CMainThreadWnd.h"
#include "commonui/IStateChangeConsumer.h"
#include "gps/IOrganRegister.h"
#include "platform/gui/BalloonTipWindow.h"
#include "platform/gui/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using zones_test::TrackingZoneTest;
using zones_test::whileZoneDialogRuns;

namespace {

// The open-dialog state the zone raises around its dialog.
class TrackingModalStateLog : public ISystemStateConsumer {
public:
    void OnStateChange(ESystemStateChange code, bool on) override
    {
        // Other state changes are dropped, so one dialog leaves exactly true, false in the list
        // and no dialog leaves it empty.
        if (code == 17)
            states.push_back(on);
    }
    std::vector<bool> states;
};

class TrackingZoneParamsTest : public TrackingZoneTest {
protected:
    // Serial given to the simulated sensor. The XML texts below repeat it as a literal 77, so both
    // have to change together.
    static constexpr int kSerial = 77;

    void SetUp() override
    {
        TrackingZoneTest::SetUp();
        ASSERT_TRUE(CMainThreadWnd::Create());
        platform::gui::setMessageBoxAnswerer([](const platform::gui::MessageBoxRequest&) { return IDOK; });
        sim.tracker->setSerialNumber(0, kSerial);
        setting(L"NeedlePort2", L"09mmBiopsy");
        // Replaces the base's list, which names serial 0. Without serial 77 in it, the sensor
        // would count as one whose offsets must be entered.
        folder.write("TovixGps/probeLists.xml", R"(<list><probe sn_sensor="77"/></list>)");
        folder.write("TovixGps/Needles.xml", R"(<needles>
<needle type="09mmBiopsy" name="Biopsy"><needleTipOffset x="0" y="0" z="0"/><middlePointOffset x="0" y="0" z="0"/></needle>
</needles>)");
    }
    void TearDown() override
    {
        platform::gui::setMessageBoxAnswerer({});
        // The zones go before the main-thread window, because they show their tips through it. The
        // base's own clearing then finds nothing left.
        zones.clear();
        CMainThreadWnd::Destroy();
        TrackingZoneTest::TearDown();
    }
    static const BalloonTipWindow* tip() { return CMainThreadWnd::Instance()->ToolTip().GetToolTipWindow(); }
    void typeOffsets(CGPSProbeWarn& dialog)
    {
        // The edits have consecutive ids from kFirstEdit on. The serial is copied while the dialog
        // is still open, so that the test can check it after closing.
        for (int i = 0; i < CGPSProbeWarn::kEditCount; ++i)
            dialog.GetDlgItem(static_cast<int>(CGPSProbeWarn::kFirstEdit) + i)->SetWindowText(L"1.5");
        seenSerial = dialog.GetDlgItem(CGPSProbeWarn::kSerial)->GetWindowText();
    }

    TrackingModalStateLog modal;
    std::wstring seenSerial;
};

}  // namespace

TEST_F(TrackingZoneParamsTest, TheCalibrationOfTheProbeAndItsSensorIsTakenPastAMalformedEntry)
{
    const std::string id = std::to_string(linearSetup().probe.getId());
    const std::string otherId = std::to_string(linearSetup().probe.getId() + 1);
    // Five entries are tried in file order: the first is unreadable, the second belongs to another
    // probe and the third to another sensor. The fourth matches with 3.5 and is taken, so the
    // fifth, which matches too, never supplies its 7.
    folder.write("TovixGps/probes.xml",
                 "<probes><probe id=\"" + id + "\" sn_sensor=\"77\"/>" +  // no matrix: cannot be read
                     probeCalibration(" id=\"" + otherId + "\" sn_sensor=\"77\" GreenXMarkDist=\"9\"") +
                     probeCalibration(" id=\"" + id + "\" sn_sensor=\"78\" GreenXMarkDist=\"8\"") +
                     probeCalibration(" id=\"" + id + "\" sn_sensor=\"77\" GreenXMarkDist=\"3.5\"") +
                     probeCalibration(" id=\"" + id + "\" sn_sensor=\"77\" GreenXMarkDist=\"7\"") + "</probes>");
    CZoneGPS* zone = tracking();
    EXPECT_TRUE(zone->ApplyTrackingConfig());
    EXPECT_TRUE(zone->HasProbeCalibration());
    EXPECT_DOUBLE_EQ(3.5, zone->GreenMarkDistance());
    // The tip comes up through the event loop, so events must run before it can be checked, and
    // its window may not exist yet.
    ASSERT_TRUE(runQtUntil([] { return tip() && tip()->isActive(); }));
    EXPECT_NE(std::wstring::npos, tip()->text().find(L"tovixgps.probecalifailed")) << tip()->text();
}

TEST_F(TrackingZoneParamsTest, WithoutAProbeCalibrationOrTheConfiguredNeedleNothingIsUsable)
{
    CZoneGPS* zone = tracking();
    EXPECT_FALSE(zone->ApplyTrackingConfig());
    EXPECT_FALSE(zone->HasProbeCalibration());
    // The distance used when no calibration supplies one.
    EXPECT_DOUBLE_EQ(2.2, zone->GreenMarkDistance());
    EXPECT_FALSE(zone->HasValidNeedle());

    writeProbeCalibrations(" sn_sensor=\"77\"");
    setting(L"NeedlePort2", L"09mmBiopsy");
    EXPECT_TRUE(zone->ApplyTrackingConfig());
    EXPECT_TRUE(zone->HasValidNeedle());
    // The start hint holds the other hints back until its timer ends.
    EXPECT_TRUE(zone->AreHintsHeld());
    zone->SendMessage(WM_TIMER, CZoneGPS::kHintTimer, 0);
    EXPECT_FALSE(zone->AreHintsHeld());

    setting(L"NeedlePort2", L"ETrax");  // not in the needle list
    EXPECT_FALSE(zone->ApplyTrackingConfig());
    // A missing needle does not discard the probe calibration, yet the configuration as a whole
    // still fails and no start hint is raised.
    EXPECT_TRUE(zone->HasProbeCalibration());
    EXPECT_FALSE(zone->HasValidNeedle());
    EXPECT_FALSE(zone->AreHintsHeld());
}

TEST_F(TrackingZoneParamsTest, AFrozenImageStopsBeforeTheCalibrationsAreLoaded)
{
    setting(L"NeedlePort2", L"09mmBiopsy");
    CZoneGPS* zone = tracking();
    freeze(zone, true);
    writeProbeCalibrations(" sn_sensor=\"77\"");
    EXPECT_FALSE(zone->ApplyTrackingConfig());
    EXPECT_FALSE(zone->HasProbeCalibration());
    // Releasing the freeze updates the zone, and that update takes up the calibration written
    // meanwhile, without a direct call to ApplyTrackingConfig.
    freeze(zone, false);
    EXPECT_TRUE(zone->HasProbeCalibration());
    pause();
}

TEST_F(TrackingZoneParamsTest, ANewNumberOfFiducialsResetsTheMarks)
{
    CZoneGPS* zone = tracking();
    auto locator = LocatorFactory::GetLocator(true);
    locator->AppendMarker(CGpsMark(0, XVector3by1(1, 2, 3)));
    // With the number of fiducials unchanged the mark survives. The fiducial set on port 1 next
    // changes the number, and the mark is dropped.
    zone->ApplyTrackingConfig();
    EXPECT_EQ(1u, locator->CountMarkers());
    setting(L"ProbePort1", L"Fiducial");
    zone->ApplyTrackingConfig();
    EXPECT_EQ(0u, locator->CountMarkers());
}

TEST_F(TrackingZoneParamsTest, ASensorWithoutStoredOffsetsAsksForThemAndTracksAgainOnlyWhenSaved)
{
    writeProbeCalibrations(" sn_sensor=\"77\"");
    // A drive bay of revision 0 keeps no offsets on the sensor.
    sim.tracker->setBoardValue(46);
    CZoneGPS* zone = tracking();
    zone->DoAction(0, 0);
    pause();
    std::filesystem::create_directories(folder.path() / "UserSettings");
    // From now on the sensor is one that needs its offsets entered.
    folder.write("TovixGps/probeLists.xml", R"(<list><probe sn_sensor="12"/></list>)");

    // Arranged beforehand because the next call does not return until the dialog is closed.
    // Cancelling it leaves the zone inactive.
    whileZoneDialogRuns<CGPSProbeWarn>([](CGPSProbeWarn&) {}, IDCANCEL);
    zone->ApplyTrackingConfig();
    EXPECT_EQ((std::vector<bool>{true, false}), modal.states);
    EXPECT_FALSE(zone->IsActive());

    modal.states.clear();
    whileZoneDialogRuns<CGPSProbeWarn>([this](CGPSProbeWarn& d) { typeOffsets(d); }, IDOK);
    zone->ApplyTrackingConfig();
    EXPECT_EQ(L"77", seenSerial);
    EXPECT_EQ((std::vector<bool>{true, false}), modal.states);
    EXPECT_TRUE(zone->IsActive());

    // Stored now, even without a base: no further question.
    folder.write("UserSettings/TovixGPSProbeCalibration.xml",
                 R"(<probe_params><probe sn_sensor="77"><offsets><valueX>1</valueX></offsets></probe></probe_params>)");
    modal.states.clear();
    EXPECT_TRUE(zone->ApplyTrackingConfig());
    EXPECT_TRUE(modal.states.empty());
    EXPECT_TRUE(zone->IsActive());
    pause();
}
