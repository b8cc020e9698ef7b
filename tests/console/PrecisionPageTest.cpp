/*
 * Checks that the precision page shows a magnified copy of the screen around a handler's point,
 * that its buttons change the scale and that touches move the point. The fixture makes a pattern
 * window the application's main window; its pixel colours tell their position, so a pixel in the
 * view can be traced to its source. Tests send WM_TIMER themselves instead of waiting, and each
 * tick refreshes the view. Handlers work in screen coordinates, which onScreen() makes from client
 * coordinates of the pattern window.
 */
#include "PatternMainWindow.h"
#include "TouchPageRig.h"

#include "commonui/IPrecisionHandler.h"
#include "commonui/PrecisionMouse.h"
#include "console/TouchPanelPrecision.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/InputMessages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An object that owns fine input at a point and moves where it is told.
class PrecisionPointHandler : public IPrecisionHandler {
public:
    explicit PrecisionPointHandler(POINT at) : point(at) {}
    bool SetPrecisionPoint(POINT to) override
    {
        // The list keeps each point the page asked for, in order, while point holds just the
        // latest one.
        moves.push_back(to);
        point = to;
        return true;
    }
    POINT GetPrecisionPoint() override { return point; }

    // Tests also write this directly, which moves the object without an entry in moves.
    POINT point;
    std::vector<POINT> moves;
};

bool samePrecisionPoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

// One row of buttons 60 high and a view of 300 make up the panel's height of 360.
constexpr const char* kPrecisionPanel = R"(<Panel name="precision" type="29"><Rect width="400" height="360"/>
  <Grid rows="1" columns="2" button_width="90" button_height="60" offsety="150"/>
  <Buttons><Button name="btnDecScale" type="2"><Grid row="0" column="0"/></Button>
  <Button name="btnIncScale" type="2"><Grid row="0" column="1"/></Button></Buttons></Panel>)";

class PrecisionPageTest : public TouchPageRig {
protected:
    PrecisionPageTest() { AfxSetMainWnd(&pattern); }
    // The screen point of a point of the main window's client area.
    POINT onScreen(int x, int y) const
    {
        POINT point{x, y};
        pattern.ClientToScreen(&point);
        return point;
    }
    // Offsets count from (300, 200), the point where the handler member starts; the two must be
    // changed together.
    POINT offset(int dx, int dy) const { return onScreen(300 + dx, 200 + dy); }
    // Runs before the members are destroyed, so the application does not keep a pointer to the
    // pattern window after it is gone. It also ends the state without a main window that the last
    // test sets.
    ~PrecisionPageTest() override { AfxSetMainWnd(&mainWindow); }

    CTouchPanelPrecision& precisionPage()
    {
        CTouchPanelPrecision& precision = page<CTouchPanelPrecision>(kPrecisionPanel);
        EXPECT_EQ(precision.GetViewHeight(), 300);
        return precision;
    }
    static void tick(CTouchPanelPrecision& page, int times = 1)
    {
        // SendMessage returns after the page has handled the message, so the view can be read
        // straight after the call.
        for (int i = 0; i < times; ++i)
            page.SendMessage(WM_TIMER, CTouchPanelPrecision::kRefreshTimerId, 0);
    }
    static QRgb view(const CTouchPanelPrecision& page, int x, int y)
    {
        // Drops the alpha byte, as colourAt() does, so that only red, green and blue are compared.
        return page.GetView().GetSafeHandle()->image.pixel(x, y) & 0xFFFFFF;
    }
    static QRgb source(int x, int y) { return PatternMainWindow::colourAt(x, y); }

    PatternMainWindow pattern;
    // Must be declared after pattern: its initialiser calls onScreen(), which needs that window,
    // and members are initialised in the order of declaration.
    PrecisionPointHandler handler{onScreen(300, 200)};
};

} // namespace

TEST_F(PrecisionPageTest, TheViewMagnifiesTheScreenAroundTheHandlersPoint)
{
    CTouchPanelPrecision& precision = precisionPage();
    // The page has entered itself among the controllers when it was created, which is how
    // UpdateHandler() reaches it without being given the page.
    EXPECT_EQ(PrecisionMouse::m_controllers.count(&precision), 1u);
    PrecisionMouse::UpdateHandler(&handler);
    EXPECT_TRUE(precision.IsTimerRunning());
    EXPECT_EQ(precision.TimerElapse(CTouchPanelPrecision::kRefreshTimerId), 10u);
    tick(precision);
    // Scale 2 on a 400 x 300 view: the 200 x 150 pixels from (200, 125).
    for (const QPoint& at : {QPoint(0, 0), QPoint(1, 1), QPoint(2, 2), QPoint(201, 77), QPoint(399, 299)}) {
        SCOPED_TRACE(std::to_string(at.x()) + "," + std::to_string(at.y()));
        // Integer halving makes each block of 2 x 2 view pixels share one source pixel: (201, 77)
        // comes from (200 + 100, 125 + 38) = (300, 163).
        EXPECT_EQ(view(precision, at.x(), at.y()), source(200 + at.x() / 2, 125 + at.y() / 2));
    }
    // The page draws the view above its buttons.
    precision.Show(1, true, nullptr, false);
    EXPECT_EQ(panelPixel(precision.GetSnapshotPixels(), 400, 100, 100) & 0xFFFFFF, source(250, 175));
    // Near the left edge the source starts at 0 and the view is not centred.
    handler.point = onScreen(40, 200);
    // Centred on x = 40, a source 200 pixels wide would start at 40 - 100 = -60, so it is held at
    // 0. The right end of the view then shows pixel 398 / 2 = 199.
    precision.SetPrecisionHandler(&handler);
    tick(precision);
    EXPECT_EQ(view(precision, 0, 0), source(0, 125));
    EXPECT_EQ(view(precision, 398, 0), source(199, 125));
}

TEST_F(PrecisionPageTest, TheScaleStaysBetweenOneAndTen)
{
    CTouchPanelPrecision& precision = precisionPage();
    precision.Show(1, true, nullptr, false);
    EXPECT_EQ(precision.GetScale(), 2);
    CTouchButton& decrease = byName(precision, L"btnDecScale");
    CTouchButton& increase = byName(precision, L"btnIncScale");
    // The first press goes from 2 to 1 and the second leaves it at 1.
    for (int expected : {1, 1}) {
        click(decrease);
        EXPECT_EQ(precision.GetScale(), expected);
    }
    // Starting from 1, nine presses reach 10 and the other three change nothing.
    for (int i = 0; i < 12; ++i)
        click(increase);
    EXPECT_EQ(precision.GetScale(), 10);
    // At 10 the view shows 40 x 30 pixels around the point.
    precision.SetPrecisionHandler(&handler);
    tick(precision);
    // The source starts at (300 - 20, 200 - 15) = (280, 185). The last view pixel adds 399 / 10 =
    // 39 and 299 / 10 = 29, which gives (319, 214).
    EXPECT_EQ(view(precision, 0, 0), source(280, 185));
    EXPECT_EQ(view(precision, 399, 299), source(319, 214));
}

TEST_F(PrecisionPageTest, OutsideMeasurementsTheViewGivesUpAfterTwoSeconds)
{
    CTouchPanelPrecision& precision = precisionPage();
    precision.SetPrecisionHandler(&handler);
    // One tick short of the limit the page still follows the handler; the single tick below is the
    // one that drops it, stops the timer and blanks the view.
    tick(precision, CTouchPanelPrecision::kFollowTicks - 1);
    EXPECT_EQ(precision.GetHandler(), &handler);
    EXPECT_EQ(view(precision, 0, 0), source(200, 125));
    tick(precision);
    EXPECT_EQ(precision.GetHandler(), nullptr);
    EXPECT_FALSE(precision.IsTimerRunning());
    EXPECT_EQ(precision.TimerElapse(CTouchPanelPrecision::kRefreshTimerId), 0u);
    EXPECT_EQ(view(precision, 0, 0), 0u);
    EXPECT_EQ(view(precision, 399, 299), 0u);

    system.ToggleUserModeMeasurements();
    ASSERT_TRUE(system.IsUserModeMeasurements());
    precision.SetPrecisionHandler(&handler);
    // In measurements mode the limit does not apply, so three times as many ticks leave the
    // handler and the picture in place.
    tick(precision, 3 * CTouchPanelPrecision::kFollowTicks);
    EXPECT_EQ(precision.GetHandler(), &handler);
    EXPECT_TRUE(precision.IsTimerRunning());
    EXPECT_EQ(view(precision, 0, 0), source(200, 125));
    system.ToggleUserModeMeasurements();

    // A handler gone blanks the view at the next tick.
    PrecisionMouse::ClearPosition();
    tick(precision);
    EXPECT_FALSE(precision.IsTimerRunning());
    EXPECT_EQ(view(precision, 0, 0), 0u);
}

TEST_F(PrecisionPageTest, ATouchMovesTheHandlerAndOnlyTheReleaseCentresTheView)
{
    CTouchPanelPrecision& precision = precisionPage();
    precision.SetPrecisionHandler(&handler);
    // The middle of the view is the handler's own point.
    precision.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 150));
    ASSERT_EQ(handler.moves.size(), 1u);
    EXPECT_TRUE(samePrecisionPoint(handler.moves[0], offset(0, 0)));
    // 40 pixels right and 21 down in the view: 20 and 10 on the screen.
    precision.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(240, 171));
    ASSERT_EQ(handler.moves.size(), 2u);
    EXPECT_TRUE(samePrecisionPoint(handler.moves[1], offset(20, 10)));
    // The centre stays put during the drag, so the picture under the finger does not shift while
    // the point moves.
    EXPECT_TRUE(samePrecisionPoint(precision.GetCentre(), offset(0, 0)));
    // Moves without the button held and points left of the view move nothing.
    precision.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(300, 171));
    // The coordinate travels in a 16-bit half of the parameter and has to be read as signed:
    // unsigned, -4 would be 65532, far to the right instead of left.
    precision.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-4, 171));
    EXPECT_EQ(handler.moves.size(), 2u);
    precision.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(260, 150));
    ASSERT_EQ(handler.moves.size(), 3u);
    // (260 - 200) / 2 = 30, still counted from the old centre, as the move to (20, 10) did not
    // shift it.
    EXPECT_TRUE(samePrecisionPoint(handler.moves[2], offset(30, 0)));
    EXPECT_TRUE(samePrecisionPoint(precision.GetCentre(), offset(30, 0)));
    // A capture kept after the release would go on sending mouse input from elsewhere to this
    // page.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(PrecisionPageTest, WithoutAMainWindowTheTimerStops)
{
    CTouchPanelPrecision& precision = precisionPage();
    precision.SetPrecisionHandler(&handler);
    ASSERT_TRUE(precision.IsTimerRunning());
    // The handler is still set, so the missing main window alone makes the next tick stop the
    // timer and put the tick count back to 0.
    AfxSetMainWnd(nullptr);
    tick(precision);
    EXPECT_FALSE(precision.IsTimerRunning());
    EXPECT_EQ(precision.GetTicks(), 0);
}
