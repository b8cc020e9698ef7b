/*
 * Drives touch panels of the console through their input paths and compares the action numbers
 * they send and the show or check signals they emit. Panels and buttons come by name from the rig;
 * input goes in as clicks, window messages, knob events or GUI links, while an ActionRecorder or
 * GuiRecorder listens. take() hands over the numbers collected since the last take(), so the steps
 * of a test build on one another and their order matters. A panel's visible flag changes at once,
 * but its window follows when the Qt event loop runs, which is why some tests wait with
 * runQtUntil.
 */
#include "TouchPanelRig.h"

#include "platform/gui/InputMessages.h"

#include <typeinfo>
#include "variables/CAssignedVariableCollection.h"

namespace {

// A panel that counts how often it reads its variables.
class ReadingPanel : public CTouchPanel {
public:
    // The panel's own variable of the fixture.
    const CVariableBase* own() const { return m_assignedVariables ? m_assignedVariables->ReadInt("own") : nullptr; }
    int reads = 0;

protected:
    // Replaces the base version without calling it, so a call raises the counter and takes no
    // value from a variable.
    void GetVariables() override { ++reads; }
};

// The two senders below go around the mouse handling that click() exercises, so a test can pick
// the wheel delta or the click code itself.
class PanelCommandsTest : public TouchPanelRig {
protected:
    // Shown, with its buttons on screen.
    CTouchPanel& shown(const wchar_t* name)
    {
        CTouchPanel& p = panel(name);
        p.Show(1, false, nullptr, true);
        // A fatal ASSERT needs a void function, and this one returns the panel. A window that does
        // not appear is recorded as a failure and the test goes on.
        EXPECT_TRUE(runQtUntil([&] { return p.IsWindowVisible(); }));
        return p;
    }
    static void wheel(CTouchButton& button, short delta)
    {
        CRect screen;
        button.GetWindowRect(&screen);
        // The delta belongs in the high word. Going through unsigned short keeps a negative delta
        // from filling the bits above it: -120 becomes 0xFF88 and then 0xFF880000, which reads
        // back as -120.
        const WPARAM wParam = static_cast<WPARAM>(static_cast<unsigned short>(delta)) << 16;
        // WM_MOUSEWHEEL carries screen coordinates, unlike WM_MOUSEMOVE, hence the window
        // rectangle and not the client one.
        button.SendMessage(WM_MOUSEWHEEL, wParam, MAKELPARAM(screen.CenterPoint().x, screen.CenterPoint().y));
    }
    // Sends what a button control sends its parent: the click code in wParam and the button's
    // handle in lParam, which tells the panel who sent it. SendMessage returns after the panel has
    // handled the message, so a recorder can be read on the next line.
    static LRESULT command(CTouchPanel& panel, CTouchButton& button, WPARAM click)
    {
        return panel.SendMessage(WM_COMMAND, click, reinterpret_cast<LPARAM>(button.GetSafeHwnd()));
    }
};

} // namespace

TEST_F(PanelCommandsTest, ARadioButtonTakesTheCheckOfItsGroupAndTheKnobAddressesIt)
{
    CTouchPanel& radios = shown(L"radios");
    ActionRecorder sent(radios);
    CTouchButton& a = button(radios, L"RadioA");
    CTouchButton& b = button(radios, L"RadioB");
    EXPECT_EQ(a.GetRadioGroup(), 2);
    EXPECT_EQ(button(radios, L"Depth").GetRadioGroup(), 3);
    ASSERT_TRUE(a.GetCheck());
    // Connected after the panel is shown, so the recorder hears just the uncheck that the click on
    // RadioB causes.
    GuiRecorder aHeard(a.GetGUIControlSignal());

    click(b);
    EXPECT_FALSE(a.GetCheck());
    EXPECT_TRUE(b.GetCheck());
    EXPECT_TRUE(sent.take().empty());
    EXPECT_EQ(aHeard.calls, (std::vector<GuiRecorder::Call>{{L"RadioA", 0, false}}));

    // The first argument is the group, the second the direction. RadioB now holds the check of
    // group 2, so 1 sends its 63 and 0 its 64; group 7 adds nothing.
    radios.KnobChangeEvent(2, 1);
    radios.KnobChangeEvent(2, 0);
    radios.KnobChangeEvent(7, 1);
    EXPECT_EQ(sent.take(), (std::vector<int>{63, 64}));
    // A hidden panel takes no knob.
    radios.Show(0, false, nullptr, true);
    radios.KnobChangeEvent(2, 1);
    EXPECT_TRUE(sent.take().empty());
}

TEST_F(PanelCommandsTest, ARadioPushButtonSendsBothPushesAndLeavesItsOwnCheck)
{
    CTouchPanel& radios = shown(L"radios");
    ActionRecorder sent(radios);
    CTouchButton& a = button(radios, L"RadioA");
    CTouchButton& radioPush = button(radios, L"RadioPush");
    ASSERT_TRUE(a.GetCheck());
    command(radios, radioPush, CRoundButton2::Click);
    EXPECT_EQ(sent.take(), (std::vector<int>{81, 82}));
    EXPECT_FALSE(a.GetCheck());
    EXPECT_FALSE(radioPush.GetCheck());
    // A check button sends Push1 only when it has no Push2; a radio button
    // nothing.
    command(radios, button(radios, L"Check"), CRoundButton2::Click);
    command(radios, button(radios, L"Depth"), CRoundButton2::Click);
    EXPECT_EQ(sent.take(), (std::vector<int>{31}));
}

TEST_F(PanelCommandsTest, ARockerSendsByTheThirdTouched)
{
    CTouchPanel& radios = shown(L"radios");
    ActionRecorder sent(radios);
    CTouchButton& rocker = button(radios, L"Rocker");
    // For a height of 90 the clicks land at 15, 75 and 45, the middle of the upper, lower and
    // centre third. They are taken from the widget's real size, so the test does not depend on the
    // pixel size in the layout.
    const int height = rocker.widget()->height();
    const int x = rocker.widget()->width() / 2;
    // The press steps at once; a press that stepped is no click.
    click(rocker, QPoint(x, height / 6));
    EXPECT_EQ(sent.take(), (std::vector<int>{73}));
    click(rocker, QPoint(x, height - height / 6));
    EXPECT_EQ(sent.take(), (std::vector<int>{74}));
    click(rocker, QPoint(x, height / 2));
    EXPECT_EQ(sent.take(), (std::vector<int>{71}));
    // A bare command with click code 3 carries no touch position and sends nothing for a rocker.
    command(radios, rocker, 3);
    EXPECT_TRUE(sent.take().empty());
}

TEST_F(PanelCommandsTest, AKnobPushReachesEveryCheckedButtonOfItsGroupATurnOnlyTheFirst)
{
    CTouchPanel& knobs = shown(L"knobs");
    ActionRecorder sent(knobs);
    knobs.KnobPushEvent(4);
    EXPECT_EQ(sent.take(), (std::vector<int>{11, 21}));
    knobs.KnobChangeEvent(4, 1);
    EXPECT_EQ(sent.take(), (std::vector<int>{13}));
    // A hidden button no longer counts as the first of its group: with Gain gone, the same turn
    // sends 23 instead of 13.
    button(knobs, L"Gain").SetVisible(0);
    knobs.KnobChangeEvent(4, 1);
    EXPECT_EQ(sent.take(), (std::vector<int>{23}));
}

TEST_F(PanelCommandsTest, TheWheelTurnsOnlyRadioButtons)
{
    CTouchPanel& radios = shown(L"radios");
    ActionRecorder sent(radios);
    wheel(button(radios, L"Check"), 120);
    EXPECT_TRUE(sent.take().empty());
    // The wheel addresses the button it is sent to, with no click on RadioB before it. A positive
    // delta acts like knob value 1 and a negative one like 0, giving 63 and 64.
    wheel(button(radios, L"RadioB"), 120);
    wheel(button(radios, L"RadioB"), -120);
    EXPECT_EQ(sent.take(), (std::vector<int>{63, 64}));
}

TEST_F(PanelCommandsTest, GuiLinksShowHideAndToggle)
{
    CTouchOverlay::getInstance();
    CTouchPanel& follower = panel(L"follower");
    GuiRecorder heard(follower.GetGUIControlSignal());
    follower.Show(1, false, nullptr, true);
    // Drops what the first Show emitted, so the list compared below holds just what the links
    // cause.
    heard.calls.clear();
    follower.OnGUIControl(CString(L"leader"), 1, true);
    EXPECT_TRUE(follower.IsVisible());
    follower.OnGUIControl(CString(L"leader"), 0, false);
    EXPECT_FALSE(follower.IsVisible());
    // The leader's 1 found the panel visible already and emitted nothing; the hiding is the one
    // change reported.
    EXPECT_EQ(heard.calls, (std::vector<GuiRecorder::Call>{{L"follower", 0, false}}));

    // The flag is false by now, but the window goes later. The toggle is tried once both agree.
    ASSERT_TRUE(runQtUntil([&] { return !follower.IsWindowVisible(); }));
    follower.OnGUIControl(CString(L"toggler"), 0, false);
    EXPECT_TRUE(follower.IsVisible());
    ASSERT_TRUE(runQtUntil([&] { return follower.IsWindowVisible(); }));
    // Same arguments as the toggle before, opposite result: this link goes by the panel's state,
    // not by the value passed.
    follower.OnGUIControl(CString(L"toggler"), 0, false);
    EXPECT_FALSE(follower.IsVisible());
    follower.OnGUIControl(CString(L"stranger"), 0, false);
    EXPECT_FALSE(follower.IsVisible());
}

TEST_F(PanelCommandsTest, LinksChainFromPanelToPanelWithoutLooping)
{
    CTouchOverlay::getInstance();
    CTouchPanel& leader = panel(L"leader");
    CTouchPanel& follower = panel(L"follower");
    CTouchPanel& third = panel(L"third");
    // The panels are made first and linked afterwards, because each assignment is handed m_panels
    // and can connect only to panels already in it.
    for (CTouchPanel* p : {&leader, &follower, &third})
        p->AssignGUIControl(m_panels);
    // leader shows third, third shows follower, follower shows leader.
    leader.Show(1, false, nullptr, true);
    // The ring closes at leader, which is visible already. If showing a visible panel reported
    // again, the calls would go round without end, so the return from Show is part of what is
    // tested.
    EXPECT_TRUE(third.IsVisible());
    EXPECT_TRUE(follower.IsVisible());
    EXPECT_TRUE(leader.IsVisible());
}

TEST_F(PanelCommandsTest, ALinkedRadioPushButtonSetsItsPanelAtOnceAndOnEveryRelease)
{
    CTouchPanel& still = shown(L"static");
    CTouchPanel& follower = panel(L"pushFollower");
    CTouchButton& radioPush = button(still, L"RadioPush");
    // Checked before the links exist, so this change cannot reach the follower. The follower shows
    // because AssignGUIControl passes on the present check.
    radioPush.SetCheck(true);
    still.AssignGUIControl(m_panels);
    EXPECT_TRUE(follower.IsVisible());
    // The release unchecks it; the panel hears of it, showWhenChecked does
    // nothing on 0, and a second press checks it again.
    follower.Show(0, false, nullptr, true);
    click(radioPush);
    EXPECT_FALSE(radioPush.GetCheck());
    EXPECT_FALSE(follower.IsVisible());
    click(radioPush);
    EXPECT_TRUE(radioPush.GetCheck());
    EXPECT_TRUE(follower.IsVisible());
}

TEST_F(PanelCommandsTest, TheConsoleMakesPlainPanelsAsTypeOne)
{
    const auto made = CConsole::CreateTouchPanel(1);
    ASSERT_NE(made, nullptr);
    // typeid on a reference to a polymorphic object gives its real type, so a class derived from
    // CTouchPanel would fail here.
    const CTouchPanel& plain = *made;
    EXPECT_EQ(typeid(plain), typeid(CTouchPanel));
    EXPECT_EQ(made->GetSafeHwnd(), nullptr);
}

TEST_F(PanelCommandsTest, CloseOnSelectAndTheCloseButtonHideThePanel)
{
    CTouchPanel& selecting = shown(L"selecting");
    ActionRecorder sent(selecting);
    // The action must still go out although the same click hides the panel.
    click(button(selecting, L"Push"));
    EXPECT_EQ(sent.take(), (std::vector<int>{41}));
    EXPECT_FALSE(selecting.IsVisible());

    CTouchPanel& closable = shown(L"closable");
    click(*closable.GetCloseButton());
    EXPECT_FALSE(closable.IsVisible());
}

TEST_F(PanelCommandsTest, StaticRadioPushButtonsGetTheirCheckBackWithTheLayout)
{
    CTouchPanel& still = panel(L"static");
    CTouchButton& radioPush = button(still, L"RadioPush");
    radioPush.SetCheck(true);
    // Hiding the layout stores the button's check. The SetCheck(false) after it is a change made
    // in between, which showing the layout again overrides.
    still.LayoutShown(0);
    radioPush.SetCheck(false);
    GuiRecorder heard(radioPush.GetGUIControlSignal());
    still.LayoutShown(1);
    EXPECT_TRUE(radioPush.GetCheck());
    EXPECT_EQ(heard.calls, (std::vector<GuiRecorder::Call>{{L"RadioPush", 1, true}}));
    // The check is back already, so a repeated show must not signal again.
    still.LayoutShown(1);
    EXPECT_EQ(heard.calls.size(), 1u);
}

TEST_F(PanelCommandsTest, ARoundOfUpdatesReadsEachPanelOnce)
{
    auto& first = panel<ReadingPanel>(L"assigned");
    auto& second = panel<ReadingPanel>(L"assigned");
    auto& unassigned = panel<ReadingPanel>(L"plate");
    // Creating the panel has read once, so the counts of the assigned panels start from 1 and that
    // of the unassigned one from 0.
    EXPECT_EQ(first.reads, 1);
    // The set carries the round: a panel that reads enters it, and one already in it is skipped.
    // first is asked three times, yet goes from 1 to 2; unassigned neither reads nor enters, which
    // leaves 2 entries.
    std::set<const CTouchPanel*> updated;
    for (CTouchPanel* p : {static_cast<CTouchPanel*>(&first), static_cast<CTouchPanel*>(&second),
                           static_cast<CTouchPanel*>(&unassigned), static_cast<CTouchPanel*>(&first)})
        p->UpdateAll(updated);
    first.UpdateIfAssigned(first.own(), updated);
    EXPECT_EQ(first.reads, 2);
    EXPECT_EQ(second.reads, 2);
    EXPECT_EQ(unassigned.reads, 0);
    EXPECT_EQ(updated.size(), 2u);
    // A new round: only the panel the variable belongs to reads.
    ASSERT_NE(first.own(), nullptr);
    std::set<const CTouchPanel*> fresh;
    // second uses the same layout, but its variable is a different object, so it does not read.
    // The set stops the repeat of first, giving 3 reads and one entry.
    for (ReadingPanel* p : {&first, &second, &unassigned, &first})
        p->UpdateIfAssigned(first.own(), fresh);
    EXPECT_EQ(first.reads, 3);
    EXPECT_EQ(second.reads, 2);
    EXPECT_EQ(fresh.size(), 1u);
}
