#include "TouchPanelRig.h"

#include "Presets/CSystemVariableCollection.h"
#include "actions/ActionState.h"
#include "actions/IActionStateConsumer.h"
#include "console/ConsoleFactory.h"
#include "console/TouchLayout.h"
#include "platform/gui/AppMainWindow.h"

namespace {

// Type 20: counts its variable reads and knob turns.
class CountingPagePanel : public CTouchPanel {
public:
    void KnobChangeEvent(int, int) override { ++knobs; }
    int reads = 0;
    int knobs = 0;

protected:
    void GetVariables() override { ++reads; }
};

// Type 21: a page with an edit mode of its own.
class EditingPagePanel : public CTouchPanel {
public:
    bool GetEditMode(int) const override { return editing; }
    void SetEditMode(int, bool on) override { editing = on; }
    void OnSetEditMode(int, bool on) override { told = on ? 1 : 0; }
    bool editing = false;
    int told = -1;
};

CTouchPanel* makeCounting()
{
    return new CountingPagePanel;
}
CTouchPanel* makeEditing()
{
    return new EditingPagePanel;
}

// The last check state published for "Edit Mode" of a kind.
class EditModeWatch : public IActionStateConsumer {
public:
    explicit EditModeWatch(const ActionStateInfo& key) { RegisterActionSignal(key); }
    void OnActionState(const ActionStateInfo&, int s) override { state = s; }
    void OnActionText(const ActionStateInfo&, const std::wstring&, const std::wstring&) override {}
    int state = -1;
};

// The host's main window: counts the code 19 messages.
class MainWindow : public CWnd {
public:
    MainWindow()
    {
        CreateMessageOnly();
        AfxSetMainWnd(this);
    }
    ~MainWindow() override { AfxSetMainWnd(nullptr); }
    int measurementsMessages = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 2 && wParam == CTouchLayout::kMeasurementsOutsideUserMode)
            ++measurementsMessages;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TouchLayoutTest : public TouchPanelRig {
protected:
    TouchLayoutTest()
    {
        m_previousCounting = ConsoleFactory::RegisterPanel(20, &makeCounting);
        m_previousEditing = ConsoleFactory::RegisterPanel(21, &makeEditing);
        EXPECT_TRUE(m_file.open(layoutFixture("../touch/layouts.xml").wstring(), false));
    }
    ~TouchLayoutTest() override
    {
        m_layouts.clear();
        ConsoleFactory::RegisterPanel(20, m_previousCounting);
        ConsoleFactory::RegisterPanel(21, m_previousEditing);
        CConsole::SetParams(_orvenaParams());
    }
    CTouchLayout& layout(const wchar_t* name)
    {
        m_layouts.emplace_back(new CTouchLayout);
        m_layouts.back()->serialize(&host, m_file.findElementByAttribute(L"Layout", L"name", name),
                                    m_file.getRootElement().getChildByName(L"PanelPool", false));
        return *m_layouts.back();
    }

    std::vector<std::unique_ptr<CTouchLayout, ConsoleDestroy>> m_layouts;

private:
    kvzXMLFile m_file;
    ConsoleFactory::PanelMaker m_previousCounting = nullptr;
    ConsoleFactory::PanelMaker m_previousEditing = nullptr;
};

} // namespace

TEST_F(TouchLayoutTest, PanelsComeFromTheLayoutAndThePoolLaterOnesTakingNameAndType)
{
    CTouchLayout& twins = layout(L"Twins");
    ASSERT_NE(twins.GetSafeHwnd(), nullptr);
    EXPECT_EQ(twins.GetBkColor(), RGB(10, 20, 30));
    // The pool reference without a pool panel is skipped.
    ASSERT_EQ(twins.GetPanels().size(), 3u);
    CTouchPanel* second = twins.GetPanels()[1].get();
    EXPECT_EQ(twins.FindPanel(20), second);
    EXPECT_EQ(twins.FindPanel(CString(L"one")), second);
    EXPECT_EQ(twins.FindPanel(CString(L"pooled")), twins.GetPanels()[2].get());
    EXPECT_EQ(twins.FindPanel(CString(L"missing")), nullptr);
    EXPECT_NE(twins.GetTexts().GetTextWnd(CString(L"title")), nullptr);
    // Both panels of the type hear the knob.
    twins.KnobChangeEvent(1, 1);
    EXPECT_EQ(static_cast<CountingPagePanel&>(*twins.GetPanels()[0]).knobs, 1);
    EXPECT_EQ(static_cast<CountingPagePanel&>(*second).knobs, 1);

    twins.GetPanelHolder().Remove(second);
    EXPECT_EQ(twins.FindPanel(CString(L"one")), nullptr);
    EXPECT_EQ(twins.FindPanel(20), nullptr);
    EXPECT_EQ(twins.GetPanels().size(), 2u);
}

TEST_F(TouchLayoutTest, APanelListeningToThreeVariablesUpdatesOncePerRound)
{
    CTouchLayout& twins = layout(L"Twins");
    auto& listener = static_cast<CountingPagePanel&>(*twins.GetPanels()[0]);
    auto& deaf = static_cast<CountingPagePanel&>(*twins.GetPanels()[1]);
    const std::vector<const CVariableBase*> variables = listener.GetListenVariables();
    ASSERT_EQ(variables.size(), 3u);
    const int before = listener.reads;
    std::set<const CTouchPanel*> round;
    twins.GetPanelHolder().UpdateAll(round);
    EXPECT_EQ(listener.reads, before + 1);
    std::set<const CTouchPanel*> next;
    for (const CVariableBase* variable : variables)
        twins.GetPanelHolder().UpdateAssigned(variable, next);
    EXPECT_EQ(listener.reads, before + 2);
    EXPECT_EQ(deaf.reads, 0);
}

TEST_F(TouchLayoutTest, ToggleEditModeSwitchesOffThePanelsThatWereOn)
{
    CTouchLayout& editing = layout(L"Editing");
    EditModeWatch watch(ActionStateInfo(L"Edit Mode", ActionStateType(1), L"2"));
    auto& e1 = static_cast<EditingPagePanel&>(*editing.GetPanels()[0]);
    auto& e2 = static_cast<EditingPagePanel&>(*editing.GetPanels()[1]);
    auto& e3 = static_cast<EditingPagePanel&>(*editing.GetPanels()[2]);
    e2.editing = true;
    editing.ToggleEditMode(2);
    EXPECT_FALSE(e1.editing);
    EXPECT_FALSE(e2.editing);
    EXPECT_FALSE(e3.editing);
    EXPECT_EQ(e1.told, 0);
    EXPECT_EQ(watch.state, 0);
    editing.ToggleEditMode(2);
    EXPECT_TRUE(e1.editing && e2.editing && e3.editing);
    EXPECT_EQ(watch.state, 1);
    editing.EndEditMode();
    EXPECT_FALSE(e1.editing || e2.editing || e3.editing);
}

TEST_F(TouchLayoutTest, ShowingAMeasurementsLayoutOutsideThatUserModeTellsTheHost)
{
    MainWindow main;
    CSystemVariableCollection system;
    _orvenaParams params;
    params.systemVariables = &system;
    CConsole::SetParams(params);
    CTouchLayout& twins = layout(L"Twins");
    EditModeWatch watch(ActionStateInfo(L"Edit Mode", ActionStateType(1)));
    ActionState::Signal(ActionStateInfo(L"Edit Mode", ActionStateType(1)), 1);
    twins.Show(1);
    EXPECT_EQ(main.measurementsMessages, 1);
    EXPECT_TRUE(twins.GetPanels()[0]->IsVisible());
    EXPECT_NE(twins.GetStyle() & WS_VISIBLE, 0u);
    twins.Show(0);
    EXPECT_EQ(watch.state, 0);
    EXPECT_EQ(twins.GetStyle() & WS_VISIBLE, 0u);
    // The panels keep their shown flag; they go with the layout's window.
    EXPECT_TRUE(twins.GetPanels()[0]->IsVisible());
}
