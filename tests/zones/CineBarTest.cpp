/*
 * Exercises the cine bar through its widget: layout, handles, clicks, the held step buttons,
 * colours and the cursor lock. A test builds the zone with cineOver over a B and a spectrum
 * display, sends Qt mouse events or timer messages, and reads the result from the zone's getters
 * or from a drawn probe. Buttons are addressed by index: 0 is the counter, 1 and 2 are minus and
 * plus, 3 the speed, 4 the display name and 5 the track. The icon path and the mouse mode are
 * global, so they are set before the zone is made and reset after it.
 */
#include "CineZoneFixture.h"
#include "ZoneFeedback.h"

#include "platform/gui/CClientDC.h"
#include "platform/gui/CursorPosition.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <QImage>

#include <gtest/gtest.h>

using zones_test::CineBDisplay;
using zones_test::CineSpectrumDisplay;
using zones_test::CineZoneTest;

namespace {

// Both sizes are even, so the halving in the layout loses nothing, and they differ, so swapped
// axes would show.
constexpr int kPlusWidth = 12;
constexpr int kPlusHeight = 10;

class CineBarTest : public CineZoneTest {
protected:
    void SetUp() override
    {
        CineZoneTest::SetUp();
        std::filesystem::create_directories(folder.path() / "icons" / "misc");
        for (const char* name : {"plus.png", "minus.png"}) {
            QImage image(kPlusWidth, kPlusHeight, QImage::Format_ARGB32);
            image.fill(QColor(250, 250, 250));
            ASSERT_TRUE(image.save(QString::fromStdString((folder.path() / "icons" / "misc" / name).string())));
        }
        // Has to be set before a zone is made, since the plus and minus buttons take their size
        // from these images.
        kvzPath::setPath(kvzPath::Icons, (folder.path() / "icons").wstring() + L"/");
        // The tests run with touch input; the one that follows the cursor switches back to the
        // mouse itself.
        MouseCapture::Initialize(CRect(), eInputTouch);
    }
    void TearDown() override
    {
        CineZoneTest::TearDown();
        MouseCapture::Initialize(CRect(), eInputMouse);
        kvzPath::clear();
    }

    // The spectrum gets ten times the frames at ten times the rate, 100 at 300 beside 10 at 30, so
    // both displays cover the same time. The mode decides which of them the bar starts on.
    CZoneCineAdvanced* cineOver(int frames, int mode = 0)
    {
        addDisplay<CineBDisplay>(DISPLAY_B, "b", frames, 30);
        auto* s = addDisplay<CineSpectrumDisplay>(DISPLAY_SPECTRUM, "s", frames * 10, 300);
        s->setLive(1);
        return showCine(mode);
    }
    static QPoint centre(const CRect& rect) { return QPoint(rect.CenterPoint().x, rect.CenterPoint().y); }
    static void press(CZone* zone, const QPoint& at)
    {
        // Qt wants the button twice: the one that caused the event, and the set held afterwards,
        // which includes it on a press.
        QMouseEvent down(QEvent::MouseButtonPress, at, zone->widget()->mapToGlobal(at), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone->widget(), &down);
    }
    static void release(CZone* zone, const QPoint& at)
    {
        // On a release the set of held buttons is already empty, unlike on the press.
        QMouseEvent up(QEvent::MouseButtonRelease, at, zone->widget()->mapToGlobal(at), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(zone->widget(), &up);
    }
    // sendEvent returns only once the widget has handled the event, so the state can be checked
    // right after a drag.
    static void drag(CZone* zone, const QPoint& from, const QPoint& to)
    {
        press(zone, from);
        zones_test::movePointer(zone, to);
        release(zone, to);
    }
};

TEST_F(CineBarTest, TheBarIsLaidOutFromTheFontHeight)
{
    auto* zone = cineOver(10);
    ASSERT_NE(zone, nullptr);
    CClientDC dc(zone);
    CFont font;
    // Has to match the bar's own font, since the expected sizes below are measured with it.
    font.CreatePointFont(100, L"Arial");
    dc.SelectObject(&font);
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    // The margin is a sixth of the height the text leaves over: a bar of 40 with text of 16 would
    // give (40 - 16) / 6 = 4.
    const int m = (kCineHeight - metrics.tmHeight) / 6;
    ASSERT_GT(m, 0);
    EXPECT_EQ(zone->GetMargin(), m);
    const int middle = kCineHeight / 2;
    // The text buttons are measured with fixed samples, so their width does not depend on what
    // they show at the moment.
    const CSize sized[] = {dc.GetTextExtent(L"100000"), CSize(kPlusWidth, kPlusHeight), CSize(kPlusWidth, kPlusHeight),
                           dc.GetTextExtent(L"x 1/8"), dc.GetTextExtent(L"PW")};
    int x = 2 * m;
    for (int i = 0; i < 5; ++i) {
        const CRect& button = zone->GetButtonRect(i);
        EXPECT_EQ(button.left, x) << i;
        // Dividing and multiplying by 2 rounds down to an even size, so a button centres exactly.
        // A text of 25 pixels with a margin of 4 gives 24 + 8 = 32.
        EXPECT_EQ(button.Width(), sized[i].cx / 2 * 2 + 2 * m) << i;
        EXPECT_EQ(button.Height(), sized[i].cy / 2 * 2 + 2 * m) << i;
        EXPECT_EQ(button.top, middle - button.Height() / 2) << i;
        x = button.right + 2 * m;
    }
    // The track takes what is left between the last button and the right margin.
    EXPECT_EQ(zone->GetButtonRect(5), CRect(x, m, kCineWidth - m, kCineHeight - m));
    EXPECT_EQ(zone->GetCounterRect(), zone->GetButtonRect(0));
    // The bar rectangle shares the track's sides but covers the full height.
    EXPECT_EQ(zone->GetBarRect(), CRect(x, 0, kCineWidth - m, kCineHeight));
    // The layout leaves the review where it was.
    EXPECT_EQ(zone->GetCurrentFrame(), 9);
    EXPECT_DOUBLE_EQ(zone->GetPlaybackSpeed(), 1.0);
}

TEST_F(CineBarTest, TheHandlesStandWhereTheirFramesAreAndAPressGrabsTheNearestSide)
{
    auto* zone = cineOver(10);
    const int m = zone->GetMargin();
    const CRect track = zone->GetButtonRect(5);
    // The handles run inside the track, one margin in from either end; tw is the width that the
    // ten frames share.
    const int x0 = track.left + m;
    const int tw = track.right - m - x0;
    // Twice action 11 moves the start marker to frame 2, and action 14 takes the end marker back
    // from 9 to 8.
    zone->DoAction(11, 0);
    zone->DoAction(11, 0);
    zone->DoAction(14, 0);
    zone->SetCurFrame(5, true);
    // Start stands at the near edge of its frame, 2/10, end at the far edge of frame 8, 9/10, and
    // current in the middle of frame 5, 5.5/10 or 11/20.
    EXPECT_EQ(zone->HandleX(CursorMoveStart), x0 + 2 * tw / 10);
    EXPECT_EQ(zone->HandleX(CursorMoveEnd), x0 + 9 * tw / 10);
    EXPECT_EQ(zone->HandleX(CursorMoveCurrent), x0 + 11 * tw / 20);
    const int y = track.CenterPoint().y;
    const int xs = zone->HandleX(CursorMoveStart);
    const int xe = zone->HandleX(CursorMoveEnd);
    const int xc = zone->HandleX(CursorMoveCurrent);
    // Within 11 pixels a handle is hit directly. Farther off the side decides: before the start
    // marker it is the start, past the end marker the end, and between the two the current frame.
    const std::pair<int, CursorMove> cases[] = {
        {xc + 11, CursorMoveCurrent}, {xs - 11, CursorMoveStart}, {xs + 11, CursorMoveStart},
        {xe + 11, CursorMoveEnd},     {xs - 40, CursorMoveStart}, {xe + 40, CursorMoveEnd},
        {xs + 40, CursorMoveCurrent},
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(zone->HandleHitTest(CPoint(x, y)), expected) << x;
    EXPECT_EQ(zone->HandleHitTest(CPoint(track.left - m - 1, y)), CursorMoveNone) << "off the track";
}

TEST_F(CineBarTest, DraggedMarkersStopOneFrameShortOfEachOther)
{
    auto* zone = cineOver(10);
    const CRect track = zone->GetButtonRect(5);
    const int y = track.CenterPoint().y;
    const QPoint start(zone->HandleX(CursorMoveStart), y);
    drag(zone, start, QPoint(track.right, y));
    // The end marker is on 9, so the start stops at 8 although the pointer went to the end of the
    // track; the current frame is taken along.
    EXPECT_EQ(zone->GetFirstFrame(), 8);
    EXPECT_EQ(zone->GetCurrentFrame(), 8);
    // The active handle survives the release, the dragged one does not.
    EXPECT_EQ(zone->GetActiveHandle(), CursorMoveStart);
    EXPECT_EQ(zone->GetDraggedHandle(), CursorMoveNone) << "released";
    drag(zone, QPoint(zone->HandleX(CursorMoveEnd), y), QPoint(track.left, y));
    // The mirrored rule: with the start on 8 the end cannot come below 9.
    EXPECT_EQ(zone->GetLastFrame(), 9) << "one after the start marker";
    EXPECT_EQ(zone->GetCineDirection(), ZoneCineStopped);
}

TEST_F(CineBarTest, AOneFrameCineKeepsEveryHandleAtZero)
{
    auto* zone = cineOver(1);
    const CRect track = zone->GetButtonRect(5);
    const int y = track.CenterPoint().y;
    for (CursorMove handle : {CursorMoveStart, CursorMoveCurrent, CursorMoveEnd}) {
        // With a single frame there is no room to keep the markers one apart, which would put one
        // at -1 or 1. Both may share frame 0 here, whichever way they are pulled.
        drag(zone, QPoint(zone->HandleX(handle), y), QPoint(track.right, y));
        drag(zone, QPoint(zone->HandleX(handle), y), QPoint(track.left, y));
        EXPECT_EQ(zone->GetFirstFrame(), 0);
        EXPECT_EQ(zone->GetLastFrame(), 0);
        EXPECT_EQ(zone->GetCurrentFrame(), 0);
    }
    // All three are drawn: the track holds handle colours at the three places.
    DrawingProbe probe(kCineWidth, kCineHeight, RGB(1, 2, 3));
    zone->Draw(&probe.dc);
    for (CursorMove handle : {CursorMoveStart, CursorMoveCurrent, CursorMoveEnd})
        EXPECT_TRUE(probe.drawn(zone->HandleX(handle), kCineHeight / 2)) << handle;
}

TEST_F(CineBarTest, ClicksOnTheCounterTheSpeedAndTheDisplayNameRunTheirActions)
{
    auto* zone = cineOver(10, 3);
    // Mode 3 starts on the second display, the spectrum, which the name button shows as PW.
    ASSERT_EQ(zone->GetActiveDisplay(), 1);
    EXPECT_EQ(zone->ButtonText(4), L"PW");
    zones_test::clickPointer(zone, centre(zone->GetButtonRect(3)));
    EXPECT_EQ(zone->ButtonText(3), L"x 2");
    zones_test::clickPointer(zone, centre(zone->GetButtonRect(3)));
    // x 2 is the top speed, so the next click wraps round to the slowest.
    EXPECT_EQ(zone->ButtonText(3), L"x 1/8");
    zones_test::clickPointer(zone, centre(zone->GetButtonRect(4)));
    EXPECT_EQ(zone->GetActiveDisplay(), 0);
    EXPECT_EQ(zone->ButtonText(4), L"B");
    zones_test::clickPointer(zone, centre(zone->GetButtonRect(0)));
    EXPECT_TRUE(zone->IsPlaying()) << "one click, one start";
    zones_test::clickPointer(zone, centre(zone->GetButtonRect(0)));
    EXPECT_FALSE(zone->IsPlaying());
    // A release has to clear the pressed button, or it would go on being drawn bright.
    EXPECT_EQ(zone->GetPressedButton(), CZoneCineAdvanced::kNoButton);
}

// The timer messages are sent by hand, so the count does not depend on real time. The frames run 1
// on the press, 2 on the first tick, 7 after five more, then by tens to 17 and 27, and 29 at the
// end.
TEST_F(CineBarTest, HoldingPlusStepsThenRepeatsFasterAndByTen)
{
    auto* zone = cineOver(30);
    zone->SetCurFrame(0, true);
    const QPoint plus = centre(zone->GetButtonRect(2));
    press(zone, plus);
    EXPECT_EQ(zone->GetCurrentFrame(), 1) << "once at once";
    // The first wait is long, so that a short press makes one step only; the first tick shortens
    // it to 100.
    EXPECT_EQ(zone->TimerElapse(CZoneCineAdvanced::kStepTimer), 500u);
    zone->SendMessage(WM_TIMER, CZoneCineAdvanced::kStepTimer, 0);
    EXPECT_EQ(zone->GetCurrentFrame(), 2);
    EXPECT_EQ(zone->TimerElapse(CZoneCineAdvanced::kStepTimer), 100u);
    for (int i = 0; i < 5; ++i)
        zone->SendMessage(WM_TIMER, CZoneCineAdvanced::kStepTimer, 0);
    EXPECT_EQ(zone->GetCurrentFrame(), 7);
    EXPECT_EQ(zone->GetScrollSpeed(), 3);
    zone->SendMessage(WM_TIMER, CZoneCineAdvanced::kStepTimer, 0);
    EXPECT_EQ(zone->GetCurrentFrame(), 17);
    zone->SendMessage(WM_TIMER, CZoneCineAdvanced::kStepTimer, 0);
    zone->SendMessage(WM_TIMER, CZoneCineAdvanced::kStepTimer, 0);
    // The second of these ticks would reach 37 and is cut to the last frame, 29.
    EXPECT_EQ(zone->GetCurrentFrame(), 29) << "stopped at the last frame";
    zone->SendMessage(WM_TIMER, CZoneCineAdvanced::kStepTimer, 0);
    // A tick with nowhere left to go ends the repeat by itself, though the button is still held.
    EXPECT_EQ(zone->GetScrollSpeed(), 0);
    EXPECT_EQ(zone->TimerElapse(CZoneCineAdvanced::kStepTimer), 0u);

    release(zone, plus);
    // Minus, released at once: one step and nothing more.
    press(zone, centre(zone->GetButtonRect(1)));
    // A single step back from 29, made by the press itself; the release has only the timer to
    // stop.
    EXPECT_EQ(zone->GetCurrentFrame(), 28);
    release(zone, centre(zone->GetButtonRect(1)));
    EXPECT_EQ(zone->GetScrollSpeed(), 0);
    EXPECT_EQ(zone->TimerElapse(CZoneCineAdvanced::kStepTimer), 0u);
}

TEST_F(CineBarTest, ThePressedButtonTakesTheBrightColoursWhichWrap)
{
    auto* zone = cineOver(10);
    const CRect plus = zone->GetButtonRect(2);
    const int m = zone->GetMargin();
    // Near the button's left edge and in the upper half of the bar, to sample the button's face.
    const CPoint inside(plus.left + 3, plus.top + m + 1);
    ASSERT_LT(inside.y, kCineHeight / 2);
    DrawingProbe before(kCineWidth, kCineHeight);
    zone->Draw(&before.dc);
    // "Bkg Color" (16, 32, 48): twice for the normal buttons, six times modulo 256 pressed.
    EXPECT_EQ(before.at(inside.x, inside.y), RGB(32, 64, 96));
    EXPECT_EQ(before.at(2, 2), RGB(16, 32, 48)) << "the background";
    press(zone, centre(plus));
    DrawingProbe pressed(kCineWidth, kCineHeight);
    zone->Draw(&pressed.dc);
    // 16 * 6 = 96 and 32 * 6 = 192 fit in a byte; 48 * 6 = 288 wraps to 32.
    EXPECT_EQ(pressed.at(inside.x, inside.y), RGB(96, 192, 32));
    release(zone, centre(plus));
    // The counter shows the current frame plus one in the text colour.
    const CRect counter = zone->GetButtonRect(0);
    // Any one pixel of pure white inside the counter is enough, so the check does not depend on
    // the digits' shapes.
    EXPECT_TRUE(pressed.boxWhere(RECT{counter.left, counter.top, counter.right, counter.bottom},
                                 [&](int x, int y) { return pressed.at(x, y) == RGB(255, 255, 255); }));
}

TEST_F(CineBarTest, LockingToTheCinePutsTheCursorOnTheHandle)
{
    // Undoes the touch mode of SetUp before the zone is made, as this test watches the cursor
    // being moved.
    MouseCapture::Initialize(CRect(), eInputMouse);
    // Eleven frames make the two ways of placing a handle agree: frame 5 lies at 5 / 10 here and
    // at 5.5 / 11 by the handle formula, both the middle.
    auto* zone = cineOver(11);
    zone->SetCurFrame(5, true);
    zone->LockToCine(CursorMoveStart);
    const CRect track = zone->GetButtonRect(5);
    const int m = zone->GetMargin();
    // Frame 0 gives the left end of the inner track. The point is in client coordinates until
    // ClientToScreen, while the cursor is kept in screen coordinates.
    POINT expected{sysutil::round(0.0 / 10 * (track.right - 2 * m - track.left) + m + track.left),
                   track.CenterPoint().y};
    zone->ClientToScreen(&expected);
    EXPECT_EQ(platform::gui::lastCursorPos().x, expected.x);
    EXPECT_EQ(platform::gui::lastCursorPos().y, expected.y);
    EXPECT_TRUE(zone->IsLocked());
    EXPECT_EQ(zone->GetDraggedHandle(), CursorMoveStart);
    zone->LockToCine(CursorMoveCurrent);
    expected = POINT{sysutil::round(5.0 / 10 * (track.right - 2 * m - track.left) + m + track.left),
                     track.CenterPoint().y};
    zone->ClientToScreen(&expected);
    EXPECT_EQ(platform::gui::lastCursorPos().x, expected.x);
    EXPECT_EQ(zone->GetActiveHandle(), CursorMoveCurrent);
    // CursorMoveNone is the way out of the lock and moves to no handle.
    zone->LockToCine(CursorMoveNone);
    EXPECT_FALSE(zone->IsLocked());
}

} // namespace

namespace {

TEST_F(CineBarTest, TheLockGrabsTheHandleUnderTheCursor)
{
    auto* zone = cineOver(10);
    const CRect track = zone->GetButtonRect(5);
    POINT over{zone->HandleX(CursorMoveEnd), track.CenterPoint().y};
    zone->ClientToScreen(&over);
    // The cursor is placed without a mouse event, so the grab can only come from GetLockPosition
    // reading its position.
    platform::gui::setCursorPos(over.x, over.y);
    CPoint at;
    // The answer is in client coordinates, and a successful call also makes the handle dragged and
    // active.
    ASSERT_TRUE(zone->GetLockPosition(at));
    EXPECT_EQ(at, CPoint(zone->HandleX(CursorMoveEnd), track.CenterPoint().y));
    EXPECT_EQ(zone->GetDraggedHandle(), CursorMoveEnd);
    EXPECT_EQ(zone->GetActiveHandle(), CursorMoveEnd);

    POINT off{2, 2};
    zone->ClientToScreen(&off);
    platform::gui::setCursorPos(off.x, off.y);
    // In the corner of the bar there is no handle to take, so the lock is refused.
    EXPECT_FALSE(zone->GetLockPosition(at));
}

} // namespace
