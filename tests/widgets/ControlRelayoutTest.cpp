/*
 * Checks how CResizer re-lays child controls when their page changes size. A test builds a
 * ResizingPage, adds boxes under numeric ids and gives Init a table whose rows tie a control's
 * left, top, right and bottom edges to a reference: 0 for the page, or the id of a control in the
 * table. Init records the positions of that moment, so the controls must exist before it.
 * Afterwards a page resize runs Move through OnSize, or the test calls Move itself, and rectOf
 * reads the results in page coordinates.
 */
#include "platformgui/QtTestApp.h"

#include "platformgui/ColourBox.h"

#include "platform/gui/CWnd.h"
#include "widgets/CResizer.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Rectangles print as their four edges.
void PrintTo(const CRect& rect, std::ostream* out)
{
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

namespace {

using R = CResizer;

// A page that re-lays its controls on every size change, as the dialog
// bases do.
class ResizingPage : public CWnd {
public:
    // Has no rows until Init, so a size change that arrives while the page is being created moves
    // nothing.
    CResizer resizer;
    // Owns the controls; holding them by pointer keeps the addresses returned by add valid while
    // the vector grows.
    std::vector<std::unique_ptr<ColourBox>> controls;

    ResizingPage(int width, int height)
    {
        // A widget needs the application object, so this comes before the window is created.
        qtTestApp();
        CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0);
    }
    ~ResizingPage() override
    {
        // The controls go while their parent window still exists; left to the member destructors,
        // they would go after DestroyWindow.
        controls.clear();
        DestroyWindow();
    }

    // The rules and rectOf find the control by its id, and the page keeps ownership of the
    // returned pointer. The style decides whether the control takes part in hiding overlaps.
    ColourBox* add(UINT id, const CRect& rect, DWORD style = WS_CHILD | WS_VISIBLE, COLORREF colour = RGB(0, 0, 255))
    {
        controls.push_back(std::make_unique<ColourBox>(colour));
        controls.back()->CreateEx(0, nullptr, L"", style, rect, this, id);
        return controls.back().get();
    }

    // GetWindowRect answers in screen coordinates, so the result is converted to compare with the
    // rectangles given to add. The id must belong to a control on the page.
    CRect rectOf(int id) const
    {
        CRect rect;
        GetDlgItem(id)->GetWindowRect(&rect);
        ScreenToClient(&rect);
        return rect;
    }

    void resize(int width, int height) { MoveWindow(0, 0, width, height); }

protected:
    void OnSize(UINT, int, int) override { resizer.Move(); }
};

// The edge keeps the pixel distance it had at Init from the reference's edge. In a page 422 wide,
// a left edge at 32 lies 179 left of the centre line at 211; at 522 the line is at 261, so the
// edge moves to 82.
constexpr R::CBorder followFixed(int ref, int edge) { return {R::eFixed, ref, edge}; }
// Puts the right edge at the new left edge plus the width recorded at Init. Rows here pass
// eXCenter, eRight or 0 as the edge, and the full width is expected alike.
constexpr R::CBorder keepWidth(int edge) { return {R::eWidth, 0, edge}; }
constexpr R::CBorder keepHeight(int edge) { return {R::eHeight, 0, edge}; }
// For a left edge, the distance recorded at Init is multiplied by the reference's present width,
// divided by its width at Init, and added to the reference's edge.
constexpr R::CBorder followProportional(int ref, int edge) { return {R::eProportional, ref, edge}; }

// The gamma and contrast page's rules.
const R::CBorderInfo kGammaContrastRules[] = {
    {2003, followFixed(0, R::eLeft), followFixed(0, R::eTop), followFixed(0, R::eRight), keepHeight(R::eBottom)},
    {2004, followFixed(0, R::eXCenter), followFixed(2003, R::eTop), keepWidth(R::eXCenter), keepHeight(R::eBottom)},
    {2005, followFixed(0, R::eXCenter), followFixed(2003, R::eTop), keepWidth(R::eXCenter), keepHeight(R::eBottom)},
    {2014, followFixed(0, R::eXCenter), followFixed(2004, R::eBottom), keepWidth(R::eRight), keepHeight(R::eBottom)},
    {2013, followFixed(0, R::eXCenter), followFixed(2005, R::eBottom), keepWidth(R::eRight), keepHeight(R::eBottom)},
    {2006, followFixed(0, R::eLeft), followFixed(0, R::eTop), followFixed(0, R::eRight), keepHeight(R::eTop)},
    {2011, followFixed(0, R::eLeft), followFixed(0, R::eTop), followFixed(0, R::eRight), keepHeight(R::eTop)},
    {2015, followFixed(2011, R::eRight), followFixed(0, R::eTop), keepWidth(R::eRight), keepHeight(R::eTop)},
    {2007, followFixed(0, R::eLeft), followFixed(0, R::eTop), followFixed(0, R::eRight), keepHeight(R::eTop)},
    {2012, followFixed(0, R::eLeft), followFixed(0, R::eTop), followFixed(0, R::eRight), keepHeight(R::eTop)},
    {2016, followFixed(2012, R::eRight), followFixed(0, R::eTop), keepWidth(R::eRight), keepHeight(R::eTop)},
    {2018, followFixed(0, R::eXCenter), followFixed(0, R::eTop), keepWidth(R::eXCenter), keepHeight(R::eTop)},
};

struct Placed {
    int id;
    CRect before; // the page's template at twice its dialog units
    CRect wider;  // after the page grows by 100 pixels
};

// For 100 more pixels of page, a control stretches by 100, shifts by 50 with the centre line, or
// shifts by 100 behind a stretching neighbour. Control 2015 began 8 pixels right of 2011's edge at
// 342, so it lands at 442 + 8 = 450 and stays 40 wide.
const Placed kGammaContrastPlaces[] = {
    {2003, {14, 14, 408, 338}, {14, 14, 508, 338}}, // the group box stretches
    {2004, {32, 42, 204, 60}, {82, 42, 254, 60}},   // "Before" follows the centre line
    {2005, {216, 42, 388, 60}, {266, 42, 438, 60}},
    {2014, {36, 66, 206, 182}, {86, 66, 256, 182}},
    {2013, {220, 66, 390, 182}, {270, 66, 440, 182}},
    {2006, {32, 190, 152, 208}, {32, 190, 252, 208}},
    {2011, {26, 216, 342, 238}, {26, 216, 442, 238}},
    {2015, {350, 218, 390, 234}, {450, 218, 490, 234}}, // keeps its gap to the slider
    {2007, {32, 248, 152, 266}, {32, 248, 252, 266}},
    {2012, {26, 270, 342, 292}, {26, 270, 442, 292}},
    {2016, {350, 270, 390, 286}, {450, 270, 490, 286}},
    {2018, {140, 300, 278, 324}, {190, 300, 328, 324}},
};

TEST(ControlRelayout, GammaContrastPageFollowsItsWidth)
{
    ResizingPage page(422, 364);
    for (const Placed& place : kGammaContrastPlaces)
        page.add(place.id, place.before);
    // The last argument is 0 because controls such as 2004 lie inside the group box 2003; with 1,
    // overlapping later controls would be given empty rectangles.
    ASSERT_TRUE(page.resizer.Init(page.GetSafeHwnd(), nullptr, kGammaContrastRules,
                                  static_cast<int>(std::size(kGammaContrastRules)), 0));

    page.resize(522, 364);
    for (const Placed& place : kGammaContrastPlaces)
        EXPECT_EQ(page.rectOf(place.id), place.wider) << place.id;

    page.resize(422, 364);
    for (const Placed& place : kGammaContrastPlaces)
        EXPECT_EQ(page.rectOf(place.id), place.before) << place.id;
}

TEST(ControlRelayout, InitialParentRectangleMayBeGiven)
{
    ResizingPage page(200, 100);
    page.add(1, CRect(150, 10, 190, 30));
    // The left edge sits on the right edge of the 150 pixel page, a distance of 0, so in the real
    // page it moves to 200. Measured from the real width the distance would be -50 and the control
    // would stay at 150.
    const R::CBorderInfo rules[] = {
        {1, followFixed(0, R::eRight), followFixed(0, R::eTop), keepWidth(0), keepHeight(0)}};
    // Laid out for a page 50 pixels narrower than it is now.
    const CRect laidOutFor(0, 0, 150, 100);
    ASSERT_TRUE(page.resizer.Init(page.GetSafeHwnd(), &laidOutFor, rules, 1, 1));
    page.resizer.Move();
    EXPECT_EQ(page.rectOf(1), CRect(200, 10, 240, 30));
}

TEST(ControlRelayout, ProportionalEdges)
{
    ResizingPage page(200, 100);
    // A reference of no width at Init, its right edge following the page's.
    page.add(10, CRect(196, 0, 196, 10));
    page.add(11, CRect(206, 20, 216, 30));
    // Left of the page's centre line: the scaled offset is negative.
    page.add(12, CRect(45, 40, 55, 50));
    // Control 10 comes first because the row for 11 needs its new rectangle: its left edge stays
    // at 196 while its right edge, 4 pixels inside the page, goes from 196 to 206.
    const R::CBorderInfo rules[] = {
        {10, followFixed(0, R::eLeft), followFixed(0, R::eTop), followFixed(0, R::eRight), keepHeight(0)},
        {11, followProportional(10, R::eLeft), followFixed(0, R::eTop), keepWidth(0), keepHeight(0)},
        {12, followProportional(0, R::eXCenter), followFixed(0, R::eTop), keepWidth(0), keepHeight(0)},
    };
    ASSERT_TRUE(page.resizer.Init(page.GetSafeHwnd(), nullptr, rules, 3, 0));

    page.resize(210, 100);
    // Divided by 1 for the reference's width of 0: 10 * (206 - 196) / 1 + 196.
    EXPECT_EQ(page.rectOf(11), CRect(296, 20, 306, 30));
    // 210 * (45 - 100) / 200 = -57.75, truncated to -57, not floored to -58.
    EXPECT_EQ(page.rectOf(12), CRect(105 - 57, 40, 105 - 57 + 10, 50));
}

// A last argument of 1 turns hiding on: of two overlapping controls that count, the later one gets
// the empty rectangle.
TEST(ControlRelayout, LaterOverlappingControlGetsAnEmptyRectangleUntilTheOverlapEnds)
{
    ResizingPage page(100, 100);
    page.add(1, CRect(0, 0, 60, 20), WS_CHILD | WS_VISIBLE, RGB(0, 0, 255));
    page.add(2, CRect(50, 0, 90, 20), WS_CHILD | WS_VISIBLE, RGB(255, 0, 0));
    // Neither a control that clips its siblings nor a hidden one takes part.
    page.add(3, CRect(50, 30, 90, 50), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    page.add(4, CRect(0, 30, 60, 50), WS_CHILD);
    page.add(5, CRect(50, 60, 90, 80));
    page.add(6, CRect(0, 60, 60, 80), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    page.add(7, CRect(0, 30, 60, 50)); // overlaps only the two that do not count
    const auto atLeft = [](int id) {
        return R::CBorderInfo{id, followFixed(0, R::eLeft), followFixed(0, R::eTop), keepWidth(0), keepHeight(0)};
    };
    const auto atRight = [](int id) {
        return R::CBorderInfo{id, followFixed(0, R::eRight), followFixed(0, R::eTop), keepWidth(0), keepHeight(0)};
    };
    // While the page is 100 wide these rules give each control its present place, so the first
    // Move can change a rectangle only by hiding it.
    const R::CBorderInfo rules[] = {atLeft(1), atRight(2), atRight(3), atLeft(4), atRight(5), atLeft(6), atLeft(7)};
    ASSERT_TRUE(page.resizer.Init(page.GetSafeHwnd(), nullptr, rules, 7, 1));

    page.resizer.Move();
    EXPECT_EQ(page.rectOf(1), CRect(0, 0, 60, 20));
    EXPECT_EQ(page.rectOf(2), CRect());
    EXPECT_EQ(page.rectOf(3), CRect(50, 30, 90, 50));
    EXPECT_EQ(page.rectOf(4), CRect(0, 30, 60, 50));
    EXPECT_EQ(page.rectOf(5), CRect(50, 60, 90, 80));
    EXPECT_EQ(page.rectOf(6), CRect(0, 60, 60, 80));
    EXPECT_EQ(page.rectOf(7), CRect(0, 30, 60, 50));
    QImage shot = page.widget()->grab().toImage();
    // x = 80 lies in control 2's old place but outside control 1, so red here would mean it is
    // still painted.
    EXPECT_NE(shot.pixel(80, 10), qRgb(255, 0, 0)) << "control 2 shows nowhere";
    EXPECT_EQ(shot.pixel(30, 10), qRgb(0, 0, 255));

    // Control 2's left edge goes to 120 - 50 = 70, clear of control 1's right edge at 60. Its
    // width of 40 comes from Init's record, as its present rectangle is empty.
    page.resize(120, 100);
    EXPECT_EQ(page.rectOf(2), CRect(70, 0, 110, 20));
    shot = page.widget()->grab().toImage();
    EXPECT_EQ(shot.pixel(100, 10), qRgb(255, 0, 0));

    page.resize(100, 100);
    EXPECT_EQ(page.rectOf(2), CRect());
}

TEST(ControlRelayout, WithoutHidingOverlapsStay)
{
    ResizingPage page(100, 100);
    page.add(1, CRect(0, 0, 60, 20));
    page.add(2, CRect(50, 0, 90, 20));
    const R::CBorderInfo rules[] = {
        {1, followFixed(0, R::eLeft), followFixed(0, R::eTop), keepWidth(0), keepHeight(0)},
        {2, followFixed(0, R::eLeft), followFixed(0, R::eTop), keepWidth(0), keepHeight(0)},
    };
    // The two controls share x = 50 to 60, as in the hiding test, but the last argument is 0.
    ASSERT_TRUE(page.resizer.Init(page.GetSafeHwnd(), nullptr, rules, 2, 0));
    page.resizer.Move();
    EXPECT_EQ(page.rectOf(2), CRect(50, 0, 90, 20));
}

TEST(ControlRelayout, InitAgainStartsAfresh)
{
    ResizingPage page(100, 100);
    page.add(1, CRect(10, 10, 20, 20));
    page.add(2, CRect(30, 10, 40, 20));
    page.add(3, CRect(50, 10, 60, 20));
    const R::CBorderInfo three[] = {
        {1, followFixed(0, R::eRight), followFixed(0, R::eTop), keepWidth(0), keepHeight(0)},
        {2, followFixed(0, R::eRight), followFixed(0, R::eTop), keepWidth(0), keepHeight(0)},
        {3, followFixed(0, R::eRight), followFixed(0, R::eTop), keepWidth(0), keepHeight(0)},
    };
    ASSERT_TRUE(page.resizer.Init(page.GetSafeHwnd(), nullptr, three, 3, 1));
    // All three shift by 10, which leaves control 1 at 20 to 30, where the last check expects it.
    page.resize(110, 100);
    EXPECT_EQ(page.rectOf(3), CRect(60, 10, 70, 20));

    // The second Init records the controls where they are now, for the page
    // as it is now, with a shorter table.
    page.GetDlgItem(3)->MoveWindow(0, 50, 10, 10);
    const R::CBorderInfo one[] = {
        {3, followFixed(0, R::eRight), followFixed(0, R::eBottom), keepWidth(0), keepHeight(0)}};
    ASSERT_TRUE(page.resizer.Init(page.GetSafeHwnd(), nullptr, one, 1, 1));
    // At the second Init, control 3's top left corner was 110 from the page's right edge and 50
    // from its bottom, so a page of 120 by 90 puts it at (10, 40).
    page.resize(120, 90);
    EXPECT_EQ(page.rectOf(3), CRect(10, 40, 20, 50));
    EXPECT_EQ(page.rectOf(1), CRect(20, 10, 30, 20)) << "a row no longer in the table stays put";
}

TEST(ControlRelayout, EmptyTableMovesNothing)
{
    ResizingPage page(100, 100);
    page.add(1, CRect(10, 10, 20, 20));
    ASSERT_TRUE(page.resizer.Init(page.GetSafeHwnd(), nullptr, nullptr, 0, 1));
    page.resize(150, 150);
    page.resizer.Move();
    EXPECT_EQ(page.rectOf(1), CRect(10, 10, 20, 20));

    CResizer never;
    never.Move(); // before Init: no rows, nothing to do
}

TEST(ControlRelayout, TableWithUnsupportedReferencesIsRefused)
{
    ResizingPage page(100, 100);
    page.add(1, CRect(10, 10, 20, 20));
    page.add(2, CRect(30, 10, 40, 20));
    // Row 1 refers to control 2, whose own row comes later, so its new edges would not be known
    // yet.
    const R::CBorderInfo later[] = {
        {1, followFixed(2, R::eLeft), followFixed(0, R::eTop), keepWidth(0), keepHeight(0)},
        {2, followFixed(0, R::eRight), followFixed(0, R::eTop), keepWidth(0), keepHeight(0)},
    };
    const R::CBorderInfo missingControl[] = {
        {9, followFixed(0, R::eLeft), followFixed(0, R::eTop), keepWidth(0), keepHeight(0)}};
    // Control 2 is on the page but has no row in this table.
    const R::CBorderInfo outsideTable[] = {
        {1, followFixed(2, R::eLeft), followFixed(0, R::eTop), keepWidth(0), keepHeight(0)}};
    for (const auto& [rules, count] : {std::pair{later, 2}, std::pair{missingControl, 1}, std::pair{outsideTable, 1}}) {
        EXPECT_FALSE(page.resizer.Init(page.GetSafeHwnd(), nullptr, rules, count, 1));
        // After a refused Init nothing moves, not even by a row that is sound in itself: control 2
        // in the first table would otherwise go to 60.
        page.resize(130, 100);
        EXPECT_EQ(page.rectOf(1), CRect(10, 10, 20, 20));
        EXPECT_EQ(page.rectOf(2), CRect(30, 10, 40, 20));
        page.resize(100, 100);
    }

    // A row may follow its own edges computed before.
    const R::CBorderInfo self[] = {
        {1, followFixed(0, R::eRight), followFixed(0, R::eTop), followFixed(1, R::eLeft), keepHeight(0)}};
    // The left edge is worked out first: 130 + (10 - 100) = 40. The right edge then follows it at
    // the old distance of 10 and gets 50.
    ASSERT_TRUE(page.resizer.Init(page.GetSafeHwnd(), nullptr, self, 1, 1));
    page.resize(130, 100);
    EXPECT_EQ(page.rectOf(1), CRect(40, 10, 50, 20));
}

} // namespace
