/*
 * Checks which packages of the current application get a button, in what order and on which page,
 * and that a press makes a package active. The fixture enters the 4D mode and loads a file in
 * which some packages are ruled out for different reasons; packagesPage() then builds a page whose
 * column count decides how many buttons fit, and shows it. The last test adds a preset on top,
 * which hides one more package.
 */
#include "MeasurementPageRig.h"

#include "Measurements/CMeasurementsApp.h"
#include "console/TouchButton.h"
#include "console/TouchPanelMmtPackages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Abdomen's packages in collection order; "Spleen" is hidden, "Doppler"
// measures on no display of the 4D mode, "Thyroid" only in mode 0.
constexpr const char* kMmtPackagesFile = R"(<measurements>
  <application id="1">
    <package name="Liver"><measurement id="L" name="L" type="40"/></package>
    <package name="Spleen" visible="0"><measurement id="S" name="S" type="40"/></package>
    <package name="Kidney"><measurement id="K" name="K" type="40"/></package>
    <package name="Doppler"><measurement id="P" name="P" type="16"/></package>
    <package name="Thyroid" mode="B"><measurement id="T" name="T" type="40"/></package>
    <package name="Bladder"><measurement id="B" name="B" type="40"/></package>
  </application>
  <application id="3"><package name="Gen"><measurement id="G" name="G" type="40"/></package></application>
  <application id="4"><package name="None" visible="0"><measurement id="N" name="N" type="40"/></package></application>
</measurements>)";

class MmtPackagesPageTest : public MeasurementPageRig {
protected:
    MmtPackagesPageTest()
    {
        // The mode is what rules out "Doppler" and "Thyroid", so it is set before any page reads
        // the packages.
        fourD();
        loadPackages(kMmtPackagesFile, 1);
    }
    CTouchPanelMmtPackages& packagesPage(int columns)
    {
        auto& made = page<CTouchPanelMmtPackages>(
            R"(<Panel name="packages" type="11"><Rect width="400" height="100"/><PageButtons position="1"/>)"
            R"(<Grid rows="1" columns=")" + std::to_string(columns) +
            R"(" button_width="90" button_height="60"/></Panel>)");
        made.Show(1, true, nullptr, false);
        return made;
    }
    // This pointer belongs to an application-wide object that outlives the fixture, and one test
    // sets it to the rig's modes; clearing it keeps it from pointing at a destroyed object.
    ~MmtPackagesPageTest() override { CMeasurementsApp::instance().m_activeModeVariables = nullptr; }
    void switchTo(const wchar_t* name)
    {
        ASSERT_TRUE(collection.m_packages.SwitchPackage(collection.m_packages.GetPackageByName(name, -1).GetID()));
    }
};

TEST_F(MmtPackagesPageTest, FittingVisiblePackagesOfTheApplicationInOrderTheActiveChecked)
{
    switchTo(L"Kidney");
    CTouchPanelMmtPackages& page = packagesPage(4);
    EXPECT_EQ(texts(page), (std::vector<std::wstring>{L"Liver", L"Kidney", L"Bladder"}));
    EXPECT_EQ(checked(page), std::vector<std::wstring>{L"Kidney"});
    for (const auto& button : page.GetButtons())
        EXPECT_EQ(button->GetRadioGroup(), CTouchPanelMmtPackages::kRadioGroup);
}

TEST_F(MmtPackagesPageTest, PressSwitchesThePackageAndMarksIt)
{
    switchTo(L"Liver");
    CTouchPanelMmtPackages& page = packagesPage(4);
    click(byText(page, L"Bladder"));
    EXPECT_EQ(collection.m_packages.GetPackage().GetName(), L"Bladder");
    // The check on "Liver" has to go as well, so exactly one entry is expected.
    EXPECT_EQ(checked(page), std::vector<std::wstring>{L"Bladder"});
}

TEST_F(MmtPackagesPageTest, ApplicationChangeRebuildsOnTheFirstPageAndShowingTwiceConnectsOnce)
{
    CTouchPanelMmtPackages& page = packagesPage(1);
    page.Show(1, true, nullptr, false);
    click(*page.GetNextPageButton());
    click(*page.GetNextPageButton());
    // With one column each of the three fitting packages has its own page: 0 "Liver", 1 "Kidney",
    // 2 "Bladder".
    ASSERT_EQ(page.GetCurrentPage(), 2);
    collection.m_packages.SetApp(3);
    // Application 3 offers one package, so a page index kept at 2 would point past its end.
    EXPECT_EQ(page.GetCurrentPage(), 0);
    EXPECT_EQ(texts(page), std::vector<std::wstring>{L"Gen"});
}

TEST_F(MmtPackagesPageTest, ApplicationWithoutVisiblePackagesGivesAnEmptyPage)
{
    CTouchPanelMmtPackages& page = packagesPage(4);
    collection.m_packages.SetApp(4);
    EXPECT_TRUE(texts(page).empty());
}

TEST_F(MmtPackagesPageTest, APackageTheLoadedPresetHidesGetsNoButton)
{
    // The preset's assignments have to be in place before OnChangePreset() loads them, and the
    // page is built last, after the modes are made reachable through CMeasurementsApp.
    presets.settings("assignments.xml", R"(<assignments><preset name="ABD-Liver" state="1"><measurements>
      <package_hidden app="1" package="Kidney"/></measurements></preset></assignments>)");
    presets.factoryPreset("ABD-Liver", R"(probe="1" app="1" master="1" factory="1")");
    modes.OnChangePreset(CString(L"ABD-Liver"));
    ASSERT_TRUE(modes.GetActiveAssignmentMap().IsValid());
    CMeasurementsApp::instance().m_activeModeVariables = &modes;
    CTouchPanelMmtPackages& page = packagesPage(4);
    EXPECT_EQ(texts(page), (std::vector<std::wstring>{L"Liver", L"Bladder"}));
}

} // namespace
