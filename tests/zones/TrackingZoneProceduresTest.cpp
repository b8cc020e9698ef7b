/*
 * Runs the tracking zone's procedures from start to end: organ registration, probe and needle
 * calibration, placing marks, stepping through history and switching the needle port. Commands
 * enter as numbered actions and clicks as mouse positions, while results are read from the shared
 * locator, the status text, the green pixels of a drawing and the commands the host window
 * received. Order matters, since marks are refused until a registration is done and a finished
 * registration is announced only by later drawing. With the tracker paused, records and sensor
 * poses are given by the tests themselves.
 */
#include "TrackingZoneFixture.h"

#include "Zones/CZoneBiopsy.h"
#include "Zones/CZoneCollection.h"
#include "Zones/CZoneMeasurementOverlay.h"
#include "commonui/LocalizedText.h"
#include "Patient/CPatientVariableCollection.h"
#include "Patient/Patient.h"
#include "gps/IOrganRegister.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/CFileDialog.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>

using zones_test::TrackingZoneTest;

namespace {

class TrackingZoneProceduresTest : public TrackingZoneTest {
protected:
    void TearDown() override
    {
        // The answerers capture locals of the finished test by reference, so they are removed
        // before anything in the teardown could call them.
        CFileDialog::SetAnswerer({});
        platform::gui::setMessageBoxAnswerer({});
        // The zones are destroyed while the patient collection is still set, since they store and
        // load registrations through the current study.
        zones.clear();
        Patient::SetCollection(nullptr);
        TrackingZoneTest::TearDown();
    }
    CZoneGPS* active()
    {
        CZoneGPS* zone = tracking();
        zone->DoAction(0, 0);
        // Back to rest after activation, so that tracker updates do not replace the records a test
        // applies later.
        pause();
        return zone;
    }
    // Active over a probe calibration, the probe's sensor at a fixed pose.
    CZoneGPS* calibratedActive()
    {
        writeProbeCalibrations(" sn_sensor=\"0\"");
        sensorAt(0, 10, 20, 30);
        CZoneGPS* zone = active();
        // The calibrations taken up, as the next tracking update would.
        zone->Update(true);
        pause();
        return zone;
    }
    // An organ registration of three clicked points.
    static void registerByClicks(CZoneGPS* zone)
    {
        // Expects an active zone with no registration running, because the same action would
        // cancel one. The three points lie at least 60 pixels apart in one direction, well beyond
        // the 20 that a new point needs, and under the fixture's Scheme3P the third one finishes
        // the registration.
        zone->DoAction(15, 0);
        for (const CPoint& p : {CPoint(30, 30), CPoint(90, 30), CPoint(60, 90)})
            zone->MouseChangeVariableValue(p);
    }
    bool exists(const std::string& relative) const
    {
        return std::filesystem::exists(std::filesystem::path(folder.path()) / relative);
    }
};

}  // namespace

TEST_F(TrackingZoneProceduresTest, MarksWaitForAFinishedRegistration)
{
    CZoneGPS* zone = active();
    std::shared_ptr<IOrganRegister> locator = LocatorFactory::GetLocator(true);
    ASSERT_TRUE(locator);
    // None of these commands may choose a mark, store one or make the zone claim clicks. The index
    // -1 means that no mark is chosen, whereas a mark waiting for its click has index 0 or higher.
    for (int action : {12, 14, 17, 21}) {
        zone->DoAction(action, 0);
        EXPECT_EQ(-1, locator->GetMarkerIndex()) << action;
        EXPECT_EQ(0u, locator->CountMarkers()) << action;
        EXPECT_FALSE(zone->IsMarking()) << action;
        EXPECT_FALSE(zone->HitTest(CPoint(10, 10))) << action;
    }
}

TEST_F(TrackingZoneProceduresTest, TwoFiducialsRefuseARegistrationWhenThreeAreRequired)
{
    setting(L"ProbePort1", L"Fiducial");
    setting(L"NeedlePort3", L"Fiducial");
    setting(L"Force3Fiducials", 1);
    CZoneGPS* zone = active();
    zone->DoAction(15, 0);
    EXPECT_FALSE(zone->IsOrganRegistering());
    EXPECT_FALSE(zone->ValidateFiducial());
    // The setting is read when a registration is started, so the next attempt succeeds without
    // applying the configuration again.
    setting(L"Force3Fiducials", 0);
    zone->DoAction(15, 0);
    EXPECT_TRUE(zone->IsOrganRegistering());
}

TEST_F(TrackingZoneProceduresTest, ClickedRegistrationPointsCancelFinishAndTellTheHostAtTheFourthDraw)
{
    CZoneGPS* zone = active();
    zone->DoAction(15, 0);
    ASSERT_TRUE(zone->IsOrganRegistering());
    // While registering, the zone claims clicks even in the corner of the image. When no procedure
    // runs, the same test returns false, as the refused mark commands above show.
    EXPECT_TRUE(zone->HitTest(CPoint(0, 0)));
    auto locator = LocatorFactory::GetLocator(false);
    ASSERT_TRUE(locator);
    zone->MouseChangeVariableValue(CPoint(40, 40));
    EXPECT_EQ(1u, locator->CountOrganPoints());
    // Within 20 pixels of the last point in both directions: nothing.
    zone->MouseChangeVariableValue(CPoint(60, 20));
    EXPECT_EQ(1u, locator->CountOrganPoints());
    // The last accepted point is (40, 40), so this one is 21 pixels away in x and 0 in y. One
    // direction beyond 20 is enough, while (60, 20), exactly 20 away in both, was refused.
    zone->MouseChangeVariableValue(CPoint(61, 40));
    EXPECT_EQ(2u, locator->CountOrganPoints());

    // A second start cancels.
    zone->DoAction(15, 0);
    EXPECT_FALSE(zone->IsOrganRegistering());
    EXPECT_FALSE(locator->IsDone());

    zone->DoAction(15, 0);
    // Fetched again after the restart, so that the checks look at the locator which the new
    // registration fills.
    locator = LocatorFactory::GetLocator(false);
    ASSERT_TRUE(zone->IsOrganRegistering());
    for (const CPoint& p : {CPoint(30, 30), CPoint(90, 30), CPoint(60, 90)})
        zone->MouseChangeVariableValue(p);
    ASSERT_TRUE(locator->IsDone());
    EXPECT_FALSE(zone->IsOrganRegistering());
    // The third click ends the registration at once, but the host hears of it only with the fourth
    // drawing. The first three must leave the command list empty.
    for (int draw = 1; draw <= 4; ++draw) {
        DrawingProbe drawn(160, 130);
        zone->Draw(&drawn.dc);
        EXPECT_EQ(draw == 4 ? 1u : 0u, host.commands.size()) << draw;
    }
    EXPECT_EQ(CZoneGPS::kRegistrationEnded, host.commands.at(0));
    // A fifth drawing sends nothing more, so the end is announced once per registration.
    DrawingProbe later(160, 130);
    zone->Draw(&later.dc);
    EXPECT_EQ(1u, host.commands.size());
}

TEST_F(TrackingZoneProceduresTest, ProbeCalibrationCountsOneReadClickPerFrozenFrameAndOffersToSave)
{
    sensorAt(0, 10, 20, 30);
    CZoneGPS* zone = tracking();
    std::optional<CFileDialog::Request> asked;
    const std::wstring saved = folder.wide(L"/probe-calibration.xml");
    // Stands in for the save dialog: it keeps the request for the checks at the end and answers
    // with a path in the test folder. As long as the request is empty, no dialog has been opened.
    CFileDialog::SetAnswerer([&](const CFileDialog::Request& request) -> std::optional<std::wstring> {
        asked = request;
        return saved;
    });
    zone->DoAction(2, 0);
    ASSERT_TRUE(zone->IsProbeCalibrating());
    freeze(zone, true);
    zone->MouseChangeVariableValue(CPoint(100, 40));
    zone->MouseChangeVariableValue(CPoint(110, 45));
    // The second click falls into the same frozen frame and is dropped. Had it been taken, the
    // distances below would read 9.00 and 13.50, from (110 - 80) x 0.3 and 45 x 0.3.
    EXPECT_EQ(1, zone->CalibrationSamples());
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    // (100 - 80) x 0.3 mm lateral, 40 x 0.3 mm deep.
    EXPECT_EQ(L"GPS Tracking Probe Calibration...\r\nIteration #1\r\nDist pts: 6.00 12.00", zone->StatusText());
    // Once the image is live again the status shows the sensor's position instead of the clicked
    // distances, while the count stays at one.
    freeze(zone, false);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(L"GPS Tracking Probe Calibration...\r\nIteration #1\r\nTest pts: 10.00 20.00 30.00",
              zone->StatusText());

    // No reading: the click is not counted.
    sensorAt(0, 0, 0, 0);
    freeze(zone, true);
    zone->MouseChangeVariableValue(CPoint(100, 40));
    EXPECT_EQ(1, zone->CalibrationSamples());
    freeze(zone, false);

    sensorAt(0, 10, 20, 30);
    // Frame 1 was counted above, so eleven more make twelve samples. The request is checked before
    // each click, which shows that the dialog opens with the twelfth sample and not earlier. Each
    // sample needs its own freeze, because one frozen frame counts once.
    for (int frame = 2; frame <= 12; ++frame) {
        EXPECT_FALSE(asked.has_value()) << frame;
        freeze(zone, true);
        zone->MouseChangeVariableValue(CPoint(90 + frame, 40 + frame));
        freeze(zone, false);
    }
    EXPECT_FALSE(zone->IsProbeCalibrating());
    ASSERT_TRUE(asked.has_value());
    EXPECT_FALSE(asked->open);
    EXPECT_EQ(L"xml", asked->defaultExtension);
    EXPECT_EQ(L"XML Files (*.xml)|*.xml|All Files (*.*)|*.*||", asked->filter);
    EXPECT_TRUE(exists("probe-calibration.xml"));
}

TEST_F(TrackingZoneProceduresTest, NeedleCalibrationTakesThirtyReadSamplesThenTwoStepsAndKeepsTheCustomNeedle)
{
    folder.write("TovixGps/Needles.xml", R"(<needles>
<needle type="VirtuTRAX" name="Custom"><needleTipOffset x="0" y="0" z="0"/><middlePointOffset x="0" y="0" z="0"/></needle>
</needles>)");
    writeProbeCalibrations(" sn_sensor=\"0\"");
    CZoneGPS* zone = tracking();
    // A position of all zeros counts as no reading, so the first sample command below adds
    // nothing. Sensor 2 belongs to the needle port in use.
    sensorAt(2, 0, 0, 0);
    zone->DoAction(3, 0);
    pause();
    ASSERT_TRUE(zone->IsNeedleCalibrating());
    zone->DoAction(4, 0);
    EXPECT_EQ(0, zone->CalibrationSamples());  // no reading
    sensorAt(2, 1, 2, 3);
    // One sample short of the thirty that the first step needs, so the phase is still 0 and the
    // status reads 29/30.
    for (int i = 0; i < 29; ++i)
        zone->DoAction(4, 0);
    EXPECT_EQ(0, zone->NeedleCaliPhase());
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(0u, zone->StatusText().find(L"GPS Needle Calibration Step 1/3: Data #29/30\r\n"));
    // The thirtieth sample moves on to phase 1. From there each phase takes a single command.
    zone->DoAction(4, 0);
    EXPECT_EQ(1, zone->NeedleCaliPhase());
    zone->DoAction(4, 0);
    EXPECT_EQ(2, zone->NeedleCaliPhase());
    // Nothing is written before the last step, so a calibration broken off here would leave no
    // file behind.
    EXPECT_FALSE(exists("TovixGps/CustomNeedleCalibration.xml"));
    zone->DoAction(4, 0);
    EXPECT_FALSE(zone->IsNeedleCalibrating());
    EXPECT_EQ(0, zone->NeedleCaliPhase());
    EXPECT_TRUE(exists("TovixGps/CustomNeedleCalibration.xml"));
    EXPECT_TRUE(zone->HasCustomNeedle());
    pause();
}

TEST_F(TrackingZoneProceduresTest, NeedleCalibrationWithoutACustomEntryStillWritesItsFileAndCanStartAtTheLastStep)
{
    folder.write("TovixGps/Needles.xml", R"(<needles>
<needle type="05mmNerve" name="Nerve"><needleTipOffset x="0" y="0" z="0"/><middlePointOffset x="0" y="0" z="0"/></needle>
</needles>)");
    // Starts the calibration at its last step, so a single sample command finishes it and writes
    // the file.
    setting(L"NeedleCaliPhase", 2);
    CZoneGPS* zone = tracking();
    zone->DoAction(3, 0);
    pause();
    EXPECT_EQ(2, zone->NeedleCaliPhase());
    zone->DoAction(4, 0);
    EXPECT_FALSE(zone->IsNeedleCalibrating());
    EXPECT_TRUE(exists("TovixGps/CustomNeedleCalibration.xml"));
    // The file alone does not make a custom needle: the needle list here has just the nerve needle
    // and no VirtuTRAX entry.
    EXPECT_FALSE(zone->HasCustomNeedle());
    pause();

    // The second method has no use for the first phase and says so in its status. Two commands
    // lead to position 2 and a third ends the calibration. The phase setting goes back to 0 so
    // that the start is seen.
    setting(L"NeedleCaliMethod", 2);
    setting(L"NeedleCaliPhase", 0);
    zone->DoAction(3, 0);
    pause();
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(L"GPS Tracking Needle Calibration...\r\n Not useful step.", zone->StatusText());
    zone->DoAction(4, 0);
    zone->DoAction(4, 0);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(L"GPS Tracking Needle Calibration...\r\nPlace the needle in position 2.", zone->StatusText());
    zone->DoAction(4, 0);
    EXPECT_FALSE(zone->IsNeedleCalibrating());
}

TEST_F(TrackingZoneProceduresTest, SavedCalibrationParametersGoToTheConfiguredFolderMadeWhenMissing)
{
    CZoneGPS* zone = tracking();
    zone->DoAction(6, 0);
    EXPECT_TRUE(exists("UserSettings/gps_params/gpsparams2.xml"));
    // The folder is looked up at each save, so the change applies to the same zone at once, and
    // missing folders on the way are created.
    setting(L"CaliParamsFolder", folder.wide(L"/elsewhere/params").c_str());
    zone->DoAction(6, 0);
    EXPECT_TRUE(exists("elsewhere/params/gpsparams2.xml"));
}

TEST_F(TrackingZoneProceduresTest, ARegistrationByMeasurementsStartsOnlyWithTheThreePointSchemeAndAnEmptyLocator)
{
    setting(L"RegisterByMeasurements", 1);
    setting(L"OrganReg_Scheme", L"Scheme1P");
    CZoneGPS* zone = active();
    // Entering user mode 1 would start the registration, but the one-point scheme rules it out.
    zone->OnStateChange(UserMode(1), eUserModeEntered);
    EXPECT_FALSE(zone->IsOrganRegistering());

    setting(L"OrganReg_Scheme", L"Scheme3P");
    zone->OnStateChange(UserMode(2), eUserModeEntered);  // another user mode
    EXPECT_FALSE(zone->IsOrganRegistering());
    zone->OnStateChange(UserMode(1), eUserModeEntered);
    ASSERT_TRUE(zone->IsOrganRegistering());
    auto locator = LocatorFactory::GetLocator(false);
    ASSERT_TRUE(locator);
    // At the start the overlay shows the start message above the locator's guide. After the first
    // point only the guide remains.
    EXPECT_EQ(GetStr("organreg.msg.started").str() + L"\n" + locator->GetGuide().str(),
              CZoneMeasurementOverlay::GetOverlayText().str());

    // The overlay's caliper points feed it, 20 pixels apart at least.
    zone->OnCaliperPoint(30, 30);
    // Only 15 pixels from (30, 30) in both directions, so the point is refused and the count stays
    // at one.
    zone->OnCaliperPoint(45, 45);
    EXPECT_EQ(1u, locator->CountOrganPoints());
    EXPECT_EQ(locator->GetGuide().str(), CZoneMeasurementOverlay::GetOverlayText().str());

    // A locator that holds points already is not started again.
    zone->OnStateChange(UserMode(1), eUserModeLeft);
    EXPECT_TRUE(CZoneMeasurementOverlay::GetOverlayText().str().empty());
    // Entering the mode again finds one point in the locator. A fresh start would have emptied it,
    // so the count of one shows that the registration simply goes on. Leaving the mode had cleared
    // just the overlay's text.
    zone->OnStateChange(UserMode(1), eUserModeEntered);
    EXPECT_EQ(1u, locator->CountOrganPoints());

    zone->OnCaliperPoint(90, 30);
    zone->OnCaliperPoint(60, 90);
    ASSERT_TRUE(locator->IsDone());
    EXPECT_FALSE(zone->IsOrganRegistering());
    // Finished with measurements, the host hears of it at the next draw.
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    ASSERT_EQ(1u, host.commands.size());
    EXPECT_EQ(CZoneGPS::kRegistrationEnded, host.commands[0]);
    // The host was already told at the drawing, so leaving the mode must not send the command a
    // second time.
    zone->OnStateChange(UserMode(1), eUserModeLeft);
    EXPECT_EQ(1u, host.commands.size());
}

TEST_F(TrackingZoneProceduresTest, RegistrationPointsCanBeHiddenOnceDoneWhileThoseOnTheProbeStay)
{
    CZoneGPS* zone = active();
    zone->DoAction(15, 0);
    for (const CPoint& p : {CPoint(30, 30), CPoint(90, 30), CPoint(60, 90)})
        zone->MouseChangeVariableValue(p);
    auto locator = LocatorFactory::GetLocator(false);
    ASSERT_TRUE(locator && locator->IsDone());
    zone->DoAction(5, 0);
    zone->Update(true);
    zone->ApplyRecord(record(700, 700));
    // Counts pure green pixels in a square around a point. The limits are tested before the pixel
    // is read, because the square around (80, 0) reaches above the image.
    auto greenNear = [](const DrawingProbe& drawn, int cx, int cy, int reach) {
        int n = 0;
        for (int y = cy - reach; y <= cy + reach; ++y)
            for (int x = cx - reach; x <= cx + reach; ++x)
                n += x >= 0 && y >= 0 && x < 160 && y < 130 && drawn.at(x, y) == RGB(0, 255, 0);
        return n;
    };
    DrawingProbe shown(160, 130);
    zone->Draw(&shown.dc);
    // Without a probe calibration the tracker places the points at the
    // image origin, in the plane: green triangles at (80, 0), and on the
    // probe head box at 80 x 120 / 160 + 10 and its mid-height.
    std::vector<CGpsMark> points;
    ASSERT_EQ(3u, locator->GetOrganPoints(points));
    // Makes sure that the tracker really maps the points to the image origin. The places searched
    // for green below rest on it.
    ASSERT_EQ(UPoint(0, 0), tracker->GpsPtToUsPt(points[0], 0));
    EXPECT_GT(greenNear(shown, 80, 0, 8), 0);
    const int onProbe = greenNear(shown, 70, 62, 8);
    EXPECT_GT(onProbe, 0);

    // The setting is read while drawing, so it takes effect without another update or record.
    setting(L"HideOrganRegPointsAfterwards", 1);
    DrawingProbe hidden(160, 130);
    zone->Draw(&hidden.dc);
    EXPECT_EQ(0, greenNear(hidden, 80, 0, 8));
    // The count on the probe head has to be exactly the same as before: hiding covers the points
    // in the image only.
    EXPECT_EQ(onProbe, greenNear(hidden, 70, 62, 8));
}

TEST_F(TrackingZoneProceduresTest, TheRegistrationGoesWithTheStudyAndLaterOnesOfferItsHistoryUntilAccepted)
{
    Patient::SetCollection(std::make_unique<CPatientVariableCollection>());
    folder.write("patient/patient.xml", "<patient/>");
    folder.write("patient/study1/study.xml", "<study/>");
    Patient::GetCollection()->SetPatientStudy(CEntity(folder.wide(L"/patient/patient.xml").c_str(), 0),
                                              CEntity(folder.wide(L"/patient/study1/study.xml").c_str(), 0));
    std::vector<std::wstring> asked;
    // Captured by reference, so changing it later in the test changes how the next question is
    // answered.
    int answer = IDNO;
    platform::gui::setMessageBoxAnswerer([&](const platform::gui::MessageBoxRequest& request) {
        asked.push_back(request.text);
        return answer;
    });
    zones_test::FeedbackConsumer feedback;
    feedback.listen(ActionStateInfo(L"Tracking", ActionStateText, L"GPS History Markers"));
    CZoneGPS* zone = active();
    zone->ApplyRecord(record(700, 700));
    // The four drawings are needed because a clicked registration is followed up only at the
    // fourth. Stopping earlier would leave the history question unasked.
    auto registerAndDraw = [&] {
        zone->DoAction(15, 0);
        for (const CPoint& p : {CPoint(30, 30), CPoint(90, 30), CPoint(60, 90)})
            zone->MouseChangeVariableValue(p);
        for (int draw = 0; draw < 4; ++draw) {
            DrawingProbe drawn(160, 130);
            zone->Draw(&drawn.dc);
        }
    };
    registerAndDraw();
    EXPECT_TRUE(asked.empty());  // no earlier registration of the patient
    // A mark at the needle tip, then the study ends.
    zone->DoAction(14, 0);
    auto locator = LocatorFactory::GetLocator(false);
    ASSERT_EQ(1u, locator->CountMarkers());
    // Storing writes the registration to the patient's file and empties the marks, so the next
    // registration starts without them.
    zone->OnStateChange(ESystemStateChange(CZoneGPS::kStoreOrganState), true);
    // The patient's organ file holds the registrations of all its studies.
    ASSERT_TRUE(exists("patient/organ.xml"));
    EXPECT_EQ(0u, locator->CountMarkers());

    registerAndDraw();
    ASSERT_EQ(1u, asked.size());
    // The question was answered with no, so the history stays unloaded, and the next registration
    // asks the same question again.
    EXPECT_FALSE(zone->IsHistoryLoaded());
    answer = IDYES;
    registerAndDraw();
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(asked[0], asked[1]);
    EXPECT_TRUE(zone->IsHistoryLoaded());
    ASSERT_FALSE(feedback.labels.empty());
    // Month/day year without leading zeros, then the set's number.
    EXPECT_TRUE(std::regex_match(feedback.labels.back().second, std::wregex(L"[1-9][0-9]?/[1-9][0-9]? [0-9]{4} 1")))
        << feedback.labels.back().second;
}

TEST_F(TrackingZoneProceduresTest, TheNeedlePortSwitchesOnlyToAnActiveNeedleAndIsRemembered)
{
    struct Case {
        const wchar_t* port3;
        int active3;
        int action;
        int port;
        int remembered;
    };
    const Case cases[] = {
        {L"09mmBiopsy", 1, 9, 3, 3},  // 2 -> 3
        {L"Fiducial", 1, 9, 2, -1},   // a fiducial is no needle
        {L"09mmBiopsy", 0, 9, 2, -1}, // port 3 not in use
        {L"09mmBiopsy", 1, 10, 2, -1}, // already on 2
    };
    for (const Case& c : cases) {
        // The remembered port outlives a zone in the profile. Without deleting it, the 3 stored by
        // the first case would carry over into the later ones.
        sysutil::DeleteProfileValue(L"Settings\\GPSTracking", L"LastUsedNeedlePort");
        setting(L"NeedlePort3", c.port3);
        setting(L"ActivePort3", c.active3);
        CZoneGPS* zone = tracking();
        ASSERT_EQ(2, zone->NeedlePort());
        zone->DoAction(c.action, 0);
        EXPECT_EQ(c.port, zone->NeedlePort()) << c.port3 << " " << c.action;
        // The default of -1 tells that nothing was stored, so a refused switch is seen not to
        // touch the profile.
        EXPECT_EQ(c.remembered, sysutil::GetProfileIntW(L"Settings\\GPSTracking", L"LastUsedNeedlePort", -1));
        // The next case needs a zone made under its own port settings.
        zones.clear();
    }
}

TEST_F(TrackingZoneProceduresTest, PushPlacesAtTheNeedleTipOrWaitsForAClickAndResetsAPlacedMark)
{
    // Makes the index step back after a mark is reset, which the last checks of this test rely on.
    setting(L"AutoDecrementOnDeleteMark", 1);
    CZoneGPS* zone = active();
    zone->DoAction(15, 0);
    for (const CPoint& p : {CPoint(30, 30), CPoint(90, 30), CPoint(60, 90)})
        zone->MouseChangeVariableValue(p);
    auto locator = LocatorFactory::GetLocator(false);
    ASSERT_TRUE(locator && locator->IsDone());

    // Without a needle reading the mark waits for a click.
    zone->ApplyRecord(record(700, kvz::gps::Params::kNoQuality));
    zone->DoAction(14, 0);
    EXPECT_TRUE(zone->IsMarking());
    // The mark is chosen but not yet stored: the index is 0 while the count remains 0 until a
    // click inside the zone gives it a place.
    EXPECT_EQ(0, locator->GetMarkerIndex());
    EXPECT_EQ(0u, locator->CountMarkers());
    zone->MouseChangeVariableValue(CPoint(200, 40));  // outside the zone
    EXPECT_EQ(0u, locator->CountMarkers());
    zone->MouseChangeVariableValue(CPoint(50, 40));
    ASSERT_EQ(1u, locator->CountMarkers());
    EXPECT_EQ(0, locator->GetMarker(0).GetID());
    // On to the next mark, placed the same way.
    EXPECT_EQ(1, locator->GetMarkerIndex());
    EXPECT_TRUE(zone->IsMarking());

    // With the needle tracked the next one goes to its tip at once.
    zone->ApplyRecord(record(700, 700));
    zone->DoAction(14, 0);
    ASSERT_EQ(2u, locator->CountMarkers());
    EXPECT_EQ(1, locator->GetMarker(1).GetID());
    EXPECT_EQ(2, locator->GetMarkerIndex());

    // Pushing on a placed mark resets it and steps back. (Without a probe
    // calibration the tracker puts every mark at its origin, which reads as
    // no position: this one is given a place.)
    locator->SetMarker(1, CGpsMark(1, XVector3by1(10, 20, 30)));
    // Placing mark 1 moved the index on to 2, so one step back is needed to stand on the placed
    // mark.
    zone->DoAction(13, 0);
    ASSERT_EQ(1, locator->GetMarkerIndex());
    zone->DoAction(14, 0);
    // A reset mark keeps its slot and can still be asked for by index. Only its position is gone.
    EXPECT_TRUE(locator->GetMarker(1).IsReset());
    EXPECT_EQ(0, locator->GetMarkerIndex());
    EXPECT_FALSE(zone->IsMarking());
}

TEST_F(TrackingZoneProceduresTest, AClickedMarkIsDrawnWhereItWasPlacedAndMirroredWithTheImage)
{
    // Only the marks are drawn green.
    setting(L"HideOrganRegPointsAfterwards", 1);
    setting(L"DrawProbeHead", 0);
    CZoneGPS* zone = calibratedActive();
    ASSERT_TRUE(zone->HasProbeCalibration());
    registerByClicks(zone);
    auto locator = LocatorFactory::GetLocator(false);
    ASSERT_TRUE(locator && locator->IsDone());
    zone->ApplyRecord(record(700, kvz::gps::Params::kNoQuality));
    // The centre of the green drawn in the area (right and bottom
    // exclusive), within the pixel the circle's box leaves open on its
    // right and bottom; (-1, -1) for none.
    auto markAt = [&](const RECT& area) {
        DrawingProbe drawn(160, 130);
        zone->Draw(&drawn.dc);
        const auto box = drawn.boxWhere(area, [&](int x, int y) { return drawn.at(x, y) == RGB(0, 255, 0); });
        if (!box)
            return CPoint(-1, -1);
        return CPoint((box->left + box->right + 2) / 2, (box->top + box->bottom + 2) / 2);
    };
    zone->DoAction(14, 0);
    ASSERT_TRUE(zone->IsMarking());
    // 9 mm left of the origin (80, 0) and 12 mm deep at 300 um pixels.
    zone->MouseChangeVariableValue(CPoint(50, 40));
    ASSERT_EQ(1u, locator->CountMarkers());
    EXPECT_EQ(UPoint(-9, 12), tracker->GpsPtToUsPt(locator->GetMarker(0), 0));
    EXPECT_EQ(CPoint(50, 40), markAt(RECT{0, 0, 160, 130}));

    // The image mirrored: the mark follows, and a click goes to the mirrored place.
    setInt(0, "Image Flip", 1);
    zone->Update(true);
    pause();
    zone->ApplyRecord(record(700, kvz::gps::Params::kNoQuality));
    EXPECT_EQ(CPoint(110, 40), markAt(RECT{0, 0, 160, 130}));
    ASSERT_TRUE(zone->IsMarking());
    // At the same x as the first click, but on the mirrored image this is 9 mm to the other side.
    // The depth is 70 x 0.3 = 21 mm.
    zone->MouseChangeVariableValue(CPoint(50, 70));
    ASSERT_EQ(2u, locator->CountMarkers());
    EXPECT_EQ(UPoint(9, 21), tracker->GpsPtToUsPt(locator->GetMarker(1), 0));
    // Both marks are drawn now, at depths 40 and 70. Splitting the image at y = 55 gives each
    // search one mark; a search over the whole image would return the middle of both.
    EXPECT_EQ(CPoint(50, 70), markAt(RECT{0, 55, 160, 130}));
    EXPECT_EQ(CPoint(110, 40), markAt(RECT{0, 0, 160, 55}));
}

TEST_F(TrackingZoneProceduresTest, HistorySetsAreSteppedThroughAndTheirMarksFineTuned)
{
    setting(L"HideOrganRegPointsAfterwards", 1);
    setting(L"DrawProbeHead", 0);
    // Loads the history without asking. No message box answer is set up in this test, so a
    // question would have nobody to answer it.
    setting(L"AutoReloadOrgan", 1);
    Patient::SetCollection(std::make_unique<CPatientVariableCollection>());
    folder.write("patient/patient.xml", "<patient/>");
    auto study = [&](const std::string& name) {
        folder.write("patient/" + name + "/study.xml", "<study/>");
        Patient::GetCollection()->SetPatientStudy(
            CEntity(folder.wide(L"/patient/patient.xml").c_str(), 0),
            CEntity(folder.wide(L"/patient/" + std::wstring(name.begin(), name.end()) + L"/study.xml").c_str(), 0));
    };
    zones_test::FeedbackConsumer sets;
    sets.listen(ActionStateInfo(L"Tracking", ActionStateText, L"GPS History Markers"));
    zones_test::FeedbackConsumer finetune;
    finetune.listen(ActionStateInfo(L"Tracking", ActionStateText, L"GPS History Finetune"));
    CZoneGPS* zone = calibratedActive();
    auto draw = [&] {
        // The record is given anew before each drawing, without a needle reading, so that a push
        // waits for a click and does not place the mark at a needle tip.
        zone->ApplyRecord(record(700, kvz::gps::Params::kNoQuality));
        auto drawn = std::make_unique<DrawingProbe>(160, 130);
        zone->Draw(&drawn->dc);
        return drawn;
    };
    auto registerOrgan = [&] {
        registerByClicks(zone);
        for (int i = 0; i < 4; ++i)
            draw();
    };
    // Two studies, each with one mark clicked at its own place.
    const CPoint placed[2] = {CPoint(50, 40), CPoint(110, 70)};
    for (int i = 0; i < 2; ++i) {
        study("study" + std::to_string(i + 1));
        registerOrgan();
        zone->DoAction(14, 0);
        zone->MouseChangeVariableValue(placed[i]);
        ASSERT_EQ(1u, LocatorFactory::GetLocator(false)->CountMarkers()) << i;
        // Stored before the next study is set, because the registration goes to whichever study is
        // current.
        zone->OnStateChange(ESystemStateChange(CZoneGPS::kStoreOrganState), true);
    }
    // The third study gets no mark of its own, so any green in the drawings below belongs to the
    // history.
    study("study3");
    registerOrgan();
    ASSERT_TRUE(zone->IsHistoryLoaded());
    auto locator = LocatorFactory::GetLocator(false);
    ASSERT_EQ(2u, locator->CountHistorySets());
    auto setNumber = [&] {
        // The label ends with the set's number after its last space, so the date in front does not
        // matter here.
        const std::wstring& value = sets.labels.back().second;
        return value.substr(value.rfind(L' ') + 1);
    };
    // The green pie of the history mark, the current study having none.
    auto historyMark = [&] {
        const auto drawn = draw();
        const auto box = drawn->boxWhere(RECT{0, 0, 160, 130}, [&](int x, int y) { return drawn->at(x, y) == RGB(0, 255, 0); });
        return box ? CPoint((box->left + box->right) / 2, (box->top + box->bottom) / 2) : CPoint(-1, -1);
    };
    // The newest set first.
    EXPECT_EQ(L"1", setNumber());
    const CPoint newest = historyMark();
    // The pie's box is not centred on the mark, hence a tolerance of 12 pixels over both
    // directions. The two marks are 60 + 30 = 90 apart by the same measure, so one set cannot pass
    // for the other.
    EXPECT_LT(std::abs(newest.x - placed[1].x) + std::abs(newest.y - placed[1].y), 12) << newest.x << " " << newest.y;
    // Dec steps to the older set, Inc back to the newer one.
    zone->DoAction(18, 0);
    EXPECT_EQ(L"2", setNumber());
    const CPoint older = historyMark();
    EXPECT_LT(std::abs(older.x - placed[0].x) + std::abs(older.y - placed[0].y), 12) << older.x << " " << older.y;
    // The number of labels is kept to show that a step beyond the last set publishes nothing. The
    // set labelled 2 has index 1, since the index counts from 0.
    const std::size_t published = sets.labels.size();
    zone->DoAction(18, 0);  // no older set
    EXPECT_EQ(published, sets.labels.size());
    EXPECT_EQ(1, locator->GetHistorySetIndex());
    zone->DoAction(17, 0);
    EXPECT_EQ(L"1", setNumber());
    EXPECT_EQ(newest, historyMark());
    zone->DoAction(17, 0);  // no newer set
    // Just one more label than before: the step back to the newer set published it and the step
    // beyond did not.
    EXPECT_EQ(published + 1, sets.labels.size());

    // Fine-tuning: off until pushed, then the set moves and comes back.
    zone->DoAction(19, 0);
    EXPECT_EQ(newest, historyMark());
    zone->DoAction(21, 0);
    ASSERT_FALSE(finetune.labels.empty());
    EXPECT_EQ(IOrganRegister::FinetuneLabel(IOrganRegister::FinetuneLateral).str(), finetune.labels.back().second);
    // A millimetre a step, 10 pixels for three, beyond what the jitter filter holds.
    for (int step = 0; step < 3; ++step)
        zone->DoAction(19, 0);
    const CPoint moved = historyMark();
    // Three steps of 1 mm at 0.3 mm a pixel make 10 pixels. Only the distance is checked, not the
    // side the set moves to.
    EXPECT_EQ(10, std::abs(moved.x - newest.x)) << moved.x;
    EXPECT_EQ(newest.y, moved.y);
    for (int step = 0; step < 3; ++step)
        zone->DoAction(20, 0);
    EXPECT_EQ(newest, historyMark());
}

TEST_F(TrackingZoneProceduresTest, WhileTheBiopsyGuideIsOnPushMarksItsTargetAndNotTheNeedleTip)
{
    CZoneGPS* zone = calibratedActive();
    registerByClicks(zone);
    auto locator = LocatorFactory::GetLocator(false);
    ASSERT_TRUE(locator && locator->IsDone());

    // The biopsy guide of the zone collection, on the same probe with a bracket.
    geometry.probe.m_biopsyDepth = 5000;
    geometry.probe.m_biopsyAngle = 20000;
    geometry.probe.m_biopsyDistance = 3000;
    geometry.probe.m_biopsyWidth = 1500;
    kvzPath::setPath(kvzPath::Settings, folder.wide(L"/layout/"));
    // Written before the collection is initialised, since its zones come from this file and not
    // from the entries of the fixture.
    folder.write("layout/zones.xml", "<zones>\n" +
                                         zones_test::zoneEntry(R"(id="b" name="Biopsy" type="Biopsy" container="0")",
                                                               zones_test::imageVariables(R"(<variable id="Image Flip" type="integer" value="0"/>
)")) + "</zones>");
    CZoneCollection collection;
    collection.Initialize();
    ASSERT_TRUE(collection.Create());
    auto* biopsy = dynamic_cast<CZoneBiopsy*>(collection.FindType(ZONE_BIOPSY));
    ASSERT_NE(nullptr, biopsy);
    // The geometry, set from outside past the zone's read-only access.
    const CAssignedVariableCollection& described = collection.GetZoneEntries().at(0)->variables;
    VariableChangeSet changed;
    auto set = [&](const auto* variable, const auto& value) {
        ASSERT_NE(nullptr, variable);
        using Variable = std::remove_cv_t<std::remove_pointer_t<decltype(variable)>>;
        // The entry hands out its variables for reading only, so constness is removed to fill in
        // the geometry from here. The null check before it catches a name that the entry does not
        // have.
        const_cast<Variable*>(variable)->SetValue(value, changed);
    };
    const GeometrySetup setup = linearSetup();
    set(described.ReadRect("zd Rectangle (req)"), URect(CRect(0, 0, 160, 130)));
    set(described.ReadRect("B image rectangle"),
        URect(CRect(setup.region.left, setup.region.top, setup.region.right, setup.region.bottom)));
    set(described.ReadPoint("Origin"), setup.origin);
    set(described.ReadPoint("Microns"), setup.scale);
    set(described.ReadInt("B Sampling freq"), setup.samplingFrequency);
    set(described.ReadInt("B line density"), setup.lineCount);
    biopsy->Update(true);
    // This action toggles the guide. The same call further down switches it off again.
    biopsy->DoAction(0, 0);
    ASSERT_TRUE(collection.IsBiopsyOn());
    biopsy->MouseChangeVariableValue(CPoint(60, 80));
    DrawingProbe guide(160, 130);
    biopsy->Draw(&guide.dc);
    // The mark is compared with the point the guide reports, not with the click itself. Only the
    // click's depth, y = 80, is required to be kept.
    const CPoint target = biopsy->GetGuidePoint();
    ASSERT_EQ(80, target.y);

    // A needle is tracked, yet the mark goes to the guide's target at once.
    zone->ApplyRecord(record(700, 700));
    zone->DoAction(14, 0);
    ASSERT_EQ(1u, locator->CountMarkers());
    // GetUSPoint gives depth first and lateral second, whereas the tracker's point has lateral
    // first, so the two are swapped for the comparison and rounded to whole millimetres.
    const auto [depth, lateral] = zone->GetUSPoint(target.x, target.y, false);
    EXPECT_EQ(UPoint(static_cast<int>(std::lround(lateral)), static_cast<int>(std::lround(depth))),
              tracker->GpsPtToUsPt(locator->GetMarker(0), 0));

    // With the guide off the next mark is the needle tip's.
    biopsy->DoAction(0, 0);
    ASSERT_FALSE(collection.IsBiopsyOn());
    // The record with the tracked needle is still in force, so this push places the mark at once,
    // without waiting for a click.
    zone->DoAction(14, 0);
    ASSERT_EQ(2u, locator->CountMarkers());
    EXPECT_NE(tracker->GpsPtToUsPt(locator->GetMarker(0), 0), tracker->GpsPtToUsPt(locator->GetMarker(1), 0));
}
