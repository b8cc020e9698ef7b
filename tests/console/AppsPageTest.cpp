/*
 * Checks the touch panel that offers the applications having presets for the current probe. The
 * fixture loads the presets and the active one before a page exists; each test then builds the
 * page through apps(), shows it and reads its buttons. A PageRecorder collects what the page
 * reports, as panel name, application and probe.
 */
#include "TouchPageRig.h"

#include "Presets/CPreset.h"
#include "console/TouchButton.h"
#include "console/TouchPanelApps.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kAppsPage = R"(<Panel name="apps" type="5">
  <Rect width="400" height="200"/>
  <Grid rows="2" columns="3" button_width="90" button_height="60"/>
</Panel>)";

// Probe 1 (C5) has presets of the applications Abdomen (1), General (3),
// ABD (4), Vascular (12) and the unavailable Cardiology (2); probe 2 has none.
class AppsPageTest : public TouchPageRig {
protected:
    AppsPageTest()
    {
        presets.factoryPreset("ABD-Liver", R"(probe="1" app="1" master="1" factory="1")");
        presets.factoryPreset("GEN-Deep", R"(probe="1" app="3" master="1" factory="1")");
        presets.factoryPreset("DUP-One", R"(probe="1" app="4" master="1" factory="1")");
        presets.factoryPreset("VAS-Carotid", R"(probe="1" app="12" master="1" factory="1")");
        presets.factoryPreset("CAR-Heart", R"(probe="1" app="2" master="1" factory="1")");
        loadPresetsMap();
        EXPECT_TRUE(modes.LoadPreset(CPreset(L"ABD-Liver", CPreset::Any), 1));
        params.probe = probe(1);
        applyParams();
    }
    CTouchPanelApps& apps()
    {
        // The this-> is required: the local variable page already hides the inherited template in
        // its own initializer.
        CTouchPanelApps& page = this->page<CTouchPanelApps>(kAppsPage);
        // Attached before the test calls Show, so the update that Show itself sends is recorded
        // too.
        recorder = std::make_unique<PageRecorder>(page);
        return page;
    }
    std::unique_ptr<PageRecorder> recorder;
};

using Update = PageRecorder::Update;

TEST_F(AppsPageTest, ShowListsTheProbesApplicationsByExactNameAndTellsTheActiveOne)
{
    CTouchPanelApps& page = apps();
    page.Show(1, false, nullptr, true);
    // Sorted by name, not by number: the ids behind this list are 4, 1, 3 and 12.
    EXPECT_EQ((std::vector<std::wstring>{L"ABD", L"Abdomen", L"General", L"Vascular"}), texts(page));
    EXPECT_EQ(std::vector<std::wstring>{L"Abdomen"}, checked(page));
    EXPECT_EQ((std::vector<Update>{{L"apps", 1, 1}}), recorder->updates);
}

TEST_F(AppsPageTest, PressTellsThePressedApplicationAlsoWhenItIsChecked)
{
    CTouchPanelApps& page = apps();
    page.Show(1, false, nullptr, true);
    // Drops the update sent by Show, leaving just those of the clicks.
    recorder->updates.clear();
    click(byText(page, L"General"));
    EXPECT_EQ(std::vector<std::wstring>{L"General"}, checked(page));
    click(byText(page, L"General"));
    // The second click changes no check mark but is still reported, so listeners may get the same
    // application twice.
    EXPECT_EQ((std::vector<Update>{{L"apps", 3, 1}, {L"apps", 3, 1}}), recorder->updates);
    EXPECT_TRUE(recorder->actions.empty());
}

TEST_F(AppsPageTest, ProbeWithoutAssignmentsShowsNoButtonButStillTells)
{
    params.probe = probe(2);
    applyParams();
    CTouchPanelApps& page = apps();
    page.Show(1, false, nullptr, true);
    EXPECT_TRUE(page.GetButtons().empty());
    // The active application 1 is reported with probe 2 although no button stands for it.
    EXPECT_EQ((std::vector<Update>{{L"apps", 1, 2}}), recorder->updates);
}

} // namespace
