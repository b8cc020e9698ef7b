/*
 * Checks the button that enters and leaves the auto-trace mode, and the wording published for it.
 * The page asks the controller made by the factory for the mode and sends the matching label
 * through the action-state channel, where ButtonTextRecorder collects it. A test that needs a
 * controller makes it before the page is shown; one test runs without it.
 */
#include "TouchPageRig.h"

#include "Measurements/CAutoTraceMeasurementActionControl.h"
#include "Measurements/CMeasurementActionControl.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CPackage.h"
#include "actions/ActionState.h"
#include "console/TouchButton.h"
#include "console/TouchPanelAutoTraceActivate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The labels the auto-trace button's action state was sent, in order.
class ButtonTextRecorder : public IActionStateConsumer {
public:
    // The same ActionStateInfo is signalled in activatePage(); with another one the recorder would
    // hear nothing.
    ButtonTextRecorder() { RegisterActionSignal(ActionStateInfo(L"AutoTrace", ActionStateType(0), L"AutoTrace Button")); }
    void OnActionState(const ActionStateInfo&, int) override {}
    void OnActionText(const ActionStateInfo&, const std::wstring& label, const std::wstring& value) override
    {
        labels.push_back(label);
        EXPECT_EQ(value, L"");
    }
    // Hands over the labels and empties the list, so each call sees just what came since the last
    // one.
    std::vector<std::wstring> take() { return std::exchange(labels, {}); }
    std::vector<std::wstring> labels;
};

// Both wordings have to match the string table that the fixture writes.
const std::wstring kEnter = L"Auto";
const std::wstring kLeave = L"Exit auto";

class AutoTraceActivatePageTest : public TouchPageRig {
protected:
    AutoTraceActivatePageTest()
    {
        KvzTString::loadStringTable(scratch.write("strings.txt", "autoFollicle.buttonText.AutoMethod=Auto\n"
                                                                 "autoFollicle.buttonText.ExitAutoMethod=Exit auto\n"));
        presets.settings("measurements.xml", R"(<measurements><application id="1"><package name="Ovary">
          <measurement id="F1" name="Follicle 1" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
          </package></application></measurements>)");
        collection.m_packages.Load();
        collection.m_packages.SetApp(1);
        // Packages are switched by id, so the id is looked up by name after the file is loaded and
        // the application set.
        EXPECT_TRUE(collection.m_packages.SwitchPackage(collection.m_packages.GetPackageByName(L"Ovary", -1).GetID()));
    }
    ~AutoTraceActivatePageTest() override
    {
        // The controller was given the collection's address and so has to go before the collection
        // is cleared. The call also runs after the test that made no controller.
        CMeasurementActionControlFactory::destroyAutoTraceCtrl();
        collection.Clear();
        CPackage::DeleteAll();
    }
    CAutoTraceMeasurementActionControl* makeController()
    {
        // The factory keeps the controller; tests use the pointer but do not delete it.
        return CMeasurementActionControlFactory::newAutoTraceCtrl(&collection, nullptr);
    }
    CTouchPanelAutoTraceActivate& activatePage()
    {
        auto& made = page<CTouchPanelAutoTraceActivate>(
            R"(<Panel name="autotrace" type="27"><Rect width="200" height="100"/>)"
            R"(<Grid rows="1" columns="2" button_width="90" button_height="60"/>)"
            R"(<Buttons><Button name="btnEnterAutoTrace"><Grid row="0" column="0"/></Button>)"
            R"(<Button name="other"><Grid row="0" column="1"/></Button></Buttons></Panel>)");
        // The channel repeats no unchanged text, so each test starts from another one.
        ActionState::Signal(ActionStateInfo(L"AutoTrace", ActionStateType(0), L"AutoTrace Button"), L"stale", L"");
        // Discards the "stale" label that the line above has just sent to the recorder.
        texts.take();
        return made;
    }

    CMeasurementCollection collection;
    ButtonTextRecorder texts;
};

TEST_F(AutoTraceActivatePageTest, PressingTwiceEntersAndLeavesTheModeAndPublishesEachWording)
{
    CAutoTraceMeasurementActionControl* control = makeController();
    CTouchPanelAutoTraceActivate& page = activatePage();
    page.Show(1, true, nullptr, false);
    EXPECT_EQ(texts.take(), std::vector{kEnter});

    click(byName(page, L"btnEnterAutoTrace"));
    EXPECT_TRUE(control->ifAutoTraceModeActive());
    click(byName(page, L"btnEnterAutoTrace"));
    EXPECT_FALSE(control->ifAutoTraceModeActive());
    // One label per press, in order: entering offers the exit, leaving offers the entry again.
    EXPECT_EQ(texts.take(), (std::vector{kLeave, kEnter}));

    // Another button leaves the mode and the wording alone.
    click(byName(page, L"other"));
    EXPECT_FALSE(control->ifAutoTraceModeActive());
    EXPECT_TRUE(texts.take().empty());
}

TEST_F(AutoTraceActivatePageTest, ShowingWhileActiveSaysLeaveAndHidingSaysEnterThoughTheModeStays)
{
    CAutoTraceMeasurementActionControl* control = makeController();
    // The mode is on before the page exists, so the first label shows that Show reads the
    // controller's state.
    control->enterAutoTrace(true);
    CTouchPanelAutoTraceActivate& page = activatePage();
    page.Show(1, true, nullptr, false);
    // Hiding changes the wording alone; the mode itself is checked to be still active.
    page.Show(0, true, nullptr, false);
    EXPECT_EQ(texts.take(), (std::vector{kLeave, kEnter}));
    EXPECT_TRUE(control->ifAutoTraceModeActive());
}

TEST_F(AutoTraceActivatePageTest, WithoutAControllerOnlyTheEnteringTextIsPublished)
{
    CTouchPanelAutoTraceActivate& page = activatePage();
    page.Show(1, true, nullptr, false);
    click(byName(page, L"btnEnterAutoTrace"));
    page.Show(1, true, nullptr, false);
    // A single entry for two shows and a click: the channel swallows a repeated kEnter, but a
    // switch to kLeave would have appeared here.
    EXPECT_EQ(texts.take(), std::vector{kEnter});
}

} // namespace
