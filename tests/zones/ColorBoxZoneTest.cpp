/*
 * Tests a colour box lying over an ultrasound image: how it converts between elements, samples,
 * lines and pixels, how handles, commands and the screen edge change it, and when a change reaches
 * the variables. colorBox builds the zone from a geometry and a starting box; a test then sets
 * variables, calls Update so that the zone takes them, and compares rectangles, values or drawn
 * pixels. What a pointer position means depends on the static state of MouseCapture, so the input
 * kind and lock rectangle are chosen before a handle is moved.
 */
#include "ImageZoneFixture.h"

#include "Zones/CZoneColorBox.h"
#include "commonui/CImgGeometry.h"
#include "commonui/IPrecisionControl.h"
#include "commonui/PrecisionMouse.h"
#include "platform/gui/CursorClip.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using zones_test::imageVariables;
using zones_test::ImageZoneTest;
using zones_test::zoneEntry;

namespace {

// Remembers the handler it was last given, which shows when a zone attaches itself and when it
// lets go.
class PrecisionPanel : public IPrecisionControl {
public:
    void SetPrecisionHandler(IPrecisionHandler* handler) override
    {
        this->handler = handler;
        ++calls;
    }
    IPrecisionHandler* handler = nullptr;
    int calls = 0;
};

class ColorBoxZoneTest : public ImageZoneTest {
protected:
    // The default box is 40 elements wide and 24 samples high. 24 is also the minimum height the
    // handle tests pass in, so that box can grow in height but not shrink.
    CZoneColorBox* colorBox(const GeometrySetup& setup = linearSetup(), const CRect& box = CRect(40, 20, 80, 44))
    {
        // The focus starts at 30000 and may run from 5000 to 100000; the focus test relies on both
        // ends of this range.
        rangedModes(R"(<variable id="Focus Depth" type="integer"/>)",
                    R"(<variable id="Focus Depth" value="30000"><range start="5000" stop="100000"/></variable>)");
        load(zoneEntry(R"(id="c" name="Box" type="Color Box" container="0")",
                       imageVariables(alias("Focus Depth") + R"x(<variable id="Color rect in pixels" type="rectangle"/>
<variable id="Image Flip" type="integer" value="0"/>
<variable id="Color Visible" type="integer" value="1"/>
<variable id="Color Sector" type="integer" value="100"/>
)x")),
             {{SOURCE_IMAGING, &modes}});
        useGeometry(0, setup);
        // Geometry and box are set before the Update, so the zone that is returned already holds
        // them.
        setRectVar(0, "Color image rectangle", box);
        auto* zone = make<CZoneColorBox>(0);
        zone->Update(true);
        return zone;
    }
    // The pixel of a line and sample of the zone's colour geometry.
    UPoint linePixel(CZone* zone, int line, int sample, int flip = 0)
    {
        // Uses the geometry the zone was given and the zone's own size, so the result can be
        // compared directly with what the zone draws.
        return sysutil::GetPixelCoordinatesLD(line, sample, geometry.origin, geometry.scale,
                                              geometry.samplingFrequency, 0, geometry.sector, &geometry.probe, 1540,
                                              geometry.lineCount, 0, zone->GetZoneRectPtr()->Width(),
                                              zone->GetZoneRectPtr()->Height(), flip);
    }
};

} // namespace

TEST_F(ColorBoxZoneTest, HdZoomCentresTheImageOverTheElements)
{
    CZoneColorBox* zone = colorBox();
    VariableReader::m_probe = nullptr; // 128 elements
    struct Case {
        bool on;
        CRect image;
        int offset;
    };
    // With 128 elements the middle lies at 63.5. An image from 32 to 95 is centred there already
    // and needs no offset, while one from 0 to 63 has its middle at 31.5 and must move by 32.
    for (const Case& c : {Case{false, CRect(32, 0, 95, 100), 0}, Case{true, CRect(32, 0, 95, 100), 0},
                          Case{true, CRect(0, 0, 63, 100), 32}}) {
        setBool(0, "HD Zoom On", c.on);
        setRectVar(0, "B image rectangle", c.image);
        zone->Update(false);
        EXPECT_EQ(zone->GetHDZoomOffset(), c.offset) << c.on << " " << c.image.left;
    }
}

TEST_F(ColorBoxZoneTest, RectanglesConvertFromElementsToLines)
{
    CRect lines;
    // 256 lines make two for each element. The left edge is scaled, and the right edge is scaled
    // and takes one line more, so 10 becomes 20 but 20 becomes 41. The rows stay as they are.
    CZoneOnDisplay::ConvertRectToLines(CRect(0, 5, 127, 9), 256, lines);
    EXPECT_EQ(lines, CRect(0, 5, 255, 9));
    CZoneOnDisplay::ConvertRectToLines(CRect(10, 5, 20, 9), 256, lines);
    EXPECT_EQ(lines, CRect(20, 5, 41, 9));
    // The snapshot keeps both forms: 64 lines over 192 elements.
    CZoneColorBox* zone = colorBox();
    // The same rule with a third of a line for each element: the image from 24 to 168 gives 24 / 3
    // = 8 and 168 / 3 + 1 = 57.
    EXPECT_EQ(zone->GetBLinesRect(), CRect(8, 10, 57, 73));
}

TEST_F(ColorBoxZoneTest, HandlesAvailableByInputKind)
{
    // Handle 0 moves the whole box. Under direct pointing, 1 to 4 are the corners in the order top
    // left, top right, bottom left, bottom right. The trackball has only 0 and 1, and there 1
    // resizes the box from its fixed top left corner. 5 is no handle under either.
    const bool trackball[] = {true, true, false, false, false, false};
    const bool direct[] = {true, true, true, true, true, false};
    for (int handle = 0; handle < 6; ++handle) {
        MouseCapture::Initialize(CRect(), eInputMouse);
        EXPECT_EQ(CZoneOnDisplay::IsRectHandleAvailable(handle), trackball[handle]) << handle;
        MouseCapture::Initialize(CRect(), eInputTouch);
        EXPECT_EQ(CZoneOnDisplay::IsRectHandleAvailable(handle), direct[handle]) << handle;
    }
}

TEST_F(ColorBoxZoneTest, DirectPointingMovesCornersAndTheWholeBoxInsideTheImage)
{
    CZoneColorBox* zone = colorBox();
    MouseCapture::Initialize(CRect(), eInputTouch);
    const int w = zone->GetZoneRectPtr()->Width();
    const int h = zone->GetZoneRectPtr()->Height();
    // Turns a client pixel back into element and sample, the reverse of the way a handle's point
    // is found.
    auto us = [&](CPoint client) {
        return CImgGeometry::GetUSCoordinates(client.x, client.y, geometry.origin, geometry.scale,
                                              geometry.samplingFrequency, 0, geometry.sector, geometry.lineCount,
                                              &geometry.probe, 1540, 0, w, h, 0);
    };
    // Each handle's point mapped back lands on its corner or centre.
    const CRect box(40, 20, 80, 44);
    const POINT marks[] = {{60, 32}, {40, 20}, {80, 20}, {40, 44}, {80, 44}};
    for (int handle = 0; handle < 5; ++handle) {
        CPoint screen;
        ASSERT_TRUE(zone->GetRectHandlePoint(handle, box, geometry.samplingFrequency, 0, screen, 8, 24, 0));
        const UPoint back = us(toClient(zone, screen));
        // A point is a whole pixel, so the way there and back may be off by one unit.
        EXPECT_LE(std::abs(back.x - marks[handle].x), 1) << handle;
        EXPECT_LE(std::abs(back.y - marks[handle].y), 1) << handle;
    }
    // A corner follows the point with no minimum size.
    const UPoint corner = sysutil::GetPixelCoordinates(44, 22, geometry.origin, geometry.scale,
                                                       geometry.samplingFrequency, 0, 0, &geometry.probe, 1540, 0,
                                                       w, h, 0);
    // The corner was rounded to a pixel, so the expected box uses what that pixel maps back to and
    // not exactly 44 and 22. The result is about 4 by 2, far below the 8 by 24 passed in.
    const UPoint expected = us(CPoint(corner.x, corner.y));
    CRect moved = box;
    ASSERT_TRUE(zone->MoveRectHandle(4, geometry.samplingFrequency, 0, CPoint(corner.x, corner.y), moved, 8, 24, 0));
    EXPECT_EQ(moved, CRect(40, 20, expected.x, expected.y));
    // Past the image's right edge the box keeps its width against that edge.
    const UPoint outside = sysutil::GetPixelCoordinates(185, 30, geometry.origin, geometry.scale,
                                                        geometry.samplingFrequency, 0, 0, &geometry.probe, 1540, 0,
                                                        w, h, 0);
    moved = box;
    ASSERT_TRUE(zone->MoveRectHandle(0, geometry.samplingFrequency, 0, CPoint(outside.x, outside.y), moved, 8, 24, 0));
    EXPECT_EQ(moved.right, 168);
    EXPECT_EQ(moved.Width(), 40);
    // One wider than the image stays on its left edge, cut at the right.
    moved = CRect(30, 20, 230, 44);
    ASSERT_TRUE(zone->MoveRectHandle(0, geometry.samplingFrequency, 0, CPoint(outside.x, outside.y), moved, 8, 24, 0));
    EXPECT_EQ(moved.left, 24);
    EXPECT_EQ(moved.right, 168);
}

TEST_F(ColorBoxZoneTest, TrackballMapsTheLockRectangleOntoTheHandleRange)
{
    CZoneColorBox* zone = colorBox();
    MouseCapture::Initialize(CRect(100, 100, 300, 300), eInputMouse);
    struct Case {
        int handle;
        POINT at;
        int flip;
        CRect result;
    };
    const CRect box(40, 20, 80, 44);
    // Resize: the minimum size at the lock's near corner, the image's far
    // corner at its far one, reversed by each flip bit.
    const Case cases[] = {{1, {100, 100}, 0, CRect(40, 20, 48, 44)},  {1, {300, 300}, 0, CRect(40, 20, 168, 73)},
                          {1, {100, 100}, 1, CRect(40, 20, 168, 44)}, {1, {100, 100}, 2, CRect(40, 20, 48, 73)},
                          {1, {50, 400}, 0, CRect(40, 20, 48, 73)},   {0, {200, 150}, 0, CRect(76, 20, 116, 44)},
                          {3, {200, 150}, 0, box}};
    // The point (50, 400) lies outside the lock rectangle and counts as its nearest corner. Handle
    // 3 does not exist under the trackball: the call still returns true but leaves the box as it
    // was.
    for (const Case& c : cases) {
        CRect moved = box;
        ASSERT_TRUE(zone->MoveRectHandle(c.handle, geometry.samplingFrequency, 0, CPoint(c.at.x, c.at.y), moved, 8,
                                         24, c.flip));
        EXPECT_EQ(moved, c.result) << c.handle << " " << c.at.x << "," << c.at.y << " flip " << c.flip;
    }
    // The handle's point is the proportional place in the lock rectangle.
    CPoint screen;
    ASSERT_TRUE(zone->GetRectHandlePoint(0, CRect(76, 20, 116, 44), geometry.samplingFrequency, 0, screen, 8, 24, 0));
    POINT main = screen;
    host.ScreenToClient(&main);
    // Left 76 is 52 of 104 possible steps, which is the middle of the lock rectangle. Top 20 is 10
    // of 39, or 51.3 of 200 pixels, hence 151: rounding to whole samples loses the 150 that led to
    // this box.
    EXPECT_EQ(main.x, 200);
    EXPECT_EQ(main.y, 151);
    ASSERT_TRUE(zone->GetRectHandlePoint(1, box, geometry.samplingFrequency, 0, screen, 8, 24, 1));
    main = screen;
    host.ScreenToClient(&main);
    EXPECT_EQ(main.x, 300 - 53); // 32 of 120 past the minimum width, mirrored
    // The box has the minimum height of 24, so y is at the near edge; flip bit 1 mirrors x alone.
    EXPECT_EQ(main.y, 100);
}

TEST_F(ColorBoxZoneTest, ColourSamplesBoundTheRectangleAndBadInputLeavesItAlone)
{
    CZoneColorBox* zone = colorBox();
    setRectVar(0, "B image rectangle", CRect(24, 0, 168, 400));
    setInt(0, "B Sampling freq", 5000000);
    zone->Update(false);
    MouseCapture::Initialize(CRect(100, 100, 300, 300), eInputMouse);
    CRect box(40, 20, 80, 44);
    // The image's 400 rows are counted at 5000000, the box's rows at twice that frequency, so the
    // same depth is row 800.
    ASSERT_TRUE(zone->MoveRectHandle(1, 10000000, 0, CPoint(300, 300), box, 8, 24, 0));
    EXPECT_EQ(box.bottom, 800);
    // No frequency, or no lock rectangle: nothing moves.
    box = CRect(40, 20, 80, 44);
    EXPECT_FALSE(zone->MoveRectHandle(1, 0, 0, CPoint(300, 300), box, 8, 24, 0));
    CPoint point(7, 7);
    EXPECT_FALSE(zone->GetRectHandlePoint(1, box, 0, 0, point, 8, 24, 0));
    EXPECT_EQ(point, CPoint(7, 7));
    // A lock rectangle of no width has no range on which a position could be proportional.
    MouseCapture::Initialize(CRect(100, 100, 100, 300), eInputMouse);
    EXPECT_FALSE(zone->MoveRectHandle(1, 5000000, 0, CPoint(300, 300), box, 8, 24, 0));
    EXPECT_EQ(box, CRect(40, 20, 80, 44));
}

TEST_F(ColorBoxZoneTest, ClampRuleKeepsMultiplesOfFourAndTheMinimumSize)
{
    struct Case {
        InputType input;
        int handle;
        CRect image;
        CRect box;
        CRect result;
        bool wide;
    };
    const CRect image(0, 0, 100, 400);
    // The rules applied here are a height that is a multiple of four, at least 8 elements and 24
    // samples, and a place inside the image. The input kind and handle decide which edge gives
    // way: a height of 37 becomes 36 by lowering the top for a top corner under direct pointing,
    // and by raising the bottom otherwise.
    const Case cases[] = {
        {eInputTouch, 1, image, CRect(10, 10, 50, 47), CRect(10, 11, 50, 47), true},  // top corner: top down
        {eInputTouch, 4, image, CRect(10, 10, 50, 47), CRect(10, 10, 50, 46), true},  // else the bottom up
        {eInputMouse, 1, image, CRect(10, 10, 50, 47), CRect(10, 10, 50, 46), true},
        {eInputMouse, 0, image, CRect(10, 10, 15, 50), CRect(10, 10, 18, 50), true},  // width 5 grows rightwards
        {eInputTouch, 3, image, CRect(10, 10, 15, 50), CRect(7, 10, 15, 50), true},   // left corner held
        {eInputTouch, 2, image, CRect(10, 10, 15, 50), CRect(10, 10, 18, 50), true},
        {eInputMouse, 0, image, CRect(10, 10, 50, 22), CRect(10, 10, 50, 34), true},  // 24 samples at least
        {eInputTouch, 2, image, CRect(10, 10, 50, 22), CRect(10, 0, 50, 24), true},   // grown upwards, shifted in
        {eInputMouse, 0, image, CRect(0, -10, 50, 500), CRect(0, 0, 50, 400), true},  // cut, then shifted in
        {eInputMouse, 0, image, CRect(90, 10, 200, 34), CRect(0, 10, 100, 34), true},
        {eInputMouse, 0, CRect(0, 0, 100, 16), CRect(0, 0, 50, 8), CRect(0, 0, 50, 16), true}, // min(24, bounds)
        {eInputMouse, 0, CRect(0, 0, 5, 400), CRect(0, 0, 4, 24), CRect(-3, 0, 5, 24), false},
    };
    for (const Case& c : cases) {
        MouseCapture::Initialize(CRect(), c.input);
        CRect box = c.box;
        // The result tells whether the image has room for the minimum width. In the last case it
        // is 5 wide, so a box of 8 is set against its right edge and starts at 5 - 8 = -3.
        EXPECT_EQ(CZoneColorBox::ClampColorRect(c.image, box, 5000000, 5000000, 1540, c.handle), c.wide);
        EXPECT_EQ(box, c.result) << c.input << " handle " << c.handle << " box " << c.box.left << "," << c.box.top
                                 << "," << c.box.right << "," << c.box.bottom;
    }
    // 250 rows at half the colour frequency are 500 colour rows, already a multiple of four. At
    // equal frequencies 250 is cut to 248.
    EXPECT_EQ(CZoneColorBox::GetImageBounds(CRect(0, 0, 100, 250), 5000000, 10000000, 1540), CRect(0, 0, 100, 500));
    EXPECT_EQ(CZoneColorBox::GetImageBounds(CRect(0, 0, 100, 250), 5000000, 5000000, 1540), CRect(0, 0, 100, 248));
}

TEST_F(ColorBoxZoneTest, CommandsResizeByStepsAndRefuseBelowTheMinimum)
{
    CZoneColorBox* zone = colorBox(linearSetup(), CRect(40, 30, 80, 54));
    setRectVar(0, "B image rectangle", CRect(24, 0, 168, 400));
    zone->Update(false);
    // Steps are split evenly over both sides, so the centre stays: action 3 adds 6 samples above
    // and below, action 1 adds 3 elements left and right, and actions 4 and 2 take the same away.
    zone->DoAction(3, 0);
    EXPECT_EQ(rectOf(0, "Color image rectangle"), CRect(40, 24, 80, 60));
    zone->DoAction(1, 0);
    EXPECT_EQ(rectOf(0, "Color image rectangle"), CRect(37, 24, 83, 60));
    zone->DoAction(2, 0);
    zone->DoAction(4, 0);
    EXPECT_EQ(rectOf(0, "Color image rectangle"), CRect(40, 30, 80, 54));
    setRectVar(0, "Color image rectangle", CRect(40, 30, 80, 62));
    zone->Update(false);
    zone->DoAction(4, 0); // 32 - 12 is below 24
    EXPECT_EQ(rectOf(0, "Color image rectangle"), CRect(40, 30, 80, 62));
    // The visibility toggle writes 1 minus the value.
    zone->DoAction(5, 0);
    EXPECT_EQ(intOf(0, "Color Visible"), 0);
    zone->DoAction(5, 0);
    EXPECT_EQ(intOf(0, "Color Visible"), 1);
}

TEST_F(ColorBoxZoneTest, InTriplexTheBoxCannotBeTakenButCommandsAct)
{
    CZoneColorBox* zone = colorBox(linearSetup(), CRect(40, 30, 80, 54));
    setMode(4);
    zone->Update(false);
    // Only the pointer is refused: the same point hits in mode 2 further down, and action 3 still
    // raises the height from 24 to 36.
    EXPECT_FALSE(zone->HitTest(CPoint(80, 60)));
    zone->DoAction(3, 0);
    EXPECT_EQ(rectOf(0, "Color image rectangle").Height(), 36);
    setMode(2);
    zone->Update(false);
    EXPECT_TRUE(zone->HitTest(CPoint(80, 60)));
    // Freezing is the only change since the hit before it, so it alone makes the point miss.
    setInt(0, "Freeze state", 1);
    zone->Update(false);
    EXPECT_FALSE(zone->HitTest(CPoint(80, 60)));
}

TEST_F(ColorBoxZoneTest, UpdatesPullTheFocusToTheCentreAndPostNothingWhenNothingChanged)
{
    // Centre at sample 42 of 500 um: 21000 um.
    CZoneColorBox* zone = colorBox(linearSetup(), CRect(40, 30, 80, 54));
    EXPECT_EQ(modeInt("Focus Depth"), 21000);
    // Counted after the first Update has moved the focus; the two that follow find it in place and
    // must add no write.
    const std::size_t after = postedSets();
    EXPECT_GE(after, 1u);
    zone->Update(false);
    zone->Update(true);
    EXPECT_EQ(postedSets(), after);
    // Outside every allowed value: the nearest one.
    setRectVar(0, "Color image rectangle", CRect(40, 0, 80, 16));
    setRectVar(0, "B image rectangle", CRect(24, 0, 168, 73));
    zone->Update(false);
    EXPECT_EQ(modeInt("Focus Depth"), 5000);
    // At this frequency and 1540 m/s a sample is 1000 um deep. The centre at sample 150 is thus
    // 150000 um, beyond the range, and the focus stops at 100000.
    setInt(0, "B Sampling freq", 770000);
    setInt(0, "Color Sampling freq", 770000);
    setRectVar(0, "B image rectangle", CRect(24, 0, 168, 200));
    setRectVar(0, "Color image rectangle", CRect(40, 100, 80, 200));
    zone->Update(false);
    EXPECT_EQ(modeInt("Focus Depth"), 100000);
    // Not activable: the focus stays.
    setInt(0, "Activation value", 3);
    // The centre would be at 12000 um, well inside the range, so an unchanged 100000 shows that
    // the pull did not happen.
    setRectVar(0, "Color image rectangle", CRect(40, 0, 80, 24));
    zone->Update(false);
    EXPECT_EQ(modeInt("Focus Depth"), 100000);
}

TEST_F(ColorBoxZoneTest, PushingAgainstTheScreenEdgeSteersAPhasedArray)
{
    CZoneColorBox* zone = colorBox(phasedSetup(), CRect(30, 20, 60, 44));
    setMode(2);
    setInt(0, "Color Sector", 50);
    setInt(0, "Probe extension angle", 8000);
    zone->Update(false);
    const int right = platform::gui::primaryScreenSize().cx - 1;
    const CPoint left = toClient(zone, POINT{0, 40});
    // A move that ends on the edge column of the screen steers by 1000, and the B angle is written
    // along with the colour angle.
    zone->MouseChangeVariableValue(left);
    EXPECT_EQ(intOf(0, "Color deviation angle"), 1000);
    EXPECT_EQ(intOf(0, "B deviation angle"), 1000);
    zone->MouseChangeVariableValue(left); // the same point again
    EXPECT_EQ(intOf(0, "Color deviation angle"), 1000);
    // The row changes each time because a repeated point does not count. Six more steps from 1000
    // would reach 7000, but the limit holds the angle at 4000.
    for (int y = 41; y < 47; ++y)
        zone->MouseChangeVariableValue(toClient(zone, POINT{0, y}));
    EXPECT_EQ(intOf(0, "Color deviation angle"), 4000); // 8000 * (100 - 50) / 100
    // The opposite edge takes a step back, and a point between the edges changes nothing.
    zone->MouseChangeVariableValue(toClient(zone, POINT{right, 40}));
    EXPECT_EQ(intOf(0, "Color deviation angle"), 3000);
    zone->MouseChangeVariableValue(toClient(zone, POINT{200, 40}));
    EXPECT_EQ(intOf(0, "Color deviation angle"), 3000);
    // Mirrored, the left edge steers the other way.
    setInt(0, "Image Flip", 1);
    zone->Update(false);
    zone->MouseChangeVariableValue(toClient(zone, POINT{0, 40}));
    EXPECT_EQ(intOf(0, "Color deviation angle"), 2000);
    // The function toggle disarms until the next move; resizing never steers.
    MouseCapture::Initialize(CRect(0, 0, 1024, 768), eInputMouse);
    ASSERT_TRUE(MouseCapture::Lock(zone, 0));
    // Action 0 switches between moving (handle 0) and resizing (handle 1), and each switch disarms
    // steering.
    zone->DoAction(0, 0);
    EXPECT_EQ(zone->GetHandle(), 1);
    EXPECT_FALSE(zone->IsSteerArmed());
    zone->DoAction(0, 0);
    EXPECT_EQ(zone->GetHandle(), 0);
    const int before = intOf(0, "Color deviation angle");
    // This first move at the edge only arms steering again; the next one, on another row, takes
    // the step.
    zone->MouseChangeVariableValue(toClient(zone, POINT{0, 50}));
    EXPECT_EQ(intOf(0, "Color deviation angle"), before);
    EXPECT_TRUE(zone->IsSteerArmed());
    zone->MouseChangeVariableValue(toClient(zone, POINT{0, 51}));
    EXPECT_EQ(intOf(0, "Color deviation angle"), before - 1000);
    // At a sector of 100, or on a linear array, nothing steers.
    setInt(0, "Color Sector", 100);
    zone->Update(false);
    // The formula above allows no angle at a sector of 100, yet the angle reached before stays and
    // is not set back to 0.
    zone->MouseChangeVariableValue(toClient(zone, POINT{0, 52}));
    EXPECT_EQ(intOf(0, "Color deviation angle"), before - 1000);
}

TEST_F(ColorBoxZoneTest, AMovedBoxIsWrittenWhenTheCommitTimerFires)
{
    CZoneColorBox* zone = colorBox();
    MouseCapture::Initialize(CRect(100, 100, 300, 300), eInputMouse);
    ASSERT_TRUE(MouseCapture::Lock(zone, 0));
    // The zone's own rectangle follows the pointer at once, while the variable keeps the old box
    // until the timer fires. Code that reads the variable in between gets the box from before the
    // move.
    zone->MouseChangeVariableValue(CPoint(200, 150));
    EXPECT_EQ(zone->GetColorImageRect(), CRect(76, 20, 116, 44));
    EXPECT_EQ(rectOf(0, "Color image rectangle"), CRect(40, 20, 80, 44));
    fireTimer(zone, CZoneColorBox::kCommitTimer);
    EXPECT_EQ(rectOf(0, "Color image rectangle"), CRect(76, 20, 116, 44));
    // Precision input moves the last handle from a screen point.
    EXPECT_EQ(zone->GetLastHandle(), 0);
    // This is the near corner of the lock rectangle, so the box goes to the top left of the image
    // at (24, 10) and keeps its 40 by 24.
    const CPoint target = toScreen(zone, POINT{100, 100});
    ASSERT_TRUE(zone->SetPrecisionPoint(target));
    EXPECT_EQ(zone->GetColorImageRect(), CRect(24, 10, 64, 34));
    const POINT back = zone->GetPrecisionPoint();
    EXPECT_EQ(back.x, target.x);
    EXPECT_EQ(back.y, target.y);
    // The lock points: two under the trackball, five under direct pointing,
    // the move point far off the zone.
    setInt(0, "Mouse Lock", 1);
    zone->Update(false);
    std::vector<POINT> points;
    zone->GetAutoPoints(points);
    // One point for each handle available under the input kind: 0 and 1 here, 0 to 4 once direct
    // pointing is chosen.
    EXPECT_EQ(points.size(), 2u);
    MouseCapture::Initialize(CRect(100, 100, 300, 300), eInputTouch);
    points.clear();
    zone->GetAutoPoints(points);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0].x, -160);
    EXPECT_EQ(points[0].y, -130);
}

TEST_F(ColorBoxZoneTest, TheBoxIsDrawnCyanOrYellowAndDottedWhileResizing)
{
    CZoneColorBox* zone = colorBox();
    const CRect lines = zone->GetColorLinesRect();
    const UPoint top = linePixel(zone, (lines.left + lines.right) / 2, lines.top);
    const UPoint left = linePixel(zone, lines.left, lines.top);
    const UPoint right = linePixel(zone, lines.right, lines.top);
    // Counts the pixels of a colour along the top edge between the two corners. A solid line fills
    // the whole stretch and a dotted one only part of it.
    auto rowCount = [&](DrawingProbe& probe, COLORREF colour) {
        int n = 0;
        for (int x = left.x + 2; x < right.x - 1; ++x)
            n += probe.at(x, top.y) == colour;
        return n;
    };
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(drawn.at(top.x, top.y), RGB(0, 255, 255));
    const int solid = rowCount(drawn, RGB(0, 255, 255));
    EXPECT_EQ(solid, right.x - 1 - (left.x + 2));
    DrawingProbe mask(160, 130);
    zone->DrawMask(&mask.dc);
    // The mask is black where the outline runs and white away from it.
    EXPECT_EQ(mask.at(top.x, top.y), RGB(0, 0, 0));
    EXPECT_EQ(mask.at(2, 2), RGB(255, 255, 255));
    // Resizing under the trackball: dotted.
    MouseCapture::Initialize(CRect(100, 100, 300, 300), eInputMouse);
    ASSERT_TRUE(MouseCapture::Lock(zone, 0));
    // Switches to the resize handle, which is what turns the outline dotted.
    zone->DoAction(0, 0);
    DrawingProbe dotted(160, 130);
    zone->Draw(&dotted.dc);
    const int dots = rowCount(dotted, RGB(0, 255, 255));
    EXPECT_GT(dots, 0);
    EXPECT_LT(dots, solid);
    // Colour hidden: yellow.
    zone->DoAction(0, 0);
    setInt(0, "Color Visible", 0);
    zone->Update(false);
    DrawingProbe yellow(160, 130);
    zone->Draw(&yellow.dc);
    EXPECT_EQ(yellow.at(top.x, top.y), RGB(255, 255, 0));
    EXPECT_EQ(rowCount(yellow, RGB(255, 255, 0)), solid);
}

TEST_F(ColorBoxZoneTest, TheZoneJoinsTheRouterOnceAndLeavesItWhenDestroyed)
{
    PrecisionPanel panel;
    // The panel is a local object, so it is unregistered at the end before it goes out of scope.
    PrecisionMouse::Register(&panel);
    CZoneColorBox* zone = colorBox();
    // The zone joined when it was made, so registering it again must not add a second entry.
    MouseCapture::Register(zone);
    // Taken while the zone is alive; after the zone is destroyed it is only compared and never
    // followed.
    const IMouseHandler* handler = zone;
    EXPECT_EQ(std::count(MouseCapture::m_handlers.begin(), MouseCapture::m_handlers.end(), handler), 1);
    MouseCapture::Initialize(CRect(100, 100, 300, 300), eInputMouse);
    ASSERT_TRUE(MouseCapture::Lock(zone, 0));
    // Moving the box is what attaches the zone to the panel as its handler.
    zone->MouseChangeVariableValue(CPoint(200, 150));
    EXPECT_EQ(panel.handler, static_cast<IPrecisionHandler*>(zone));
    // The zone is destroyed while it still holds the mouse lock and the panel, so its removal has
    // to undo three things: the router entry, the lock and the panel's handler. Any of them left
    // behind would point to a destroyed zone.
    zones.clear();
    EXPECT_EQ(std::count(MouseCapture::m_handlers.begin(), MouseCapture::m_handlers.end(), handler), 0);
    EXPECT_FALSE(MouseCapture::IsLocked());
    EXPECT_EQ(panel.handler, nullptr);
    PrecisionMouse::Unregister(&panel);
}
