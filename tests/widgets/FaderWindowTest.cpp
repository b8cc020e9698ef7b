/*
 * Steps CFaderWnd's fades by hand: each test starts a fade, finds its popup among the top-level
 * windows and sends it WM_TIMER messages, so the number of ticks can be counted without waiting.
 * The target's visibility and the popup's pixels are checked between ticks. popup() recognises the
 * window by class name alone, so a popup left behind would mislead the next test, and FadeRig
 * destroys leftovers when it goes. The last two tests use FocusRig to check that windows which
 * refuse activation hand the focus back.
 */
#include "platformgui/QtTestApp.h"
#include "sysutil/LogLineCapture.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDialog.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/InputMessages.h"
#include "widgets/CFaderWnd.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A black window that the fades lie over.
class BlackWindow : public CWnd {
protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(client, RGB(0, 0, 0));
    }
};

// The fader's popup: the one top-level window of the class "STATIC".
CWnd* popup()
{
    // Not every Qt widget need belong to a CWnd, hence the null check before the class name is
    // read.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (CWnd* window = CWnd::FromWidget(widget); window && window->GetClassName() == L"STATIC")
            return window;
    return nullptr;
}

// Holds the window to fade, with a client area of 40 by 30. The destructor's body runs before the
// target member is destroyed, so leftover popups go first.
struct FadeRig {
    BlackWindow target;

    explicit FadeRig(bool visible = true)
    {
        qtTestApp();
        target.CreateEx(0, nullptr, L"", visible ? WS_VISIBLE : 0, CRect(20, 20, 60, 50), nullptr, 0);
        target.Invalidate();
        // grab() renders the widget at once, so the black is painted before a test starts its
        // fade.
        target.widget()->grab();
    }
    ~FadeRig()
    {
        while (CWnd* left = popup())
            left->DestroyWindow();
    }
    // Timer ticks until the popup goes; -1 when it outlives limit ticks.
    static int ticksToEnd(std::uintptr_t id, int limit = 300)
    {
        for (int tick = 1; tick <= limit; ++tick) {
            // Looked up afresh on each round, because the tick before may have destroyed the
            // window. The -1 below therefore also covers a fade that has no popup at all.
            CWnd* window = popup();
            if (!window)
                return -1;
            window->SendMessage(WM_TIMER, id, 0);
            if (!popup())
                return tick;
        }
        return -1;
    }
};

QRgb shown(CWnd* window)
{
    return window->widget()->grab().toImage().pixel(5, 5);
}

} // namespace

TEST(Fader, StepFollowsDurationAndAlpha)
{
    struct Case {
        UINT duration;
        BYTE alpha;
        BYTE step;
    };
    // The expected steps fit alpha * 10 / duration rounded down: 255 * 10 / 100 is 25 and 40 * 10
    // / 20 is 20. For the 1000 and 500 fades this would be 2 and 4, and the step is 5 instead.
    // Durations of 0 and 10 give 10.
    for (const Case c : {Case{0, 255, 10}, Case{10, 255, 10}, Case{1000, 255, 5}, Case{500, 200, 5},
                         Case{100, 255, 25}, Case{20, 40, 20}})
        EXPECT_EQ(CFaderWnd::StepFor(c.duration, c.alpha), c.step) << c.duration << " " << int(c.alpha);
}

TEST(Fader, LayeredFadeDissolvesTheWindowsPictureIn51Ticks)
{
    FadeRig rig;
    CFaderWnd::Fade(&rig.target, 1000, 255, false, 0, 0);
    CWnd* window = popup();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->GetExStyle() & WS_EX_NOACTIVATE);
    EXPECT_EQ(window->TimerElapse(CFaderWnd::kLayeredTimer), 10u);
    // With the hide argument false the target stays visible beneath the fading popup.
    EXPECT_TRUE(rig.target.IsWindowVisible());
    EXPECT_EQ(shown(window), qRgb(0, 0, 0));
    window->SendMessage(WM_TIMER, CFaderWnd::kLayeredTimer, 0);
    // The black picture at 250 of 255 over the popup's own background.
    EXPECT_NE(shown(window), qRgb(0, 0, 0));
    // After one step of 5 the background contributes at most 255 * 5 / 255 = 5, so 16 leaves room
    // for rounding.
    EXPECT_LT(qRed(shown(window)), 16);
    // One tick was already sent above, so the fade takes 52 in all: 51 steps of 5 use up 255, and
    // one more tick removes the popup.
    EXPECT_EQ(FadeRig::ticksToEnd(CFaderWnd::kLayeredTimer), 51);
}

TEST(Fader, HiddenTargetFadesAway)
{
    FadeRig rig;
    CFaderWnd::Fade(&rig.target, 500, 200, true, 0, 0);
    // The target is hidden before the first tick, and only the popup carries the fade from there.
    EXPECT_FALSE(rig.target.IsWindowVisible());
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->TimerElapse(CFaderWnd::kLayeredHideTimer), 10u);
    // Alpha 200 in steps of 5 takes 40 ticks to reach zero, and the 41st removes the popup.
    EXPECT_EQ(FadeRig::ticksToEnd(CFaderWnd::kLayeredHideTimer), 41);
}

TEST(Fader, BitmapFadeInShowsTheTargetOnlyAtTheEnd)
{
    FadeRig rig(false);
    CBitmap picture;
    // Opaque red in the target's own size, so the sampled pixel (5, 5) lies inside the picture.
    std::vector<std::uint32_t> red(40 * 30, 0xFFFF0000u);
    picture.CreateBitmap(40, 30, 1, 32, red.data());
    CFaderWnd::Fade(&rig.target, &picture, 100, 255, false, 0, 0);
    CWnd* window = popup();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(rig.target.IsWindowVisible());
    window->SendMessage(WM_TIMER, CFaderWnd::kFadeInTimer, 0);
    {
        // The back buffer is shared, so it is read under its mutex. The block releases the lock
        // before the next tick is sent.
        std::lock_guard lock(window->bufferMutex());
        const QRgb first = window->backBuffer().pixel(5, 5);
        // The first step has alpha 25, which leaves 25 of the red's 255.
        EXPECT_EQ(qRed(first), 255 * 25 / 255);
        EXPECT_EQ(qGreen(first), 0);
    }
    // Ten steps reach 250, and the eleventh would reach 275 but stops at 255, so the picture is
    // now fully shown.
    for (int tick = 2; tick <= 11; ++tick)
        window->SendMessage(WM_TIMER, CFaderWnd::kFadeInTimer, 0);
    {
        std::lock_guard lock(window->bufferMutex());
        EXPECT_EQ(qRed(window->backBuffer().pixel(5, 5)), 255);
    }
    EXPECT_FALSE(rig.target.IsWindowVisible());
    // The twelfth tick swaps the popup for the target. Until then the target must stay hidden.
    window->SendMessage(WM_TIMER, CFaderWnd::kFadeInTimer, 0);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(rig.target.IsWindowVisible());
}

TEST(Fader, CloseActionsActAtOnce)
{
    {
        FadeRig rig;
        CFaderWnd::Fade(&rig.target, 100, 255, false, 1, 0);
        // Action 1 destroys the target as soon as the fade starts, so the popup has to run on
        // without it.
        EXPECT_EQ(rig.target.GetSafeHwnd(), nullptr);
        // Steps of 25 bring 255 down to 5 in ten ticks. The rest is smaller than a step, and the
        // eleventh tick ends the fade.
        EXPECT_EQ(FadeRig::ticksToEnd(CFaderWnd::kLayeredTimer), 11);
    }
    {
        qtTestApp();
        CDialog dialog;
        DialogTemplate layout;
        layout.cx = 60;
        layout.cy = 30;
        layout.style = WS_POPUP | WS_VISIBLE;
        ASSERT_TRUE(dialog.CreateIndirect(layout, nullptr));
        ASSERT_TRUE(dialog.IsWindowVisible());
        CBitmap picture;
        // No pixels are supplied, since only the dialog's visibility and the tick count are
        // checked.
        picture.CreateBitmap(4, 4, 1, 32, nullptr);
        CFaderWnd::Fade(&dialog, &picture, 100, 255, true, 2, IDOK);
        EXPECT_FALSE(dialog.IsWindowVisible());
        ASSERT_NE(popup(), nullptr);
        // No FadeRig cleans up in this block, so running the fade to its end is also what removes
        // the popup.
        EXPECT_EQ(FadeRig::ticksToEnd(CFaderWnd::kFadeOutTimer), 11);
    }
}

TEST(Fader, AlphaZeroLeavesNoPopup)
{
    FadeRig rig;
    // Nothing would be visible at alpha 0, so the change to the target is made straight away:
    // hidden here, shown again by the bitmap call below.
    CFaderWnd::Fade(&rig.target, 100, 0, true, 0, 0);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_FALSE(rig.target.IsWindowVisible());
    CBitmap picture;
    picture.CreateBitmap(40, 30, 1, 32, nullptr);
    CFaderWnd::Fade(&rig.target, &picture, 100, 0, false, 0, 0);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(rig.target.IsWindowVisible());
}

namespace {

struct FocusRig {
    CWnd parent;
    CEdit first;
    CEdit second;

    FocusRig()
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0);
        first.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &parent, 1);
        second.Create(WS_CHILD | WS_VISIBLE, CRect(0, 40, 80, 60), &parent, 2);
        // Qt gives the keyboard focus only within the active window, so the parent is activated
        // before the first edit takes it.
        QApplication::setActiveWindow(parent.widget());
        first.SetFocus();
    }
};

class NonActivatable : public INonActivatableWnd<CWnd> {};

} // namespace

TEST(Fader, FocusSentToTheFaderGoesBack)
{
    FadeRig fade;
    FocusRig rig;
    CFaderWnd::Fade(&fade.target, 100, 255, false, 0, 0);
    CWnd* window = popup();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(CWnd::GetFocus(), &rig.first);
    window->SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &rig.first);
    // The WPARAM of WM_SETFOCUS names the window that lost the focus. Naming the second edit while
    // the first has the focus shows that the fader follows the message.
    window->SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(rig.second.GetSafeHwnd()), 0);
    EXPECT_EQ(CWnd::GetFocus(), &rig.second);
}

TEST(NonActivatableWindow, WarnsAndKeepsTheFocusWhereItWas)
{
    FocusRig rig;
    NonActivatable window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(100, 0, 150, 50), &rig.parent, 3));
    EXPECT_TRUE(window.GetExStyle() & WS_EX_NOACTIVATE);
    const auto lines = LogLineCapture::during([&] {
        window.SetFocus();
        window.SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(rig.first.GetSafeHwnd()), 0);
        window.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    });
    // Three attempts were made, yet the focus has not moved, and they log just two warnings: one
    // for focus and one for activation.
    EXPECT_EQ(CWnd::GetFocus(), &rig.first);
    const auto focus = linesWith(lines, L"An external window (");
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_EQ(linesWith(lines, L"is receiving focus.").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"is getting activated.").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"LOG_WARN|widgets/inonactivatablewnd.h").size(), 2u);
    EXPECT_EQ(linesWith(lines, L"NonActivatable").size(), 2u);
}
