#include "platformgui/QtTestApp.h"

#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/CDockBar.h"
#include "platform/gui/CFrameWnd.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/SysColor.h"
#include "platform/gui/SystemMetrics.h"
#include "sysutil/sysutil.h"
#include "widgets/CSCBDockBar.h"
#include "widgets/CSCBMiniDockFrameWnd.h"
#include "widgets/CSizingControlBarCF.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr DWORD kBarStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC;

// A frame of 400 by 300 pixels that docks on every side.
struct DockRig {
    std::unique_ptr<GuiMessagePump> pump;
    CFrameWnd frame;

    DockRig()
    {
        qtTestApp();
        pump = std::make_unique<GuiMessagePump>();
        frame.SetDockBarClass<CSCBDockBar>();
        frame.SetFloatingFrameClass<CSCBMiniDockFrameWnd>();
        frame.Create(L"frame", WS_VISIBLE, CRect(0, 0, 400, 300));
        frame.EnableDocking(CBRS_ALIGN_ANY);
    }

    template <class Bar>
    void dock(Bar& bar, UINT id, const wchar_t* title, UINT side = AFX_IDW_DOCKBAR_TOP, const RECT* at = nullptr)
    {
        ASSERT_TRUE(bar.Create(title, &frame, CSize(200, 100), true, id, kBarStyle));
        bar.EnableDocking(CBRS_ALIGN_ANY);
        frame.DockControlBar(&bar, side, at);
        settle();
    }

    // Two bars side by side in the top row.
    template <class Bar>
    void dockRow(Bar& first, Bar& second)
    {
        dock(first, 101, L"A");
        const CRect beside = rightOf(first);
        dock(second, 102, L"B", AFX_IDW_DOCKBAR_TOP, &beside);
    }

    // Lays the frame out until no bar asks for another layout.
    void settle()
    {
        for (int pass = 0; pass < 5; ++pass) {
            frame.RecalcLayout();
            runQtUntil([&] { return !frame.IsRecalcPending(); });
        }
    }

    // A screen rectangle just right of the bar: the same row, after it.
    static CRect rightOf(const CWnd& bar)
    {
        CRect window;
        bar.GetWindowRect(&window);
        window.OffsetRect(window.Width(), 0);
        return window;
    }
};

void sendMouse(CWnd& window, QEvent::Type type, CPoint screen, Qt::MouseButtons held)
{
    QWidget* widget = window.windowWidget();
    const QPoint global(screen.x, screen.y);
    QMouseEvent event(type, widget->mapFromGlobal(global), global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A press at one screen point, moves to another and the release there;
// the window pressed keeps the pointer, as the window system does.
void dragOn(CWnd& window, CPoint from, CPoint to)
{
    sendMouse(window, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(window, QEvent::MouseMove, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2), Qt::LeftButton);
    sendMouse(window, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void clickOn(CWnd& window, CPoint screen)
{
    sendMouse(window, QEvent::MouseButtonPress, screen, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, screen, Qt::NoButton);
}

// The middle of a bar's right edge, in screen coordinates.
CPoint rightEdgeOf(const CWnd& bar)
{
    CRect window;
    bar.GetWindowRect(&window);
    return CPoint(window.right - 2, window.top + window.Height() / 2);
}

CRect placeOf(const CWnd& bar)
{
    return bar.GetWindowPlacementRect();
}

class ProfileFolder : public ::testing::Test {
protected:
    void SetUp() override { platform::ProfileStore::setFolder(m_scratch.path()); }
    void TearDown() override { platform::ProfileStore::setFolder({}); }

private:
    ScratchFolder m_scratch;
};

using DockingBarState = ProfileFolder;

TEST_F(DockingBarState, StoredSizesBelowTheMinimumLoadAsTheMinimumAndSizesRoundTrip)
{
    DockRig rig;
    CSizingControlBarG bar;
    rig.dock(bar, 101, L"Patients");
    const wchar_t* section = L"Review-SCBar-101";
    sysutil::WriteProfileInt(section, L"sizeHorzCX", 5);
    sysutil::WriteProfileInt(section, L"sizeHorzCY", 250);
    sysutil::WriteProfileInt(section, L"sizeVertCX", -40);
    sysutil::WriteProfileInt(section, L"sizeFloatCY", 1);
    bar.LoadState(L"Review");
    EXPECT_EQ(bar.GetHorzSize(), CSize(33, 250));
    EXPECT_EQ(bar.GetVertSize(), CSize(33, 100)); // the missing height keeps its value
    EXPECT_EQ(bar.GetFloatSize(), CSize(200, 32));

    CSizingControlBar::GlobalSaveState(&rig.frame, L"Copy");
    const CSize horz = bar.GetHorzSize(), vert = bar.GetVertSize(), floating = bar.GetFloatSize();
    EXPECT_EQ(sysutil::GetProfileIntW(L"Copy-SCBar-101", L"sizeHorzCY", 0), 250);
    EXPECT_EQ(sysutil::GetProfileIntW(L"Copy-SCBar-101", L"sizeFloatCX", 0), 200);
    CSizingControlBarG other;
    rig.dock(other, 101, L"Again", AFX_IDW_DOCKBAR_LEFT);
    other.LoadState(L"Copy");
    EXPECT_EQ(other.GetHorzSize(), horz);
    EXPECT_EQ(other.GetVertSize(), vert);
    EXPECT_EQ(other.GetFloatSize(), floating);

    // A section name longer than the profile holds is neither written nor read.
    const std::wstring longPrefix(260, L'p');
    bar.SaveState(longPrefix.c_str());
    EXPECT_EQ(sysutil::GetProfileIntW((longPrefix + L"-SCBar-101").c_str(), L"sizeHorzCY", -1), -1);
    sysutil::WriteProfileInt(L"Copy-SCBar-101", L"sizeHorzCY", 90);
    bar.LoadState(longPrefix.c_str());
    EXPECT_EQ(bar.GetHorzSize().cy, horz.cy);
}

TEST(DockingBars, TwoBarsShareTheirRowAndTheirCommonEdgeMovesLengthBetweenThem)
{
    DockRig rig;
    CSizingControlBarG a, b;
    rig.dockRow(a, b);
    ASSERT_EQ(a.GetDockBarID(), AFX_IDW_DOCKBAR_TOP);
    ASSERT_EQ(placeOf(a).top, placeOf(b).top) << "one row";
    // 400 pixels and the 2-pixel overlaps: between the bars and over the
    // dock bar's borders at both ends.
    EXPECT_EQ(a.GetHorzSize().cx + b.GetHorzSize().cx, 406);
    EXPECT_EQ(placeOf(a).left, -2);
    EXPECT_EQ(placeOf(b).left, placeOf(a).right - 2);
    EXPECT_EQ(placeOf(b).right, 402);
    // The edge between them is draggable on both; the client area lies
    // inside the edges and, with a gripper, right of it.
    EXPECT_EQ(a.GetSCBStyle() & SCBS_EDGEALL, SCBS_EDGERIGHT | SCBS_EDGEBOTTOM);
    EXPECT_EQ(b.GetSCBStyle() & SCBS_EDGEALL, SCBS_EDGELEFT | SCBS_EDGEBOTTOM);
    CRect client;
    a.GetClientRect(&client);
    EXPECT_EQ(client.Width(), placeOf(a).Width() - 5 - 5 - 12);
    EXPECT_EQ(client.Height(), placeOf(a).Height() - 10);

    const int total = a.GetHorzSize().cx + b.GetHorzSize().cx;
    const int aBefore = a.GetHorzSize().cx;
    CPoint edge = rightEdgeOf(a);
    dragOn(a, edge, CPoint(edge.x + 60, edge.y + 7));
    EXPECT_FALSE(a.IsTracking());
    EXPECT_EQ(a.GetHorzSize().cx, aBefore + 60);
    EXPECT_EQ(a.GetHorzSize().cx + b.GetHorzSize().cx, total);
    rig.settle();
    EXPECT_EQ(placeOf(b).left, placeOf(a).right - 2);
    EXPECT_EQ(placeOf(b).right, 402);

    // Never below a minimum, either way.
    edge = rightEdgeOf(a);
    dragOn(a, edge, CPoint(edge.x + 1000, edge.y));
    EXPECT_EQ(b.GetHorzSize().cx, 33);
    EXPECT_EQ(a.GetHorzSize().cx, total - 33);
    rig.settle();
    edge = rightEdgeOf(a);
    dragOn(a, edge, CPoint(edge.x - 1000, edge.y));
    EXPECT_EQ(a.GetHorzSize().cx, 33);
    EXPECT_EQ(b.GetHorzSize().cx, total - 33);
}

TEST(DockingBars, TheOuterEdgeSetsTheRowsThicknessWithinTheFramesRoom)
{
    DockRig rig;
    CSizingControlBarG a, b;
    rig.dockRow(a, b);
    CRect window;
    a.GetWindowRect(&window);
    const CPoint bottom(window.left + window.Width() / 2, window.bottom - 2);
    dragOn(a, bottom, CPoint(bottom.x, bottom.y + 40));
    EXPECT_EQ(a.GetHorzSize().cy, 140);
    EXPECT_EQ(b.GetHorzSize().cy, 140);
    rig.settle();
    EXPECT_EQ(placeOf(b).Height(), 140);
    // At most the room the frame had left below the bars, less 2.
    const int room = rig.frame.GetViewRect().Height();
    a.GetWindowRect(&window);
    const CPoint again(window.left + window.Width() / 2, window.bottom - 2);
    dragOn(a, again, CPoint(again.x, again.y + 2000));
    EXPECT_EQ(a.GetHorzSize().cy, 140 + room - 2);
}

TEST(DockingBars, WithoutFullWindowDragATrackerShowsTheEdgeUntilTheButtonIsLetGo)
{
    // The setting goes back even when the test stops early.
    struct OutlineDrag {
        OutlineDrag() { platform::gui::setDragFullWindows(false); }
        ~OutlineDrag() { platform::gui::setDragFullWindows(true); }
    } outline;
    DockRig rig;
    CSizingControlBarG a, b;
    rig.dockRow(a, b);
    const CRect aBefore = placeOf(a);
    const CPoint edge = rightEdgeOf(a);
    CRect window;
    a.GetWindowRect(&window);
    const int edgeCentre = CRect(window.right - 5, 0, window.right, 0).CenterPoint().x;
    sendMouse(a, QEvent::MouseButtonPress, edge, Qt::LeftButton);
    sendMouse(a, QEvent::MouseMove, CPoint(edge.x + 30, edge.y), Qt::LeftButton);
    ASSERT_TRUE(a.Tracker().IsShown());
    EXPECT_EQ(a.Tracker().Rect().CenterPoint().x, edgeCentre + 30) << "the edge moves with the pointer";
    EXPECT_EQ(placeOf(a), aBefore) << "the layout waits for the release";
    sendMouse(a, QEvent::MouseButtonRelease, CPoint(edge.x + 30, edge.y), Qt::NoButton);
    EXPECT_FALSE(a.Tracker().IsShown());
    rig.settle();
    EXPECT_EQ(placeOf(a).Width(), aBefore.Width() + 30);

    // Another window taking the pointer ends the drag and its tracker.
    const CPoint again = rightEdgeOf(a);
    sendMouse(a, QEvent::MouseButtonPress, again, Qt::LeftButton);
    ASSERT_TRUE(a.IsTracking());
    sendMouse(a, QEvent::MouseMove, CPoint(again.x + 10, again.y), Qt::LeftButton);
    rig.frame.SetCapture();
    EXPECT_FALSE(a.IsTracking());
    EXPECT_FALSE(a.Tracker().IsShown());
    CWnd::ReleaseCapture();
}

// A bar of a fixed length that docks beside the sizing bars.
class FixedBar : public CControlBar {
public:
    BOOL Create(CWnd* parent, int length, UINT id)
    {
        return CreateEx(0, nullptr, L"fixed", WS_CHILD | WS_VISIBLE, CRect(0, 0, length, 40), parent, id);
    }
};

TEST(DockingBars, ARowTooNarrowForTheMinimumLengthsBreaksBeforeTheFirstBarThatDoesNotFit)
{
    DockRig rig;
    CSizingControlBarG a, b;
    FixedBar fixed;
    rig.dock(a, 101, L"A");
    ASSERT_TRUE(fixed.Create(&rig.frame, 350, 300));
    CRect beside = DockRig::rightOf(a);
    rig.frame.DockControlBar(&fixed, AFX_IDW_DOCKBAR_TOP, &beside);
    rig.settle();
    beside = DockRig::rightOf(fixed);
    rig.dock(b, 102, L"B", AFX_IDW_DOCKBAR_TOP, &beside);
    const auto& list = rig.frame.GetDockBar(AFX_IDW_DOCKBAR_TOP)->GetBarList();
    const std::vector<CControlBar*> expected{nullptr, &a, &fixed, nullptr, &b, nullptr};
    EXPECT_EQ(list, expected);
    EXPECT_EQ(placeOf(a).top, placeOf(fixed).top);
    EXPECT_GT(placeOf(b).top, placeOf(a).top);
    // The first row keeps 400 pixels: a takes what the fixed bar leaves.
    EXPECT_EQ(a.GetHorzSize().cx, 402 - (350 - 2) + 2);
    EXPECT_EQ(b.GetHorzSize().cx, 402 + 2);
}

TEST(DockingBars, TheCloseButtonHidesTheBarAndTheRestOfTheGripperDoesNot)
{
    DockRig rig;
    CSizingControlBarG bar;
    rig.dock(bar, 101, L"A");
    CRect window;
    bar.GetWindowRect(&window);
    const CRect button = bar.CloseButton().GetRect();
    ASSERT_EQ(button.TopLeft(), CPoint(4, 5)) << "13 pixels left of the client area, at its top";
    const CPoint gripper(window.left + 9, window.top + 60);
    clickOn(bar, gripper);
    EXPECT_TRUE(bar.IsWindowVisible());
    EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_TOP);

    const CPoint close(window.left + button.CenterPoint().x, window.top + button.CenterPoint().y);
    sendMouse(bar, QEvent::MouseButtonPress, close, Qt::LeftButton);
    rig.frame.UpdateControlBars();
    EXPECT_TRUE(bar.CloseButton().bPushed);
    // Sunken, with the close glyph in the button-text colour 2 pixels in.
    const QImage picture = bar.windowWidget()->grab().toImage();
    const auto rgb = [](COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); };
    EXPECT_EQ(picture.pixelColor(button.left, button.top), rgb(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(picture.pixelColor(button.right - 1, button.bottom - 1), rgb(GetSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(picture.pixelColor(button.left + 2, button.top + 2), rgb(GetSysColor(COLOR_BTNTEXT)));
    sendMouse(bar, QEvent::MouseButtonRelease, close, Qt::NoButton);
    EXPECT_FALSE(bar.IsWindowVisible());
    rig.settle();
    EXPECT_EQ(rig.frame.GetViewRect().top, 0) << "the hidden bar leaves its room to the view";
}

// Pixels of the title's start in a vertically docked caption bar: how many
// have exactly the colour.
int captionPixels(CSizingControlBarCF& bar, COLORREF color)
{
    const QImage picture = bar.windowWidget()->grab().toImage();
    const QRgb wanted = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    int count = 0;
    for (int y = 4; y < 16; ++y)
        for (int x = 6; x < 30; ++x)
            count += (picture.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF) ? 1 : 0;
    return count;
}

TEST(DockingBars, TheCaptionTakesTheActiveColourWhileAChildOfTheBarHasTheFocus)
{
    DockRig rig;
    CSizingControlBarCF bar;
    rig.dock(bar, 101, L"WWWW Patients", AFX_IDW_DOCKBAR_LEFT);
    CWnd inside, outside;
    ASSERT_TRUE(inside.CreateEx(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 20), &bar, 1));
    const CRect view = rig.frame.GetViewRect();
    ASSERT_TRUE(outside.CreateEx(0, L"Edit", L"", WS_CHILD | WS_VISIBLE,
                                 CRect(view.left + 10, view.top + 10, view.left + 70, view.top + 30), &rig.frame, 2));
    rig.frame.windowWidget()->activateWindow();
    ASSERT_TRUE(runQtUntil([&] { return rig.frame.windowWidget()->isActiveWindow(); }));

    inside.SetFocus();
    ASSERT_TRUE(runQtUntil([&] { return CWnd::GetFocus() == &inside; }));
    rig.frame.UpdateControlBars();
    EXPECT_TRUE(bar.IsActive());
    EXPECT_GT(captionPixels(bar, GetSysColor(COLOR_CAPTIONTEXT)), 0);
    EXPECT_EQ(captionPixels(bar, GetSysColor(COLOR_INACTIVECAPTIONTEXT)), 0);

    outside.SetFocus();
    ASSERT_TRUE(runQtUntil([&] { return CWnd::GetFocus() == &outside; }));
    rig.frame.UpdateControlBars();
    EXPECT_FALSE(bar.IsActive());
    EXPECT_EQ(captionPixels(bar, GetSysColor(COLOR_CAPTIONTEXT)), 0);
    EXPECT_GT(captionPixels(bar, GetSysColor(COLOR_INACTIVECAPTIONTEXT)), 0);
}

TEST(DockingBars, AFloatingBarFollowsItsFramesSizeAndDocksBackWhereItWas)
{
    DockRig rig;
    CSizingControlBarG bar;
    rig.dock(bar, 101, L"A");
    rig.frame.FloatControlBar(&bar, CPoint(500, 100));
    ASSERT_TRUE(bar.IsFloating());
    ASSERT_EQ(rig.frame.GetFloatingFrames().size(), 1u);
    auto* floating = dynamic_cast<CSCBMiniDockFrameWnd*>(rig.frame.GetFloatingFrames().front());
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->GetSizingControlBar(), &bar);
    EXPECT_EQ(floating->GetWindowText(), L"A") << "the frame shows the bar's title";
    EXPECT_TRUE(floating->IsWindowVisible());
    EXPECT_FALSE(bar.HasGripper());
    CRect client;
    floating->GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(bar.GetFloatSize().cx - 4, bar.GetFloatSize().cy - 4));
    EXPECT_EQ(rig.frame.GetViewRect().top, 0) << "the top side is empty";

    const CRect place = floating->GetWindowPlacementRect();
    floating->MoveWindow(place.left, place.top, 300, 150);
    EXPECT_EQ(bar.GetFloatSize(), CSize(304, 154));
    floating->MoveWindow(place.left, place.top, 10, 10);
    EXPECT_EQ(bar.GetFloatSize(), bar.GetMinFloatSize());

    // A double click in the client area docks it where it was.
    QWidget* clientArea = bar.widget();
    const QPoint inside(10, 10);
    QMouseEvent twice(QEvent::MouseButtonDblClick, inside, clientArea->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(clientArea, &twice);
    rig.settle();
    EXPECT_TRUE(bar.IsHorzDocked());
    EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_TOP);
    EXPECT_FALSE(floating->IsWindowVisible());
    EXPECT_GT(rig.frame.GetViewRect().top, 0);
}

TEST(DockingBars, ABarDraggedByItsGripperDocksOnTheSideItIsLetGoOver)
{
    DockRig rig;
    CSizingControlBarG bar;
    rig.dock(bar, 101, L"A");
    CRect window;
    bar.GetWindowRect(&window);
    CRect frame;
    rig.frame.GetWindowRect(&frame);
    // From the gripper to the frame's left side, below the top row.
    dragOn(bar, CPoint(window.left + 9, window.top + 60), CPoint(frame.left + 3, frame.top + 200));
    EXPECT_FALSE(bar.IsDragging());
    rig.settle();
    EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_LEFT);
    EXPECT_TRUE(bar.IsVertDocked());
    EXPECT_EQ(rig.frame.GetViewRect().left, bar.GetVertSize().cx - 2);
    // Let go over the middle of the frame, where no side is, it floats.
    bar.GetWindowRect(&window);
    dragOn(bar, CPoint(window.left + 60, window.top + 9), CPoint(frame.left + 300, frame.top + 150));
    EXPECT_TRUE(bar.IsFloating());
}

} // namespace
