#include "TouchPageRig.h"

#include "Presets/CPreset.h"
#include "console/CShadowedTextWnd.h"
#include "console/TouchPanelQProbes.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kWizardProbesPage = R"(<Panel name="qprobes" type="23">
  <Rect width="400" height="400"/>
  <GUIControl><Link type="appChanged" callerName="qapps"/></GUIControl>
  <Assignments><variables><variable id="Request Count" type="integer" value="0"/></variables></Assignments>
</Panel>)";

// What the page told the other wizard pages, with the caller it named.
class WizardUpdates {
public:
    struct Update {
        int connector;
        int probe;
        const void* caller;
        bool operator==(const Update&) const = default;
    };
    explicit WizardUpdates(CTouchPanel& page)
    {
        m_slot.bind(this, &WizardUpdates::update);
        page.GetUpdateSignal().connect(&m_slot);
    }
    std::vector<Update> take() { return std::exchange(m_updates, {}); }

private:
    void update(const CString& name, int connector, int probe, const void* caller)
    {
        EXPECT_EQ(L"qprobes", name.str());
        m_updates.push_back({connector, probe, caller});
    }
    cSlot<WizardUpdates, void, const CString&, int, int, const void*> m_slot;
    std::vector<Update> m_updates;
};

// Connector 0 holds A (C5, probe 1), connector 1 B (L14, probe 2), connector
// 2 nothing. Abdomen (1) runs on both, Vascular (12) on B only; Abdomen is
// loaded.
class WizardProbePageTest : public TouchPageRig {
protected:
    WizardProbePageTest()
    {
        KvzTString::loadStringTable(scratch.write("wizard.txt", "qtovix.wizard.appnotsupportedmsg=No probe for %s\n"));
        presets.factoryPreset("ABD-Liver", R"(probe="1" app="1" master="1" factory="1")");
        presets.factoryPreset("ABD-Kidney", R"(probe="2" app="1" master="1" factory="1")");
        presets.factoryPreset("VAS-Carotid", R"(probe="2" app="12" master="1" factory="1")");
        loadPresetsMap();
        EXPECT_TRUE(modes.LoadPreset(CPreset(L"ABD-Liver", CPreset::Any), 1));
        plugProbes(connectors, 1, 2, -1);
    }
    CTouchPanelQProbes& shownPage()
    {
        CTouchPanelQProbes& page = this->page<CTouchPanelQProbes>(kWizardProbesPage);
        updates = std::make_unique<WizardUpdates>(page);
        page.Show(1, false, nullptr, true);
        return page;
    }
    // Another wizard page reports its application.
    void appChosen(CTouchPanel& page, int app) { page.GetUpdateSlot()(CString(L"qapps"), app, -1, &otherPage); }
    static void tick(CTouchPanel& page) { page.SendMessage(WM_TIMER, CTouchPanelQProbes::kRefreshTimerId, 0); }
    static int requests(const CTouchPanel& page) { return page.GetIntVariable("Request Count", -1, -1, nullptr, nullptr); }
    static std::vector<bool> grey(const CTouchPanel& page)
    {
        std::vector<bool> grey;
        for (const auto& b : page.GetButtons())
            grey.push_back(b->GetGray());
        return grey;
    }

    ProbeConnectorVariables connectors{scratch};
    std::unique_ptr<WizardUpdates> updates;
    int otherPage = 0;
};

TEST_F(WizardProbePageTest, FollowingTheCurrentApplicationEveryProbeCounts)
{
    CTouchPanelQProbes& page = shownPage();
    EXPECT_EQ((std::vector<std::wstring>{L"C5", L"L14", L""}), texts(page));
    const auto& buttons = page.GetButtons();
    EXPECT_TRUE(buttons[0]->IsButtonVisible());
    EXPECT_TRUE(buttons[1]->IsButtonVisible());
    EXPECT_FALSE(buttons[2]->IsButtonVisible());
    EXPECT_EQ(L"probeL14", buttons[1]->GetName().str());
    EXPECT_EQ((std::vector<bool>{false, false, false}), grey(page));
    EXPECT_EQ(std::vector<std::wstring>{L"C5"}, checked(page)) << "no probe in use: the first that counts";
    EXPECT_EQ(1, page.GetApp());
    EXPECT_TRUE(updates->take().empty()) << "the page's own rebuild tells nobody";

    const int before = requests(page);
    tick(page);
    EXPECT_EQ(before + 1, requests(page));
    EXPECT_TRUE(updates->take().empty());
}

TEST_F(WizardProbePageTest, AnotherPagesApplicationGreysTheProbesThatCannotRunIt)
{
    CTouchPanelQProbes& page = shownPage();
    appChosen(page, 12);
    EXPECT_FALSE(page.FollowsCurrent());
    EXPECT_EQ((std::vector<bool>{true, false, false}), grey(page));
    EXPECT_EQ(std::vector<std::wstring>{L"L14"}, checked(page));
    using U = WizardUpdates::Update;
    EXPECT_EQ((std::vector<U>{{1, 2, &otherPage}}), updates->take());

    // The refresh keeps the application and tells nobody.
    tick(page);
    EXPECT_EQ((std::vector<bool>{true, false, false}), grey(page));
    EXPECT_TRUE(updates->take().empty());

    // A press picks the probe and tells it, the page as the caller.
    click(*page.GetButtons()[0]);
    EXPECT_EQ(std::vector<std::wstring>{L"C5"}, checked(page));
    EXPECT_EQ((std::vector<U>{{0, 1, &page}}), updates->take());
    // Showing again follows the current application: nothing is grey.
    page.Show(0, false, nullptr, true);
    page.Show(1, false, nullptr, true);
    EXPECT_TRUE(page.FollowsCurrent());
    EXPECT_EQ((std::vector<bool>{false, false, false}), grey(page));
}

TEST_F(WizardProbePageTest, PullingThePickedProbeMovesTheSelectionAndSaysSo)
{
    CTouchPanelQProbes& page = shownPage();
    appChosen(page, 1);
    click(*page.GetButtons()[1]);
    updates->take();
    connectors.plug(1, -1);
    tick(page);
    EXPECT_FALSE(page.GetButtons()[1]->IsButtonVisible());
    EXPECT_EQ(std::vector<std::wstring>{L"C5"}, checked(page));
    using U = WizardUpdates::Update;
    EXPECT_EQ((std::vector<U>{{0, 1, &page}}), updates->take()) << "the other pages must not keep the pulled probe";
    // Plugged in again, it does not take the selection back unasked.
    connectors.plug(1, 2);
    tick(page);
    EXPECT_EQ(std::vector<std::wstring>{L"C5"}, checked(page));
    EXPECT_TRUE(updates->take().empty());
}

TEST_F(WizardProbePageTest, WithoutAUsableProbeTheMessageStandsInForTheButtons)
{
    connectors.plug(0, 4); // hidden
    connectors.plug(1, 77); // not in the collection
    CTouchPanelQProbes& page = shownPage();
    appChosen(page, 12);
    for (const auto& button : page.GetButtons())
        EXPECT_FALSE(button->IsButtonVisible());
    const CShadowedTextWnd* message = page.GetTexts().GetTextWnd(CString(L"message"));
    ASSERT_NE(nullptr, message);
    EXPECT_EQ(L"No probe for Vascular", message->GetText().str());
    using U = WizardUpdates::Update;
    EXPECT_EQ((std::vector<U>{{-1, -1, &otherPage}}), updates->take());

    connectors.plug(1, 2);
    tick(page);
    EXPECT_EQ(nullptr, page.GetTexts().GetTextWnd(CString(L"message")));
    EXPECT_EQ(std::vector<std::wstring>{L"L14"}, checked(page));
}

TEST_F(WizardProbePageTest, WithoutModeVariablesAPressIsIgnored)
{
    CTouchPanelQProbes& page = shownPage();
    params.modeVariables = nullptr;
    applyParams();
    updates->take();
    EXPECT_EQ(0, page.SendMessage(WM_COMMAND, 0, reinterpret_cast<LPARAM>(page.GetButtons()[0]->GetSafeHwnd())));
    EXPECT_TRUE(updates->take().empty());
}

} // namespace
