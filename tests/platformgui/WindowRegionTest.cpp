// A window cut down to a region shows and takes the pointer only inside it;
// each pointer message is preceded by a hit test that may pass it on to what
// lies beneath; the pointer's position reads back in client coordinates.

#include "QtTestApp.h"

#include "ColourBox.h"

#include "platform/gui/CRgn.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/InputMessages.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr QRgb kParentColour = 0xFFFFFFFF;
constexpr QRgb kChildColour = 0xFF0000FF;

// A window of one colour that keeps the pointer messages and hit-test
// points it is given, and answers hit tests as told.
class SolidWnd : public ColourBox {
public:
    explicit SolidWnd(COLORREF colour) : ColourBox(colour) {}

    LRESULT hitAnswer = HTCLIENT;
    std::vector<CPoint> hitPoints;
    std::vector<UINT> pointer;
    int count(UINT message) const { return static_cast<int>(std::count(pointer.begin(), pointer.end(), message)); }

protected:
    LRESULT OnNcHitTest(CPoint point) override
    {
        hitPoints.push_back(point);
        return hitAnswer;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL)
            pointer.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class WindowRegionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
        ASSERT_TRUE(child.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &parent, 1));
    }
    // The parent's picture, at the child's client coordinates.
    QRgb at(int x, int y)
    {
        if (shot.isNull())
            shot = parent.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return shot.pixel(10 + x, 10 + y);
    }
    // Through the top-level window, so that Qt finds the widget under the point.
    void click(int x, int y)
    {
        QTest::mouseClick(parent.widget()->windowHandle(), Qt::LeftButton, {}, QPoint(10 + x, 10 + y));
        QCoreApplication::processEvents();
    }

    SolidWnd parent{RGB(255, 255, 255)};
    SolidWnd child{RGB(0, 0, 255)};
    QImage shot;
};

} // namespace

TEST(RegionTest, RectanglesJoinIntoUnions)
{
    CRgn a, b, both, empty;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(b.CreateRectRgn(30, 20, 20, 5)); // corners in any order
    empty.CreateRectRgn(4, 4, 4, 9);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(both.CombineRgn(&a, &empty, RGN_OR), SIMPLEREGION);
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(both.Contains(9, 9));
    EXPECT_FALSE(both.Contains(10, 10));
    EXPECT_TRUE(both.Contains(20, 5));
    EXPECT_FALSE(both.Contains(30, 19));
    EXPECT_EQ(CRgn::CountPolygonPixels(nullptr, 0), 0);
    // A region may take itself as a part.
    EXPECT_EQ(a.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(a.Contains(25, 10));
    EXPECT_EQ(empty.CombineRgn(&empty, &empty, RGN_OR), NULLREGION);
    EXPECT_EQ(a.CombineRgn(&a, &b, 1), RGN_ERROR);
    EXPECT_EQ(a.CombineRgn(&a, nullptr, RGN_OR), RGN_ERROR);
}

TEST_F(WindowRegionTest, OutsideItsRegionTheWindowNeitherPaintsNorTakesThePointer)
{
    CRgn region, square, triangle;
    square.CreateRectRgn(0, 0, 20, 20);
    const POINT corners[] = {{50, 0}, {90, 0}, {50, 40}};
    triangle.CreatePolygonRgn(corners, 3);
    region.CombineRgn(&square, &triangle, RGN_OR);
    EXPECT_EQ(child.SetWindowRgn(&region, true), 1);

    EXPECT_EQ(at(5, 5), kChildColour);
    EXPECT_EQ(at(19, 19), kChildColour);
    EXPECT_EQ(at(20, 19), kParentColour);
    EXPECT_EQ(at(55, 5), kChildColour);
    EXPECT_EQ(at(85, 30), kParentColour);
    click(30, 5);
    EXPECT_TRUE(child.pointer.empty());
    EXPECT_FALSE(parent.pointer.empty());
    click(5, 5);
    EXPECT_FALSE(child.pointer.empty());

    // An empty region leaves nothing of the window; none gives it all back.
    CRgn nothing;
    nothing.CreateRectRgn(0, 0, 0, 0);
    child.SetWindowRgn(&nothing, true);
    shot = QImage();
    EXPECT_EQ(at(5, 5), kParentColour);
    child.pointer.clear();
    click(5, 5);
    EXPECT_TRUE(child.pointer.empty());
    child.SetWindowRgn(nullptr, true);
    shot = QImage();
    EXPECT_EQ(at(99, 49), kChildColour);

    CWnd unmade;
    EXPECT_EQ(unmade.SetWindowRgn(&region, true), 0);
}

TEST_F(WindowRegionTest, TheHitTestComesFirstAtTheScreenPointAndMayPassThePointerOn)
{
    click(30, 20);
    POINT screen{30, 20};
    child.ClientToScreen(&screen);
    ASSERT_FALSE(child.hitPoints.empty());
    EXPECT_EQ(child.hitPoints.back().x, screen.x);
    EXPECT_EQ(child.hitPoints.back().y, screen.y);
    EXPECT_EQ(child.count(WM_LBUTTONDOWN), 1);

    child.hitAnswer = HTTRANSPARENT;
    child.pointer.clear();
    parent.pointer.clear();
    click(30, 20);
    QWheelEvent turn(QPointF(30, 20), QPointF(screen.x, screen.y), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(child.widget(), &turn);
    EXPECT_TRUE(child.pointer.empty());
    EXPECT_EQ(parent.count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(parent.count(WM_LBUTTONUP), 1);

    // A window holding the capture is not asked.
    child.hitPoints.clear();
    child.SetCapture();
    click(30, 20);
    CWnd::ReleaseCapture();
    EXPECT_TRUE(child.hitPoints.empty());
    EXPECT_EQ(child.count(WM_LBUTTONDOWN), 1);
}

TEST_F(WindowRegionTest, TheCursorPositionReadsBackInClientCoordinates)
{
    POINT screen{7, 9};
    child.ClientToScreen(&screen);
    platform::gui::setCursorPos(screen.x, screen.y);
    EXPECT_EQ(child.GetCursorClientPos(), CPoint(7, 9));
    EXPECT_EQ(parent.GetCursorClientPos(), CPoint(17, 19));

    // Where the pointer moves over a window counts too.
    const QPointF local(40, 30), global(child.widget()->mapToGlobal(QPoint(40, 30)));
    QMouseEvent move(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(child.widget(), &move);
    EXPECT_EQ(child.GetCursorClientPos(), CPoint(40, 30));
}
