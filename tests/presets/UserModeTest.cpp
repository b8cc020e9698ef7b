#include "ChangeSetReceiver.h"
#include "ModeFolders.h"

#include "Presets/CSystemVariableCollection.h"
#include "actions/ActionState.h"
#include "actions/CProActionCollection.h"
#include "actions/IActionStateConsumer.h"
#include "commonui/IStateChangeConsumer.h"
#include "commonui/MouseCapture.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

namespace {

constexpr UserMode Imaging = UserMode(0), Measurements = UserMode(1), Text = UserMode(2), Arrows = UserMode(3),
                   Pictograms = UserMode(4), RoiPlacement = UserMode(5), GpsMarks = UserMode(6),
                   RoiBox = UserMode(7);

constexpr const char* kSystemList = R"(<list><variables>
  <variable id="institutionname" type="string"/>
  <variable id="freezestatus" type="integer"/>
</variables></list>)";
constexpr const char* kSystemDefaults = R"(<values><variables>
  <variable id="institutionname" value="Factory"/>
  <variable id="freezestatus" value="0"/>
</variables></values>)";

// Every user-mode announcement and every "User Modes" and "Freeze"
// feedback value, in order.
class Announcements : public IUserModeConsumer, public IActionStateConsumer {
public:
    Announcements()
    {
        for (int mode = 0; mode < 8; ++mode)
            RegisterActionSignal(
                ActionStateInfo(L"User Modes", ActionStateType(1), CProActionCollection::GetUserModeName(UserMode(mode))));
        RegisterActionSignal(ActionStateInfo(L"Freeze", ActionStateType(1)));
        RegisterActionSignal(ActionStateInfo(L"Freeze", ActionStateType(3)));
        states.clear();
        feedback.clear();
    }
    void OnStateChange(UserMode mode, UserModeParam param) override { states.emplace_back(mode, param); }
    void OnActionState(const ActionStateInfo& key, int state) override
    {
        feedback.push_back(key.sender + L":" + key.method + std::to_wstring(key.type) + L"=" + std::to_wstring(state));
    }
    void OnActionText(const ActionStateInfo&, const std::wstring&, const std::wstring&) override {}

    std::vector<std::pair<UserMode, UserModeParam>> states;
    std::vector<std::wstring> feedback;
};

class UserModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mode.presetRoot("system.lst.xml", kSystemList);
        mode.presetRoot("system.set.xml", kSystemDefaults);
        // The feedback channels keep their last value across tests: start
        // each from imaging entered and not frozen.
        for (int mode = 0; mode < 8; ++mode)
            ActionState::Signal(ActionStateInfo(L"User Modes", ActionStateType(1),
                                                CProActionCollection::GetUserModeName(UserMode(mode))),
                                mode == 0 ? 1 : 0);
        ActionState::Signal(ActionStateInfo(L"Freeze", ActionStateType(1)), 0);
        ActionState::Signal(ActionStateInfo(L"Freeze", ActionStateType(3)), 1);
        announced.states.clear();
        announced.feedback.clear();
    }

    ModeFolders mode;
    CSystemVariableCollection system;
    Announcements announced;
};

} // namespace

TEST_F(UserModeTest, TheInstitutionNameComesFromAndGoesToTheProfile)
{
    EXPECT_FALSE(system.Save()) << "nothing loaded";
    sysutil::WriteProfileStringW(L"Settings", L"InstitutionName", L"St. Elsewhere");
    ASSERT_TRUE(system.Load());
    EXPECT_EQ(L"St. Elsewhere", system.GetSystemVar("institutionname").str());

    system.SetVariable("institutionname", std::wstring(L"County"), nullptr, CVariableCollection::UPDATE_NONE);
    EXPECT_TRUE(system.Save());
    EXPECT_EQ(L"County", sysutil::GetProfileStringW(L"Settings", L"InstitutionName", L""));
    EXPECT_EQ(L"", system.GetSystemVar("missing").str());

    mode.presetRoot("system.lst.xml", "<list><variables/></list>");
    EXPECT_FALSE(system.Load()) << "no institution variable";
}

TEST_F(UserModeTest, EachChangeAnnouncesTheLeftModeThenTheEnteredOne)
{
    system.ToggleUserModeMeasurements();
    EXPECT_EQ((std::vector<std::pair<UserMode, UserModeParam>>{{Imaging, eUserModeLeft},
                                                               {Measurements, eUserModeEntered}}),
              announced.states);
    EXPECT_EQ((std::vector<std::wstring>{L"User Modes:Imaging1=0", L"User Modes:Measurements1=1"}),
              announced.feedback);
    EXPECT_FALSE(MouseCapture::m_imaging);

    announced.states.clear();
    system.ToggleUserModeMeasurements();
    EXPECT_TRUE(system.IsUserModeImaging());
    EXPECT_TRUE(MouseCapture::m_imaging);
    announced.states.clear();
    system.EnterUserModeImaging();
    EXPECT_TRUE(announced.states.empty()) << "the current mode again";
}

TEST_F(UserModeTest, AnnotationModesReturnWhereTheyCameFrom)
{
    using Step = void (CSystemVariableCollection::*)();
    const struct {
        std::vector<Step> steps;
        UserMode expected;
    } cases[] = {
        {{&CSystemVariableCollection::ToggleUserModeAnnotateText, &CSystemVariableCollection::ToggleUserModeAnnotateArrow,
          &CSystemVariableCollection::ToggleUserModeAnnotateArrow},
         Text},
        {{&CSystemVariableCollection::ToggleUserModeAnnotateArrow, &CSystemVariableCollection::ToggleUserModeAnnotateArrow},
         Imaging},
        {{&CSystemVariableCollection::ToggleUserModeMeasurements, &CSystemVariableCollection::ToggleUserModePictograms,
          &CSystemVariableCollection::ToggleUserModePictograms},
         Measurements},
        {{&CSystemVariableCollection::ToggleUserModeMeasurements, &CSystemVariableCollection::ToggleUserModeAnnotateRoiBox},
         RoiBox},
        {{&CSystemVariableCollection::ToggleUserModeMeasurements,
          &CSystemVariableCollection::ToggleUserModeGpsMarkPlacement,
          &CSystemVariableCollection::ToggleUserModeGpsMarkPlacement},
         Measurements},
        {{&CSystemVariableCollection::ToggleUserModeMeasurements, &CSystemVariableCollection::ToggleUserMode3DROIPlacement,
          &CSystemVariableCollection::ToggleUserMode3DROIPlacement},
         Imaging},
        {{&CSystemVariableCollection::ToggleUserModeMeasurements, &CSystemVariableCollection::ToggleUserModeAnnotateText,
          &CSystemVariableCollection::EnterLastMajorUserMode},
         Measurements},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        CSystemVariableCollection fresh;
        for (Step step : cases[index].steps)
            (fresh.*step)();
        EXPECT_EQ(cases[index].expected, fresh.GetUserMode()) << index;
    }
}

TEST_F(UserModeTest, OnlyImagingAndMeasurementsAreMajor)
{
    const std::pair<void (CSystemVariableCollection::*)(), bool> cases[] = {
        {&CSystemVariableCollection::EnterUserModeImaging, true},
        {&CSystemVariableCollection::ToggleUserModeMeasurements, true},
        {&CSystemVariableCollection::ToggleUserModeAnnotateText, false},
        {&CSystemVariableCollection::ToggleUserModeAnnotateArrow, false},
        {&CSystemVariableCollection::ToggleUserModePictograms, false},
        {&CSystemVariableCollection::ToggleUserMode3DROIPlacement, false},
        {&CSystemVariableCollection::ToggleUserModeGpsMarkPlacement, false},
        {&CSystemVariableCollection::ToggleUserModeAnnotateRoiBox, false},
    };
    for (auto [enter, major] : cases) {
        CSystemVariableCollection fresh;
        (fresh.*enter)();
        EXPECT_EQ(major, fresh.IsMajorUserMode()) << fresh.GetUserMode();
    }
    EXPECT_TRUE(system.IsUserModeImaging());
    system.ToggleUserModeGpsMarkPlacement();
    EXPECT_TRUE(system.IsUserModeGpsMarkPlacement());
    EXPECT_EQ(GpsMarks, system.GetUserMode());
}

TEST_F(UserModeTest, ARefusing3DCallbackKeepsTheModeSilently)
{
    system.Set3D4DCallback([] { return false; });
    system.ToggleUserMode3DROIPlacement();
    EXPECT_TRUE(system.IsUserModeImaging());
    EXPECT_TRUE(announced.states.empty());
    EXPECT_TRUE(announced.feedback.empty());

    system.Set3D4DCallback([] { return true; });
    system.ToggleUserMode3DROIPlacement();
    EXPECT_EQ(RoiPlacement, system.GetUserMode());
    system.Set3D4DCallback(nullptr);
    system.ToggleUserModePictograms();
    EXPECT_EQ(Pictograms, system.GetUserMode());
    system.ToggleUserMode3DROIPlacement();
    EXPECT_EQ(RoiPlacement, system.GetUserMode()) << "no callback: entered freely";
}

TEST_F(UserModeTest, FreezingPublishesOnceAndDeliversTheChange)
{
    ASSERT_TRUE(system.Load());
    ChangeSetReceiver host;

    EXPECT_TRUE(system.SetFreeze(true));
    EXPECT_TRUE(system.GetFreeze());
    EXPECT_TRUE(MouseCapture::m_freeze);
    EXPECT_EQ((std::vector<std::wstring>{L"Freeze:1=1", L"Freeze:3=0"}), announced.feedback);

    EXPECT_FALSE(system.SetFreeze(true)) << "nothing changed";
    EXPECT_EQ(2u, announced.feedback.size());

    EXPECT_TRUE(system.SetFreeze(false));
    EXPECT_FALSE(MouseCapture::m_freeze);
    host.drain();
    EXPECT_EQ((std::vector<std::set<std::string>>{{"freezestatus"}, {"freezestatus"}}), host.sets());

    CSystemVariableCollection empty;
    EXPECT_FALSE(empty.SetFreeze(true)) << "no freeze variable";
    EXPECT_TRUE(MouseCapture::m_freeze) << "the flag follows all the same";
    EXPECT_FALSE(empty.GetFreeze());
    empty.SetFreeze(false);
}
