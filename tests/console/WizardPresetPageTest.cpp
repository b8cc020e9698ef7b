#include "TouchPageRig.h"

#include "Presets/CPreset.h"
#include "console/CShadowedTextWnd.h"
#include "console/TouchPanelQApps.h"
#include "console/TouchPanelQPresets.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kWizardPresetsPage = R"(<Panel name="qpresets" type="22">
  <Rect width="400" height="200"/>
  <Grid rows="2" columns="3" button_width="90" button_height="60"/>
  <GUIControl><Link type="appChanged" callerName="qapps"/><Link type="probeChanged" callerName="qprobes"/></GUIControl>
</Panel>)";
constexpr const char* kWizardAppsPage = R"(<Panel name="qapps" type="21">
  <Rect width="400" height="200"/>
  <Grid rows="2" columns="3" button_width="90" button_height="60"/>
  <GUIControl><Link type="probeChanged" callerName="qprobes"/></GUIControl>
</Panel>)";

// Probe 1 (C5, connector 0) has the Abdomen presets Liver and Kidney and
// one switched off; probe 2 (L14, connector 1) a Vascular preset. Liver is
// loaded.
class WizardPresetPageTest : public TouchPageRig {
protected:
    WizardPresetPageTest()
    {
        presets.factoryPreset("ABD-Liver", R"(probe="1" app="1" master="1" factory="1")");
        presets.factoryPreset("ABD-Kidney", R"(probe="1" app="1" master="0" factory="1")");
        presets.factoryPreset("ABD-Off", R"(probe="1" app="1" master="0" factory="1")");
        presets.factoryPreset("VAS-Carotid", R"(probe="2" app="12" master="1" factory="1")");
        presets.settings("assignments.xml", R"(<assignments><preset name="ABD-Liver" state="1"/>)"
                                            R"(<preset name="ABD-Kidney" state="1"/><preset name="ABD-Off" state="0"/>)"
                                            R"(<preset name="VAS-Carotid" state="1"/></assignments>)");
        loadPresetsMap();
        EXPECT_TRUE(modes.LoadPreset(CPreset(L"ABD-Liver", CPreset::Any), 1));
        params.probe = probe(1);
        plugProbes(connectors, 1, 2, -1);
        KvzTString::loadStringTable(scratch.write("wizard.txt", "qtovix.wizard.nopresetsmsg=No presets for %s in %s\n"
                                                                "touchscreen.savepreset=Save\n"));
    }
    CTouchPanelQPresets& shownPage()
    {
        CTouchPanelQPresets& page = this->page<CTouchPanelQPresets>(kWizardPresetsPage);
        recorder = std::make_unique<PageRecorder>(page);
        page.Show(1, false, nullptr, true);
        return page;
    }
    void probeChosen(CTouchPanel& page, int connector, int probeId)
    {
        page.GetUpdateSlot()(CString(L"qprobes"), connector, probeId, &otherPage);
    }
    void appChosen(CTouchPanel& page, int app) { page.GetUpdateSlot()(CString(L"qapps"), app, -1, &otherPage); }
    static std::vector<std::wstring> shown(const CTouchPanel& page)
    {
        std::vector<std::wstring> names;
        for (const auto& b : page.GetButtons())
            if (b->IsButtonVisible())
                names.push_back(b->GetName().str());
        return names;
    }
    static const CShadowedTextWnd* message(const CTouchPanel& page) { return page.GetTexts().GetTextWnd(CString(L"message")); }

    ProbeConnectorVariables connectors{scratch};
    std::unique_ptr<PageRecorder> recorder;
    int otherPage = 0;
};

TEST_F(WizardPresetPageTest, TheChosenProbesPresetsOfTheApplicationWithTheLoadedOneChecked)
{
    CTouchPanelQPresets& page = shownPage();
    EXPECT_TRUE(shown(page).empty()) << "no probe known yet";
    probeChosen(page, 0, 1);
    EXPECT_EQ((std::vector<std::wstring>{L"ABD-Kidney", L"ABD-Liver"}), shown(page));
    EXPECT_EQ(std::vector<std::wstring>{L"Liver"}, checked(page));
    EXPECT_EQ(nullptr, message(page));

    // Only one of the two known: the list stays.
    appChosen(page, -1);
    EXPECT_EQ((std::vector<std::wstring>{L"ABD-Kidney", L"ABD-Liver"}), shown(page));

    appChosen(page, 12);
    EXPECT_TRUE(shown(page).empty());
    ASSERT_NE(nullptr, message(page));
    EXPECT_EQ(L"No presets for C5 in Vascular", message(page)->GetText().str());
    EXPECT_EQ(0x110u, message(page)->GetFormat());
    appChosen(page, 1);
    EXPECT_EQ(nullptr, message(page));

    // A probe the collection lacks empties the page and leaves the message.
    probeChosen(page, 2, 77);
    EXPECT_TRUE(shown(page).empty());
    EXPECT_EQ(nullptr, message(page));
}

TEST_F(WizardPresetPageTest, APressLoadsThePresetOnTheReportedConnectorAndOpensTheLayout)
{
    CTouchPanelQPresets& page = shownPage();
    probeChosen(page, 0, 1);
    click(byName(page, L"ABD-Kidney"));
    EXPECT_EQ(0, selector.getCurrentConnector());
    EXPECT_EQ(1, selector.getCurrentProbe());
    EXPECT_EQ(L"ABD-Kidney", selector.getDesiredPreset().str());
    EXPECT_EQ((std::vector<SentAction>{{6, 0, -1}}), recorder->takeActions());

    params.probeSelector = nullptr;
    applyParams();
    EXPECT_EQ(0, page.SendMessage(WM_COMMAND, 0, reinterpret_cast<LPARAM>(byName(page, L"ABD-Liver").GetSafeHwnd())));
    EXPECT_TRUE(recorder->takeActions().empty());
}

TEST_F(WizardPresetPageTest, AProbeChangeReachesThePresetsAlsoThroughTheApplicationPage)
{
    CTouchPanelQApps& apps = page<CTouchPanelQApps>(kWizardAppsPage);
    CTouchPanelQPresets& presetsPage = shownPage();
    apps.Show(1, false, nullptr, true);
    apps.AssignGUIControl(m_panels);
    // The probe page's report reaches both; the application page answers
    // with the application the probe can run, and the presets follow it.
    apps.GetUpdateSlot()(CString(L"qprobes"), 1, 2, &otherPage);
    probeChosen(presetsPage, 1, 2);
    EXPECT_EQ(12, presetsPage.GetApp());
    EXPECT_EQ(2, presetsPage.GetProbe());
    EXPECT_EQ(std::vector<std::wstring>{L"VAS-Carotid"}, shown(presetsPage));
}

} // namespace
