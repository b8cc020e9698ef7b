/*
 * Checks child lookup by id, rectangles in the parent's coordinates, batched moves, and which
 * windows let the pointer through. Each test builds its own rig of a shown parent with two
 * children, so a move or style change in one test never reaches another. Positions are read by way
 * of the screen, so the expected rectangles hold wherever the parent ends up.
 */
#include "QtTestApp.h"

#include "platform/gui/CStatic.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/DeferredWindowPos.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct LayoutRig {
    CWnd parent;
    CWnd first;
    CWnd second;

    LayoutRig()
    {
        // The Qt application must exist before the first CreateEx, because Qt cannot make a widget
        // without one.
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(30, 40, 230, 140), nullptr, 0);
        first.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 30, 20), &parent, 101);
        // Left without WS_VISIBLE on purpose of the style test, which sees the bit appear after
        // ShowWindow.
        second.CreateEx(0, nullptr, L"", WS_CHILD | WS_CLIPSIBLINGS, CRect(50, 10, 70, 20), &parent, 102);
    }

    CRect placeOf(const CWnd& child) const
    {
        CRect rect;
        child.GetWindowRect(&rect);
        parent.ScreenToClient(&rect);
        return rect;
    }
};

TEST(WindowLayout, ChildrenByIdAndRectanglesInTheParentsCoordinates)
{
    LayoutRig rig;
    EXPECT_EQ(rig.parent.GetDlgItem(101), &rig.first);
    EXPECT_EQ(rig.parent.GetDlgItem(102), &rig.second);
    EXPECT_EQ(rig.parent.GetDlgItem(103), nullptr);
    EXPECT_EQ(rig.placeOf(rig.first), CRect(10, 10, 30, 20));

    EXPECT_EQ(rig.first.GetStyle(), WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(rig.second.GetStyle(), WS_CHILD | WS_CLIPSIBLINGS);
    rig.second.ShowWindow(SW_SHOW);
    EXPECT_TRUE(rig.second.GetStyle() & WS_VISIBLE);
}

TEST(WindowLayout, BatchMovesTogetherWhenEnded)
{
    LayoutRig rig;
    {
        DeferredWindowPos batch(0);
        batch.Defer(&rig.first, 0, 0, 5, 5);
        // A null window is passed over and not counted, so three Defer calls make End answer 2.
        batch.Defer(nullptr, 1, 1, 1, 1);
        batch.Defer(&rig.second, 100, 50, 40, 30);
        EXPECT_EQ(rig.placeOf(rig.first), CRect(10, 10, 30, 20)) << "nothing moves before the end";
        EXPECT_EQ(batch.End(), 2);
        // The first End used up the batch, so a second one has nothing to move.
        EXPECT_EQ(batch.End(), 0);
    }
    EXPECT_EQ(rig.placeOf(rig.first), CRect(0, 0, 5, 5));
    // Defer takes a position and a size: 100 + 40 gives the right edge 140, and 50 + 30 the bottom
    // 80.
    EXPECT_EQ(rig.placeOf(rig.second), CRect(100, 50, 140, 80));
    EXPECT_TRUE(rig.parent.widget()->updatesEnabled());

    DeferredWindowPos abandoned;
    abandoned.Defer(&rig.first, 9, 9, 9, 9);
    EXPECT_EQ(rig.placeOf(rig.first), CRect(0, 0, 5, 5));
}

TEST(WindowLayout, StaticTakesPointerInputOnlyWithNotify)
{
    LayoutRig rig;
    CStatic label;
    label.Create(L"text", WS_CHILD | WS_VISIBLE, CRect(100, 10, 160, 30), &rig.parent, 5);
    const QPoint inside(120, 20);
    // childAt passes over widgets that are transparent to the mouse. The point lies inside the
    // label and clear of the rig's other children, so null means that the label lets input
    // through.
    EXPECT_EQ(rig.parent.widget()->childAt(inside), nullptr);
    EXPECT_EQ(label.GetWindowText(), L"text");
    label.ModifyStyle(0, SS_NOTIFY);
    EXPECT_EQ(rig.parent.widget()->childAt(inside), label.widget());

    // Any other window lets input through with WS_EX_TRANSPARENT.
    EXPECT_EQ(rig.parent.widget()->childAt(QPoint(15, 15)), rig.first.widget());
    rig.first.ModifyStyleEx(0, WS_EX_TRANSPARENT);
    EXPECT_EQ(rig.parent.widget()->childAt(QPoint(15, 15)), nullptr);
    EXPECT_EQ(rig.first.GetExStyle(), WS_EX_TRANSPARENT);
}

} // namespace
