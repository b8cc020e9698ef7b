/*
 * Checks the page that offers measurement applications and what a press on one of them does. The
 * rig supplies the collection and the parameters; the fixture loads its own package file, and
 * appsPage() builds a page that the test then shows. A press is followed through to the
 * collection, whose current application, package and fallback to general tools are read back.
 */
#include "MeasurementPageRig.h"

#include "console/MeasurementDisplays.h"
#include "console/TouchButton.h"
#include "console/TouchPanelMmtApps.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Of the rig's applications 1 "Abdomen", 3 "General", 4 "ABD" and 12
// "Vascular" are available, 2 "Cardiology" is not; 12's only package is
// hidden, so it has none to offer.
constexpr const char* kMmtAppsFile = R"(<measurements>
  <application id="12"><package name="Veins" visible="0"><measurement id="V" name="V" type="40"/></package></application>
  <application id="3"><package name="Gen"><measurement id="G" name="G" type="40"/></package></application>
  <application id="1"><package name="Liver"><measurement id="L" name="L" type="40"/></package></application>
  <application id="2"><package name="Heart"><measurement id="H" name="H" type="40"/></package></application>
  <application id="4"><package name="Kidney"><measurement id="K" name="K" type="40"/></package></application>
</measurements>)";

class MmtAppsPageTest : public MeasurementPageRig {
protected:
    // 3, "General", is the application that is current when a test starts, which is why it is the
    // checked one.
    MmtAppsPageTest() { loadPackages(kMmtAppsFile, 3); }
    CTouchPanelMmtApps& appsPage()
    {
        return page<CTouchPanelMmtApps>(R"(<Panel name="mmtapps" type="13"><Rect width="400" height="100"/>)"
                                        R"(<Grid rows="1" columns="4" button_width="90" button_height="60"/></Panel>)");
    }
    static void show(CTouchPanel& page) { page.Show(1, true, nullptr, false); }
};

TEST_F(MmtAppsPageTest, AvailableApplicationsWithVisiblePackagesInNameOrderTheCurrentChecked)
{
    CTouchPanelMmtApps& page = appsPage();
    show(page);
    // The file lists these three as General, Abdomen, ABD, so the expected order comes from
    // sorting by name.
    EXPECT_EQ(texts(page), (std::vector<std::wstring>{L"ABD", L"Abdomen", L"General"}));
    EXPECT_EQ(checked(page), std::vector<std::wstring>{L"General"});
}

TEST_F(MmtAppsPageTest, PressMakesTheApplicationCurrentStartsMeasuringAndHidesThePage)
{
    // Without the 4D mode the same press ends in the general tools, as the next test shows, so
    // this has to come before the click.
    fourD();
    CTouchPanelMmtApps& page = appsPage();
    show(page);
    ASSERT_TRUE(page.IsWindowVisible());
    click(byText(page, L"Abdomen"));
    EXPECT_EQ(collection.m_packages.GetApp(), 1);
    EXPECT_EQ(collection.m_packages.GetPackage().GetName(), L"Liver");
    EXPECT_FALSE(collection.GenericOnlyAvailable());
    EXPECT_FALSE(page.IsWindowVisible());
}

TEST_F(MmtAppsPageTest, WithoutZonesOutsideFourDMeasuringFallsBackToTheGeneralTools)
{
    CTouchPanelMmtApps& page = appsPage();
    show(page);
    click(byText(page, L"Abdomen"));
    EXPECT_TRUE(collection.GenericOnlyAvailable());
    EXPECT_FALSE(page.IsWindowVisible());
}

TEST_F(MmtAppsPageTest, MeasurementDisplaysAreLiveThreeDInFourDModeAndNoneWithoutZones)
{
    EXPECT_TRUE(MeasurementDisplaySet(params).empty());
    fourD();
    EXPECT_EQ(MeasurementDisplaySet(params), std::set<EDisplayType>{DISPLAY_LIVE_3D});
}

TEST_F(MmtAppsPageTest, ShowingWithoutAMeasurementCollectionKeepsTheItems)
{
    CTouchPanelMmtApps& page = appsPage();
    show(page);
    page.Show(0, true, nullptr, false);
    // The application changes while the page is hidden. "General" still being checked at the end
    // shows that the last showing, without a collection, left the old buttons alone instead of
    // moving the check to "Abdomen".
    collection.m_packages.SetApp(1);
    params.measurementCollection = nullptr;
    applyParams();
    show(page);
    EXPECT_EQ(checked(page), std::vector<std::wstring>{L"General"});
}

} // namespace
