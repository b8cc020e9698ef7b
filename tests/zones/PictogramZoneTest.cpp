/*
 * Drives CZonePictogram with actions, mouse moves and updates, then checks its state, its drawn
 * mask and the cursor position. The fixture writes small bitmaps to a scratch folder, points the
 * icon and pictogram paths there, and builds zones from entry text before giving them a preset of
 * figures. Two static members of the zone class, the last state and the waiting recipient, are
 * shared by the zones and outlive a test, so they are reset on both sides of it. Most tests start
 * with action 0, which shows the pictogram; after that 1 hides it, 5 and 6 turn the wand, 4 starts
 * the trackball mode and 7 selects a figure.
 */
#include "ImageZoneFixture.h"

#include "Presets/CSystemVariableCollection.h"
#include "Presets/PresetAssignment.h"
#include "Zones/CZonePictogram.h"
#include "commonui/MouseCapture.h"
#include "foundation/CEntity.h"
#include "platform/gui/CursorPosition.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/kvzPath.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

using zones_test::ImageZoneTest;
using zones_test::standardVariables;
using zones_test::zoneEntry;

namespace {

// The operator's user mode for the zones, while the test runs.
struct PictogramUserModes {
    // The static pointer refers to a member of this object, so it holds only while the object
    // lives. The destructor clears it even when a failed ASSERT leaves the test early.
    PictogramUserModes() { CZone::m_systemvariables = &system; }
    ~PictogramUserModes() { CZone::m_systemvariables = nullptr; }
    CSystemVariableCollection system;
};

constexpr COLORREF kRed = RGB(255, 0, 0);
// These colours differ from each other, from the wand's red and from the mask's white, so a single
// pixel tells what was drawn there.
constexpr COLORREF kFigureColours[] = {RGB(0, 0, 255), RGB(0, 200, 0), RGB(200, 200, 0)};

// Pictogram zones of 200 x 150 over three figures of 60 x 40, each of its
// own colour with a black square at its top-left, and a 20 x 10 wand,
// red with a black left half.
class PictogramZoneTest : public ImageZoneTest {
protected:
    void SetUp() override
    {
        ImageZoneTest::SetUp();
        // A state left by an earlier test would otherwise reach the first zone made here.
        CZonePictogram::m_lastState = CZonePictogram::PictogramState();
        CZonePictogram::m_updateRecipient = nullptr;
        const std::filesystem::path root = folder.path();
        std::filesystem::create_directories(root / "icons" / "misc");
        std::filesystem::create_directories(root / "pictograms");
        // The two halves differ so that a half turn shows: red lies at x 10 to 19 before it and at
        // x 0 to 9 after it.
        QImage wand(20, 10, QImage::Format_RGB32);
        wand.fill(QColor(255, 0, 0));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                wand.setPixel(x, y, qRgb(0, 0, 0));
        ASSERT_TRUE(wand.save(QString::fromStdString((root / "icons" / "misc" / "probewand.bmp").string()), "BMP"));
        for (int i = 0; i < 3; ++i) {
            QImage figure(60, 40, QImage::Format_RGB32);
            const COLORREF c = kFigureColours[i];
            // The channels are taken apart because COLORREF keeps red in its lowest byte, unlike
            // Qt's packed colours.
            figure.fill(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    figure.setPixel(x, y, qRgb(0, 0, 0));
            const std::string name = "figure" + std::to_string(i) + ".bmp";
            ASSERT_TRUE(figure.save(QString::fromStdString((root / "pictograms" / name).string()), "BMP"));
        }
        kvzPath::setPath(kvzPath::Icons, (root / "icons").wstring());
        kvzPath::setPath(kvzPath::Pictograms, (root / "pictograms").wstring());
    }
    void TearDown() override
    {
        ImageZoneTest::TearDown();
        CZonePictogram::m_lastState = CZonePictogram::PictogramState();
        CZonePictogram::m_updateRecipient = nullptr;
    }

    // The zones of the entries, each made, updated and given the figures.
    std::vector<CZonePictogram*> pictograms(const std::vector<int>& activationVariables)
    {
        // All entries go into one text and one load, so that index i means the same entry in
        // setRect, setInt and make.
        std::string text;
        for (std::size_t i = 0; i < activationVariables.size(); ++i)
            text += zoneEntry("id=\"p" + std::to_string(i) + R"(" name="Pictogram" type="Pictogram" container="0")",
                              standardVariables());
        load(text);
        std::vector<CZonePictogram*> made;
        for (std::size_t i = 0; i < activationVariables.size(); ++i) {
            // The rectangle and the activation variable are set before the zone is made, so the
            // first Update already sees them. The tests use 0 for an active zone and 1 for an
            // inactive one.
            setRect(i, CRect(0, 0, 200, 150));
            setInt(i, "Activation variable", activationVariables[i]);
            CZonePictogram* zone = make<CZonePictogram>(i);
            zone->Update(true);
            // After this call the zone is still not shown, but its index is already that of the
            // last figure, 2 out of 0 to 2.
            zone->OnChangePreset(figures());
            made.push_back(zone);
        }
        return made;
    }
    CZonePictogram* pictogram() { return pictograms({0}).front(); }
    // Writes a preset as XML and reads it back through CEntity, so the zone gets its list from a
    // parsed document. The count must stay at 3 or below, because SetUp writes only figure0.bmp to
    // figure2.bmp.
    PresetUtility::PresetAssignment figures(int count = 3)
    {
        std::string list;
        for (int i = 0; i < count; ++i)
            list += "<pictogram source=\"figure" + std::to_string(i) + ".bmp\"/>";
        const std::wstring path =
            folder.write("assignment.xml", "<preset name=\"p\"><pictograms>" + list + "</pictograms></preset>");
        CEntity document(path.c_str(), 0);
        PresetUtility::PresetAssignment assignment;
        assignment = document.GetRoot();
        return assignment;
    }
};

} // namespace

TEST_F(PictogramZoneTest, RotationStepsByTheDegreesAndStaysWithinAFullTurn)
{
    CZonePictogram* zone = pictogram();
    ASSERT_EQ(zone->GetFigures().size(), 3u);
    zone->DoAction(0, 0);
    // Each action 5 adds 10 degrees, so 18 of them make 180, and 18 of action 6 take them off
    // again.
    for (int i = 0; i < 18; ++i)
        zone->DoAction(5, 0);
    EXPECT_EQ(zone->GetState().angle, 180);
    for (int i = 0; i < 18; ++i)
        zone->DoAction(6, 0);
    EXPECT_EQ(zone->GetState().angle, 0);
    // A step down from 0 wraps to 350, but a step up from 350 gives 360 and only the next one
    // gives 10. Thus 0 and 360 are the same direction with two values, which code comparing angles
    // has to allow for.
    zone->DoAction(6, 0);
    EXPECT_EQ(zone->GetState().angle, 350);
    zone->DoAction(5, 0);
    EXPECT_EQ(zone->GetState().angle, 360) << "a step that reaches 360 stays there";
    zone->DoAction(5, 0);
    EXPECT_EQ(zone->GetState().angle, 10);
}

TEST_F(PictogramZoneTest, TheTrackballTurnsTheWandEveryTenPixelsAndWrapsInsideTheZone)
{
    CZonePictogram* zone = pictogram();
    zone->DoAction(0, 0);
    ASSERT_TRUE(zone->IsLocked());
    zone->DoAction(4, 0);
    ASSERT_TRUE(zone->IsTrackballMode());
    // With (-1, -1) as the previous point, this move is far longer than ten pixels and turns once,
    // from 0 to 350.
    zone->MouseChangeVariableValue(CPoint(100, 75));
    EXPECT_EQ(zone->GetState().angle, 350) << "the first move from (-1, -1) turns once";
    zone->MouseChangeVariableValue(CPoint(100, 66));
    EXPECT_EQ(zone->GetState().angle, 350) << "nine pixels do not turn";
    // The reference point is still y 75, since the nine-pixel move did not replace it. So 65 is
    // ten pixels away and turns to 340, and the way back to 75 turns to 330.
    zone->MouseChangeVariableValue(CPoint(100, 65));
    zone->MouseChangeVariableValue(CPoint(100, 75));
    EXPECT_EQ(zone->GetState().angle, 330) << "up and down turn counter-clockwise";
    // Twenty pixels still give one step of 10 degrees: a move turns once, however long it is.
    zone->MouseChangeVariableValue(CPoint(80, 75));
    EXPECT_EQ(zone->GetState().angle, 340) << "left turns clockwise";
    EXPECT_EQ(zone->GetState().wand, CPoint(100, 75)) << "turning does not move the wand";

    // Close to an edge the cursor is put two pixels inside the opposite one: y 1 goes to 150 - 2 =
    // 148, and x 199 goes to 2.
    zone->MouseChangeVariableValue(CPoint(80, 1));
    EXPECT_EQ(CPoint(platform::gui::lastCursorPos()), toScreen(zone, CPoint(80, 148)));
    zone->MouseChangeVariableValue(CPoint(199, 70));
    EXPECT_EQ(CPoint(platform::gui::lastCursorPos()), toScreen(zone, CPoint(2, 70)));
}

TEST_F(PictogramZoneTest, TheWandStaysInsideTheZoneWithItsMargin)
{
    CZonePictogram* zone = pictogram();
    zone->DoAction(0, 0);
    // The margin of 16 applies at the right and bottom only: 200 - 16 = 184 and 150 - 16 = 134. At
    // the left and top the limit is 0.
    zone->MouseChangeVariableValue(CPoint(500, 400));
    EXPECT_EQ(zone->GetState().wand, CPoint(184, 134));
    zone->MouseChangeVariableValue(CPoint(-5, -9));
    EXPECT_EQ(zone->GetState().wand, CPoint(0, 0));
    // Precision points are in screen coordinates while the state keeps zone coordinates, so both
    // directions of the conversion are checked.
    EXPECT_TRUE(zone->SetPrecisionPoint(toScreen(zone, CPoint(30, 40))));
    EXPECT_EQ(zone->GetState().wand, CPoint(30, 40));
    EXPECT_EQ(CPoint(zone->GetPrecisionPoint()), toScreen(zone, CPoint(30, 40)));
}

TEST_F(PictogramZoneTest, SetSelectsByIndexTheFirstOutsideTheListAndNoneForMinusOne)
{
    CZonePictogram* zone = pictogram();
    zone->DoAction(0, 0);
    // With three figures, 3 is the first index past the end and falls back to 0, as does -7. Only
    // -1 means that no figure is selected.
    const struct {
        long value;
        int index;
    } cases[] = {{1, 1}, {3, 0}, {2, 2}, {-1, -1}, {-7, 0}};
    for (const auto& c : cases) {
        zone->DoAction(7, c.value);
        EXPECT_EQ(zone->GetState().index, c.index) << c.value;
    }
    // The last case left index 0, so none has to be selected again before drawing.
    zone->DoAction(7, -1);
    DrawingProbe mask(200, 150);
    zone->DrawMask(&mask.dc);
    EXPECT_EQ(mask.count(RGB(255, 255, 255)), 200 * 150) << "no figure, no wand";
}

TEST_F(PictogramZoneTest, AfterAPresetChangeShowShowsTheLastFigureWithBlackLeftOut)
{
    CZonePictogram* zone = pictogram();
    EXPECT_FALSE(zone->GetState().shown);
    EXPECT_EQ(zone->GetState().index, 2);
    zone->DoAction(0, 0);
    EXPECT_TRUE(zone->GetState().shown);
    EXPECT_EQ(zone->GetState().index, 2);

    DrawingProbe mask(200, 150);
    zone->DrawMask(&mask.dc);
    // The figure is drawn unscaled from the zone's top-left corner. The wand's top-left corner is
    // at (100, 75), so x 115 is its column 15, which is red, and x 105 its column 5, which is
    // black.
    EXPECT_EQ(mask.at(30, 20), kFigureColours[2]);
    EXPECT_EQ(mask.at(5, 5), RGB(255, 255, 255)) << "the figure's black is transparent";
    EXPECT_EQ(mask.at(115, 80), kRed) << "the wand at the zone's middle";
    EXPECT_EQ(mask.at(105, 80), RGB(255, 255, 255)) << "the wand's black is transparent";
    EXPECT_EQ(mask.at(150, 120), RGB(255, 255, 255));

    // Half a turn puts the wand's red half on its left.
    for (int i = 0; i < 18; ++i)
        zone->DoAction(5, 0);
    // The same probe is drawn on again. Pixel (115, 80) goes from red back to white, so DrawMask
    // also repaints the background and leaves nothing of the previous drawing.
    zone->DrawMask(&mask.dc);
    EXPECT_EQ(mask.at(104, 80), kRed);
    EXPECT_EQ(mask.at(115, 80), RGB(255, 255, 255));

    zone->DoAction(1, 0);
    EXPECT_FALSE(zone->IsLocked());
    zone->DrawMask(&mask.dc);
    EXPECT_EQ(mask.count(RGB(255, 255, 255)), 200 * 150) << "hidden";
}

TEST_F(PictogramZoneTest, TheStatePassesFromTheZoneTurningInactiveToTheWaitingOne)
{
    std::vector<CZonePictogram*> both = pictograms({0, 1});
    CZonePictogram* first = both[0];
    CZonePictogram* second = both[1];
    // The first zone now holds angle 10 and index 1, values a fresh zone does not have, so they
    // can be recognised after the handover.
    first->DoAction(0, 0);
    first->DoAction(5, 0);
    first->DoAction(7, 1);
    second->DoAction(5, 0);
    EXPECT_EQ(second->GetState().angle, 0) << "an inactive zone does not act";

    // The order matters: the second zone turns active while the first has not yet given up its
    // state, so it registers as the recipient. The first zone's update then delivers the state and
    // clears the registration.
    setInt(1, "Activation variable", 0);
    second->Update(false);
    EXPECT_EQ(CZonePictogram::m_updateRecipient, second);
    setInt(0, "Activation variable", 1);
    first->Update(false);
    EXPECT_EQ(CZonePictogram::m_updateRecipient, nullptr);
    EXPECT_TRUE(second->GetState().shown);
    EXPECT_EQ(second->GetState().angle, 10);
    EXPECT_EQ(second->GetState().index, 1);
    EXPECT_EQ(CZonePictogram::m_lastState.angle, 10);
}

TEST_F(PictogramZoneTest, ShowingSwitchesToPlacingAndAClickEndsIt)
{
    // With system variables present, action 0 only requests the placing mode and the next Update
    // takes the lock. In the tests without this object the zone is locked directly after the
    // action.
    PictogramUserModes userModes;
    CSystemVariableCollection& system = userModes.system;
    CZonePictogram* zone = pictogram();
    zone->DoAction(0, 0);
    EXPECT_TRUE(system.IsUserModePictograms()) << "showing asks for placing";
    EXPECT_FALSE(zone->IsLocked()) << "the lock waits for the update";
    zone->Update(false);
    ASSERT_TRUE(zone->IsLocked());
    EXPECT_TRUE(zone->HitTest(CPoint(50, 50)));

    zone->MouseChangeVariableValue(CPoint(40, 30));
    EXPECT_EQ(zone->GetState().wand, CPoint(40, 30));
    // The release switches the user mode back to imaging, but the lock again falls only in the
    // following Update. The pictogram itself stays shown.
    zone->MouseChangeVariableValueRelease(CPoint(40, 30));
    EXPECT_TRUE(system.IsUserModeImaging());
    zone->Update(false);
    EXPECT_FALSE(zone->IsLocked());
    zone->MouseChangeVariableValue(CPoint(90, 90));
    EXPECT_EQ(zone->GetState().wand, CPoint(40, 30)) << "no placing without the lock";
    EXPECT_TRUE(zone->GetState().shown);
}
