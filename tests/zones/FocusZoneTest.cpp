/*
 * Tests the focus zone: the focus, depth, sector, zoom and steering variables it changes, and the
 * markers, scale, icons and notices it draws. The fixture builds one zone whose values come partly
 * from imaging modes and partly from its own entry. A test writes either kind, calls Update so
 * that the zone takes the values over, then sends a command or pointer event and reads the
 * variables back, or draws into a probe and reads pixels. Static settings such as HD zoom, the
 * measurement collection and the string table are shared between tests and have to be put back.
 */
#include "ImageZoneFixture.h"

#include "Measurements/CMeasurementCollection.h"
#include "Zones/CAttrDlgFocus.h"
#include "Zones/CZoneFocus.h"
#include "ZoneDialogDriver.h"
#include "platform/gui/DialogResults.h"
#include "actions/cSigSlot.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CValue.h"
#include "foundation/KvzTString.h"
#include "platform/WideFormat.h"
#include "platform/gui/CursorPosition.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/sysutil.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

using zones_test::FeedbackConsumer;
using zones_test::imageVariables;
using zones_test::ImageZoneTest;
using zones_test::zoneEntry;

namespace {

// The markers have a fill and a slightly lighter edge; the pixel checks accept either, so they do
// not depend on where the outline runs.
constexpr COLORREF kArrowFill = RGB(96, 164, 143);
constexpr COLORREF kArrowEdge = RGB(116, 184, 163);

// The focus, depth, sector, zoom and steering variables with their ranges.
constexpr const char* kFocusModeList = R"(<variable id="Focus Depth" type="integer"/>
<variable id="Focus Count" type="integer"/>
<variable id="Focus Span" type="integer"/>
<variable id="Depth User" type="integer"/>
<variable id="Sector Size" type="integer"/>
<variable id="User Zoom" type="integer"/>
<variable id="B deviation angle" type="integer"/>
)";
// The expected changes in the command tests come from these steps: 1000 for the focus depth and
// span, 10000 for Depth User, 10 for the sector, 50 for the zoom. The ids must match those in
// kFocusModeList.
constexpr const char* kFocusModeValues =
    R"(<variable id="Focus Depth" value="30000"><range start="10000" stop="200000" step="1000"/></variable>
<variable id="Focus Count" value="1"><range start="1" stop="4" step="1"/></variable>
<variable id="Focus Span" value="5000"><range start="1000" stop="40000" step="1000"/></variable>
<variable id="Depth User" value="40000"><range start="20000" stop="240000" step="10000"/></variable>
<variable id="Sector Size" value="100"><range start="10" stop="100" step="10"/></variable>
<variable id="User Zoom" value="100"><range start="100" stop="400" step="50"/></variable>
<variable id="B deviation angle" value="0"><range start="-20000" stop="20000" step="5000"/></variable>
)";

// Counts how often the collection announces the start of clearing its tools. The signal is handed
// the address of a member, so the object has to stay where it was built.
class ClearedTools {
public:
    explicit ClearedTools(CMeasurementCollection& collection)
    {
        slot.bind(this, &ClearedTools::OnClear);
        collection.m_onClearTools.connect(&slot);
    }
    // A call with false is let through without counting, so one clearing that signals both a start
    // and an end counts once.
    void OnClear(bool starting) { calls += starting ? 1 : 0; }
    cSlot<ClearedTools, void, bool> slot;
    int calls = 0;
};

// Holds the known texts and the zone set-up that the focus tests share.
class FocusZoneTest : public ImageZoneTest {
protected:
    void SetUp() override
    {
        ImageZoneTest::SetUp();
        KvzTString::loadStringTable(folder.write("strings.txt", "zones.text.betasoftware=Beta\n"
                                                                "zones.text.investigationuseonly=Research\n"
                                                                "zones.text.serviceRemoteCursorEnabled=Remote\n"
                                                                "zone.focus.focusdepth=Depth\n"
                                                                "zone.focus.zoom=Zoom\n"));
    }
    // The measurement pointer may still point to a collection local to the finished test, and the
    // research callback and the clipping flag would change the notice of the next one. They are
    // reset before the base class cleans up.
    void TearDown() override
    {
        KvzTString::unloadStringTable();
        utilsOrvena::CursorClippingDisabled = false;
        CZone::m_measurements = nullptr;
        utilsOrvena::SetIsResearchModeActiveCallback(nullptr);
        ImageZoneTest::TearDown();
    }

    // The modes are filled before load is given their address, and geometry, image depth and mode
    // are set before the zone is made, so its first full update already sees them.
    CZoneFocus* focusZone(const GeometrySetup& setup = linearSetup(), int imageDepth = 40000)
    {
        rangedModes(kFocusModeList, kFocusModeValues);
        load(zoneEntry(R"(id="f" name="FocusZone" type="Focus" container="0")",
                       imageVariables(alias("Focus Depth") + alias("Focus Count") + alias("Focus Span") +
                                          alias("Depth User") + alias("Sector Size") + alias("User Zoom") +
                                          R"x(<variable id="Distance Marker color" type="color"/>
<variable id="Focus Marker Color" type="color"/>
<variable id="Focus Count Adjusted" type="integer" value="1"/>
<variable id="Marker Display Side" type="integer" value="0"/>
<variable id="Focus Span Adjusted" type="integer" value="5000"/>
<variable id="Pano View" type="integer" value="0"/>
<variable id="Depth Adjusted" type="integer" value="0"/>
<variable id="Image Flip" type="integer" value="0"/>
<variable id="ROI" type="rectangle"/>
<variable id="User Zoom Offset" type="point"/>
<variable id="Default Focus Span" type="integer" value="5000"/>
<variable id="Accumulator (B)" type="integer" value="-1"/>
<variable id="Focus Blend Length" type="integer" value="-1"/>
<variable id="Pulse Index A(B)" type="integer" value="-1"/>
<variable id="Pulse Index B(B)" type="integer" value="-1"/>
<variable id="Focus Count In B mode" type="integer" value="1"/>
<variable id="Draw Depth" type="boolean" value="false"/>
<variable id="Brilvo Side" type="integer" value="-1"/>
<variable id="Compound Level" type="string"/>
)x",
                                      {"B deviation angle"})),
             {{SOURCE_IMAGING, &modes}});
        useGeometry(0, setup);
        setColor(0, "Distance Marker color", RGB(255, 255, 255));
        setInt(0, "Depth Adjusted", imageDepth);
        setMode(0);
        auto* zone = make<CZoneFocus>(0);
        zone->Update(true);
        return zone;
    }
    void setMode(int mode) { ASSERT_TRUE(modes.SetModeID(imagingMode(mode))) << mode; }
    void setModeInt(const char* id, int value)
    {
        VariableChangeSet changed;
        ASSERT_TRUE(modes.FindIntVariable(id)->SetValue(value, changed)) << id;
    }
    // Writes the count and span twice, to the mode and to the adjusted values of the entry, so
    // that the two agree. The zone takes them over at the next Update, which the tests call right
    // after this.
    void setFocus(int depth, int count, int span)
    {
        setModeInt("Focus Depth", depth);
        setModeInt("Focus Count", count);
        setModeInt("Focus Span", span);
        setInt(0, "Focus Count Adjusted", count);
        setInt(0, "Focus Span Adjusted", span);
    }
    // The client pixel of an element position and B sample.
    UPoint pixel(CZone* zone, int position, int sample, int flip = 0)
    {
        // Uses the fixture's geometry and the current size of the zone, so the expected pixels
        // follow the set-up instead of being fixed numbers. In flip, bit 1 mirrors and bit 2 turns
        // the image upside down.
        return sysutil::GetPixelCoordinates(position, sample, geometry.origin, geometry.scale,
                                            geometry.samplingFrequency, 0, geometry.sector, &geometry.probe, 1540, 0,
                                            zone->GetZoneRectPtr()->Width(), zone->GetZoneRectPtr()->Height(), flip);
    }
};

} // namespace

TEST_F(FocusZoneTest, FocalPointsAreCentredOnTheDepth)
{
    // The first point lies (count - 1) * span / 2 above the depth: 30000 - 2 * 5000 / 2 = 25000
    // for three points, and 30000 - 2500 = 27500 for two. With an even count no point falls on the
    // depth itself.
    EXPECT_EQ(CZoneFocus::GetFocusDistances(3, 30000, 5000), (std::vector<int>{25000, 30000, 35000}));
    EXPECT_EQ(CZoneFocus::GetFocusDistances(2, 30000, 5000), (std::vector<int>{27500, 32500}));
    EXPECT_EQ(CZoneFocus::GetFocusDistances(1, 30000, 5000), (std::vector<int>{30000}));
    EXPECT_EQ(CZoneFocus::GetFocusDistances(4, 30000, 2000), (std::vector<int>{27000, 29000, 31000, 33000}));
}

TEST_F(FocusZoneTest, FocusSetsThatLeaveTheImageAreMovedOrReduced)
{
    CZoneFocus* zone = focusZone();
    // These points lie at 33000, 38000 and 43000, but the image ends at 40000. Moving the set up
    // by 3000 puts the last point on the end and the centre at 35000.
    setFocus(38000, 3, 5000);
    zone->Update(false);
    zone->SizeImage();
    EXPECT_EQ(modeInt("Focus Depth"), 35000);
    EXPECT_EQ(modeInt("Focus Count"), 3);
    // Three points 30000 apart need 60000 and cannot fit into 40000 wherever they are moved. One
    // point is dropped, and the remaining two fill 10000 to 40000.
    setFocus(38000, 3, 30000);
    zone->Update(false);
    zone->SizeImage();
    EXPECT_EQ(modeInt("Focus Depth"), 25000); // points at 10000 and 40000
    EXPECT_EQ(modeInt("Focus Count"), 2);
    // A step that would leave the image is refused; "Inc" is shallower.
    setFocus(35000, 3, 5000);
    zone->Update(false);
    // The deepest point is already at 35000 + 5000 = 40000, so one step of 1000 deeper would pass
    // the end of the image.
    zone->DoAction(4, 0);
    EXPECT_EQ(modeInt("Focus Depth"), 35000);
    zone->DoAction(3, 0);
    EXPECT_EQ(modeInt("Focus Depth"), 34000);
    // A shallower image moves the set up on the next update.
    setFocus(35000, 3, 5000);
    zone->Update(false);
    // With the image ending at 30000, the three points have to become 20000, 25000 and 30000. No
    // SizeImage call is needed for this.
    setInt(0, "Depth Adjusted", 30000);
    zone->Update(false);
    EXPECT_EQ(modeInt("Focus Depth"), 25000);
}

TEST_F(FocusZoneTest, FocusBlendingRefusesNarrowSpans)
{
    CZoneFocus* zone = focusZone();
    setInt(0, "B Sampling freq", 5000000); // 154 um samples
    // Twenty samples of 154 um make 3080 um the narrowest span allowed. That is why 3000 is
    // refused and 3080 is just accepted.
    setInt(0, "Focus Blend Length", 20);
    setFocus(20000, 2, 4000);
    zone->Update(false);
    EXPECT_FALSE(zone->CheckFocusSpan(3000));
    EXPECT_TRUE(zone->CheckFocusSpan(3080));
    // One step down from 4000 gives 3000, which is below 3080, so the stored span stays.
    zone->DoAction(8, 0);
    EXPECT_EQ(modeInt("Focus Span"), 4000);
    // A stored span below the limit rises in steps of 1000.
    setModeInt("Focus Span", 2000);
    zone->Update(false);
    EXPECT_EQ(modeInt("Focus Span"), 4000);
}

TEST_F(FocusZoneTest, TheRefusalIsLogged)
{
    CZoneFocus* zone = focusZone();
    setInt(0, "B Sampling freq", 5000000);
    setInt(0, "Focus Blend Length", 20);
    setFocus(20000, 2, 4000);
    zone->Update(false);
    // The capture surrounds the check alone, so messages from building and updating the zone are
    // not counted.
    const auto lines = LogLineCapture::during([&] { zone->CheckFocusSpan(3000); });
    const auto warnings = linesWith(lines, L"Focus Blending is ON.  Cannot decrease the focus span to a smaller size.");
    // Must stop the test on a mismatch, as front() on an empty list would be undefined.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings.front().find(L"|LOG_WARN|zones/zonefocus.CheckFocusSpan["), std::wstring::npos) << warnings.front();
}

TEST_F(FocusZoneTest, CommandsStepTheirVariablesUnlessFrozenOrInHdZoom)
{
    CZoneFocus* zone = focusZone(linearSetup(), 100000);
    // The field change is the expected difference in the named variable for one command. The two
    // flags tell whether the command still acts while frozen or under HD zoom.
    struct Case {
        int code;
        const char* id;
        int change;
        bool whileFrozen;
        bool whileHd;
    };
    // The rows fall into three groups: focus commands act live and under HD zoom, depth, sector
    // and steering act only live, and User Zoom acts in all three phases.
    const Case cases[] = {
        {3, "Focus Depth", -1000, false, true}, {4, "Focus Depth", 1000, false, true},
        {5, "Focus Count", 2, false, true}, // no adjusted count of its own: up to the end     {6, "Focus Count", -1, false, true},
        {7, "Focus Span", 1000, false, true},   {8, "Focus Span", -1000, false, true},
        {9, "Depth User", 10000, false, false}, {10, "Depth User", -10000, false, false},
        {11, "Sector Size", 10, false, false},  {12, "Sector Size", -10, false, false},
        {13, "B deviation angle", 5000, false, false}, {14, "B deviation angle", -5000, false, false},
        {18, "User Zoom", 50, true, true},      {19, "User Zoom", -50, true, true},
    };
    enum Phase { kNormal, kFrozen, kHd };
    for (const Phase phase : {kNormal, kFrozen, kHd}) {
        setInt(0, "zd Not modifiable when frozen", 0);
        setInt(0, "Freeze state", phase == kFrozen ? 1 : 0);
        CZone::m_HDZoomActive = phase == kHd;
        for (const Case& c : cases) {
            // Inside the B image's 5000 to 36500 um, which bound the focus under HD zoom.
            setFocus(20000, 2, 5000);
            // Starting again from the same values keeps one command from influencing the next.
            // They lie inside their ranges, for example a sector of 50 between 10 and 100, so that
            // steps up and down both have room.
            setModeInt("Depth User", 40000);
            setModeInt("Sector Size", 50);
            setModeInt("User Zoom", 200);
            setModeInt("B deviation angle", 0);
            zone->Update(false);
            // Read after the update, because Update may itself correct a value and that must not
            // be taken for an effect of the command.
            const int before = modeInt(c.id);
            zone->DoAction(c.code, 0);
            const bool acts = phase == kNormal || (phase == kFrozen && c.whileFrozen) || (phase == kHd && c.whileHd);
            EXPECT_EQ(modeInt(c.id), before + (acts ? c.change : 0)) << "command " << c.code << " phase " << phase;
        }
    }
    // Mirror and flip write one bit each; not under HD zoom.
    setInt(0, "Freeze state", 0);
    // The last phase of the loop left this static on, and mirror and flip would be refused with
    // it.
    CZone::m_HDZoomActive = false;
    zone->Update(false);
    zone->DoAction(15, 0);
    // Command 15 changes bit 1 and command 16 changes bit 2, so the value goes from 0 to 1 and
    // then to 3.
    EXPECT_EQ(intOf(0, "Image Flip"), 1);
    zone->DoAction(16, 0);
    EXPECT_EQ(intOf(0, "Image Flip"), 3);
    CZone::m_HDZoomActive = true;
    zone->DoAction(15, 0);
    EXPECT_EQ(intOf(0, "Image Flip"), 3);
    // The focal function cycles and chooses what Inc and Dec change.
    CZone::m_HDZoomActive = false;
    // Function 0 is the depth, 1 the count and 2 the span, and a third press returns to 0.
    // Increasing the depth function moves the focus shallower, 40000 to 39000, while increasing
    // the span makes it wider.
    setFocus(40000, 2, 5000);
    zone->Update(false);
    EXPECT_EQ(zone->GetFocalFunction(), 0);
    zone->DoAction(1, 0);
    EXPECT_EQ(modeInt("Focus Depth"), 39000);
    zone->DoAction(0, 0);
    EXPECT_EQ(zone->GetFocalFunction(), 1);
    zone->DoAction(2, 0);
    EXPECT_EQ(modeInt("Focus Count"), 1);
    zone->DoAction(0, 0);
    zone->DoAction(1, 0);
    EXPECT_EQ(modeInt("Focus Span"), 6000);
    zone->DoAction(0, 0);
    EXPECT_EQ(zone->GetFocalFunction(), 0);
    // Zoom reset, and nothing at all from a zone that is not live.
    zone->DoAction(20, 0);
    EXPECT_EQ(modeInt("User Zoom"), 100);
    // With this value the zone is not live, so the depth command after it leaves the 39000 from
    // above in place.
    setInt(0, "Activation value", 1);
    zone->Update(false);
    zone->DoAction(3, 0);
    EXPECT_EQ(modeInt("Focus Depth"), 39000);
}

TEST_F(FocusZoneTest, ZoomScalesOrResetsTheOffsetAndEndsMeasurements)
{
    CMeasurementCollection measurements;
    // Connects to the collection, so the collection has to be declared first and is then destroyed
    // last.
    ClearedTools cleared(measurements);
    CZone::m_measurements = &measurements;
    CZoneFocus* zone = focusZone();
    setMode(2); // no pan lock in colour
    setModeInt("User Zoom", 200);
    zone->Update(false);
    // The offset is set at zoom 200 and must grow with the zoom: at 300 it is multiplied by 300 /
    // 200, so 40 becomes 60 and -20 becomes -30.
    setPoint(0, "User Zoom Offset", UPoint(40, -20));
    zone->Update(false);
    setModeInt("User Zoom", 300);
    zone->Update(false);
    EXPECT_EQ(pointOf(0, "User Zoom Offset"), UPoint(60, -30));
    // One clearing for the change from 100 to 200 and one for 200 to 300. The two changes further
    // down bring the count to 4; neither the offset nor the mode change adds to it.
    EXPECT_EQ(cleared.calls, 2);
    // In B the zoomed zone takes the pan lock; back at 100 it lets it go.
    setMode(0);
    // The mouse capture is set up before the update that makes the zone take the lock.
    MouseCapture::Initialize(CRect(0, 0, 1024, 768), eInputMouse);
    setModeInt("User Zoom", 200);
    zone->Update(false);
    EXPECT_TRUE(zone->IsLocked());
    EXPECT_EQ(zone->GetLockMode(), 0);
    setModeInt("User Zoom", 100);
    zone->Update(false);
    EXPECT_FALSE(zone->IsLocked());
    EXPECT_EQ(pointOf(0, "User Zoom Offset"), UPoint(0, 0));
    EXPECT_EQ(cleared.calls, 4);
}

TEST_F(FocusZoneTest, SteeringIsLimitedByTheSector)
{
    CZoneFocus* zone = focusZone(phasedSetup());
    // The wider the sector, the less room is left for steering. Eight steps of 5000 ask for 40000,
    // but half of the sector leaves only 30000, and the colour angle ends at the same value.
    setInt(0, "Probe extension angle", 60000);
    setModeInt("Sector Size", 50);
    zone->Update(false);
    for (int i = 0; i < 8; ++i)
        zone->DoAction(13, 0);
    EXPECT_EQ(zone->GetBDeviationAngle(), 30000); // 45000 - 60000 * 50 / 200
    EXPECT_EQ(intOf(0, "Color deviation angle"), 30000);
    // At 100 % every angle goes back to 0.
    setModeInt("Sector Size", 100);
    zone->Update(false);
    EXPECT_EQ(zone->GetBDeviationAngle(), 0);
    EXPECT_EQ(intOf(0, "Color deviation angle"), 0);
}

TEST_F(FocusZoneTest, ATrackballDragSteersAndCommitsOnTheTimer)
{
    CZoneFocus* zone = focusZone(phasedSetup());
    setInt(0, "Probe extension angle", 60000);
    setModeInt("Sector Size", 50);
    zone->Update(false);
    MouseCapture::Initialize(CRect(0, 0, 1024, 768), eInputMouse);
    // Taking the lock moves the cursor to the centre of the zone, from which the following moves
    // are measured. The lock mode is 1 here, in contrast to mode 0 for panning a zoomed image.
    ASSERT_TRUE(MouseCapture::Lock(zone, 0));
    EXPECT_EQ(zone->GetLockMode(), 1);
    const CPoint centre = zone->GetZoneRectPtr()->CenterPoint();
    EXPECT_EQ(platform::gui::lastCursorPos().x, toScreen(zone, centre).x);
    // Moves of 7 and 3 pixels to the left together give 2000, and the later one of 4 to the right
    // takes off 1000. This fits a step of 1000 for a move whatever its length, with the side
    // giving the sign.
    zone->MouseChangeVariableValue(CPoint(centre.x - 7, centre.y));
    zone->MouseChangeVariableValue(CPoint(centre.x - 3, centre.y));
    EXPECT_EQ(zone->GetBDeviationAngle(), 2000);
    // While dragging, the B angle alone changes. The colour angle waits for the timer, so a quick
    // series of moves leads to one commit.
    EXPECT_EQ(intOf(0, "Color deviation angle"), 0);
    EXPECT_TRUE(zone->IsSteerTimerRunning());
    EXPECT_TRUE(zone->ShowsSectorLines());
    fireTimer(zone, CZoneFocus::kSteerTimer);
    EXPECT_FALSE(zone->IsSteerTimerRunning());
    EXPECT_EQ(intOf(0, "Color deviation angle"), 2000);
    zone->MouseChangeVariableValue(CPoint(centre.x + 4, centre.y + 9));
    zone->MouseChangeVariableValue(centre); // on the centre: nothing
    EXPECT_EQ(zone->GetBDeviationAngle(), 1000);
    fireTimer(zone, CZoneFocus::kSteerTimer);
    EXPECT_EQ(intOf(0, "Color deviation angle"), 1000);
    // The sector edges are drawn once steering has shown them.
    DrawingProbe drawn(160, 120);
    zone->Draw(&drawn.dc);
    EXPECT_GT(drawn.count(RGB(100, 100, 0)), 20);
}

TEST_F(FocusZoneTest, TheWheelActsOnlyOverTheMarkerBand)
{
    CZoneFocus* zone = focusZone(linearSetup(), 100000);
    // The band is 30 pixels wide and as high as the zone. On the other side it starts at 160 - 30
    // = 130.
    EXPECT_EQ(zone->GetMarkerBand(), CRect(0, 0, 30, 130));
    zones_test::movePointer(zone, QPoint(100, 60));
    zones_test::turnWheel(zone, 120, QPoint(100, 60));
    EXPECT_EQ(modeInt("Focus Count"), 1);
    zones_test::movePointer(zone, QPoint(10, 60));
    zones_test::movePointer(zone, QPoint(12, 60));
    zones_test::turnWheel(zone, 120, QPoint(12, 60));
    // How far one turn raises the count is left open, so the value reached is remembered and
    // compared after the turn outside the band.
    EXPECT_GT(modeInt("Focus Count"), 1);
    const int more = modeInt("Focus Count");
    zones_test::movePointer(zone, QPoint(100, 60));
    zones_test::turnWheel(zone, -120, QPoint(100, 60));
    EXPECT_EQ(modeInt("Focus Count"), more);
    // The band follows the marker side.
    setInt(0, "Marker Display Side", 1);
    zone->Update(false);
    EXPECT_EQ(zone->GetMarkerBand(), CRect(130, 0, 160, 130));
}

TEST_F(FocusZoneTest, TheDepthScaleStepsWithTheVisibleExtent)
{
    CZoneFocus* zone = focusZone();
    // There is a marker at depth 0 as well, so count is depth / step + 1: 15000 / 1000 + 1 = 16,
    // 50000 / 5000 + 1 = 11 and 120000 / 10000 + 1 = 13.
    struct Case {
        int depth;
        int microns;
        int step;
        int count;
    };
    // 130 rows of 300 um show 39000 um; of 1000 um, 130000 um.
    for (const Case& c : {Case{15000, 300, 1000, 16}, Case{50000, 300, 5000, 11}, Case{120000, 1000, 10000, 13}}) {
        setInt(0, "Depth Adjusted", c.depth);
        setPoint(0, "Microns", UPoint(c.microns, c.microns));
        setBool(0, "Draw Depth", true);
        zone->Update(false);
        DrawingProbe drawn(160, 130);
        zone->Draw(&drawn.dc);
        const auto& markers = zone->GetDepthMarkers();
        // A wrong count ends the test here, before back() and the index checks use the list.
        ASSERT_EQ(static_cast<int>(markers.size()), c.count) << c.depth;
        for (std::size_t i = 0; i < markers.size(); ++i) {
            EXPECT_EQ(markers[i].depth, static_cast<int>(i) * c.step);
            if (i + 1 < markers.size()) {
                EXPECT_TRUE(markers[i].label.empty());
                // Markers can lie below the visible rows when the image is deeper than the zone.
                // They stay in the list but have no pixel to read.
                if (markers[i].at.y > 25 && markers[i].at.y < 130) { // below the notice
                    EXPECT_EQ(drawn.at(markers[i].at.x, markers[i].at.y), RGB(255, 255, 255)) << c.depth << " " << i;
                }
            }
        }
        // Depths are in micrometres and the label in centimetres, so 15000 reads 1.5. The unit is
        // expected only when the last marker lies below row 0.
        EXPECT_EQ(markers.back().label, markers.back().at.y > 0
                                            ? platform::wformat(L"%.1f cm", c.depth / 10000.0)
                                            : platform::wformat(L"%.1f", c.depth / 10000.0));
    }
    // Zoomed, every marker but the first is labelled, the first label with its unit.
    setInt(0, "Depth Adjusted", 15000);
    setPoint(0, "Microns", UPoint(300, 300));
    setBool(0, "Draw Depth", false);
    setMode(2);
    setModeInt("User Zoom", 150);
    zone->Update(false);
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    const auto& markers = zone->GetDepthMarkers();
    // The checks below read up to index 2. With a step of 1000 um the markers 1 and 2 stand for
    // 0.1 and 0.2 cm.
    ASSERT_GE(markers.size(), 3u);
    EXPECT_TRUE(markers[0].label.empty());
    EXPECT_EQ(markers[1].label, L"0.1 cm");
    EXPECT_EQ(markers[2].label, L"0.2");
}

TEST_F(FocusZoneTest, FocusMarkersAreArrowheadsOrBowTies)
{
    CZoneFocus* zone = focusZone(linearSetup(), 40000);
    setFocus(20000, 1, 5000);
    zone->Update(false);
    const int y = pixel(zone, 96, 40).y; // 20000 um in 500 um samples
    auto marked = [](const DrawingProbe& p, int x, int y) {
        return p.at(x, y) == kArrowFill || p.at(x, y) == kArrowEdge;
    };
    DrawingProbe arrow(160, 130);
    zone->Draw(&arrow.dc);
    // These four points fix the shape: it is tall at x = 11, has narrowed at x = 17, where 4 rows
    // up is already outside, and ends before x = 24. The arrowhead therefore points to the right.
    EXPECT_TRUE(marked(arrow, 17, y));
    EXPECT_TRUE(marked(arrow, 11, y - 3));
    EXPECT_FALSE(marked(arrow, 24, y));
    EXPECT_FALSE(marked(arrow, 17, y - 4));
    DrawingProbe mask(160, 130);
    zone->DrawMask(&mask.dc);
    // The mask is black where the marker was drawn and white beside it, at the same pixels as in
    // the drawing above.
    EXPECT_EQ(mask.at(17, y), RGB(0, 0, 0));
    EXPECT_EQ(mask.at(24, y), RGB(255, 255, 255));
    // Two pulses blended: triangles on both sides of the point.
    setInt(0, "Accumulator (B)", 2);
    setInt(0, "Pulse Index A(B)", 0);
    setInt(0, "Pulse Index B(B)", 1);
    zone->Update(false);
    DrawingProbe bowTie(160, 130);
    zone->Draw(&bowTie.dc);
    // The bow tie lies farther right than the arrowhead: x = 24 is now covered and x = 11 is free,
    // the reverse of before.
    EXPECT_TRUE(marked(bowTie, 24, y));
    EXPECT_TRUE(marked(bowTie, 16, y));
    EXPECT_FALSE(marked(bowTie, 11, y));
    // On the right side, mirrored from the right edge.
    setInt(0, "Accumulator (B)", -1);
    setInt(0, "Marker Display Side", 1);
    zone->Update(false);
    DrawingProbe right(160, 130);
    zone->Draw(&right.dc);
    EXPECT_TRUE(marked(right, 160 - 17, y));
    EXPECT_FALSE(marked(right, 17, y));
}

TEST_F(FocusZoneTest, TheCentralLineTakesTheProfileColour)
{
    // The profile is redirected into the test's folder before anything is written. The colour has
    // three digits for each channel, so 255000000 is pure red.
    platform::ProfileStore::setFolder(folder.path());
    sysutil::WriteProfileStringW(L"Settings\\Display", L"VerticalColorRRRGGGBBB", L"255000000");
    sysutil::WriteProfileInt(L"Settings\\Display", L"DrawImageVerticalLine", 1);
    GeometrySetup setup = linearSetup();
    // The probe has to ask for the line too; here both the probe and the profile setting have it
    // on.
    setup.probe.m_verticalLine = true;
    CZoneFocus* zone = focusZone(setup);
    // The line runs through the middle of the B lines, so its first pixel is computed from that
    // position. The next mark lies 2500 / 300 = 8.33, rounded to 8 rows, below it.
    const int middle = (zone->GetBLinesRect().left + zone->GetBLinesRect().right) / 2;
    const UPoint top = sysutil::GetPixelCoordinatesLD(middle, 10, setup.origin, setup.scale, setup.samplingFrequency,
                                                      0, 0, &geometry.probe, 1540, setup.lineCount, 0, 160, 130, 0);
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(drawn.at(top.x, top.y), RGB(255, 0, 0));
    // 2500 um apart at 300 um a pixel.
    EXPECT_EQ(drawn.at(top.x, top.y + sysutil::round(2500 / 300.0)), RGB(255, 0, 0));
    // The toggle writes the profile and hides it.
    zone->DoAction(21, 0);
    // The default passed in is 1, so reading 0 proves that the toggle wrote the value.
    EXPECT_EQ(sysutil::GetProfileIntW(L"Settings\\Display", L"DrawImageVerticalLine", 1), 0);
    DrawingProbe hidden(160, 130);
    zone->Draw(&hidden.dc);
    // Red does not vanish completely, because the beta notice uses the same colour. The test
    // therefore asks for fewer red pixels, not for none.
    EXPECT_EQ(hidden.count(RGB(255, 0, 0)) < drawn.count(RGB(255, 0, 0)), true);
}

TEST_F(FocusZoneTest, TheScanIndicatorStandsBesideTheImageUnderEveryFlip)
{
    // The icons are written and the path is set before the zone is made, so they can be found
    // whenever the zone loads them.
    std::filesystem::create_directories(folder.path() / "icons" / "logos");
    std::filesystem::create_directories(folder.path() / "icons" / "misc");
    QImage scan(12, 10, QImage::Format_ARGB32);
    scan.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(scan.save(QString::fromStdWString(folder.path().wstring() + L"/icons/logos/scan.png")));
    QImage brilvo(8, 6, QImage::Format_ARGB32);
    brilvo.fill(qRgb(0, 255, 0));
    // A single odd pixel in the top-left corner shows later whether the mark was drawn mirrored or
    // upside down.
    brilvo.setPixel(0, 0, qRgb(255, 0, 255));
    ASSERT_TRUE(brilvo.save(QString::fromStdWString(folder.path().wstring() + L"/icons/misc/brilvo.png")));
    kvzPath::setPath(kvzPath::Icons, folder.path().wstring() + L"/icons/");
    CZoneFocus* zone = focusZone();
    for (int flip = 0; flip < 4; ++flip) {
        setInt(0, "Image Flip", flip);
        zone->Update(false);
        DrawingProbe drawn(160, 130);
        zone->Draw(&drawn.dc);
        const UPoint anchor = pixel(zone, 24, 10, flip);
        // Unmirrored, the icon stands left of the image, so its own width of 12 and a gap of 10
        // are taken off. Mirrored, it starts 10 pixels to the right of the anchor.
        int x = (flip & 1) ? anchor.x + 10 : anchor.x - 12 - 10;
        int y = (flip & 2) ? anchor.y - 10 : anchor.y;
        // A position that would leave the zone goes to the nearer edge: x = -5 becomes 0, and x =
        // 150 becomes 148, the last column where 12 pixels still fit. The rows follow the same
        // rule.
        if (x < 0 || x > 160 - 12)
            x = x < 80 ? 0 : 160 - 12;
        if (y < 0 || y > 130 - 10)
            y = y < 65 ? 0 : 130 - 10;
        EXPECT_EQ(zone->GetScanIndicatorPos(), CPoint(x, y)) << flip;
        EXPECT_EQ(drawn.at(x + 1, y + 1), RGB(0, 0, 255)) << flip;
    }
    // Zoomed, it goes to the corner of the flips.
    setMode(2);
    setModeInt("User Zoom", 200);
    setInt(0, "Image Flip", 3);
    zone->Update(false);
    DrawingProbe zoomed(160, 130);
    zone->Draw(&zoomed.dc);
    // Flip 3 sets both bits, so the icon sits in the bottom-right corner, at (148, 120).
    EXPECT_EQ(zone->GetScanIndicatorPos(), CPoint(160 - 12, 130 - 10));
    // The Brilvo mark: on the right unless mirrored (side 0), 30 pixels
    // below the image's top corner on that side, drawn mirrored there.
    setModeInt("User Zoom", 100);
    setInt(0, "Brilvo Side", 0);
    setString(0, "Compound Level", L"Comp Brilvo");
    for (int flip = 0; flip < 4; ++flip) {
        setInt(0, "Image Flip", flip);
        zone->Update(false);
        DrawingProbe mark(160, 130);
        zone->Draw(&mark.dc);
        const bool right = (flip & 1) == 0;
        // Forcing the mirror bit makes the same element give the corner on the side of the mark.
        // Flip 0 is computed as 1 to get the right corner, and flip 3 as 2 to get the left one.
        const UPoint corner = pixel(zone, 24, 10, right ? (flip | 1) : (flip & ~1));
        int bx = right ? corner.x + 10 : corner.x - 8 - 10;
        // Upside down, the mark goes above the corner, so its height of 6 is taken off along with
        // the 30 pixels.
        int by = (flip & 2) ? corner.y - 6 - 30 : corner.y + 30;
        // Unlike the scan icon, the mark keeps its own size as a margin on both sides, so the
        // smallest x is 8 and the largest 152.
        if (bx < 8 || bx > 160 - 8)
            bx = bx < 80 ? 8 : 160 - 8;
        if (by < 6 || by > 130 - 6)
            by = by < 65 ? 6 : 130 - 6;
        const CPoint at = zone->GetBrilvoPos();
        EXPECT_EQ(at, CPoint(bx, by)) << flip;
        // The image's top-left pixel, mirrored on the right, upside down when flipped.
        EXPECT_EQ(mark.at(at.x + (right ? 7 : 0), at.y + ((flip & 2) ? 5 : 0)), RGB(255, 0, 255)) << flip;
    }
    DrawingProbe markMask(160, 130);
    zone->DrawMask(&markMask.dc);
    EXPECT_EQ(markMask.at(zone->GetBrilvoPos().x + 3, zone->GetBrilvoPos().y + 3), RGB(0, 0, 0));
    // Without "Comp Brilvo" there is none.
    setString(0, "Compound Level", L"Comp 2");
    zone->Update(false);
    DrawingProbe none(160, 130);
    zone->Draw(&none.dc);
    // A position of (-1, -1) stands for no mark drawn.
    EXPECT_EQ(zone->GetBrilvoPos(), CPoint(-1, -1));
}

TEST_F(FocusZoneTest, PublishedStatesAndTexts)
{
    // Both consumers start listening before the zone exists, so the states published by its first
    // full update are received.
    FeedbackConsumer zoneFeedback;
    for (const wchar_t* method : {L"Focus Span", L"Focus Depth", L"HDZoom", L"Vertical Line"})
        zoneFeedback.listen(ActionStateInfo(L"FocusZone", ActionStateType(3), method));
    for (const wchar_t* method : {L"Focus Count", L"Focus Depth", L"Focus Span", L"B deviation angle"})
        zoneFeedback.listen(ActionStateInfo(L"FocusZone", ActionStateType(0), method));
    FeedbackConsumer focus;
    for (const wchar_t* method : {L"invert", L"reverse", L"zoom"})
        focus.listen(ActionStateInfo(L"Focus", ActionStateType(1), method));
    focus.listen(ActionStateInfo(L"Focus", ActionStateType(0), L"User Zoom"));
    CZoneFocus* zone = focusZone();
    setFocus(30000, 2, 5000);
    setModeInt("B deviation angle", 12500);
    // Flip 2 sets only the vertical bit, so invert is published as 1 and reverse as 0.
    setInt(0, "Image Flip", 2);
    setMode(2);
    setModeInt("User Zoom", 150);
    zone->Update(true);
    EXPECT_EQ(zoneFeedback.states[L"Focus Span"], 1);
    EXPECT_EQ(zoneFeedback.states[L"HDZoom"], 0);
    EXPECT_EQ(focus.states[L"invert"], 1);
    EXPECT_EQ(focus.states[L"reverse"], 0);
    EXPECT_EQ(focus.states[L"zoom"], 1);
    // Returns the last value published under the label, because a label may come several times, or
    // an empty string if it did not come at all.
    auto value = [](const FeedbackConsumer& c, const std::wstring& label) {
        std::wstring found;
        for (const auto& [l, v] : c.labels)
            if (l == label)
                found = v;
        return found;
    };
    EXPECT_EQ(value(focus, GetStr("zone.focus.zoom").str()), L"150%");
    // The stored micrometres are shown in centimetres, 30000 as 3.0 and 5000 as 0.5. The steering
    // value 12500 is shown as 12.5 degrees.
    EXPECT_EQ(value(zoneFeedback, GetStr("zone.focus.focusdepth").str()), L"3.0cm");
    EXPECT_EQ(value(zoneFeedback, GetStr("zone.focus.focusspan").str()), L"0.5cm");
    EXPECT_EQ(value(zoneFeedback, GetStr("zone.focus.focuscount").str()), L"2");
    EXPECT_EQ(value(zoneFeedback, GetStr("zone.focus.steer").str()), CValue(12.5, CValue::UNIT_DEG).format(1, true));
    EXPECT_EQ(value(focus, L"Zoom"), L"150%");
    setInt(0, "zd Not modifiable when frozen", 0);
    setInt(0, "Freeze state", 1);
    zone->Update(false);
    // Freezing publishes the focus depth as unavailable, without a full update.
    EXPECT_EQ(zoneFeedback.states[L"Focus Depth"], 0);
}

TEST_F(FocusZoneTest, TheNoticeNamesBetaOrResearchUse)
{
    CZoneFocus* zone = focusZone();
    DrawingProbe beta(160, 130);
    zone->Draw(&beta.dc);
    EXPECT_EQ(zone->GetNoticeText(), L"Beta");
    EXPECT_GT(beta.count(RGB(255, 0, 0)), 0);
    utilsOrvena::SetIsResearchModeActiveCallback([] { return true; });
    // Adds the second line to the notice, while the callback above replaces the first line and
    // turns the red into cyan.
    utilsOrvena::CursorClippingDisabled = true;
    DrawingProbe research(160, 130);
    zone->Draw(&research.dc);
    EXPECT_EQ(zone->GetNoticeText(), L"Research\nRemote");
    EXPECT_GT(research.count(RGB(0, 255, 255)), 0);
    EXPECT_EQ(research.count(RGB(255, 0, 0)), 0);
    // In panoramic mode with the view on, nothing is drawn.
    setMode(5);
    // Mode 5 and the view setting are both on here, and with them even the notice disappears.
    setInt(0, "Pano View", 1);
    zone->Update(false);
    DrawingProbe pano(160, 130);
    zone->Draw(&pano.dc);
    EXPECT_EQ(pano.drawnCount(), 0);
}

TEST_F(FocusZoneTest, RatiosAreTakenOnceTheImageHasADepth)
{
    CZoneFocus* zone = focusZone(linearSetup(), 0);
    // Without a depth there is nothing to divide by, so the ratio stays 0. It is taken at the
    // first update with a depth: 30000 / 40000 = 0.75 and 5000 / 40000 = 0.125.
    EXPECT_EQ(zone->GetFocusDepthRatio(), 0.0);
    setInt(0, "Depth Adjusted", 40000);
    zone->Update(false);
    EXPECT_DOUBLE_EQ(zone->GetFocusDepthRatio(), 0.75);
    EXPECT_DOUBLE_EQ(zone->GetFocusSpanRatio(), 0.125);
    // With the profile asking for it, a new depth keeps the relative focus.
    CZoneFocus::m_adjustFocusPosition = 1;
    sysutil::WriteProfileInt(L"Settings", L"AdjustFocusPosition", 1);
    setInt(0, "Depth Adjusted", 80000);
    zone->Update(false);
    // The ratios are applied to the new depth: 0.75 * 80000 = 60000 and 0.125 * 80000 = 10000.
    EXPECT_EQ(modeInt("Focus Depth"), 60000);
    EXPECT_EQ(modeInt("Focus Span"), 10000);
    // TearDown does not reset this static, so the test does it itself.
    CZoneFocus::m_adjustFocusPosition = 0;
}

TEST_F(FocusZoneTest, ThePropertiesDialogEditsTheMarkerColours)
{
    CZoneFocus* zone = focusZone();
    setColor(0, "Focus Marker Color", RGB(1, 2, 3));
    setInt(0, "Marker Display Side", 1);
    // The driver is prepared before the dialog is shown, because ShowPropertiesDlg returns only
    // when the dialog has been closed. The lambda checks the values loaded from the entry and then
    // changes one of them.
    zones_test::whileZoneDialogRuns<CAttrDlgFocus>(
        [](CAttrDlgFocus& dialog) {
            EXPECT_EQ(dialog.m_distanceMarkPicker.GetBkColour(), RGB(255, 255, 255));
            EXPECT_EQ(dialog.m_focusMarkerPicker.GetBkColour(), RGB(1, 2, 3));
            EXPECT_FALSE(dialog.m_noMarkerSide);
            EXPECT_EQ(dialog.m_markersRight, 1);
            dialog.m_distanceMarkPicker.SetBkColour(RGB(9, 9, 9));
        },
        IDOK);
    EXPECT_EQ(zone->ShowPropertiesDlg(), IDOK);
    EXPECT_EQ(entry(0).variables.ReadColor("Distance Marker color")->GetValue(), UColor(RGB(9, 9, 9)));
    EXPECT_EQ(intOf(0, "Marker Display Side"), 1);
    // The second run changes the colour but cancels, so the 9, 9, 9 accepted in the first run must
    // remain.
    zones_test::whileZoneDialogRuns<CAttrDlgFocus>(
        [](CAttrDlgFocus& dialog) { dialog.m_distanceMarkPicker.SetBkColour(RGB(7, 7, 7)); }, IDCANCEL);
    EXPECT_EQ(zone->ShowPropertiesDlg(), IDCANCEL);
    EXPECT_EQ(entry(0).variables.ReadColor("Distance Marker color")->GetValue(), UColor(RGB(9, 9, 9)));
}

TEST_F(FocusZoneTest, ZoomWidensTheHitAreaAndADragPansTheImage)
{
    CZoneFocus* zone = focusZone();
    setInt(0, "Mouse Lock", 1);
    setPoint(0, "Microns", UPoint(100, 100)); // an image larger than the zone: room to pan
    zone->Update(false);
    // At zoom 100 the zone reacts only over its marker band at the left edge, so x = 100 misses
    // and x = 10 hits.
    EXPECT_FALSE(zone->HitTest(CPoint(100, 60)));
    EXPECT_TRUE(zone->HitTest(CPoint(10, 60)));
    EXPECT_FALSE(zone->HasBackgroundPoint());
    // Zoomed under direct pointing: the whole zone, and the lock pans.
    MouseCapture::Initialize(CRect(0, 0, 1024, 768), eInputTouch);
    // The zoom is changed after touch input has been set up, so this update both widens the hit
    // area and takes the lock.
    setModeInt("User Zoom", 200);
    zone->Update(false);
    EXPECT_TRUE(zone->HitTest(CPoint(100, 60)));
    EXPECT_TRUE(zone->HasBackgroundPoint());
    ASSERT_TRUE(zone->IsLocked());
    EXPECT_EQ(zone->GetLockMode(), 0);
    // The first point serves as the start of the drag and has nothing to be compared with, so the
    // offset does not move.
    zone->MouseChangeVariableValue(CPoint(1, 50)); // the first point only
    EXPECT_EQ(pointOf(0, "User Zoom Offset"), UPoint(0, 0));
    // Within 2 pixels, outside the zone: 5 pixels at a time, scaled by the zoom.
    zone->MouseChangeVariableValue(CPoint(-1, 51));
    zone->MouseChangeVariableValue(CPoint(-2, 51));
    // At zoom 200 one step of 5 pixels counts double, so the two moves give 2 * -10 = -20.
    EXPECT_EQ(pointOf(0, "User Zoom Offset"), UPoint(-20, 0));
    // Farther: the move itself, scaled by the zoom.
    zone->MouseChangeVariableValue(CPoint(18, 52));
    // From x = -2 to 18 are 20 pixels, doubled by the zoom to 40, and -20 + 40 = 20.
    EXPECT_EQ(pointOf(0, "User Zoom Offset"), UPoint(20, 0));
    // The offset stays inside what the image leaves to pan: 89 by 117.
    for (int i = 0; i < 20; ++i)
        zone->MouseChangeVariableValue(CPoint(70 + 10 * i, 52));
    // The first move of the loop, from 18 to 70, would already give 20 + 2 * 52 = 124, so the
    // limit holds from there to the end.
    EXPECT_EQ(pointOf(0, "User Zoom Offset"), UPoint(89, 0));
    // The release passes the lock on.
    zone->MouseChangeVariableValueRelease(CPoint(0, 0));
    EXPECT_FALSE(zone->IsLocked());
    EXPECT_EQ(zone->GetLockMode(), -1);
}
