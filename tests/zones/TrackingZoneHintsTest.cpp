/*
 * Compares what a notification zone draws after the tracking zone has handled a record with what
 * it draws for a notification given directly. Each check first shows the expected notification and
 * keeps its drawing, then applies a record, ends the start hint's timer by hand and draws again.
 * Both drawings come from the same notification zone, so the order matters: the expected content
 * is still in the zone when the record arrives. The fixture leaves the tracker paused, which holds
 * hints back, so the tests that want hints run it again after both zones are made.
 */
#include "TrackingZoneFixture.h"

#include "Zones/CZoneNotification.h"
#include "commonui/ImageFile.h"
#include "platformgui/DrawingProbe.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using zones_test::TrackingZoneTest;

namespace {

// Size of the notification zone and of each drawing made of it. The two have to agree for whole
// drawings to be compared, and the icon's colour is sampled at half the height, 60 / 2 = 30.
constexpr int kHintsNoteWidth = 600;
constexpr int kHintsNoteHeight = 60;

// The tracking zone beside a notification zone, whose four icons differ in
// colour so that a drawing tells the kind of what it shows.
class TrackingZoneHintsTest : public TrackingZoneTest {
protected:
    void SetUp() override
    {
        TrackingZoneTest::SetUp();
        const std::filesystem::path misc = std::filesystem::path(folder.path()) / "icons" / "misc";
        std::filesystem::create_directories(misc);
        kvzPath::setPath(kvzPath::Icons, folder.wide(L"/icons/"));
        // The position of a name is the kind number used with notifications, so reordering the
        // list would give the kinds each other's icons.
        const char* names[] = {"info", "question", "warn", "stop"};
        for (int kind = 0; kind < 4; ++kind) {
            QImage icon(16, 16, QImage::Format_ARGB32);
            // Only the green part changes with the kind: 0, 60, 120 and 180. Kind 1 is thus
            // recognised by RGB(200, 60, 0) and kind 2 by RGB(200, 120, 0).
            icon.fill(qRgb(200, 60 * kind, 0));
            ASSERT_TRUE(icon.save(QString::fromStdString(
                (misc / ("notification_" + std::string(names[kind]) + ".png")).string())));
        }
        // The two strings of the base set-up are repeated because the same file name is written
        // anew.
        KvzTString::loadStringTable(folder.write("strings.txt", "tovixgps.sensorunplugged=UNPLUGGED\n"
                                                                "organreg.msg.notdone=Not done\n"
                                                                "organreg.msg.started=Registering\n"
                                                                "zone.gpswarning.msg.performancebox.title=Box\n"
                                                                "zone.gpswarning.msg.performancebox.msg1=Move closer\n"
                                                                "zone.gpswarning.msg.inplane.title=In plane\n"
                                                                "zone.gpswarning.msg.inplane.msg1=Keep it\n"
                                                                "zone.gpswarning.msg.inplane.msg2=Steady\n"
                                                                "zone.gpswarning.msg.outplane.title=Out of plane\n"
                                                                "zone.gpswarning.msg.outplane.msg1=Aim at\n"
                                                                "zone.gpswarning.msg.outplane.msg2=The cross\n"
                                                                "zone.gpswarning.title=Warning\n"
                                                                "zone.gpswarning.msg.fiducial.qualitylow=Fiducial low\n"));
    }
    void TearDown() override
    {
        // The tracker is null until tracking() has run, and pause() would follow that pointer. A
        // running tracker is stopped and its last updates handled while the zones still exist,
        // since the base clears them next.
        if (tracker)
            pause();
        TrackingZoneTest::TearDown();
    }

    // Made after the tracking zone, which takes entry 0.
    CZoneNotification* notificationZone()
    {
        load(zones_test::zoneEntry(R"(id="n" name="Note" type="Notification" container="0")",
                                   zones_test::standardVariables() + R"(<variable id="Bkg Color" type="color" value="0"/>
<variable id="Bkg Color 2" type="color" value="0"/>
<variable id="Bkg Color 3" type="color" value="0"/>
<variable id="Bkg Color 4" type="color" value="0"/>
<variable id="Text Color" type="color" value="16777215"/>
)"));
        // The entry just loaded is the last one, whatever number of zones was loaded before it.
        const std::size_t index = entries.size() - 1;
        setRect(index, CRect(0, 0, kHintsNoteWidth, kHintsNoteHeight));
        auto* note = make<CZoneNotification>(index);
        note->Update(true);
        return note;
    }
    // The tracker runs again, so that hints may show.
    void resume()
    {
        tracker->StartGPS();
        // Starting is not immediate. A record applied before the tracker reports that it is
        // running would be met with no hint.
        ASSERT_TRUE(SimulatedTrackerSession::waitUntil([&] { return tracker->IsTracking(); }));
    }
    // The record, then the end of the start hint's time, which shows the
    // hints; what the notification zone draws then.
    std::unique_ptr<DrawingProbe> hintsFor(CZoneGPS* zone, CZoneNotification* note,
                                           const GpsSampleWindow::Result& record)
    {
        zone->ApplyRecord(record);
        // Sent by hand, the timer message ends the start hint's hold at once, so no test waits for
        // real time.
        zone->SendMessage(WM_TIMER, CZoneGPS::kHintTimer, 0);
        return drawnNote(note);
    }
    static std::unique_ptr<DrawingProbe> drawnNote(CZoneNotification* note)
    {
        // Each drawing gets a surface of its own, so nothing of an earlier one can show through in
        // a comparison.
        auto drawn = std::make_unique<DrawingProbe>(kHintsNoteWidth, kHintsNoteHeight);
        note->Draw(&drawn->dc);
        return drawn;
    }
    // What the notification zone draws for the notification given directly.
    static std::unique_ptr<DrawingProbe> expectedNote(CZoneNotification* note, int kind, const std::wstring& text,
                                                      std::vector<Gdiplus::Image*> pictures = {})
    {
        // The notification stays in the zone after this call, so a test that expects no hint can
        // look for it unchanged afterwards.
        CZoneNotification::ShowNotification(kind, CString(text), std::move(pictures));
        return drawnNote(note);
    }
    // Builds a record whose probe reading stays at 700 while the needle varies. A larger quality
    // number means a lower class: 700 counts as class 3 or better, 1000 as class 2, 1300 as class
    // 1 and no reading as class 0.
    static GpsSampleWindow::Result needle(uint16_t needleQuality, double surfaceAngle,
                                          uint16_t fiducialQuality = kvz::gps::Params::kNoQuality)
    {
        GpsSampleWindow::Result r = record(700, needleQuality);
        r.params.surfaceAngle = surfaceAngle;
        r.params.fiducialQuality = fiducialQuality;
        return r;
    }

    // Initialised with the test object, before SetUp points the icon path at a folder holding just
    // the four notification icons. The tests hand out its raw pointer, so it has to outlive the
    // drawings.
    std::unique_ptr<Gdiplus::Bitmap> inPlanePicture = LoadImageFromIconStore(L"misc/gps_inplane_msg.png");
};

}  // namespace

TEST_F(TrackingZoneHintsTest, TheHintFollowsTheNeedleClassAndWhetherItLiesInThePlane)
{
    CZoneGPS* zone = tracking();
    CZoneNotification* note = notificationZone();
    resume();
    const std::wstring inPlane = L"In plane\nKeep it\nSteady";
    struct Case {
        uint16_t needleQuality;
        double surfaceAngle;
        int kind;
        std::wstring text;
        bool picture;
    };
    // The angles are in radians: 0.1 is close to 0 and 3.0 is about 0.14 short of pi, so both lie
    // near the plane, while 1.0 is far from either end.
    const Case cases[] = {
        {1300, 1.0, 1, L"Box\nMove closer", false},        // class 1, wherever it points
        {700, 0.1, 1, inPlane, true},                      // in the plane, with its picture
        {700, 3.0, 1, inPlane, true},                      // in the plane, pointing back
        {700, 1.0, 1, L"Out of plane\nAim at\nThe cross", false},
        {kvz::gps::Params::kNoQuality, 1.0, 0, L"", false}, // no needle: the zone is cleared
    };
    for (const Case& c : cases) {
        std::vector<Gdiplus::Image*> pictures;
        if (c.picture)
            pictures.push_back(inPlanePicture.get());
        const auto expected = expectedNote(note, c.kind, c.text, pictures);
        const auto shown = hintsFor(zone, note, needle(c.needleQuality, c.surfaceAngle));
        EXPECT_TRUE(shown->sameAs(*expected)) << c.needleQuality << " " << c.surfaceAngle;
    }
    // The picture is part of the in-plane hint: without it the zone draws otherwise.
    const auto textOnly = expectedNote(note, 1, inPlane);
    // The text without a picture is in the zone when the record arrives, so a difference also
    // shows that the zone was given something new.
    EXPECT_FALSE(hintsFor(zone, note, needle(700, 0.1))->sameAs(*textOnly));
    // The question icon of kind 1.
    EXPECT_EQ(RGB(200, 60, 0), hintsFor(zone, note, needle(700, 1.0))->at(3, kHintsNoteHeight / 2));
}

TEST_F(TrackingZoneHintsTest, AFiducialOfLowQualityWarnsUnderItsOwnIdWithThePicturesGathered)
{
    // This setting makes a missing fiducial reading matter: in the test above, without it, the
    // same records bring up the ordinary needle hints.
    setting(L"ProbePort1", L"Fiducial");
    CZoneGPS* zone = tracking();
    CZoneNotification* note = notificationZone();
    resume();
    const std::wstring warning = L"Warning\nFiducial low";
    // Without a fiducial reading the combined class is 0.
    auto expected = expectedNote(note, 2, warning, {inPlanePicture.get()});
    // The warning replaces the in-plane text but keeps the picture already gathered for it.
    // Without a needle, as in the next check, the warning comes without a picture.
    EXPECT_TRUE(hintsFor(zone, note, needle(700, 0.1))->sameAs(*expected));
    expected = expectedNote(note, 2, warning);
    EXPECT_TRUE(hintsFor(zone, note, needle(kvz::gps::Params::kNoQuality, 1.0))->sameAs(*expected));
    EXPECT_EQ(RGB(200, 120, 0), hintsFor(zone, note, needle(700, 1.0))->at(3, kHintsNoteHeight / 2));
    // A fiducial of class 3 and better raises no warning.
    expected = expectedNote(note, 1, L"Out of plane\nAim at\nThe cross");
    EXPECT_TRUE(hintsFor(zone, note, needle(700, 1.0, 700))->sameAs(*expected));
    expected = expectedNote(note, 2, warning);
    EXPECT_TRUE(hintsFor(zone, note, needle(700, 1.0, 1000))->sameAs(*expected));  // class 2
}

TEST_F(TrackingZoneHintsTest, NoHintIsShownWhileTheTrackerRestsOrARegistrationRuns)
{
    CZoneGPS* zone = tracking();
    CZoneNotification* note = notificationZone();
    // The tracker paused: nothing changes.
    auto before = expectedNote(note, 3, L"Before");
    EXPECT_TRUE(hintsFor(zone, note, needle(700, 1.0))->sameAs(*before));

    // While a registration runs its guidance stays.
    zone->DoAction(0, 0);
    // Activating the zone may change the tracker's state, so it is brought to rest and started
    // again to be known to run.
    pause();
    resume();
    zone->DoAction(15, 0);
    ASSERT_TRUE(zone->IsOrganRegistering());
    before = drawnNote(note);
    // Two empty drawings would compare equal, so the guidance must have drawn something for the
    // next check to mean anything.
    EXPECT_GT(before->drawnCount(), 0);
    EXPECT_TRUE(hintsFor(zone, note, needle(700, 1.0))->sameAs(*before));
    // The same action cancels the running registration, after which an identical record does bring
    // up its hint.
    zone->DoAction(15, 0);
    ASSERT_FALSE(zone->IsOrganRegistering());
    const auto outOfPlane = expectedNote(note, 1, L"Out of plane\nAim at\nThe cross");
    EXPECT_TRUE(hintsFor(zone, note, needle(700, 1.0))->sameAs(*outOfPlane));
}

TEST_F(TrackingZoneHintsTest, HintsSwitchedOffInTheProfileAreNotShown)
{
    setting(L"ShowHints", 0);
    CZoneGPS* zone = tracking();
    CZoneNotification* note = notificationZone();
    resume();
    const auto before = expectedNote(note, 3, L"Before");
    // With hints switched on, these two qualities give the box hint and the out-of-plane hint, so
    // both kinds are shown to be held back.
    for (int quality : {1300, 700})
        EXPECT_TRUE(hintsFor(zone, note, needle(static_cast<uint16_t>(quality), 1.0))->sameAs(*before)) << quality;
}
