/*
 * Tests dragging a button in the layout editor: the drag window, the copy of the button inside it
 * and the mark that shows a target place. StartDrag builds the window around the touched button
 * and captures the mouse; moves with the button held shift the window and tell the page, and the
 * release reports the drop and gives up the capture. A recording page stands in for the real one
 * and notes these calls. Mouse events are sent straight to the drag window's widget, and positions
 * are compared in screen coordinates.
 */
#include "TouchPanelRig.h"

#include "console/ButtonItem.h"
#include "console/DragButton.h"
#include "console/DragHighlight.h"
#include "console/IDragParent.h"
#include "platform/gui/GdiplusPath.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

// A page that notes what its drag window reports.
class RecordingPage : public IDragParent {
public:
    int OnDrop(DragButton* dragged) override
    {
        // Only the pointer is noted, to tell which window was dropped; the test owns the
        // DragButton.
        drops.push_back(dragged);
        return 0;
    }
    // Not needed here, since the tests call StartDrag themselves.
    DragButton* BeginDrag(CTouchButton*, ButtonItem*) override { return nullptr; }
    int OnDragMove() override
    {
        ++moves;
        return 0;
    }
    void ReloadUserOrder() override {}
    void ReloadFactoryOrder() override {}

    std::vector<DragButton*> drops;
    int moves = 0;
};

class LayoutDragTest : public TouchPanelRig {
protected:
    LayoutDragTest() { m_buttonFile.open(layoutFixture("../touch/buttons.xml").wstring(), false); }

    // A 100 x 40 button of buttons.xml on the host.
    std::unique_ptr<CTouchButton> source(const wchar_t* name, const CRect& rect = CRect(200, 100, 300, 140))
    {
        auto made = std::make_unique<CTouchButton>();
        made->serialize(m_buttonFile.findElementByAttribute(L"Button", L"name", name), CRoundButton2::Push, 5);
        // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT. The
        // rectangle is relative to the host window.
        EXPECT_TRUE(made->CreateButton(rect, &host));
        return made;
    }
    // The button and the drag window have different parents, so only screen coordinates can be
    // compared.
    static CRect screenRect(const CWnd& window)
    {
        CRect rect;
        window.GetWindowRect(&rect);
        return rect;
    }
    // The point is relative to the drag window as it stands at that moment, so the same point
    // means another screen place after the window has moved.
    static void send(DragButton& drag, QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        QWidget* widget = drag.widget();
        // Qt reports a move with no changed button and lists the held ones separately. For a
        // release the caller passes no held button, as the released one no longer counts.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // The page is a fixture member and the drag windows are locals of the tests, so it outlives
    // every window that points to it.
    RecordingPage page;

private:
    kvzXMLFile m_buttonFile;
};

} // namespace

TEST_F(LayoutDragTest, TheDragWindowSurroundsACopyOfTheTouchedButton)
{
    auto touched = source(L"Check");
    touched->SetWindowText(L"Lifted");
    DragButton drag(&page);
    drag.StartDrag(touched.get(), nullptr);
    ASSERT_TRUE(drag.GetSafeHwnd());
    const CRect from = screenRect(*touched);
    const CRect window = screenRect(drag);
    // The window adds the button's own width and height on each side: 100 x 40 becomes 300 x 120.
    // The copy therefore lies at (100, 40), and the first grab point (150, 60) is the middle of
    // both.
    EXPECT_EQ(window, CRect(from.left - 100, from.top - 40, from.right + 100, from.bottom + 40));
    EXPECT_TRUE(drag.IsWindowVisible());
    EXPECT_EQ(CWnd::GetCapture(), &drag);
    EXPECT_EQ(drag.GetGrabPoint(), CPoint(150, 60));

    CTouchButton* copy = drag.GetDraggedCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWindowPlacementRect(), CRect(100, 40, 200, 80));
    EXPECT_EQ(copy->GetType(), touched->GetType());
    EXPECT_EQ(copy->GetWindowText(), L"Lifted");
    EXPECT_TRUE(copy->IsWindowVisible());
    EXPECT_TRUE(copy->IsWindowEnabled());
    EXPECT_EQ(copy->GetButtonStyle()->id, touched->GetButtonStyle()->id);
    EXPECT_EQ(copy->GetButtonStyle()->name, touched->GetButtonStyle()->name);
    EXPECT_EQ(copy->GetButtonStyle()->radius, touched->GetButtonStyle()->radius);
    // Without an item the copy has no cell, name, grey or check of its own.
    EXPECT_EQ(drag.GetDraggedItem(), copy->GetInfoP());
    EXPECT_TRUE(copy->GetName().IsEmpty());
    EXPECT_FALSE(copy->GetCheck());
}

TEST_F(LayoutDragTest, AnItemGivesTheCopyItsCellNameAndStates)
{
    auto touched = source(L"Push");
    // The item's kind is Check while the touched button is a Push, so the last expectation can
    // tell which of them the copy follows.
    ButtonItem item(CRoundButton2::Check, 0, L"Item", L"", L"Gain");
    item.cell.row = 2;
    item.cell.column = 3;
    item.check = true;
    item.gray = true;
    DragButton drag(&page);
    drag.StartDrag(touched.get(), &item);
    ButtonInfo* info = drag.GetDraggedItem();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->cell.row, 2);
    EXPECT_EQ(info->cell.column, 3);
    EXPECT_EQ(info->name, CString(L"Gain"));
    EXPECT_TRUE(drag.GetDraggedCopy()->GetCheck());
    // The kind stays the touched button's.
    EXPECT_EQ(drag.GetDraggedCopy()->GetType(), touched->GetType());
}

TEST_F(LayoutDragTest, MovesWithTheButtonHeldFollowThePointerAndTheReleaseDrops)
{
    auto touched = source(L"Push");
    DragButton drag(&page);
    drag.StartDrag(touched.get(), nullptr);
    const CRect start = screenRect(drag);

    // This point is the grab point itself, so the offset is zero and nothing is reported. The next
    // move has an offset but no button held and is ignored too.
    send(drag, QEvent::MouseMove, QPoint(150, 60), Qt::LeftButton);
    send(drag, QEvent::MouseMove, QPoint(170, 50), Qt::NoButton);
    EXPECT_EQ(page.moves, 0);
    EXPECT_EQ(screenRect(drag), start);

    send(drag, QEvent::MouseMove, QPoint(170, 50), Qt::LeftButton);
    EXPECT_EQ(page.moves, 1);
    CRect moved = start;
    // The offset is the pointer less the grab point: (170, 50) - (150, 60) = (20, -10).
    moved.OffsetRect(20, -10);
    EXPECT_EQ(screenRect(drag), moved);

    // A press makes its point the grab point.
    send(drag, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    EXPECT_EQ(drag.GetGrabPoint(), CPoint(10, 10));
    send(drag, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);
    // Exactly one drop, with this window as its argument; the release also frees the mouse.
    EXPECT_EQ(page.drops, std::vector<DragButton*>{&drag});
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(LayoutDragTest, WithoutAPageMovesAndDropsAreStillHandled)
{
    auto touched = source(L"Push");
    // The window must follow the pointer and free the mouse even with nobody to report to.
    DragButton drag(nullptr);
    drag.StartDrag(touched.get(), nullptr);
    const CRect start = screenRect(drag);
    send(drag, QEvent::MouseMove, QPoint(160, 60), Qt::LeftButton);
    EXPECT_EQ(screenRect(drag).left, start.left + 10);
    send(drag, QEvent::MouseButtonRelease, QPoint(160, 60), Qt::NoButton);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(LayoutDragTest, AnotherStartMovesTheLiveWindowAndReplacesCopyAndMark)
{
    auto first = source(L"Push");
    auto second = source(L"Check", CRect(500, 300, 560, 330));
    DragButton drag(&page);
    drag.StartDrag(first.get(), nullptr);
    const HWND window = drag.GetSafeHwnd();
    drag.StartDrag(second.get(), nullptr);
    // The second start reuses the window and only places it anew: a 60 x 30 button gives 180 x 90,
    // with the copy at (60, 30).
    EXPECT_EQ(drag.GetSafeHwnd(), window);
    const CRect from = screenRect(*second);
    EXPECT_EQ(screenRect(drag), CRect(from.left - 60, from.top - 30, from.right + 60, from.bottom + 30));
    EXPECT_EQ(drag.GetDraggedCopy()->GetWindowPlacementRect(), CRect(60, 30, 120, 60));
    EXPECT_EQ(drag.GetDraggedCopy()->GetType(), second->GetType());
    // One copy and one mark. Children left over from the first start would raise the count to
    // four.
    EXPECT_EQ(drag.GetChildren().size(), 2u);
}

TEST_F(LayoutDragTest, TheMarkShowsBehindTheCopyAndHidesForAnEmptyRectangle)
{
    auto touched = source(L"Push");
    DragButton drag(&page);
    // There is no mark before the first StartDrag, so the call reports failure.
    EXPECT_FALSE(drag.ShowHighlight(CRect(0, 0, 10, 10)));
    drag.StartDrag(touched.get(), nullptr);
    ASSERT_NE(drag.GetHighlight(), nullptr);
    EXPECT_FALSE(drag.GetHighlight()->IsWindowVisible());

    const CRect window = screenRect(drag);
    // The mark is given in screen coordinates and placed relative to the drag window, so the
    // window's corner drops out and (90, 20, 140, 90) remains.
    const CRect mark(window.left + 90, window.top + 20, window.left + 140, window.top + 90);
    drag.ShowHighlight(mark);
    EXPECT_TRUE(drag.GetHighlight()->IsWindowVisible());
    EXPECT_EQ(drag.GetHighlight()->GetWindowPlacementRect(), CRect(90, 20, 140, 90));
    // Children are listed from front to back, so the copy must come first. This is checked again
    // after hiding and showing, which must not raise the mark over the copy.
    auto behindCopy = [&] {
        const auto children = drag.GetChildren();
        return children.size() == 2 && children[0] == drag.GetDraggedCopy() && children[1] == drag.GetHighlight();
    };
    EXPECT_TRUE(behindCopy());

    // An empty rectangle hides the mark but keeps its window, which the next call shows again.
    drag.ShowHighlight(CRect());
    EXPECT_FALSE(drag.GetHighlight()->IsWindowVisible());
    drag.ShowHighlight(mark);
    EXPECT_TRUE(drag.GetHighlight()->IsWindowVisible());
    EXPECT_TRUE(behindCopy());
}

TEST_F(LayoutDragTest, TheMarkIsALightBarWithFlaredEndsOnBlack)
{
    Gdiplus::GraphicsPath path;
    DragHighlight::BuildMark(CRect(0, 0, 50, 70), path);
    const QPainterPath& outline = path.path();
    // The bar between x 20 and 30 from y 10 to 60, flaring to the edges.
    EXPECT_TRUE(outline.contains(QPointF(25, 35)));
    EXPECT_TRUE(outline.contains(QPointF(21, 35)));
    EXPECT_TRUE(outline.contains(QPointF(29, 35)));
    EXPECT_FALSE(outline.contains(QPointF(18, 35)));
    EXPECT_FALSE(outline.contains(QPointF(32, 35)));
    // The corner arc has centre (0, 10) and radii 20 and 10. For (18, 2) the sum 0.81 + 0.64 =
    // 1.45 is above 1, outside the ellipse and so within the mark; for (2, 2) it is 0.01 + 0.64 =
    // 0.65, in the part cut away.
    EXPECT_TRUE(outline.contains(QPointF(18, 2)));
    EXPECT_TRUE(outline.contains(QPointF(32, 68)));
    EXPECT_FALSE(outline.contains(QPointF(2, 2)));
    // The first arc's ellipse (-20, 0, 40, 20) from 270 degrees: it starts
    // at its top, (0, 0), and ends at its right, (20, 10).
    EXPECT_EQ(outline.elementAt(0).x, 0);
    EXPECT_EQ(outline.elementAt(0).y, 0);

    auto touched = source(L"Push");
    DragButton drag(&page);
    drag.StartDrag(touched.get(), nullptr);
    const CRect window = screenRect(drag);
    // Same size as the path above and at the window's corner, so the picture's pixels have the
    // path's coordinates.
    drag.ShowHighlight(CRect(window.left, window.top, window.left + 50, window.top + 70));
    DragHighlight& highlight = *drag.GetHighlight();
    // Paints the mark now, so that the picture and the mask below are those of the finished
    // drawing.
    highlight.UpdateWindow();
    const QImage picture = highlight.widget()->grab().toImage();
    const QRgb middle = picture.pixel(25, 35);
    EXPECT_GT(qRed(middle), 200);
    for (QPoint outside : {QPoint(5, 35), QPoint(45, 35), QPoint(10, 30)})
        EXPECT_EQ(picture.pixel(outside) & 0xFFFFFF, 0u) << outside.x() << "," << outside.y();
    // The black is keyed out: only the light pixels remain of the mark.
    const QRegion kept = highlight.widget()->mask();
    // Points beside the bar are not part of the window at all, so what lies behind shows there
    // instead of black.
    EXPECT_TRUE(kept.contains(QPoint(25, 35)));
    EXPECT_FALSE(kept.contains(QPoint(5, 35)));
    EXPECT_FALSE(kept.contains(QPoint(45, 35)));
}
