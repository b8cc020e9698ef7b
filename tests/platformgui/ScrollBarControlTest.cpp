/*
 * Drives a vertical scroll bar with synthetic Qt mouse events and checks its range arithmetic, the
 * requests it sends and the pixels it draws. A rig builds a parent window and a bar that logs each
 * reflected request. The tests compare the logged codes and positions, and colours read from the
 * back buffer, with values worked out from the rig's fixed geometry and range.
 */
#include "QtTestApp.h"

#include "platform/gui/CScrollBar.h"
#include "platform/gui/SysColor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

namespace {

// A bar that keeps the scroll requests it is given, with the capture
// holder at each.
class RecordingScrollBar : public CScrollBar {
public:
    // Code and position of each request in order of arrival; capturedAt runs parallel to it, so
    // the same index in both describes one request.
    std::vector<std::pair<UINT, UINT>> requests;
    std::vector<bool> capturedAt;

protected:
    void OnReflectedVScroll(UINT code, UINT position) override
    {
        // Only logs: nothing here moves the bar, and the drag test relies on that when it expects
        // position 0 at the end.
        requests.emplace_back(code, position);
        capturedAt.push_back(GetCapture() == this);
    }
};

struct ScrollRig {
    CWnd parent;
    // Declared after the parent, so it is destroyed first, while its parent still exists.
    RecordingScrollBar bar;

    ScrollRig()
    {
        // Qt needs its application object before a widget can exist, so this precedes both create
        // calls.
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 100, 300), nullptr, 0);
        // Arrow boxes of 16 by 16 at both ends of a 200-pixel bar.
        bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 16, 200), &parent, 100);
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        info.nMin = 0;
        info.nMax = 99;
        info.nPage = 10;
        bar.SetScrollInfo(&info);
    }
    // The capture is shared by all windows, so a test that stops halfway must not leave it set for
    // the next one.
    ~ScrollRig() { CWnd::ReleaseCapture(); }

    // Reads one pixel of a fresh drawing: the bar is marked dirty, grab() makes it paint at once,
    // and only then is the back buffer read, under its lock.
    COLORREF pixel(int x, int y)
    {
        bar.Invalidate();
        bar.widget()->grab();
        std::lock_guard lock(bar.bufferMutex());
        const QRgb p = bar.backBuffer().pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
    // Both logs are emptied first, so index 0 and 1 belong to this click alone.
    void click(QPoint at)
    {
        bar.requests.clear();
        bar.capturedAt.clear();
        QTest::mouseClick(bar.widget(), Qt::LeftButton, {}, at);
    }
};

TEST(ScrollBarControl, ThePositionStaysWithinTheRangeLessThePage)
{
    ScrollRig rig;
    struct Case {
        int asked;
        int kept;
    };
    // The highest position is 99 - 10 + 1 = 90, so 95 is cut to 90 and -3 is raised to 0.
    for (const Case& c : {Case{50, 50}, Case{90, 90}, Case{95, 90}, Case{-3, 0}}) {
        rig.bar.SetScrollPos(c.asked);
        EXPECT_EQ(rig.bar.GetScrollPos(), c.kept) << "asked " << c.asked;
    }
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = 10;
    info.nMax = 5; // an inverted range shrinks to its minimum
    rig.bar.SetScrollInfo(&info);
    int low = 0;
    int high = 0;
    rig.bar.GetScrollRange(&low, &high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 10);
    // The last case left the position at 0, so the new minimum pulls it up to 10.
    EXPECT_EQ(rig.bar.GetScrollPos(), 10);
    EXPECT_FALSE(rig.bar.SetScrollInfo(nullptr));
}

TEST(ScrollBarControl, PressesGiveTheirScrollCodesAndEndWithEndScroll)
{
    ScrollRig rig;
    // A mid-track thumb leaves bare track at y 20 and y 180 for the two page presses.
    rig.bar.SetScrollPos(40);
    struct Case {
        QPoint at;
        UINT code;
    };
    // The thumb of a 10-row page in 100 rows sits at 40 % of the free track.
    const Case cases[] = {
        {QPoint(8, 4), SB_LINEUP},
        {QPoint(8, 196), SB_LINEDOWN},
        {QPoint(8, 20), SB_PAGEUP},
        {QPoint(8, 180), SB_PAGEDOWN},
    };
    for (const Case& c : cases) {
        rig.click(c.at);
        ASSERT_EQ(rig.bar.requests.size(), 2u) << "at " << c.at.y();
        EXPECT_EQ(rig.bar.requests[0].first, c.code) << "at " << c.at.y();
        EXPECT_EQ(rig.bar.requests[1].first, SB_ENDSCROLL);
        EXPECT_TRUE(rig.bar.capturedAt[0]) << "the bar holds the capture while pressed";
        EXPECT_FALSE(rig.bar.capturedAt[1]) << "and releases it before the end";
    }
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST(ScrollBarControl, DraggingTheThumbTracksAndEndsAtItsPosition)
{
    ScrollRig rig;
    // Track 16..184 (168 pixels), thumb 168 * 10 / 100 = 16 high, free 152.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF track = GetSysColor(COLOR_3DLIGHT);
    EXPECT_EQ(rig.pixel(8, 20), face) << "the thumb at the top";
    EXPECT_EQ(rig.pixel(8, 100), track);
    rig.bar.SetScrollPos(90);
    EXPECT_EQ(rig.pixel(8, 176), face) << "the thumb at the bottom";
    EXPECT_EQ(rig.pixel(8, 20), track);
    rig.bar.SetScrollPos(0);

    QWidget* w = rig.bar.widget();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(8, 20));
    // The move has no button of its own but lists the left one as held, as in a drag. It runs from
    // y 20 to y 96, which is 76 pixels.
    QMouseEvent drag(QEvent::MouseMove, QPointF(8, 96), w->mapToGlobal(QPoint(8, 96)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drag);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(8, 96));
    ASSERT_GE(rig.bar.requests.size(), 3u);
    EXPECT_EQ(rig.bar.requests.front().first, SB_THUMBTRACK);
    // 76 pixels of the free 152 are half of the 90 positions.
    EXPECT_EQ(rig.bar.requests.front().second, 45u);
    // Counted from the back, because the number of tracking requests before it is left open.
    const auto& position = rig.bar.requests[rig.bar.requests.size() - 2];
    EXPECT_EQ(position.first, SB_THUMBPOSITION);
    EXPECT_EQ(position.second, 45u);
    EXPECT_EQ(rig.bar.requests.back().first, SB_ENDSCROLL);
    EXPECT_EQ(rig.bar.GetScrollPos(), 0) << "the owner moves the bar, not the drag itself";
}

} // namespace
