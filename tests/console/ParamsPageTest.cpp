/*
 * Checks how a parameters page picks its set of buttons, its checked button and the action it
 * sends as modes and states change. A test builds the page with params17(), fires the static
 * state-change signals through mode(), systemChange() or userMode(), and compares places, checks,
 * visibility and recorded parameters. Reading the recorder through sent() empties it, so a bare
 * sent() drops earlier actions before the step being measured. Tests that alter the shared params
 * call applyParams() before they build the page.
 */
#include "TouchPageRig.h"

#include "Reporting/CReportOverlay.h"
#include "commonui/IStateChangeConsumer.h"
#include "commonui/utilsOrvena.h"
#include "console/TouchButton.h"
#include "console/TouchPanelParams.h"
#include "studyreview/CStudyreviewWnd.h"

#include <gtest/gtest.h>

namespace {

// B mode's live set: RadioB is the first default; its frozen set: Gain.
constexpr const char* kParamsPage = R"(<Panel name="params" type="17" closeOnSelect="1">
  <Rect width="400" height="200"/><HideButton style="10"/>
  <Grid rows="2" columns="2" button_width="90" button_height="60"/>
  <Modes type="0" style="3">
    <Set name="B Mode">
      <Button name="RadioA"><Grid row="0" column="0"/></Button>
      <Button name="RadioB" check="1"><Grid row="0" column="1"/></Button>
      <Button name="Depth" check="1"><Grid row="1" column="0"/></Button>
      <Button name="btnPresetsTab"><Grid row="1" column="1"/></Button>
    </Set>
    <Set name="B Mode Freeze">
      <Button name="Gain" check="1" type="2"><Grid row="0" column="0"/></Button>
    </Set>
  </Modes>
</Panel>)";

// The window exists and is visible for as long as the object lives: it is created in the
// constructor and destroyed in the destructor.
class ReviewWindow : public CStudyreviewWnd {
public:
    ReviewWindow() { CreateEx(0, nullptr, L"review", WS_VISIBLE, CRect(0, 0, 32, 32), nullptr, 0); }
    ~ReviewWindow() override { DestroyWindow(); }
};

// A plain flag behind IsBusy(): changing it notifies nobody, so a page sees the new value when it
// next asks.
class Activity : public IConsoleActivity {
public:
    bool IsBusy() const override { return busy; }
    bool busy = false;
};

class ParamsPageTest : public TouchPageRig {
protected:
    CTouchPanelParams& params17()
    {
        // The local name page hides the member template within its own initialiser, so the call
        // has to go through this->.
        CTouchPanelParams& page = this->page<CTouchPanelParams>(kParamsPage);
        // The recorder needs a finished page, so whatever happens during construction is not part
        // of sent().
        recorder = std::make_unique<PageRecorder>(page);
        return page;
    }
    // The signals are static members, so no page is named here: a page reacts through its own
    // connection to them.
    static void mode(int value) { IImagingModeConsumer::m_onStateChangeSignal(imagingMode(value), false); }
    static void systemChange(int change, bool value = false)
    {
        ISystemStateConsumer::m_onStateChangeSignal(ESystemStateChange(change), value);
    }
    static void userMode(int value) { IUserModeConsumer::m_onStateChangeSignal(UserMode(value), eUserModeEntered); }
    // The Push1 parameters the page sent.
    std::vector<int> sent()
    {
        std::vector<int> params;
        // Returns what was recorded since the previous call, in order; a second call straight
        // after gives an empty list.
        for (const SentAction& action : recorder->takeActions())
            params.push_back(action.param);
        return params;
    }
    // The buttons that have a place on the page.
    std::vector<std::wstring> placed(const CTouchPanel& page) const
    {
        std::vector<std::wstring> names;
        for (const auto& b : page.GetButtons()) {
            CRect rect;
            b->GetWindowRect(&rect);
            // GetButtons() also returns buttons of sets that are not on screen; they are told
            // apart by a rectangle of zero width. Names come in the page's own order, which the
            // expected lists must follow.
            if (rect.Width() > 0)
                names.push_back(b->GetName().str());
        }
        return names;
    }

    std::unique_ptr<PageRecorder> recorder;
};

TEST_F(ParamsPageTest, ImagingModeShowsItsSetAndSendsItsDefaultButtonAlsoWhileHidden)
{
    CTouchPanelParams& page = params17();
    ASSERT_FALSE(page.IsVisible());
    // Mode 0 selects "B Mode". RadioB and Depth both carry check="1", but the first one in the set
    // wins, so Depth stays unchecked and one action, RadioB's 61, goes out although the page is
    // hidden.
    mode(0);
    EXPECT_EQ((std::vector<std::wstring>{L"RadioA", L"RadioB", L"Depth", L"btnPresetsTab"}), placed(page));
    EXPECT_TRUE(button(page, L"RadioB").GetCheck());
    EXPECT_FALSE(button(page, L"Depth").GetCheck());
    EXPECT_EQ(std::vector<int>{61}, sent());
}

TEST_F(ParamsPageTest, NameWithoutSetLeavesThePageEmpty)
{
    CTouchPanelParams& page = params17();
    mode(0);
    sent();
    // The page has sets for "B Mode" and its freeze variant only, so mode 1 finds none. The places
    // and the check left by mode 0 must both go.
    mode(1);
    EXPECT_TRUE(placed(page).empty());
    EXPECT_TRUE(sent().empty());
    for (const auto& b : page.GetButtons())
        EXPECT_FALSE(b->GetCheck()) << b->GetName().str();
}

TEST_F(ParamsPageTest, WithoutModeVariablesNothingIsCheckedOrSent)
{
    // The pointer is cleared before the page is built. The set is still laid out with its four
    // buttons; only the choice and sending of a default drop out.
    params.modeVariables = nullptr;
    applyParams();
    CTouchPanelParams& page = params17();
    mode(0);
    EXPECT_EQ(4u, placed(page).size());
    for (const auto& b : page.GetButtons())
        EXPECT_FALSE(b->GetCheck()) << b->GetName().str();
    EXPECT_TRUE(sent().empty());
}

TEST_F(ParamsPageTest, ProbeSelectionPicksThePresetsTabUntilChangeFour)
{
    CTouchPanelParams& page = params17();
    mode(0);
    sent();
    // Change 18 asks for the presets tab and change 4 withdraws the request. Over the two together
    // the tab is checked and its 71 is sent just once.
    systemChange(18);
    systemChange(4);
    EXPECT_TRUE(button(page, L"btnPresetsTab").GetCheck());
    EXPECT_FALSE(button(page, L"RadioB").GetCheck());
    EXPECT_EQ(std::vector<int>{71}, sent());
    EXPECT_FALSE(page.SelectsPresetsTab());
    // With the request withdrawn, the refresh by change 9 returns to the default RadioB and its
    // 61.
    systemChange(9);
    EXPECT_EQ(std::vector<int>{61}, sent());
}

TEST_F(ParamsPageTest, SetWithoutPresetsTabTakesItsDefaultAndKeepsTheFlag)
{
    CTouchPanelParams& page = params17();
    // Change 7 with true freezes the page, so mode 0 leads to the freeze set. That set has no
    // btnPresetsTab: the request from change 18 cannot be met, Gain is taken with its 11, and the
    // request stays open.
    systemChange(7, true);
    systemChange(18);
    sent();
    mode(0);
    EXPECT_TRUE(button(page, L"Gain").GetCheck());
    EXPECT_EQ(std::vector<int>{11}, sent());
    EXPECT_TRUE(page.SelectsPresetsTab());
    // Another refresh of the same set sends 11 again and still does not use up the request.
    systemChange(10);
    EXPECT_EQ(std::vector<int>{11}, sent());
    EXPECT_TRUE(page.SelectsPresetsTab());
}

TEST_F(ParamsPageTest, MeasurementsUserModeHidesThePageAndFreezesTheNextRefresh)
{
    CTouchPanelParams& page = params17();
    userMode(0);
    EXPECT_TRUE(page.IsVisible());
    sent();
    // User mode 1 hides the page and marks it frozen. The single 11 below covers this signal and
    // the following mode(0) together, so the set is not refreshed twice.
    userMode(1);
    EXPECT_FALSE(page.IsVisible());
    EXPECT_TRUE(page.IsFrozen());
    mode(0);
    EXPECT_EQ(std::vector<std::wstring>{L"Gain"}, placed(page));
    EXPECT_EQ(std::vector<int>{11}, sent());
    userMode(3);
    EXPECT_TRUE(page.IsVisible());
}

TEST_F(ParamsPageTest, BlockingChangesHideThePageAndGiveItBack)
{
    CTouchPanelParams& page = params17();
    for (int change : {8, 12, 13}) {
        // Each round starts from a visible page, otherwise the hiding checked below would prove
        // nothing.
        userMode(0);
        ASSERT_TRUE(page.IsVisible()) << change;
        systemChange(change, true);
        EXPECT_FALSE(page.IsVisible()) << change;
        systemChange(change, false);
        EXPECT_TRUE(page.IsVisible()) << change;
    }
    for (int phase : {1, 2}) {
        // Application change 3 hides the page in phase 1 and gives it back in phase 2; change 5 in
        // phase 1, sent after the loop, leaves it visible.
        IAppStateConsumer::m_onStateChangeSignal(EAppStateChange(3), StateChangeInfo{phase, nullptr});
        EXPECT_EQ(phase == 2, page.IsVisible()) << phase;
    }
    IAppStateConsumer::m_onStateChangeSignal(EAppStateChange(5), StateChangeInfo{1, nullptr});
    EXPECT_TRUE(page.IsVisible());
}

TEST_F(ParamsPageTest, ReviewBlocksThePageOnlyOnSomeConsoleTypes)
{
    ReviewWindow review;
    CReportOverlay report;
    report.m_closing = 1;
    params.reviewWnd = &review;
    params.reportOverlay = &report;
    applyParams();
    CTouchPanelParams& page = params17();
    const std::pair<EConsoleType, bool> blocks[] = {{eConsoleQuarro, false}, {eConsoleVelmora, true},
                                                    {eConsoleWQZ, true},     {eConsoleJXB, true},
                                                    {eConsoleStelvo, false}, {eConsoleTellun, true}};
    for (const auto& [type, blocked] : blocks) {
        utilsOrvena::SetConsoleType(type);
        // The user mode is sent anew for each console type so that the page decides its visibility
        // again under that type.
        userMode(0);
        EXPECT_EQ(!blocked, page.IsVisible()) << int(type);
    }
    // The last type of the table, eConsoleTellun, is still set and has just blocked the page, so
    // what shows it now is m_closing going to 0.
    report.m_closing = 0;
    userMode(0);
    EXPECT_TRUE(page.IsVisible());
}

TEST_F(ParamsPageTest, BusyHostKeepsThePageHidden)
{
    Activity activity;
    activity.busy = true;
    params.activity = &activity;
    applyParams();
    CTouchPanelParams& page = params17();
    userMode(3);
    EXPECT_FALSE(page.IsVisible());
    activity.busy = false;
    // The signal is repeated because clearing the flag tells the page nothing.
    userMode(3);
    EXPECT_TRUE(page.IsVisible());
}

TEST_F(ParamsPageTest, KnobAndPressesFollowTheSetOnScreen)
{
    CTouchPanelParams& page = params17();
    // Showing refreshes, and so does the mode.
    userMode(0);
    mode(0);
    EXPECT_EQ((std::vector<int>{61, 61}), sent());
    page.KnobChangeEvent(CTouchPanelParams::kKnobGroup, 1);
    EXPECT_EQ(std::vector<int>{63}, sent());
    // RadioB is the set's default, and pressing it still sends its 61.
    click(button(page, L"RadioB"));
    EXPECT_EQ(std::vector<int>{61}, sent());
    // The two radio buttons exclude each other: checking RadioA takes the check from RadioB.
    click(button(page, L"RadioA"));
    EXPECT_EQ(std::vector<int>{51}, sent());
    EXPECT_TRUE(button(page, L"RadioA").GetCheck());
    EXPECT_FALSE(button(page, L"RadioB").GetCheck());
    // Neither closing on select nor a close button of the base panel.
    EXPECT_TRUE(page.IsVisible());
    // The frozen set takes the knob: the live set keeps no check.
    systemChange(7, true);
    // Refreshes the page after change 7 has frozen it; the sent() below then drops the refresh's
    // own action, so that the 14 can only come from the knob.
    systemChange(9);
    sent();
    page.KnobChangeEvent(CTouchPanelParams::kKnobGroup, 0);
    EXPECT_EQ(std::vector<int>{14}, sent());
}

} // namespace
