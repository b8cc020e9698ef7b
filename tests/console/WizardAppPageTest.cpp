/*
 * Checks how the page of applications follows the probe: which buttons are grey, which one is
 * checked and what the page reports. The fixture's presets decide which probe can run which
 * application. A probe reaches the page through the parameters or as another page's report to its
 * update slot. PageRecorder is attached before the first Show, so reports sent while showing are
 * caught too.
 */
#include "TouchPageRig.h"

#include "Presets/CPreset.h"
#include "console/TouchPanelQApps.h"

#include <gtest/gtest.h>

namespace {

// The Link's callerName is the name that probeChosen() passes to the update slot.
constexpr const char* kWizardAppsOnlyPage = R"(<Panel name="qapps" type="21">
  <Rect width="400" height="200"/>
  <Grid rows="2" columns="3" button_width="90" button_height="60"/>
  <GUIControl><Link type="probeChanged" callerName="qprobes"/></GUIControl>
</Panel>)";

// Probe 1 (C5) runs Abdomen (1) and General (3), probe 2 (L14) Vascular
// (12) only; Abdomen is loaded with probe 2 in use.
class WizardAppPageTest : public TouchPageRig {
protected:
    WizardAppPageTest()
    {
        // The presets have to be written before the map is read, and the map read before
        // LoadPreset can find one by name.
        presets.factoryPreset("ABD-Liver", R"(probe="1" app="1" master="1" factory="1")");
        presets.factoryPreset("GEN-Deep", R"(probe="1" app="3" master="1" factory="1")");
        presets.factoryPreset("VAS-Carotid", R"(probe="2" app="12" master="1" factory="1")");
        loadPresetsMap();
        EXPECT_TRUE(modes.LoadPreset(CPreset(L"ABD-Liver", CPreset::Any), 1));
        params.probe = probe(2);
        applyParams();
    }
    CTouchPanelQApps& shownPage()
    {
        // "this->" is needed because the new variable already hides the fixture's page template in
        // its own initialiser.
        CTouchPanelQApps& page = this->page<CTouchPanelQApps>(kWizardAppsOnlyPage);
        recorder = std::make_unique<PageRecorder>(page);
        page.Show(1, false, nullptr, true);
        return page;
    }
    // The probe page reports a probe.
    void probeChosen(CTouchPanel& page, int probeId) { page.GetUpdateSlot()(CString(L"qprobes"), 0, probeId, &otherPage); }
    static std::vector<std::wstring> grey(const CTouchPanel& page)
    {
        std::vector<std::wstring> grey;
        for (const auto& b : page.GetButtons())
            if (b->GetGray() && b->IsButtonVisible())
                grey.push_back(b->GetWindowText());
        return grey;
    }

    std::unique_ptr<PageRecorder> recorder;
    // Only its address is used, as a sender that is not the page itself.
    int otherPage = 0;
};

using Update = PageRecorder::Update;

TEST_F(WizardAppPageTest, ShowingChecksTheApplicationInUseEvenWhenGrey)
{
    CTouchPanelQApps& page = shownPage();
    std::vector<std::wstring> shown;
    for (const auto& b : page.GetButtons())
        if (b->IsButtonVisible())
            shown.push_back(b->GetWindowText());
    EXPECT_EQ((std::vector<std::wstring>{L"Abdomen", L"General", L"Vascular"}), shown);
    EXPECT_EQ((std::vector<std::wstring>{L"Abdomen", L"General"}), grey(page));
    EXPECT_EQ(std::vector<std::wstring>{L"Abdomen"}, checked(page));
    EXPECT_TRUE(recorder->updates.empty()) << "the page's own rebuild tells nobody";
}

TEST_F(WizardAppPageTest, AReportedProbeMovesTheChoiceToWhatItCanRun)
{
    CTouchPanelQApps& page = shownPage();
    struct Case {
        int probe;
        std::vector<std::wstring> grey;
        const wchar_t* checked;
        int reported;
    };
    // The cases share one page, so their order counts: each starts from the button the one before
    // left checked. Probe 77 keeps Abdomen because the second case ended on it.
    const Case cases[] = {
        {2, {L"Abdomen", L"General"}, L"Vascular", 12},  // Abdomen cannot run: the first it can
        {1, {L"Vascular"}, L"Abdomen", 1},               // the last checked (Vascular) cannot: the first it can
        {77, {L"Abdomen", L"General", L"Vascular"}, L"Abdomen", 1}, // an unknown probe runs nothing: the checked one, grey
    };
    for (const Case& c : cases) {
        probeChosen(page, c.probe);
        EXPECT_EQ(c.grey, grey(page)) << c.probe;
        EXPECT_EQ(std::vector<std::wstring>{c.checked}, checked(page)) << c.probe;
        EXPECT_EQ((std::vector<Update>{{L"qapps", c.reported, -1}}), recorder->updates) << c.probe;
        // Each case is compared with its own report alone.
        recorder->updates.clear();
    }
}

TEST_F(WizardAppPageTest, APressTellsTheApplicationWhileAProbeIsInUse)
{
    CTouchPanelQApps& page = shownPage();
    click(byText(page, L"Vascular"));
    EXPECT_EQ((std::vector<Update>{{L"qapps", 12, -1}}), recorder->updates);
    params.probe = nullptr;
    applyParams();
    click(byText(page, L"General"));
    // The record is not cleared in between: the one entry is still that of Vascular, and the press
    // on General added none.
    EXPECT_EQ(1u, recorder->updates.size()) << "no probe in use, nothing told";
}

} // namespace
