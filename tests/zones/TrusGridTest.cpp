/*
 * Checks the TRUS grid of an annotation zone: where its dots and letters are drawn, how actions
 * move, save and switch it, and when it is offered. A helper stores the start values, builds a
 * zone on the 128 element probe and turns the grid on with action 13; the tests then send further
 * actions or draw the zone into a DrawingProbe and look at the pixels. Expected places come from
 * the same sample to pixel conversion for the fixture's geometry, so the flip passed to it must be
 * the one the zone was given.
 */
#include "AnnotationZoneFixture.h"

#include "commonui/CMainThreadWnd.h"
#include "foundation/KvzTString.h"
#include "platform/gui/BalloonTipWindow.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

using zones_test::AnnotationZoneTest;
using zones_test::FeedbackConsumer;

namespace {

// A TRUS probe of 128 elements (id 13) at 100 um pixels and 500 um samples,
// under an 800 pixel wide zone of the given height.
class TrusGridTest : public AnnotationZoneTest {
protected:
    void SetUp() override
    {
        AnnotationZoneTest::SetUp();
        // The balloon text is looked up by this key, so the table has to be loaded before a test
        // saves the grid.
        KvzTString::loadStringTable(folder.write("strings.txt", "balloon.trusgridsaved.msg=TRUS grid saved\n"));
        ASSERT_TRUE(CMainThreadWnd::Create());
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp, the window before the base fixture.
        CMainThreadWnd::Destroy();
        AnnotationZoneTest::TearDown();
    }

    // Order matters: TRUSY is stored before the zone exists, and geometry and flip are set before
    // the forced Update that reads them. Everything is written to entry 0, so a test that wants a
    // second zone first empties entries and zones.
    CZoneAnnotations* trus(int height, int trusY = 20, int flip = 0, bool support = true)
    {
        setting(L"TRUSY", trusY);
        CZoneAnnotations* zone = annotations(CRect(0, 0, 800, height));
        GeometrySetup setup = linearSetup();
        setup.probe.m_id = 13;
        setup.probe.m_trus = support;
        setup.probe.m_numberOfElements = 128;
        setup.scale = UPoint(100, 100);
        setup.origin = UPoint(400, 0);
        setup.width = 800;
        setup.height = height;
        useGeometry(0, setup);
        setInt(0, "Image Flip", flip);
        zone->Update(true);
        zone->DoAction(13, 0);
        return zone;
    }
    // Position 64 is the middle of the 128 elements and sample 20 lies 10 mm deep, which at 100 um
    // per pixel is 100 pixels from the first sample.
    UPoint pixel(CZoneAnnotations* zone, int position, int sample, int flip)
    {
        const CRect client = *zone->GetZoneRectPtr();
        return sysutil::GetPixelCoordinates(position, sample, geometry.origin, geometry.scale,
                                            geometry.samplingFrequency, 0, 0, &geometry.probe, 1540, 0,
                                            client.Width(), client.Height(), flip);
    }
    // The extent of the drawing in the 7 x 7 pixels around the point.
    static int dotSize(const DrawingProbe& drawn, int x, int y)
    {
        const auto box = drawn.boxWhere(RECT{x - 3, y - 3, x + 4, y + 4}, [&](int px, int py) {
            return drawn.drawn(px, py);
        });
        // The box includes its right edge, hence the + 1; a result of 0 means nothing is drawn
        // there, and 7 is the most the area can give.
        return box ? static_cast<int>(box->right - box->left + 1) : 0;
    }
    // The letter of A to G whose shape, drawn alone in the zone font, best
    // matches what is drawn in the area.
    static wchar_t letterIn(const DrawingProbe& drawn, const RECT& area)
    {
        const auto lit = [&](int x, int y) { return drawn.drawn(x, y); };
        const auto found = drawn.boxWhere(area, lit);
        if (!found)
            return L'?';
        // Declared before the loop so that the font outlives every probe whose dc has it selected.
        CFont font;
        font.CreatePointFont(100, L"Arial Bold");
        wchar_t best = L'?';
        int fewest = 1 << 30;
        for (wchar_t letter = L'A'; letter <= L'G'; ++letter) {
            DrawingProbe alone(60, 60);
            alone.dc.SelectObject(&font);
            alone.dc.SetBkMode(TRANSPARENT);
            alone.dc.SetTextColor(RGB(255, 255, 255));
            alone.dc.TextOut(10, 10, std::wstring(1, letter));
            const auto shape = alone.drawnBox();
            int differences = 0;
            // Both shapes are compared from the top left corner of their own boxes, so the place
            // of the letter in the area does not count. Pixels at or beyond the area's right or
            // bottom edge are taken as not drawn.
            for (int dy = 0; dy < 30; ++dy)
                for (int dx = 0; dx < 30; ++dx)
                    differences += alone.drawn(shape->left + dx, shape->top + dy) !=
                                   (found->left + dx < area.right && found->top + dy < area.bottom &&
                                    drawn.drawn(found->left + dx, found->top + dy));
            // A tie keeps the earlier letter.
            if (differences < fewest) {
                fewest = differences;
                best = letter;
            }
        }
        return best;
    }
    // Null as long as no balloon window exists, so callers test it before use; CMainThreadWnd must
    // have been created.
    static const BalloonTipWindow* tip() { return CMainThreadWnd::Instance()->ToolTip().GetToolTipWindow(); }
};

} // namespace

TEST_F(TrusGridTest, DotsStandFiveMillimetresApartLargerEveryTenAndRowsFitTheZone)
{
    CZoneAnnotations* zone = trus(720);
    ASSERT_TRUE(zone->IsTrusOn());
    const int centre = pixel(zone, 64, 0, 0).x;
    const int y0 = pixel(zone, 64, 20, 0).y;
    // Twelve rows at 50 pixels put the last one at y0 + 550, which has to fit for the full grid to
    // be expected.
    ASSERT_EQ(y0 + 550 <= 720, true);
    DrawingProbe drawn(800, 720);
    zone->Draw(&drawn.dc);
    for (int column = 0; column < 13; ++column)
        for (int row = 0; row < 12; ++row) {
            // Column 6 is the centre line, so the columns run from centre - 300 to centre + 300.
            // Dots with even column and row, 100 pixels or 10 mm apart, must be at least 4 pixels
            // wide; the others are smaller but present.
            const int size = dotSize(drawn, centre + (column - 6) * 50, y0 + row * 50);
            EXPECT_EQ(size >= 4, column % 2 == 0 && row % 2 == 0) << column << "," << row;
            EXPECT_GT(size, 0) << column << "," << row;
        }
    // Halfway between two dots, 25 pixels from either, there must be nothing, so no lines join
    // them.
    EXPECT_EQ(dotSize(drawn, centre, y0 + 25), 0);
    EXPECT_EQ(dotSize(drawn, centre + 25, y0), 0);

    entries.clear();
    zones.clear();
    // The zone now ends at y0 + 540. The row at y0 + 500 would still lie inside, yet it must be
    // absent, and y0 + 450 is the last one drawn.
    CZoneAnnotations* shorter = trus(y0 + 540);
    DrawingProbe cut(800, y0 + 540);
    shorter->Draw(&cut.dc);
    EXPECT_GT(dotSize(cut, centre + 50, y0 + 450), 0);
    EXPECT_EQ(dotSize(cut, centre + 50, y0 + 500), 0) << "ten rows when only y0 + 450 fits";
}

TEST_F(TrusGridTest, ColumnLettersRunGToAOrAToGWhenMirrored)
{
    for (const int flip : {0, 1}) {
        CZoneAnnotations* zone = trus(720, 20, flip);
        const int centre = pixel(zone, 64, 0, flip).x;
        const int y0 = pixel(zone, 64, 20, flip).y;
        DrawingProbe drawn(800, 720);
        zone->Draw(&drawn.dc);
        // The letters above the first row, centred on the odd columns.
        auto above = [&](int x) { return letterIn(drawn, RECT{x - 12, 0, x + 12, y0 - 3}); };
        EXPECT_EQ(above(centre - 300), flip ? L'A' : L'G') << flip;
        EXPECT_EQ(above(centre - 200), flip ? L'B' : L'F') << flip;
        EXPECT_EQ(above(centre), L'D') << flip;
        EXPECT_EQ(above(centre + 300), flip ? L'G' : L'A') << flip;
        entries.clear();
        zones.clear();
    }
}

TEST_F(TrusGridTest, MovesStayOnTheProbesLinesAndFollowTheFlip)
{
    CZoneAnnotations* zone = trus(720, 1);
    // One step is two samples: from 1, up would give -1 and is refused, not cut to 0, whereas from
    // 2 it reaches 0.
    zone->DoAction(17, 0);
    EXPECT_EQ(zone->GetTrusY(), 1) << "up stops above the first samples";
    zone->DoAction(18, 0);
    EXPECT_EQ(zone->GetTrusY(), 3);
    zone->DoAction(18, 0);
    zone->DoAction(17, 0);
    zone->DoAction(17, 0);
    EXPECT_EQ(zone->GetTrusY(), 1);
    entries.clear();
    zones.clear();
    zone = trus(720, 2);
    zone->DoAction(17, 0);
    EXPECT_EQ(zone->GetTrusY(), 0);

    // More steps than there are lines, to run into both ends. Offsets count from the middle
    // element, so 63 is element 127 and -64 is element 0.
    for (int i = 0; i < 100; ++i)
        zone->DoAction(15, 0);
    EXPECT_EQ(zone->GetTrusX(), 63);
    for (int i = 0; i < 200; ++i)
        zone->DoAction(16, 0);
    EXPECT_EQ(zone->GetTrusX(), -64);

    // Flip 3 combines mirrored (1) and upside down (2), so both directions reverse from the limits
    // reached above: -64 becomes -63 and 0 becomes 2.
    setInt(0, "Image Flip", 3);
    zone->Update(false);
    zone->DoAction(16, 0);
    EXPECT_EQ(zone->GetTrusX(), -63) << "mirrored, left moves toward the higher lines";
    zone->DoAction(17, 0);
    EXPECT_EQ(zone->GetTrusY(), 2) << "upside down, up goes deeper";
}

TEST_F(TrusGridTest, SavingWritesBothValuesAndTellsTheOperatorUnlessLocked)
{
    CZoneAnnotations* zone = trus(720, 20);
    zone->DoAction(15, 0);
    zone->DoAction(18, 0);
    // Taken before the save, so that an earlier balloon cannot satisfy the wait below.
    const std::size_t shown = tip() ? tip()->shownCount() : 0;
    zone->DoAction(19, 0);
    EXPECT_EQ(setting(L"TRUSX"), 1);
    EXPECT_EQ(setting(L"TRUSY"), 22);
    // Counted, not seen open: on a busy machine the balloon's few seconds
    // can pass between two looks.
    ASSERT_TRUE(runQtUntil([shown] { return tip() && tip()->shownCount() > shown; }));
    EXPECT_EQ(tip()->text(), L"TRUS grid saved");

    entries.clear();
    zones.clear();
    // The lock is set before the new zone is built. The zone still loads the stored TRUSX of 1,
    // but neither moves nor saves.
    setting(L"TRUSLock", 1);
    zone = trus(720, 20);
    zone->DoAction(15, 0);
    zone->DoAction(18, 0);
    EXPECT_EQ(zone->GetTrusX(), 1) << "from the profile";
    EXPECT_EQ(zone->GetTrusY(), 20);
    // Differs from the zone's own 20, so a save that got through would overwrite the 7 and show
    // up.
    setting(L"TRUSY", 7);
    zone->DoAction(19, 0);
    EXPECT_EQ(setting(L"TRUSY"), 7);
}

TEST_F(TrusGridTest, TheGridIsOfferedInBWithProbeThirteenAndNeedsTrusSupport)
{
    FeedbackConsumer feedback;
    // Listening starts before the zone is built, so that its first announcement is caught too.
    feedback.listen(ActionStateInfo(L"Annotation", ActionStateType(3), L"TRUS"));
    feedback.listen(ActionStateInfo(L"Annotation", ActionStateType(2), L"TRUS"));
    CZoneAnnotations* zone = trus(720);
    ASSERT_GE(feedback.arrivals.size(), 2u);
    EXPECT_EQ(feedback.arrivals.back(), L"TRUS|1");
    geometry.probe.m_id = 12;
    zone->Update(true);
    EXPECT_EQ(feedback.arrivals.back(), L"TRUS|0");

    // There is no Update between this change and the checks: the grid has to go off and stay
    // undrawn without one.
    geometry.probe.m_trus = false;
    DrawingProbe drawn(800, 720);
    zone->Draw(&drawn.dc);
    EXPECT_FALSE(zone->IsTrusOn());
    EXPECT_EQ(drawn.drawnCount(), 0);

    zone->DoAction(13, 0);
    VariableReader::m_probe = nullptr;
    zone->DoAction(15, 0);
    EXPECT_EQ(zone->GetTrusX(), 0) << "no lines to move along without a probe";
    zone->DoAction(14, 0);
    EXPECT_FALSE(zone->IsTrusOn());
}

TEST_F(TrusGridTest, UpsideDownTheRowsRiseFromTheFirstAndHugePixelsDrawNothing)
{
    CZoneAnnotations* zone = trus(720, 20, 2);
    const int centre = pixel(zone, 64, 0, 2).x;
    const int y0 = pixel(zone, 64, 20, 2).y;
    ASSERT_GE(y0 - 550, 0);
    DrawingProbe drawn(800, 720);
    zone->Draw(&drawn.dc);
    // Column 0 is even, so rows 0 and 10 have large dots and row 11, at y0 - 550, a small one.
    // Nothing may lie below y0, where the rows would go without the flip.
    EXPECT_GE(dotSize(drawn, centre - 300, y0), 4);
    EXPECT_GE(dotSize(drawn, centre - 300, y0 - 500), 4);
    EXPECT_GT(dotSize(drawn, centre - 300, y0 - 550), 0);
    EXPECT_EQ(dotSize(drawn, centre - 300, y0 + 50), 0);

    // At 6000 um per pixel the 5 mm between dots is about 0.83 of a pixel, too little to draw a
    // grid; it stays switched on all the same.
    setPoint(0, "Microns", UPoint(6000, 6000));
    zone->Update(false);
    DrawingProbe none(800, 720);
    zone->Draw(&none.dc);
    EXPECT_EQ(none.drawnCount(), 0);
    EXPECT_TRUE(zone->IsTrusOn());
}
