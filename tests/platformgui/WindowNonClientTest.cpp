/*
 * Checks a window that has a frame of its own: how the client area is cut out of it, how both
 * parts are painted, and how pointer input, moves, showing and reparenting are reported. FramedWnd
 * answers the non-client messages and keeps the pointer messages and WINDOWPOS records it
 * receives; the tests drive it through window calls or Qt events and then read those records. The
 * fixture puts it in a plain top-level window at (20, 30) with size 100 x 80, and the expected
 * numbers follow from that and from the frame widths.
 */
#include "QtTestApp.h"

#include "platform/gui/CPaintDC.h"
#include "platform/gui/CWindowDC.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/InputMessages.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr COLORREF kFrameColour = RGB(200, 0, 0);
constexpr COLORREF kClientColour = RGB(0, 0, 200);

struct Heard {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A window with a 6-pixel frame (10 at the top) that it paints red; its
// client area is blue. The top strip counts as client area for the pointer.
class FramedWnd : public CWnd {
public:
    std::vector<Heard> heard;
    std::vector<WINDOWPOS> moves;

    // Picks out one message in order of arrival, so a test can count it without minding what else
    // was recorded.
    std::vector<Heard> only(UINT message) const
    {
        std::vector<Heard> out;
        for (const auto& h : heard)
            if (h.message == message)
                out.push_back(h);
        return out;
    }

protected:
    // Without this answer the class would not declare a frame, and the WM_NC cases below depend on
    // there being one.
    bool HasNonClientArea() const override { return true; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        // The rectangle comes in as the whole window and goes out as the client area. For 100 x 80
        // that leaves 100 - 12 = 88 by 80 - 16 = 64.
        case WM_NCCALCSIZE: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            rect->left += 6;
            rect->top += 10;
            rect->right -= 6;
            rect->bottom -= 6;
            return 0;
        }
        case WM_NCPAINT: {
            CWindowDC dc(this);
            CRect window;
            GetWindowRect(&window);
            // The window rectangle is in screen coordinates while the DC starts at the window's
            // own corner, so just the width and height are taken. The fill covers the client area
            // too, which stays blue in the picture because WM_PAINT fills it separately.
            dc.FillSolidRect(CRect(0, 0, window.Width(), window.Height()), kFrameColour);
            return 0;
        }
        case WM_PAINT: {
            CPaintDC dc(this);
            CRect client;
            GetClientRect(&client);
            dc.FillSolidRect(client, kClientColour);
            return 0;
        }
        case WM_NCHITTEST: {
            CRect window;
            GetWindowRect(&window);
            const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            // The top strip is tested first, so the upper left corner, such as (2, 4) from the
            // window's corner, answers HTCLIENT and not HTLEFT. The right and bottom edges also
            // answer HTCLIENT.
            return point.y < window.top + 10 ? HTCLIENT : point.x < window.left + 6 ? HTLEFT : HTCLIENT;
        }
        case WM_WINDOWPOSCHANGED:
            // Copied, because the WINDOWPOS behind lParam is only good while the message is being
            // handled.
            moves.push_back(*reinterpret_cast<const WINDOWPOS*>(lParam));
            return 0;
        default:
            // The two ranges take in moves and left-button double clicks on either side, but
            // neither the wheel nor a right double click. Recorded messages still go on to the
            // base class.
            if ((message >= WM_NCMOUSEMOVE && message <= WM_NCRBUTTONDOWN) ||
                (message >= WM_MOUSEMOVE && message <= WM_RBUTTONUP))
                heard.push_back({message, wParam, lParam});
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }
};

// Sends the event straight to the widget and returns once it is handled, so results can be checked
// at once. Qt does not look for the widget under the point here; the caller picks it, and local is
// measured from that widget's corner.
void pressOn(QWidget* widget, QPoint local, QEvent::Type type = QEvent::MouseButtonPress)
{
    QMouseEvent event(type, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class WindowNonClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        // A failed ASSERT in SetUp keeps the test body from running on windows that were not made.
        // The top window has to come first, as it is the parent of the framed one.
        ASSERT_TRUE(top.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(framed.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(20, 30, 120, 110), &top, 1));
    }

    CWnd top;
    FramedWnd framed;
};

TEST_F(WindowNonClientTest, TheClientAreaLiesInsideTheFrameThatTheWindowPaints)
{
    CRect window, client;
    framed.GetWindowRect(&window);
    framed.GetClientRect(&client);
    EXPECT_EQ(window.Size(), CSize(100, 80));
    EXPECT_EQ(client.Size(), CSize(88, 64));
    POINT origin{0, 0};
    framed.ClientToScreen(&origin);
    EXPECT_EQ(CPoint(origin.x, origin.y), CPoint(window.left + 6, window.top + 10));
    EXPECT_EQ(framed.GetWindowPlacementRect(), CRect(20, 30, 120, 110));
    // A child at the client origin lies inside the frame.
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &framed, 2));
    CRect childWindow;
    child.GetWindowRect(&childWindow);
    EXPECT_EQ(childWindow.TopLeft(), CPoint(origin.x, origin.y));
    // windowWidget is the widget that includes the frame, and it too must lead back to the same
    // CWnd.
    EXPECT_EQ(CWnd::FromWidget(framed.windowWidget()), &framed);
    EXPECT_EQ(top.GetChildren(), std::vector<CWnd*>{&framed});

    const QImage picture = framed.windowWidget()->grab().toImage();
    // The samples sit on both sides of the border. The client area runs from (6, 10) up to but not
    // including (94, 74), so (93, 73) is its last pixel and (97, 77) is in the frame.
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(200, 0, 0));
    EXPECT_EQ(picture.pixelColor(97, 77), QColor(200, 0, 0));
    EXPECT_EQ(picture.pixelColor(6, 10), QColor(0, 0, 200));
    EXPECT_EQ(picture.pixelColor(93, 73), QColor(0, 0, 200));
}

TEST_F(WindowNonClientTest, PointerInputOnTheFrameComesWithItsHitTestCode)
{
    // At x = 2 the point is in the 6-pixel left edge, and y = 40 is below the top strip, so the
    // hit test gives HTLEFT.
    pressOn(framed.windowWidget(), QPoint(2, 40));
    auto down = framed.only(WM_NCLBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(static_cast<LRESULT>(down[0].wParam), HTLEFT);
    CRect window;
    framed.GetWindowRect(&window);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), window.left + 2) << "at the screen point";
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), window.top + 40);
    // Where the window answers HTCLIENT in its frame, a client message comes,
    // at a client point above the client area.
    pressOn(framed.windowWidget(), QPoint(30, 4));
    const auto client = framed.only(WM_LBUTTONDOWN);
    ASSERT_EQ(client.size(), 1u);
    // Client coordinates count from (6, 10) in the window: 30 - 6 = 24 and 4 - 10 = -6. The
    // negative value has to survive packing into lParam, so it is read with the signed macros.
    EXPECT_EQ(GET_X_LPARAM(client[0].lParam), 24);
    EXPECT_EQ(GET_Y_LPARAM(client[0].lParam), -6);
    pressOn(framed.windowWidget(), QPoint(2, 40), QEvent::MouseButtonDblClick);
    EXPECT_EQ(framed.only(WM_NCLBUTTONDBLCLK).size(), 1u);
    // While the window holds the capture, the frame's moves reach it as
    // client moves.
    framed.SetCapture();
    QMouseEvent move(QEvent::MouseMove, QPoint(2, 40), framed.windowWidget()->mapToGlobal(QPoint(2, 40)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(framed.windowWidget(), &move);
    CWnd::ReleaseCapture();
    const auto moves = framed.only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    // 2 - 6 = -4, left of the client area. Without the capture this point would answer HTLEFT and
    // give a non-client move.
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), -4);
    EXPECT_TRUE(framed.only(WM_NCMOUSEMOVE).empty());
}

TEST_F(WindowNonClientTest, MovesShowsAndNewParentsAreReportedAndKeepThePlace)
{
    framed.MoveWindow(40, 50, 120, 90);
    ASSERT_EQ(framed.moves.size(), 1u);
    EXPECT_EQ(framed.moves[0].x, 40);
    EXPECT_EQ(framed.moves[0].cx, 120);
    CRect client;
    framed.GetClientRect(&client);
    // The client area is worked out anew after a resize: 120 - 12 = 108 and 90 - 16 = 74.
    EXPECT_EQ(client.Size(), CSize(108, 74));
    framed.MoveWindow(40, 50, 120, 90);
    EXPECT_EQ(framed.moves.size(), 1u) << "nothing changed";

    framed.ShowWindow(SW_HIDE);
    ASSERT_EQ(framed.moves.size(), 2u);
    // Compared as a whole, so hiding must report this flag and no other.
    EXPECT_EQ(framed.moves[1].flags, SWP_HIDEWINDOW);
    EXPECT_FALSE(framed.GetStyle() & WS_VISIBLE);
    framed.ShowWindow(SW_SHOW);
    EXPECT_EQ(framed.moves.back().flags, SWP_SHOWWINDOW);

    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(150, 0, 300, 200), &top, 3));
    EXPECT_EQ(framed.SetParent(&other), &top);
    EXPECT_EQ(framed.GetParent(), &other);
    // The place is kept relative to the parent, so the same numbers now count from the other
    // window's client origin. On the screen the window has moved.
    EXPECT_EQ(framed.GetWindowPlacementRect(), CRect(40, 50, 160, 140));
    // Qt hides a widget when it gets a new parent, so SetParent has to show it again.
    EXPECT_TRUE(framed.IsWindowVisible());
    EXPECT_EQ(other.GetChildren(), std::vector<CWnd*>{&framed});
    EXPECT_TRUE(top.GetChildren() == std::vector<CWnd*>{&other});
}

} // namespace
