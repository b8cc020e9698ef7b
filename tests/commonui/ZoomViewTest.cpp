/*
 * Checks how CZoomView fits an image into a view rectangle, limits the zoom, scrolls and maps
 * points, with numbers small enough to follow by hand. Each test builds its own view, so none
 * depends on another. A zoom of 0 passed to the constructor gives the fit zoom, the smaller of
 * view width / image width and view height / image height. The draw rectangle is what the scaled
 * image covers, in view coordinates.
 */
#include "commonui/CZoomView.h"

#include <gtest/gtest.h>

namespace {

void expectRect(const URect& r, int left, int top, int right, int bottom)
{
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

} // namespace

TEST(ZoomView, WideImageFitsAcrossTheView)
{
    CZoomView view(USize(800, 600), URect(0, 0, 400, 400), 0.0f);
    EXPECT_FLOAT_EQ(view.GetFitZoomFactor(), 0.5f);
    EXPECT_FLOAT_EQ(view.GetZoomFactor(), 0.5f);
    // The fit is min(400/800, 400/600) = 0.5, so the image is drawn 400 x 300 and the spare 100
    // rows are split, 50 above and 50 below.
    expectRect(view.GetDrawRect(), 0, 50, 400, 350);
    // The width counts the right edge, the height does not.
    EXPECT_EQ(view.GetVisibleSize().cx, 802);
    // Across it is (400 + 1) / 0.5 = 802, down 300 / 0.5 = 600.
    EXPECT_EQ(view.GetVisibleSize().cy, 600);
    EXPECT_EQ(view.GetCenter(), UPoint(400, 300));
}

TEST(ZoomView, TallImageIsCentredAcross)
{
    CZoomView view(USize(300, 600), URect(100, 0, 500, 400), 0.0f);
    EXPECT_FLOAT_EQ(view.GetFitZoomFactor(), 400.0f / 600.0f);
    // 200 wide at the fit zoom, centred in the view's own horizontal span.
    expectRect(view.GetDrawRect(), 200, 0, 400, 400);
}

TEST(ZoomView, ZoomIsClampedBetweenFitAndMaximum)
{
    CZoomView view(USize(800, 600), URect(0, 0, 640, 640), 0.0f);
    EXPECT_FLOAT_EQ(view.GetFitZoomFactor(), 0.8f);
    // The fit zoom min(640/800, 640/600) = 0.8 is also the lower limit, so 0.6 is raised to it.
    view.SetZoomFactor(0.6f);
    EXPECT_FLOAT_EQ(view.GetZoomFactor(), 0.8f);
    view.SetZoomFactor(3.0f);
    EXPECT_FLOAT_EQ(view.GetZoomFactor(), 2.0f);

    view.SetZoomFactor(0.8f);
    EXPECT_FLOAT_EQ(view.ZoomOut(), 0.8f);
    // Close enough to 2.0 that one step would pass it; the step is cut to the limit, and a further
    // one changes nothing.
    view.SetZoomFactor(1.95f);
    EXPECT_FLOAT_EQ(view.ZoomIn(), 2.0f);
    EXPECT_FLOAT_EQ(view.ZoomIn(), 2.0f);
}

TEST(ZoomView, DragStopsAtTheImageEdges)
{
    CZoomView view(USize(800, 600), URect(0, 0, 640, 640), 2.0f);
    ASSERT_EQ(view.GetVisibleSize().cx, 320);
    // Dragging the picture far to the left shows its right edge.
    USize moved = view.OffsetView(USize(-10000, 0));
    // At zoom 2 the view shows 320 of 800 columns, centred from 240 to 560, so only 800 - 560 =
    // 240 remain to the right.
    EXPECT_EQ(moved.cx, 240);
    EXPECT_EQ(moved.cy, 0);
    EXPECT_EQ(view.GetImageRectToDraw().right, 800);

    moved = view.OffsetView(USize(0, 10000));
    // The visible rows start at 300 - 160 = 140, which is all the way there is up to row 0.
    EXPECT_EQ(moved.cy, -140);
    EXPECT_EQ(view.GetImageRectToDraw().top, 0);

    // A small drag moves by drag / zoom image pixels.
    moved = view.OffsetView(USize(20, -10));
    // The result has the opposite sign to the drag: 20 / 2 gives -10 and -10 / 2 gives 5. Both
    // moves lead away from the edges reached above, so neither is cut.
    EXPECT_EQ(moved.cx, -10);
    EXPECT_EQ(moved.cy, 5);
}

TEST(ZoomView, PointsMapBetweenViewAndImage)
{
    CZoomView view(USize(800, 600), URect(0, 0, 640, 640), 2.0f);
    const POINT image = view.GetPointImage(POINT{0, 0});
    // The view's origin shows the first visible pixel, 400 - 160 across and 300 - 160 down.
    EXPECT_EQ(image.x, 240);
    EXPECT_EQ(image.y, 140);
    const POINT back = view.GetPointView(image);
    EXPECT_EQ(back.x, 0);
    EXPECT_EQ(back.y, 0);
    const POINT mid = view.GetPointImage(POINT{320, 320});
    EXPECT_EQ(mid.x, 400);
    EXPECT_EQ(mid.y, 300);
}

TEST(ZoomView, EdgesAreOutside)
{
    CZoomView view(USize(800, 600), URect(0, 0, 400, 400), 0.0f);
    // The draw rectangle is 0, 50, 400, 350. Points on its left or top edge count as outside, so
    // the first point inside is (1, 51).
    EXPECT_FALSE(view.PtInDrawRect(POINT{0, 100}));
    EXPECT_FALSE(view.PtInDrawRect(POINT{100, 50}));
    EXPECT_TRUE(view.PtInDrawRect(POINT{1, 51}));
    EXPECT_FALSE(view.PtInImgRect(POINT{800, 10}));
    EXPECT_TRUE(view.PtInImgRect(POINT{799, 599}));
}

TEST(ZoomView, ZeroSideLeavesTheDrawAreaAlone)
{
    CZoomView view(USize(800, 600), URect(0, 0, 400, 400), 0.0f);
    // A zero side allows no fit zoom, so the earlier rectangle and zoom must survive, first for
    // the image and then for the view.
    view.SetImageSize(USize(0, 600), true);
    expectRect(view.GetDrawRect(), 0, 50, 400, 350);
    view.SetImageSize(USize(800, 600), false);
    view.SetViewRect(URect(0, 0, 400, 0), true);
    expectRect(view.GetDrawRect(), 0, 50, 400, 350);
    EXPECT_FLOAT_EQ(view.GetZoomFactor(), 0.5f);
}

TEST(ZoomView, AssignmentKeepsOwnBoundaries)
{
    CZoomView source(USize(800, 600), URect(0, 0, 400, 400), 0.0f);
    CZoomView target;
    target.SetZoomBoundary(0.1f, 4.0f);
    target = source;
    expectRect(target.GetDrawRect(), 0, 50, 400, 350);
    // 3.0 lies between the source's maximum of 2.0 and the target's own 4.0, so it shows which
    // limit applies.
    target.SetZoomFactor(3.0f);
    EXPECT_FLOAT_EQ(target.GetZoomFactor(), 3.0f);
    // A copy takes everything, the source's maximum too.
    CZoomView copy(source);
    copy.SetZoomFactor(3.0f);
    EXPECT_FLOAT_EQ(copy.GetZoomFactor(), 2.0f);
}

TEST(ZoomView, UnusableViewMapsNothing)
{
    CZoomView view;
    view.SetImageSize(USize(800, 600), true);
    // Without a view rectangle points come back unchanged and a drag moves nothing, yet the centre
    // still follows the image size.
    EXPECT_EQ(view.GetPointImage(POINT{5, 7}).x, 5);
    EXPECT_EQ(view.GetPointView(POINT{5, 7}).y, 7);
    const USize moved = view.OffsetView(USize(30, 30));
    EXPECT_EQ(moved.cx, 0);
    EXPECT_EQ(view.GetCenter(), UPoint(400, 300));
}
