/*
 * Drives CTouchButton from both sides: states and texts published through ActionState, and real
 * mouse events on its widget. The buttons are read from a layout file and made on CommandCounter,
 * a parent window that counts the WM_COMMAND messages it gets. Published states outlive a test,
 * since the channel keeps the last one for the whole program. Tests therefore publish the state
 * they start from, work from whatever they find, or set a state back at the end.
 */
#include "TouchPanelRig.h"

#include "actions/ActionState.h"
#include "console/ConsoleSounds.h"
#include "platform/ResourceModules.h"
#include "platform/SystemSounds.h"
#include "simulators/WaveOutMemorySink.h"

namespace {

// Counts the commands its buttons send it.
class CommandCounter : public CWnd {
public:
    explicit CommandCounter(CWnd& host)
    {
        CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 0);
    }
    int commands = 0;

protected:
    // Counts before passing the message on, so the default handling still takes place.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            ++commands;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TouchButtonTest : public TouchPanelRig {
protected:
    TouchButtonTest() { m_buttonFile.open(layoutFixture("../touch/buttons.xml").wstring(), false); }

    // A button of buttons.xml, made on the parent at rect.
    std::unique_ptr<CTouchButton> button(const wchar_t* name, CWnd* parent, const CRect& rect,
                                         bool create = true)
    {
        auto made = std::make_unique<CTouchButton>();
        // The definition has to be read before the window is made. Push is passed for each button,
        // yet the "Check" element comes out as a Check button, so the argument does not override
        // the type in the file.
        made->serialize(m_buttonFile.findElementByAttribute(L"Button", L"name", name), CRoundButton2::Push, 5);
        if (create) {
            EXPECT_TRUE(made->CreateButton(rect, parent));
        }
        return made;
    }
    // The tests use type 0 for texts, 1 for the check state, 2 for visibility and 3 for enabling.
    // The method has to match the button's name in the layout file.
    static ActionStateInfo key(int type, const wchar_t* method)
    {
        return ActionStateInfo(L"Test", ActionStateType(type), method);
    }
    // A text for the Gain button; every test publishes texts of its own,
    // as the channel keeps the last one for the whole program.
    static void gainText(const wchar_t* label, const wchar_t* value)
    {
        ActionState::Signal(key(0, L"Gain"), std::wstring(label), std::wstring(value));
    }

    // Built on the rig's host window, which exists by now because base classes are constructed
    // first.
    CommandCounter parent{host};

private:
    kvzXMLFile m_buttonFile;
};

} // namespace

TEST_F(TouchButtonTest, CheckStatesReachOnlyTheKindsThatHoldOne)
{
    auto push = button(L"Push", &parent, CRect(0, 0, 90, 60));
    auto check = button(L"Check", &parent, CRect(100, 0, 190, 60));
    ASSERT_EQ(push->GetType(), CRoundButton2::Push);
    ASSERT_EQ(check->GetType(), CRoundButton2::Check);
    GuiRecorder pushHeard(push->GetGUIControlSignal());
    // An earlier state may already have reached the button, so the test flips whatever it finds
    // instead of assuming unchecked.
    const bool wasChecked = check->GetCheck();
    ActionState::Signal(key(1, L"Push"), 1);
    ActionState::Signal(key(1, L"Check"), wasChecked ? 0 : 1);
    // A push button holds no check state: the signal neither sets its flag nor reaches its
    // listeners.
    EXPECT_FALSE(push->GetCheck());
    EXPECT_TRUE(pushHeard.calls.empty());
    // No panel follows the check button: its flag changes all the same.
    EXPECT_EQ(check->GetCheck(), !wasChecked);

    // The recorder is attached only now, so it hears just the second change, the one back to the
    // starting state.
    GuiRecorder checkHeard(check->GetGUIControlSignal());
    ActionState::Signal(key(1, L"Check"), wasChecked ? 1 : 0);
    EXPECT_EQ(checkHeard.calls, (std::vector<GuiRecorder::Call>{{L"Check", wasChecked ? 1 : 0, true}}));
    ActionState::Signal(key(1, L"Push"), 0);
}

TEST_F(TouchButtonTest, HiddenInEditModeOnlyOnceEditModeEnds)
{
    auto gain = button(L"Gain", &parent, CRect(0, 0, 90, 60));
    ActionState::Signal(key(2, L"Gain"), 1);
    ASSERT_TRUE(gain->IsButtonVisible());
    gain->EnableEditMode(true);
    ActionState::Signal(key(2, L"Gain"), 0);
    // In edit mode a hidden button must stay reachable. The wish to hide is kept in the button's
    // info and applied when edit mode ends.
    EXPECT_TRUE(gain->IsButtonVisible());
    EXPECT_EQ(gain->GetInfo().visible, 0);
    gain->EnableEditMode(false);
    EXPECT_FALSE(gain->IsButtonVisible());
    // Also leaves the channel at visible for later tests that make a Gain button.
    ActionState::Signal(key(2, L"Gain"), 1);
    EXPECT_TRUE(gain->IsButtonVisible());
}

TEST_F(TouchButtonTest, ConsoleModelsWithTheirOwnLookTakeTheirStyleFirst)
{
    struct Case {
        EConsoleType console;
        int style;
        const wchar_t* loaded;
    };
    // Style 5 has a variant of its own for two of the consoles and falls back to the plain "Five"
    // on the others. Style 6 has none, so even eConsoleWQZ gets the plain one.
    const Case cases[] = {
        {eConsoleWQZ, 5, L"FiveOnWqz"}, {eConsoleVelmora, 5, L"FiveOnWqz"}, {eConsoleWQZ, 6, L"Six"},
        {eConsoleQuarro, 5, L"Five"},   {eConsoleStelvo, 5, L"Five"},
    };
    auto gain = button(L"Gain", &parent, CRect(0, 0, 90, 60));
    for (const Case& c : cases) {
        // The console type is set before the style because SetStyle chooses the variant by the
        // type in force at that moment.
        utilsOrvena::SetConsoleType(c.console);
        gain->SetStyle(c.style);
        EXPECT_EQ(gain->GetButtonStyle()->name, c.loaded) << c.console << " " << c.style;
    }
    // An unknown style keeps the one loaded.
    gain->SetStyle(77);
    EXPECT_EQ(gain->GetButtonStyle()->name, L"Five");
}

TEST_F(TouchButtonTest, TextsShowLabelAndValueOnTheirOwnLinesWhenTheyFit)
{
    auto gain = button(L"Gain", &parent, CRect(0, 0, 200, 100));
    gainText(L"Gain", L"50");
    EXPECT_EQ(gain->GetWindowText(), L"Gain\n50");
    gainText(L"Line\n one", L"");
    EXPECT_EQ(gain->GetWindowText(), L"Line\none");
    // A space next to a line break is dropped, whether it stands after the break as above or
    // before it as here. An empty value adds no line, while "7" adds a third.
    gainText(L"Line \ntwo", L"7");
    EXPECT_EQ(gain->GetWindowText(), L"Line\ntwo\n7");
}

TEST_F(TouchButtonTest, TextsThatDoNotFitAreJoinedAndCutWithAnEllipsis)
{
    auto gain = button(L"Gain", &parent, CRect(0, 0, 100, 40));
    // On their own lines they take four; joined, three fit.
    gainText(L"alpha beta gamma delta", L"epsilon zeta eta theta");
    EXPECT_EQ(gain->GetWindowText(), L"alpha beta gamma\ndelta epsilon zeta\neta theta");
    // Too long even when joined: the text is cut from the end, so the first word survives and
    // "lambda" does not.
    gainText(L"alpha beta gamma delta", L"epsilon zeta eta theta iota kappa lambda mu nu");
    const std::wstring cut = gain->GetWindowText();
    EXPECT_EQ(cut.substr(0, 5), L"alpha");
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), L"...");
    EXPECT_EQ(cut.find(L"lambda"), std::wstring::npos);

    // A lower-case letter then an upper-case one: that letter stays visible.
    gainText(L"abcdefghijklmnopqrstuvwxyzaB", L"");
    const std::wstring upper = gain->GetWindowText();
    ASSERT_GE(upper.size(), 4u);
    // The last letter takes the place of one dot, so the ending is still three characters long.
    EXPECT_EQ(upper.substr(upper.size() - 3), L"..B");
    EXPECT_EQ(upper.substr(0, 3), L"abc");

    // Too narrow for even one letter: the ellipsis alone.
    auto narrow = button(L"Gain", &parent, CRect(0, 50, 12, 90));
    gainText(L"Narrow", L"");
    EXPECT_EQ(narrow->GetWindowText(), L"...");
}

TEST_F(TouchButtonTest, ATextPublishedBeforeTheWindowExistsShowsOnceItIsMade)
{
    // No window is made here, so the text has to be kept by the button object until CreateButton
    // runs.
    auto gain = button(L"Gain", &parent, CRect(), false);
    gainText(L"Early", L"1");
    EXPECT_TRUE(gain->CreateButton(CRect(0, 0, 200, 100), &parent));
    EXPECT_EQ(gain->GetWindowText(), L"Early\n1");
}

TEST_F(TouchButtonTest, PressAndReleaseClickButEditModeOnlyNotifiesOnPress)
{
    WaveOutMemorySink sink{false};
    platform::setWaveOutBackend(&sink);
    std::string press;
    std::string release;
    ASSERT_TRUE(platform::resources::loadData(GetConsoleModule(), L"WAVE", kConsolePressClick, press));
    ASSERT_TRUE(platform::resources::loadData(GetConsoleModule(), L"WAVE", kConsoleReleaseClick, release));
    // The clips are told apart only by their length, so equal sizes would make the checks below
    // meaningless.
    ASSERT_NE(press.size(), release.size());
    auto gain = button(L"Gain", &parent, CRect(0, 0, 90, 60));
    const QPoint centre = gain->widget()->rect().center();

    QTest::mousePress(gain->widget(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_NE(sink.device(), nullptr);
    // Playing to the end before the release keeps the two sounds apart. The 44 bytes subtracted
    // are the WAV header, which is not played.
    sink.device()->playAll();
    EXPECT_EQ(sink.device()->bytesPlayed(), press.size() - 44);
    QTest::mouseRelease(gain->widget(), Qt::LeftButton, Qt::NoModifier, centre);
    sink.device()->playAll();
    // Only the release clip's length is expected, not the sum, so the count has to start over with
    // each sound.
    EXPECT_EQ(sink.device()->bytesPlayed(), release.size() - 44);
    EXPECT_EQ(parent.commands, 1);
    // Stops the playback before its backend is taken away. The backend is a plain pointer to a
    // local object and must be cleared before that object goes.
    platform::PlaySound(nullptr, 0);
    platform::setWaveOutBackend(nullptr);

    WaveOutMemorySink silent{false};
    platform::setWaveOutBackend(&silent);
    gain->EnableEditMode(true);
    // In edit mode the command is sent on the press, raising the count from 1 to 2; the release
    // adds none, and no sound device is opened.
    QTest::mousePress(gain->widget(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(parent.commands, 2);
    QTest::mouseRelease(gain->widget(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(parent.commands, 2);
    EXPECT_EQ(silent.device(), nullptr);
    platform::setWaveOutBackend(nullptr);
}

TEST_F(TouchButtonTest, ADisabledButtonHandsOutNoAction)
{
    auto gain = button(L"Gain", &parent, CRect(0, 0, 90, 60));
    ActionState::Signal(key(3, L"Gain"), 1);
    ActionInfo info;
    gain->GetPush1(info);
    EXPECT_EQ(info.actionParam, 11);
    ActionState::Signal(key(3, L"Gain"), 0);
    // The four getters are checked in one loop because disabling must withhold each action, not
    // just the first push.
    for (auto get : {&CTouchButton::GetPush1, &CTouchButton::GetPush2, &CTouchButton::GetIncrement,
                     &CTouchButton::GetDecrement}) {
        ActionInfo none;
        ((*gain).*get)(none);
        EXPECT_EQ(none.actionType, ActionType(-1));
        EXPECT_EQ(none.action, -1);
    }
    // The entries themselves stay.
    EXPECT_EQ(gain->GetPush1().actionParam, 11);
    // Enables the button again, since the channel would otherwise hand the disabled state to later
    // Gain buttons.
    ActionState::Signal(key(3, L"Gain"), 1);
}
