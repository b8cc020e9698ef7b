/*
 * Checks how the action repository, a single shared instance, turns an XML file of buttons into
 * records that are looked up by name. A test writes factory or user files through the suite
 * folders and then asks for a button; the first request after a destroy loads the file. Later
 * requests answer from what was loaded, even if that was nothing. Load failures are checked
 * through captured log lines.
 */
#include "commonui/ActionRepository.h"

#include "ProtocolSuiteFolders.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kFile = "ButtonActions.xml";
constexpr const wchar_t* kLoadError = L"Could not load actions from file";

class ButtonActions : public ::testing::Test {
protected:
    // Destroyed on both sides of a test: before it, so that an instance loaded elsewhere in the
    // program cannot answer, and after it, so that this test's buttons do not reach the next one.
    ButtonActions() { ActionRepository::DestroyInstance(); }
    ~ButtonActions() override { ActionRepository::DestroyInstance(); }

    // May load the file as a side effect, so a test writes its files before the first call.
    static const ButtonAction* action(const wchar_t* name) { return ActionRepository::GetInstance()->GetAction(name); }

    ProtocolSuiteFolders suite;
};

// The state of a gesture whose element is absent: -1 for type and action, 0 for the parameter and
// no name.
void expectNoAction(const ActionInfo& info, const char* what)
{
    EXPECT_EQ(info.actionType, ActionType(-1)) << what;
    EXPECT_EQ(info.action, -1) << what;
    EXPECT_EQ(info.actionParam, 0) << what;
    EXPECT_EQ(info.name, L"") << what;
}

} // namespace

TEST_F(ButtonActions, ReadsEachButtonsGesturesAndStates)
{
    // The input mixes good entries with a repeated Push1, a parameter with trailing letters, an
    // unknown family, an action in the wrong case, a state of type enable and two buttons without
    // a usable name.
    suite.factory(kFile, R"(<Buttons>
  <Button name="Layouts">
    <Push1 actionType="Select Layout" action="Toggle Panel" actionParam="12abc" name="Probes"/>
    <Push1 actionType="Select Layout" action="Open"/>
    <Increment actionType="Patient" action="Cancel"/>
    <Decrement actionType="No Such Family" action="Cancel" actionParam="4"/>
    <Push2 actionType="Patient" action="cancel"/>
    <States>
      <State sender="Zone" type="check" method="Freeze"/>
      <Other sender="Zone" type="check" method="Freeze"/>
      <State sender="Zone" type="check" method="Live"/>
      <State sender="Zone" type="enable" method="Gone" feedback="0"/>
    </States>
  </Button>
  <Button name="OnlyPush">
    <Push1 actionType="Patient" action="Cancel"/>
  </Button>
  <Button><Push1 actionType="Patient" action="Cancel"/></Button>
  <Button name=""/>
</Buttons>)");

    const ButtonAction* layouts = action(L"Layouts");
    ASSERT_NE(layouts, nullptr);
    EXPECT_EQ(layouts->name, L"Layouts");
    // The first element of a name counts; the parameter is its leading number.
    EXPECT_EQ(layouts->Push1.actionType, ActionType(6));
    EXPECT_EQ(layouts->Push1.action, 3);
    EXPECT_EQ(layouts->Push1.actionParam, 12);
    EXPECT_EQ(layouts->Push1.name, L"Probes");
    EXPECT_EQ(layouts->Increment.actionType, ActionType(5));
    EXPECT_EQ(layouts->Increment.action, 2);
    EXPECT_EQ(layouts->Increment.actionParam, 0);
    // Unknown names read -1: an unknown family has no actions at all.
    EXPECT_EQ(layouts->Decrement.actionType, ActionType(-1));
    // "Cancel" is action 2 in the Patient family, as Increment shows, but without a known family
    // it is not looked up. The parameter is read all the same and gives 4.
    EXPECT_EQ(layouts->Decrement.action, -1);
    EXPECT_EQ(layouts->Decrement.actionParam, 4);
    EXPECT_EQ(layouts->Push2.actionType, ActionType(5));
    // The family is found, but "cancel" differs from "Cancel" in case.
    EXPECT_EQ(layouts->Push2.action, -1);

    // Freeze is expected once, although the Other element repeats its values. The entry for
    // "Gone", of type enable with feedback 0, is not expected.
    const std::set<ActionStateInfo> states = {
        {L"Zone", ActionStateType(1), L"Freeze"},
        {L"Zone", ActionStateType(1), L"Live"},
    };
    EXPECT_EQ(layouts->States, states);

    const ButtonAction* onlyPush = action(L"OnlyPush");
    ASSERT_NE(onlyPush, nullptr);
    EXPECT_EQ(onlyPush->Push1.actionType, ActionType(5));
    expectNoAction(onlyPush->Push2, "Push2");
    expectNoAction(onlyPush->Decrement, "Decrement");
    expectNoAction(onlyPush->Increment, "Increment");
    EXPECT_TRUE(onlyPush->States.empty());

    // Buttons without a name are skipped, and names are case-sensitive.
    EXPECT_EQ(action(L""), nullptr);
    EXPECT_EQ(action(L"layouts"), nullptr);
    EXPECT_EQ(action(L"Layouts "), nullptr);
}

TEST_F(ButtonActions, UserCopyWinsAndLaterButtonsReplaceEarlierOnes)
{
    suite.factory(kFile, R"(<B><Button name="Freeze"><Push1 actionType="Patient" action="Commit"/></Button></B>)");
    suite.user(kFile, R"(<B>
  <Button name="Freeze"><Push1 actionType="Patient" action="Cancel"/></Button>
  <Button name="Freeze"><Push1 actionType="Patient" action="Clear"/></Button>
</B>)");
    const ButtonAction* freeze = action(L"Freeze");
    ASSERT_NE(freeze, nullptr);
    // 3 is Clear, from the second user entry; the first one, Cancel, would give 2. The factory's
    // Commit plays no part.
    EXPECT_EQ(freeze->Push1.action, 3);
}

TEST_F(ButtonActions, FileIsReadOnceUntilDestroyed)
{
    suite.factory(kFile, R"(<B><Button name="Freeze"/></B>)");
    ActionRepository* first = ActionRepository::GetInstance();
    const ButtonAction* freeze = first->GetAction(L"Freeze");
    ASSERT_NE(freeze, nullptr);
    // A copy, because the repository is destroyed before the last check reads the name.
    const ButtonAction kept = *freeze;

    suite.factory(kFile, R"(<B><Button name="Live"/></B>)");
    EXPECT_EQ(ActionRepository::GetInstance(), first);
    EXPECT_NE(ActionRepository::GetInstance()->GetAction(L"Freeze"), nullptr);
    // The file now holds only "Live", yet the loaded instance still knows only "Freeze".
    EXPECT_EQ(ActionRepository::GetInstance()->GetAction(L"Live"), nullptr);

    ActionRepository::DestroyInstance();
    EXPECT_EQ(action(L"Freeze"), nullptr);
    EXPECT_NE(action(L"Live"), nullptr);
    EXPECT_EQ(kept.name, L"Freeze");
}

TEST_F(ButtonActions, MissingFileIsLoggedOnceAndLeavesAnEmptyRepository)
{
    ActionRepository* first = nullptr;
    const auto lines = LogLineCapture::during([&] {
        first = ActionRepository::GetInstance();
        EXPECT_EQ(ActionRepository::GetInstance(), first);
        EXPECT_EQ(first->GetAction(L"Freeze"), nullptr);
    });
    // Two instance requests and a lookup ran during the capture, but the failed load is reported
    // by the first alone.
    EXPECT_EQ(linesWith(lines, kLoadError).size(), 1u);

    // The empty repository stays even once a file appears.
    suite.factory(kFile, R"(<B><Button name="Freeze"/></B>)");
    EXPECT_EQ(ActionRepository::GetInstance()->GetAction(L"Freeze"), nullptr);
}

TEST_F(ButtonActions, EmptyOrBrokenFiles)
{
    suite.factory(kFile, "<Buttons/>");
    auto lines = LogLineCapture::during([] { EXPECT_EQ(action(L"Freeze"), nullptr); });
    // A root without buttons is a valid file, so nothing is logged.
    EXPECT_TRUE(lines.empty());

    ActionRepository::DestroyInstance();
    // Neither element is closed. The whole file is refused, so "Freeze" is not found although its
    // start tag is complete.
    suite.factory(kFile, "<Buttons><Button name=\"Freeze\">");
    lines = LogLineCapture::during([] { EXPECT_EQ(action(L"Freeze"), nullptr); });
    EXPECT_EQ(linesWith(lines, kLoadError).size(), 1u);
}
