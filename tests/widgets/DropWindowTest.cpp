#include "platformgui/QtTestApp.h"

#include "platform/gui/CFont.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SystemMetrics.h"
#include "widgets/CAdvComboBox.h"
#include "widgets/CDropListBox.h"
#include "widgets/CDropScrollBar.h"
#include "widgets/CDropWnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kDropTestBoxId = 52;

struct DropRig {
    GuiMessagePump pump;
    CWnd parent;
    CAdvComboBox box{false, nullptr};

    DropRig(CRect parentRect, CRect boxRect, int entries, int maxVisible = -1)
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, parentRect, nullptr, 0);
        box.Create(CBS_DROPDOWNLIST | WS_VISIBLE, boxRect, &parent, kDropTestBoxId);
        for (int i = 0; i < entries; ++i)
            box.AddString((L"item " + std::to_wstring(i)).c_str());
        box.SetMaxVisibleItems(maxVisible);
    }

    // Closed drop-down windows are deleted once the loop runs again.
    ~DropRig() { runQtUntil([] { return false; }, 20); }

    CDropWnd* open()
    {
        box.SendMessage(WM_ACB_TOGGLE);
        return box.GetDropWnd();
    }
    // The drop-down window's place in the parent's client area.
    QRect placed() const { return box.GetDropWnd()->widget()->geometry(); }
};

void sendDropPointer(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons = Qt::NoButton)
{
    const QPoint screen = widget->mapToGlobal(local);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, screen, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(DropWindow, WithoutAMaximumItOpensBelowAsTallAsAllEntriesOrToTheParentsBottom)
{
    DropRig few(CRect(0, 0, 300, 400), CRect(10, 10, 110, 30), 5);
    ASSERT_NE(few.open(), nullptr);
    EXPECT_EQ(few.placed(), QRect(10, 30, 100, 5 * 20 + 2));

    DropRig many(CRect(0, 0, 300, 400), CRect(10, 10, 110, 30), 30);
    ASSERT_NE(many.open(), nullptr);
    EXPECT_EQ(many.placed(), QRect(10, 30, 100, 400 - 30));
}

TEST(DropWindow, WithLittleRoomBelowItOpensAboveWithTheMaximumRows)
{
    // Rows of 20: 3 fit below the box, 8 above it.
    DropRig rig(CRect(0, 0, 300, 250), CRect(10, 160, 110, 180), 20, 5);
    ASSERT_NE(rig.open(), nullptr);
    EXPECT_EQ(rig.placed(), QRect(10, 160 - 5 * 20 - 2, 100, 5 * 20 + 2));
    EXPECT_EQ(rig.placed().bottom() + 1, 160) << "its bottom at the box's top";
}

TEST(DropWindow, AWideEntryWidensTheWindowAndNearTheRightEdgeItAlignsWithTheBox)
{
    const std::wstring wide = L"an entry far wider than the box itself";
    DropRig rig(CRect(0, 0, 300, 300), CRect(10, 10, 110, 30), 0);
    rig.box.AddString(wide.c_str());
    ASSERT_NE(rig.open(), nullptr);
    const int text = static_cast<int>(rig.box.GetFont()->textExtent(wide).cx);
    EXPECT_EQ(rig.placed().width(), text + GetSystemMetrics(SM_CXVSCROLL) + 8);
    EXPECT_EQ(rig.placed().left(), 10);

    const CRect work = platform::gui::workAreaNearest(nullptr);
    DropRig edge(CRect(work.right - 200, 0, work.right, 300), CRect(80, 10, 180, 30), 0);
    edge.box.AddString(wide.c_str());
    ASSERT_NE(edge.open(), nullptr);
    CRect box;
    edge.box.GetWindowRect(&box);
    CRect drop;
    edge.box.GetDropWnd()->GetWindowRect(&drop);
    EXPECT_EQ(drop.right, box.right);
}

TEST(DropWindow, TheGripResizesWithinTheBoxWidthAndThePlacedSizePlusAHundred)
{
    DropRig rig(CRect(0, 0, 400, 500), CRect(10, 10, 110, 30), 5);
    CDropWnd* drop = rig.open();
    ASSERT_NE(drop, nullptr);
    const QRect before = rig.placed();
    const CRect grip = drop->GetGripRect();
    ASSERT_FALSE(grip.IsRectEmpty());
    QWidget* w = drop->widget();
    const QPoint press(grip.CenterPoint().x, grip.CenterPoint().y);
    sendDropPointer(w, QEvent::MouseButtonPress, press, Qt::LeftButton);
    sendDropPointer(w, QEvent::MouseMove, press + QPoint(500, 500), Qt::LeftButton);
    EXPECT_EQ(rig.placed().width(), before.width() + 100);
    EXPECT_EQ(rig.placed().height(), before.height() + 100 + 1);
    EXPECT_EQ(rig.placed().topLeft(), before.topLeft());
    sendDropPointer(w, QEvent::MouseMove, press - QPoint(80, 0), Qt::LeftButton);
    EXPECT_EQ(rig.placed().width(), 100) << "never narrower than the box";
    sendDropPointer(w, QEvent::MouseButtonRelease, press - QPoint(80, 0));
    sendDropPointer(w, QEvent::MouseMove, press + QPoint(30, 30));
    EXPECT_EQ(rig.placed().width(), 100) << "the resize ended with the release";
}

TEST(DropWindow, DownInTheOpenListSkipsDisabledEntriesAndStaysBeforeOnlyDisabledOnes)
{
    DropRig rig(CRect(0, 0, 300, 400), CRect(10, 10, 110, 30), 4);
    rig.box.SetItemDisabled(1, 1);
    rig.box.SetItemDisabled(2, 1);
    rig.box.SetCurSel(0);
    ASSERT_NE(rig.open(), nullptr);
    CDropListBox* list = rig.box.GetDropWnd()->GetList();
    ASSERT_EQ(list->GetCurSel(), 0);
    QTest::keyClick(rig.box.widget(), Qt::Key_Down);
    EXPECT_EQ(list->GetCurSel(), 3);

    DropRig tail(CRect(0, 0, 300, 400), CRect(10, 10, 110, 30), 3);
    tail.box.SetItemDisabled(1, 1);
    tail.box.SetItemDisabled(2, 1);
    tail.box.SetCurSel(0);
    ASSERT_NE(tail.open(), nullptr);
    QTest::keyClick(tail.box.widget(), Qt::Key_Down);
    EXPECT_EQ(tail.box.GetDropWnd()->GetList()->GetCurSel(), 0);
}

TEST(DropWindow, DeactivatingTheApplicationClosesIt)
{
    DropRig rig(CRect(0, 0, 300, 400), CRect(10, 10, 110, 30), 3);
    ASSERT_NE(rig.open(), nullptr);
    CWnd::NotifyApplicationActivation(true);
    runQtUntil([] { return false; }, 30);
    ASSERT_NE(rig.box.GetDropWnd(), nullptr) << "activation alone keeps it";
    CWnd::NotifyApplicationActivation(false);
    EXPECT_TRUE(runQtUntil([&] { return rig.box.GetDropWnd() == nullptr; }));
}

TEST(DropWindow, TheCapturePassesBetweenWindowListAndScrollBar)
{
    DropRig rig(CRect(0, 0, 300, 400), CRect(10, 10, 110, 30), 30, 5);
    CDropWnd* drop = rig.open();
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(CWnd::GetCapture(), drop);
    QWidget* w = drop->widget();
    sendDropPointer(w, QEvent::MouseMove, QPoint(10, 10));
    EXPECT_EQ(CWnd::GetCapture(), drop->GetList());
    // Leaving the list to the right hands it back; the scroll bar takes it next.
    const QRect scroll = drop->GetScrollBar()->widget()->geometry();
    sendDropPointer(drop->GetList()->widget(), QEvent::MouseMove,
                    drop->GetList()->widget()->mapFrom(w, scroll.center()));
    EXPECT_EQ(CWnd::GetCapture(), drop);
    sendDropPointer(w, QEvent::MouseMove, scroll.center());
    EXPECT_EQ(CWnd::GetCapture(), drop->GetScrollBar());
    // Far outside all three: the window tracks the pointer again.
    sendDropPointer(drop->GetScrollBar()->widget(), QEvent::MouseMove, QPoint(-200, 300));
    EXPECT_EQ(CWnd::GetCapture(), drop);
    sendDropPointer(rig.parent.widget(), QEvent::MouseMove, QPoint(250, 350));
    EXPECT_EQ(CWnd::GetCapture(), drop) << "moves outside still reach the window";
    rig.box.SendMessage(WM_ACB_CLOSEUP);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST(DropWindow, TheListsOwnKeysSkipDisabledEntriesAndMoveTheScrollBar)
{
    DropRig rig(CRect(0, 0, 300, 400), CRect(10, 10, 110, 30), 12, 4);
    rig.box.SetItemDisabled(1, 1);
    rig.box.SetItemDisabled(2, 1);
    rig.box.SetItemDisabled(11, 1);
    CDropWnd* drop = rig.open();
    ASSERT_NE(drop, nullptr);
    CDropListBox* list = drop->GetList();
    QWidget* keys = list->widget();
    struct Step {
        Qt::Key key;
        int expected;
    };
    // Four rows show: a page is three. A step that would end on a disabled
    // entry with only disabled ones beyond it leaves the selection.
    const Step walk[] = {
        {Qt::Key_Down, 0},     {Qt::Key_Down, 3},     {Qt::Key_Up, 0},   {Qt::Key_PageDown, 3},
        {Qt::Key_PageDown, 6}, {Qt::Key_PageDown, 9}, {Qt::Key_Down, 10}, {Qt::Key_Down, 10},
    };
    for (const Step& step : walk) {
        QTest::keyClick(keys, step.key);
        EXPECT_EQ(list->GetCurSel(), step.expected) << "after key " << step.key;
    }
    EXPECT_EQ(list->GetTopIndex(), 7);
    EXPECT_EQ(drop->GetScrollBar()->GetScrollPos(), 7) << "the scroll bar follows";
    QTest::keyClick(keys, Qt::Key_Home);
    EXPECT_EQ(list->GetCurSel(), 0);
    QTest::keyClick(keys, Qt::Key_End);
    EXPECT_EQ(list->GetCurSel(), 0) << "the last entry is disabled";
    EXPECT_EQ(rig.box.GetCurSel(), -1) << "moving in the list chooses nothing";
}

} // namespace
