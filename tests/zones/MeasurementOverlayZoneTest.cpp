// The measurement framework's signal templates come before Qt's headers.
#include "Measurements/CMeasurementCollection.h"

#include "ImageZoneFixture.h"

#include "Measurements/CCaliper.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/IMmtConsumer.h"
#include "Presets/CSystemVariableCollection.h"
#include "Zones/CZoneMeasurementOverlay.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CursorPosition.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using zones_test::FeedbackConsumer;
using zones_test::imageVariables;
using zones_test::ImageZoneTest;
using zones_test::zoneEntry;

namespace {

// The zone rectangle and the probes share this size, so a client coordinate given to the zone is
// also the probe pixel to look at. Half of it, 200 by 150, is where the split layouts divide.
constexpr int kOverlayWidth = 400;
constexpr int kOverlayHeight = 300;
// COLORREF holds blue, green, red from the high byte down, so 0x00D2D2 is red 0xD2 and green 0xD2
// without blue, and 0x00FFFF is full red and green.
constexpr COLORREF kOlive = 0x00D2D2;
constexpr COLORREF kYellow = 0x00FFFF;

// A distance, two distances under one common title, two fetal distances
// that give the same gestational age line, and a points area.
constexpr const char* kOverlayPackages = R"(<measurements><application id="5"><package name="Abdomen">
  <measurement id="D1" name="Dist" type="21"><item id="DST" name="D"/></measurement>
  <measurement id="KL" name="Left" type="21" commonTitle="Kidney"><item id="DST" name="L"/></measurement>
  <measurement id="KR" name="Right" type="21" commonTitle="Kidney"><item id="DST" name="R"/></measurement>
  <measurement id="F1" name="Fetal" type="21"><item id="DST" name="F"/><item id="GA_F"/></measurement>
  <measurement id="F2" name="Fetal 2" type="21"><item id="DST" name="G"/><item id="GA_F"/></measurement>
  <measurement id="PA" name="Area" type="19"><item id="A" name="A"/></measurement>
  </package></application></measurements>)";
// The formula reads F1.DST whichever measurement shows the line, which is why F1 and F2 yield the
// same one. The raw string needs its x delimiter because GA(F)" contains the two characters that
// would end a plain raw string.
constexpr const char* kCalculations = R"x(<calculations>
  <calc id="GA_F" name="GA(F)" unit="days"><formula>[F1.DST]*10</formula></calc>
  </calculations>)x";

// Records each reported caliper point and returns false from ConsumePoint, so it observes without
// claiming a point for itself.
class PointLog : public IMmtConsumer {
public:
    bool ConsumePoint(int, int) override { return false; }
    void OnCaliperPoint(int x, int y) override { points.emplace_back(x, y); }
    std::vector<CPoint> points;
};

// Writes a small settings folder, loads a collection from it and publishes that collection and the
// system variables through static CZone pointers. The helpers then place measurements the way a
// control would, by caliper actions with packed screen coordinates.
class MeasurementOverlayZoneTest : public ImageZoneTest {
protected:
    void SetUp() override
    {
        // The base class goes first. The loads further down take no path, so both directories have
        // to be registered and both files written before them.
        ImageZoneTest::SetUp();
        CMeasurement::ResetUpdateThrottle();
        // The first pair fixes the element type of the list; the braces after it convert to that
        // type. The same form is used for the layout cases further down.
        for (const auto& [id, name] : {std::pair{kvzPath::Settings, "Settings"}, {kvzPath::UserSettings, "UserSettings"}}) {
            std::filesystem::create_directories(folder.path() / name);
            kvzPath::setPath(id, (folder.path() / name).wstring());
        }
        folder.write("Settings/measurements.xml", kOverlayPackages);
        folder.write("Settings/calculations.xml", kCalculations);
        collection = std::make_unique<CMeasurementCollection>();
        collection->m_packages.Load();
        collection->m_packages.SetApp(5);
        collection->m_calculations.Load();
        // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
        // their lookups without checking the settings again.
        ASSERT_GT(collection->m_packages.GetPackageCount(), 0);
        ASSERT_NE(collection->findMeasurement(L"D1", L"Abdomen"), nullptr);
        // CZone gets a plain pointer while the fixture keeps ownership, so TearDown has to clear
        // it before the collection is destroyed.
        CZone::m_measurements = collection.get();
        ASSERT_TRUE(systemList.open(folder.write("system.lst.xml", R"(<list><variables>
<variable id="freezestatus" type="integer"/>
</variables></list>)"),
                                    true));
        ASSERT_TRUE(system.LoadVariables(systemList.getRootElement(), SOURCE_SYSTEM, nullptr));
        system.ToggleUserModeMeasurements();
        CZone::m_systemvariables = &system;
        enableModes();
    }
    void TearDown() override
    {
        // The zones go first, while the collection and variables they work with still exist. The
        // static pointers are cleared before the collection is reset, so they don't point at a
        // destroyed object.
        zones.clear();
        collection->Clear();
        CZone::m_measurements = nullptr;
        CZone::m_systemvariables = nullptr;
        collection.reset();
        CPackage::DeleteAll();
        // Overlay text and full screen are static state that would outlive this fixture, so both
        // are put back for the next test.
        CZoneMeasurementOverlay::SetOverlayText(CString());
        utilsOrvena::SetFullscreen(false);
        ImageZoneTest::TearDown();
    }
    // Builds an overlay that is ready for caliper actions: rectangle, scale and display type are
    // set before the first Update, and the mouse is locked last because set and update actions are
    // refused without the lock.
    CZoneMeasurementOverlay* overlay(const wchar_t* type = L"B")
    {
        // The integers all differ, so a value sent to the wrong measurement variable shows up in
        // the comparison. The x delimiter is needed because (req)" would close a plain raw string.
        load(zoneEntry(R"(id="o" name="Overlay" type="Measurement Overlay" container="0")",
                       imageVariables(R"x(<variable id="Type (req)" type="string" value="B"/>
<variable id="Microns 2" type="point"/>
<variable id="Microns 3" type="point"/>
<variable id="Microns 4" type="point"/>
<variable id="LRP" type="integer" value="3"/>
<variable id="SV" type="integer" value="0"/>
<variable id="B RF Decimation" type="integer" value="1"/>
<variable id="Baseline" type="integer" value="5"/>
<variable id="Invert" type="integer" value="6"/>
<variable id="Pano View" type="integer" value="16"/>
<variable id="Pano Zoom" type="integer" value="17"/>
<variable id="PRP" type="integer" value="7"/>
<variable id="PRP 2" type="integer" value="8"/>
<variable id="Freq" type="integer" value="9"/>
<variable id="IMT High Threshold" type="integer" value="21"/>
<variable id="IMT Low Threshold" type="integer" value="22"/>
)x")));
        setRect(0, CRect(0, 0, kOverlayWidth, kOverlayHeight));
        setPoint(0, "Microns", UPoint(100, 100));
        setString(0, "Type (req)", type);
        auto* zone = make<CZoneMeasurementOverlay>(0);
        zone->Update(true);
        zone->LockMouse(nullptr);
        return zone;
    }
    void freeze(bool frozen)
    {
        // The change set is needed for the call and then dropped. The assertion returns from this
        // helper alone, so the calling test goes on after a failure here.
        VariableChangeSet changed;
        ASSERT_TRUE(system.FindIntVariable("freezestatus")->SetValue(frozen ? 1 : 0, changed));
    }
    // Dereferences the lookup, so the id has to be one of those in kOverlayPackages. The new
    // measurement is the collection's active one until it is finished.
    CMeasurement* start(const wchar_t* id) { return collection->CreateMmt(*collection->findMeasurement(id, L"Abdomen")); }
    // Puts the screen y in the high word and x in the low word. Screen point (300, 200) becomes
    // 200 * 65536 + 300 = 13107500. The 16-bit casts keep a negative x from filling the high word
    // with ones.
    long packed(CZone* zone, CPoint client)
    {
        const CPoint screen = toScreen(zone, client);
        return static_cast<long>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(screen.y)) << 16) |
                                 static_cast<std::uint16_t>(screen.x));
    }
    // A distance from a to b placed by caliper actions, then finished.
    CMeasurement* distance(CZoneMeasurementOverlay* zone, const wchar_t* id, CPoint a, CPoint b)
    {
        CMeasurement* measurement = start(id);
        // The first action 1 leaves one caliper and the second adds another on the same spot.
        // Action 0 then sets that second caliper at b, which completes the measurement and ends
        // its active state.
        EXPECT_TRUE(zone->DoCaliperAction(1, packed(zone, a)));
        EXPECT_TRUE(zone->DoCaliperAction(1, packed(zone, a)));
        EXPECT_TRUE(zone->DoCaliperAction(0, packed(zone, b)));
        return measurement;
    }
    static std::vector<std::wstring> texts(const CZoneMeasurementOverlay::ResultGroup& group)
    {
        std::vector<std::wstring> out;
        for (const auto& item : group.items)
            out.push_back((item.indented ? L"  " : L"") + item.text);
        return out;
    }
    int mmVar(tMeasurementVariable id, CZone* zone)
    {
        // Variables are kept per window handle. With none for this window the result is -999,
        // which matches no expected value, so the comparison fails instead of crashing.
        const MeasurementVar* vars = collection->GetVariables(zone->GetSafeHwnd());
        return vars ? vars->GetValue(id) : -999;
    }

    std::unique_ptr<CMeasurementCollection> collection;
    CSystemVariableCollection system;
    kvzXMLFile systemList;
};

} // namespace

// Registers the same consumer twice and a null one, then expects three points for three actions: a
// duplicate counts once and null is ignored. The log is a local, so it has to be unregistered
// before the test ends.
TEST_F(MeasurementOverlayZoneTest, CaliperActionsPlaceTheActiveMeasurement)
{
    CZoneMeasurementOverlay* zone = overlay();
    PointLog log;
    CZoneMeasurementOverlay::RegisterMmtConsumer(&log);
    CZoneMeasurementOverlay::RegisterMmtConsumer(&log);
    CZoneMeasurementOverlay::RegisterMmtConsumer(nullptr);
    CMeasurement* measurement = distance(zone, L"D1", CPoint(100, 100), CPoint(100, 140));
    CZoneMeasurementOverlay::UnregisterMmtConsumer(&log);
    CZoneMeasurementOverlay::UnregisterMmtConsumer(nullptr);
    ASSERT_EQ(measurement->GetCaliperCount(), 2u);
    EXPECT_EQ(measurement->GetCaliperPt(0), UPoint(100, 100));
    EXPECT_EQ(measurement->GetCaliperPt(1), UPoint(100, 140));
    EXPECT_TRUE(measurement->IsComplete());
    EXPECT_EQ(measurement->GetZoneHandle(), zone->GetSafeHwnd());
    // Told once per action, in the overlay's client coordinates.
    EXPECT_EQ(log.points, (std::vector<CPoint>{CPoint(100, 100), CPoint(100, 100), CPoint(100, 140)}));
    EXPECT_EQ(collection->GetActiveMmt(), nullptr);
}

TEST_F(MeasurementOverlayZoneTest, CaliperActionsAreRefusedWithoutATarget)
{
    CZoneMeasurementOverlay* zone = overlay();
    // No measurement at all.
    EXPECT_FALSE(zone->DoCaliperAction(2, packed(zone, CPoint(10, 10))));
    // Not activated: set and update are refused, next is not.
    CMeasurement* measurement = start(L"D1");
    // Undoes the lock taken by overlay(). The assertion confirms it is gone, so the refusals that
    // follow come from the lost lock and not from the measurement, which is still waiting for its
    // first caliper.
    zone->ReleaseMouse();
    MouseCapture::Unlock();
    ASSERT_FALSE(zone->IsLocked());
    zone->OnReleaseMouse();
    for (int type : {0, 1})
        EXPECT_FALSE(zone->DoCaliperAction(type, packed(zone, CPoint(10, 10)))) << type;
    EXPECT_EQ(measurement->GetCaliperCount(), 0u);
    zone->LockMouse(nullptr);
    // "Mmt Finish" on a measurement not complete: handled, nothing changes.
    EXPECT_TRUE(zone->DoCaliperAction(1, packed(zone, CPoint(10, 10))));
    EXPECT_TRUE(zone->DoCaliperAction(3, packed(zone, CPoint(60, 10))));
    EXPECT_EQ(measurement->GetCaliperCount(), 1u);
    EXPECT_FALSE(measurement->IsComplete());
    EXPECT_EQ(collection->GetActiveMmt(), measurement);
    // A display type the tool does not draw on.
    CZoneMeasurementOverlay* spectrum = overlay(L"Spectrum");
    // The unfinished measurement was active just before, and action 2 isn't refused for want of a
    // lock, so the refusal here comes down to the display type.
    EXPECT_EQ(spectrum->GetDisplayType(), DISPLAY_SPECTRUM);
    EXPECT_FALSE(spectrum->DoCaliperAction(2, packed(spectrum, CPoint(10, 10))));
}

TEST_F(MeasurementOverlayZoneTest, DirectPointingCannotSetAManualFinishTool)
{
    CZoneMeasurementOverlay* zone = overlay();
    // Switches the input kind to touch, which is what makes action 0 fail below although the zone
    // is locked and the area has its points. It is put back to mouse before the finish action is
    // tried.
    MouseCapture::Initialize(CRect(), eInputTouch);
    CMeasurement* area = start(L"PA");
    for (const CPoint& p : {CPoint(10, 10), CPoint(10, 10), CPoint(60, 10), CPoint(60, 60)})
        ASSERT_TRUE(zone->DoCaliperAction(1, packed(zone, p)));
    ASSERT_TRUE(area->ManualFinish());
    // Refused without side effects: the area stays the active measurement and can still take
    // points or be finished by hand.
    EXPECT_FALSE(zone->DoCaliperAction(0, packed(zone, CPoint(30, 80))));
    EXPECT_EQ(collection->GetActiveMmt(), area);
    MouseCapture::Initialize(CRect(), eInputMouse);
    FeedbackConsumer feedback;
    // The consumer has to listen before DoAction runs, since the state it checks is reported as a
    // result of that action.
    feedback.listen(ActionStateInfo(L"Mmt Overlay", ActionStateType(3), L"Finish"));
    zone->DoAction(4, 0);
    EXPECT_EQ(feedback.states[L"Finish"], 1);
    EXPECT_FALSE(zone->IsTraceOn());
}

TEST_F(MeasurementOverlayZoneTest, HoverTakesTheNearestAndAPressWithinFiftyActivates)
{
    CZoneMeasurementOverlay* zone = overlay();
    CMeasurement* first = distance(zone, L"D1", CPoint(100, 100), CPoint(100, 140));
    CMeasurement* second = distance(zone, L"D1", CPoint(200, 100), CPoint(200, 140));
    // Column 190 is 10 pixels from the second distance and 90 from the first.
    zone->MouseMove(CPoint(190, 100));
    EXPECT_EQ(zone->GetHoverMmt(), second);
    // Equally near both: the first found stays.
    zone->MouseMove(CPoint(150, 100));
    EXPECT_EQ(zone->GetHoverMmt(), first);
    MouseCapture::Initialize(CRect(), eInputTouch);
    // The nearest point is the second distance's end at (200, 140), about 149 pixels away, so
    // nothing is activated. The next press at (230, 140) is 30 pixels from it and activates that
    // measurement.
    zone->MouseChangeVariableValue(CPoint(300, 250));
    EXPECT_EQ(collection->GetActiveMmt(), nullptr);
    zone->MouseChangeVariableValue(CPoint(230, 140));
    EXPECT_EQ(collection->GetActiveMmt(), second);
    EXPECT_EQ(zone->GetPrecisionMmt(), second);
}

TEST_F(MeasurementOverlayZoneTest, TheResultsGroupCommonTitlesAndShowDerivedLinesOnce)
{
    CZoneMeasurementOverlay* zone = overlay();
    // Finished measurements are left out of the list while imaging is live, so the image is frozen
    // before groups are built.
    freeze(true);
    EXPECT_TRUE(zone->BuildResultGroups().empty());
    DrawingProbe empty(kOverlayWidth, kOverlayHeight);
    zone->Draw(&empty.dc);
    EXPECT_EQ(empty.drawnCount(), 0);
    distance(zone, L"KL", CPoint(10, 10), CPoint(10, 50));
    distance(zone, L"KR", CPoint(50, 10), CPoint(50, 30));
    distance(zone, L"F1", CPoint(90, 10), CPoint(90, 40));
    distance(zone, L"F2", CPoint(130, 10), CPoint(130, 40));
    const auto groups = zone->BuildResultGroups();
    // KL and KR share the title Kidney and form one group; F1 and F2 have no common title and stay
    // separate. The Kidney group has three items: the title and one indented line for each side.
    ASSERT_EQ(groups.size(), 3u);
    ASSERT_EQ(groups[0].items.size(), 3u);
    EXPECT_EQ(groups[0].items[0].text, L"Kidney");
    EXPECT_FALSE(groups[0].items[0].indented);
    EXPECT_TRUE(groups[0].items[1].indented);
    EXPECT_TRUE(groups[0].items[2].indented);
    ASSERT_GE(groups[1].items.size(), 2u);
    ASSERT_GE(groups[2].items.size(), 2u);
    EXPECT_TRUE(groups[1].items.back().derived);
    // Both groups still carry the derived line. The equal keys mark it as the same result, and the
    // repeat is left out in drawing, not in building the groups.
    EXPECT_EQ(groups[1].items.back().key, groups[2].items.back().key);
    // Drawn bottom-anchored against the right edge; the age once, in olive.
    DrawingProbe drawn(kOverlayWidth, kOverlayHeight);
    zone->Draw(&drawn.dc);
    const auto olive = drawn.boxWhere(RECT{0, 0, kOverlayWidth, kOverlayHeight}, [&](int x, int y) { return drawn.at(x, y) == kOlive; });
    ASSERT_TRUE(olive);
    // This is also the check that the age appears once: a second olive line in the other group
    // would pull the top of the box above the last 20 rows.
    EXPECT_GE(olive->top, kOverlayHeight - 20);
    EXPECT_GT(olive->right, kOverlayWidth - 30);
    // The placed distances end at row 50, so looking below row 100 keeps their marks out of the
    // box and leaves the result text.
    const auto text = drawn.boxWhere(RECT{0, 0, kOverlayWidth, kOverlayHeight}, [&](int x, int y) {
        return drawn.at(x, y) == RGB(255, 255, 255) && y > 100;
    });
    ASSERT_TRUE(text);
    // The box's right edge is inclusive, so text flush with the edge ends at column 399.
    EXPECT_EQ(text->right, kOverlayWidth - 1);
    // Top-anchored with the console on the main screen in full screen: from x 20.
    const EConsoleType console = utilsOrvena::GetConsoleType();
    utilsOrvena::SetFullscreen(true);
    utilsOrvena::SetConsoleType(eConsoleStelvo);
    DrawingProbe top(kOverlayWidth, kOverlayHeight);
    zone->Draw(&top.dc);
    // The console type is restored before the assertions, because a fatal one would leave the test
    // early. Full screen is reset in TearDown.
    utilsOrvena::SetConsoleType(console);
    // Starting at row 60 skips the calipers, which reach row 50, so the box measures the text
    // alone.
    const auto lines = top.boxWhere(RECT{0, 60, kOverlayWidth, kOverlayHeight}, [&](int x, int y) {
        return top.at(x, y) == RGB(255, 255, 255) || top.at(x, y) == kOlive;
    });
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->left, 20);
    EXPECT_GE(lines->top, 80);
}

TEST_F(MeasurementOverlayZoneTest, LiveImagingListsOnlyMeasurementsBeingPlaced)
{
    CZoneMeasurementOverlay* zone = overlay();
    distance(zone, L"D1", CPoint(100, 100), CPoint(100, 140));
    CMeasurement* placing = start(L"D1");
    // Two actions at one spot leave the second caliper unset at its own place, so the measurement
    // has a result but still counts as being placed.
    zone->DoCaliperAction(1, packed(zone, CPoint(200, 100)));
    zone->DoCaliperAction(1, packed(zone, CPoint(200, 100)));
    // Both calipers still on one point: a result of 0, not yet complete.
    zone->MouseMove(CPoint(200, 100));
    placing->UpdateDisplay(true);
    ASSERT_FALSE(placing->IsComplete());
    const auto live = zone->BuildResultGroups();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].colour, kYellow);
    DrawingProbe drawn(kOverlayWidth, kOverlayHeight);
    zone->Draw(&drawn.dc);
    CCaliper mark;
    // Two pixels above the caliper's centre is a pixel its mark covers. The finished distance
    // starts at (100, 100), so a different colour there means it wasn't drawn.
    EXPECT_NE(drawn.at(100, 100 - 2), mark.GetColor());
    freeze(true);
    // Once frozen, the finished distance joins the one being placed, in the list and in the
    // drawing.
    EXPECT_EQ(zone->BuildResultGroups().size(), 2u);
    DrawingProbe frozen(kOverlayWidth, kOverlayHeight);
    zone->Draw(&frozen.dc);
    EXPECT_EQ(frozen.at(100, 100 - 2), mark.GetColor());
}

TEST_F(MeasurementOverlayZoneTest, TheComparativeLayoutRepeatsFinishedMeasurements)
{
    CZoneMeasurementOverlay* zone = overlay();
    distance(zone, L"D1", CPoint(100, 100), CPoint(100, 140));
    start(L"D1");
    zone->DoCaliperAction(1, packed(zone, CPoint(150, 200)));
    freeze(true);
    // Mode 18 shows two halves of 200 columns. The finished caliper at column 100 is repeated at
    // 300, while the one being placed at column 150 must not appear at 350.
    setMode(18);
    zone->Update(false);
    DrawingProbe drawn(kOverlayWidth, kOverlayHeight);
    zone->Draw(&drawn.dc);
    CCaliper mark;
    EXPECT_EQ(drawn.at(100, 100 - 2), mark.GetColor());
    EXPECT_EQ(drawn.at(300, 100 - 2), mark.GetColor());
    EXPECT_NE(drawn.at(350, 200 - 2), mark.GetColor());
    // Back in a single image the copy at column 300 has to go, which shows that the repeat follows
    // the mode and isn't kept from the earlier drawing.
    setMode(0);
    zone->Update(false);
    DrawingProbe single(kOverlayWidth, kOverlayHeight);
    zone->Draw(&single.dc);
    EXPECT_NE(single.at(300, 100 - 2), mark.GetColor());
}

TEST_F(MeasurementOverlayZoneTest, TheCursorIsClippedToTheImageBeingMeasured)
{
    CZoneMeasurementOverlay* zone = overlay();
    const CPoint origin = toScreen(zone, CPoint(0, 0));
    // ImageClipRect takes the cursor and returns its rectangle in screen coordinates, so the
    // expected rectangles are built from the zone's screen origin.
    const CRect whole(origin.x, origin.y, origin.x + kOverlayWidth, origin.y + kOverlayHeight);
    const POINT lowerRight = toScreen(zone, CPoint(300, 200));
    const POINT middle = toScreen(zone, CPoint(200, 150));
    struct Case {
        int mode;
        POINT cursor;
        CRect clip;
    };
    // Mode 7 has quadrants, modes 18 and 6 have halves and mode 1 has one image. The point (200,
    // 150) lies on both dividing lines and belongs to the lower right quadrant.
    const CRect right(whole.left + 200, whole.top, whole.right, whole.bottom);
    const std::vector<Case> cases{
        {7, lowerRight, CRect(whole.left + 200, whole.top + 150, whole.right, whole.bottom)},
        {7, middle, CRect(whole.left + 200, whole.top + 150, whole.right, whole.bottom)},
        {18, lowerRight, right},
        {6, lowerRight, right},
        {1, lowerRight, whole},
    };
    for (const Case& c : cases) {
        setMode(c.mode);
        // The zone takes up the new mode in Update, so the clip rectangle is asked for afterwards.
        zone->Update(false);
        EXPECT_EQ(zone->ImageClipRect(c.cursor), c.clip) << c.mode;
    }
    // Dual B with the same scales in both halves: the whole rectangle.
    setMode(6);
    // Until here the halves differed, with PRP 7 against 8 and the second scale not set to the
    // first's 100 by 100. With both made equal, a measurement may cross from one half to the
    // other, so the clip is the whole rectangle.
    setInt(0, "PRP 2", 7);
    setPoint(0, "Microns 2", UPoint(100, 100));
    zone->Update(false);
    EXPECT_EQ(zone->ImageClipRect(lowerRight), whole);
}

TEST_F(MeasurementOverlayZoneTest, TheImagingVariablesGoToTheCollection)
{
    CZoneMeasurementOverlay* zone = overlay();
    setPoint(0, "Microns 2", UPoint(210, 211));
    setPoint(0, "Microns 3", UPoint(310, 311));
    setPoint(0, "Microns 4", UPoint(410, 411));
    setInt(0, "B Sampling freq", 10000000);
    setInt(0, "SV", 2000);
    setMode(7);
    zone->Update(false);
    const std::pair<tMeasurementVariable, int> expected[] = {
        {mvLayout, 4},        {mvMicronsX, 100},  {mvMicronsY, 100},  {mvMicronsX2, 210}, {mvMicronsY2, 211},
        {mvMicronsX3, 310},   {mvMicronsY3, 311}, {mvMicronsX4, 410}, {mvMicronsY4, 411}, {mvLRP, 3},
        {mvBaseline, 5},      {mvInvert, 6},      {mvPRP, 7},         {mvPRP2, 8},        {mvFreq, 9},
        {mvPanoView, 16},     {mvPanoZoom, 17},   {mvImtHighThreshold, 21}, {mvImtLowThreshold, 22},
        // 2000 um is 104 samples of 19.25 um at 40 MHz; halved by the decimation and
        // taken in pairs, 26 pairs of 20 MHz samples, 26 samples of 77 um at 10 MHz.
        {mvSV, 2002},
    };
    for (const auto& [id, value] : expected)
        EXPECT_EQ(mmVar(id, zone), value) << id;
    EXPECT_EQ(collection->m_currentWindow, zone->GetSafeHwnd());
    // Mode 7 gave layout 4 above; these modes give two images, and mode 1 gives one.
    for (const auto& [mode, layout] : {std::pair{6, 2}, {9, 2}, {10, 2}, {1, 1}}) {
        setMode(mode);
        zone->Update(false);
        EXPECT_EQ(mmVar(mvLayout, zone), layout) << mode;
    }
    // A decimated clock below the B sampling frequency: SV as it stands.
    setInt(0, "B Sampling freq", 30000000);
    // Halving 40 MHz gives 20 MHz, less than the 30 MHz asked for, so no whole number of samples
    // can be taken together and 2000 isn't rounded to 2002.
    zone->Update(false);
    EXPECT_EQ(mmVar(mvSV, zone), 2000);
    // The frequency returns to the 10 MHz that gave 2002 in mode 7, so the unrounded 2000 is due
    // to the mode.
    setMode(17);
    setInt(0, "B Sampling freq", 10000000);
    zone->Update(false);
    EXPECT_EQ(mmVar(mvSV, zone), 2000);
}

TEST_F(MeasurementOverlayZoneTest, ADeferredResultIsRedrawnByTheTimer)
{
    CZoneMeasurementOverlay* zone = overlay();
    CMeasurement* measurement = distance(zone, L"D1", CPoint(100, 100), CPoint(100, 140));
    // Emits the refresh signal by hand. The zone notes the measurement as pending instead of
    // redrawing at once, and the timer then clears the note and leaves the result displays filled.
    measurement->m_refreshSignal(measurement);
    EXPECT_EQ(zone->GetPendingMmt(), measurement);
    fireTimer(zone, CZoneMeasurementOverlay::kPendingTimer);
    EXPECT_EQ(zone->GetPendingMmt(), nullptr);
    EXPECT_FALSE(measurement->GetDisplays().empty());
}

TEST_F(MeasurementOverlayZoneTest, TheOverlayTextWrapsAtTheWidthLessOneHundredFifty)
{
    CZoneMeasurementOverlay* zone = overlay();
    freeze(true);
    // Draws the zone afresh and returns the box of the text's grey pixels, or nothing when there
    // are none, so one helper covers both absence and position.
    const auto greyBox = [&]() {
        DrawingProbe drawn(kOverlayWidth, kOverlayHeight);
        zone->Draw(&drawn.dc);
        return drawn.boxWhere(RECT{0, 0, kOverlayWidth, kOverlayHeight},
                              [&](int x, int y) { return drawn.at(x, y) == RGB(200, 200, 200); });
    };
    EXPECT_FALSE(greyBox());
    CZoneMeasurementOverlay::SetOverlayText(CString(L"short"));
    const auto one = greyBox();
    ASSERT_TRUE(one);
    EXPECT_GE(one->left, 10);
    EXPECT_LT(one->bottom, kOverlayHeight - 30);
    CZoneMeasurementOverlay::SetOverlayText(CString(L"organ registration needs three more fiducial points placed on the image"));
    const auto wrapped = greyBox();
    ASSERT_TRUE(wrapped);
    // Text starts at column 10 and may take 400 - 150 = 250 columns, so it ends by column 260.
    EXPECT_LE(wrapped->right, kOverlayWidth - 150 + 10);
    // More than twice the height of one line means at least three lines. The bottom limit is the
    // same as for the short text, so extra lines must not run into the last 30 rows.
    EXPECT_GT(wrapped->bottom - wrapped->top, 2 * (one->bottom - one->top));
    EXPECT_LT(wrapped->bottom, kOverlayHeight - 30);
}
