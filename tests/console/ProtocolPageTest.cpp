/*
 * Writes protocol suites to disk, shows the touch panel page that lists them and checks its
 * buttons, their layout and what a press changes. The fixture's constructor sets up the console
 * type, the folders, the active suite and the visibility entries. A test that needs another
 * console, folder or suite changes that before calling shown(), which builds the page from the
 * state at that moment. Switching is then checked through the profile entry and the active path.
 */
#include "TouchPageRig.h"

#include "commonui/utilsOrvena.h"
#include "console/TouchButton.h"
#include "console/TouchPanelProtocol.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr const char* kProtocolPage = R"(<Panel name="suites" type="20">
  <Rect width="300" height="240"/><Grid dynamic="1" widthHeightRatio="1" margin="0.1"/>
</Panel>)";

// Factory suites Alpha (Abdominal), Delta and the Stelvo-only Gamma, a
// hidden Beta; one user suite, Uno. Alpha is active, by a second spelling.
class ProtocolPageTest : public TouchPageRig {
protected:
    ProtocolPageTest()
    {
        utilsOrvena::SetConsoleType(eConsoleQuarro);
        suite("Protocols", "Alpha", "Abdominal", "Quarro");
        suite("Protocols", "Beta", "Breast", "Quarro");
        suite("Protocols", "Gamma", "Cardio", "Stelvo");
        // The attribute can name several consoles; this suite is still listed for Quarro.
        suite("Protocols", "Delta", "Delta", "Quarro WQZ");
        suite("UserProtocols", "Uno", "Uno", "Quarro");
        kvzPath::setPath(kvzPath::UserProtocols, presets.path("UserProtocols"));
        kvzPath::setPath(kvzPath::ActiveProtocol, presets.path("Protocols/Beta/../Alpha") + L"/");
        // Alpha gets no entry here and is still listed, so a suite without one counts as shown.
        sysutil::WriteProfileInt(L"Settings\\Protocols\\Factory", L"Beta", 0);
        sysutil::WriteProfileInt(L"Settings\\Protocols\\Factory", L"Delta", 1);
    }
    void suite(const std::string& root, const std::string& folder, const std::string& name,
               const std::string& consoles)
    {
        // The button's name comes from the folder and its caption from the name attribute: Alpha
        // is captioned "Abdominal".
        presets.root.write(root + "/" + folder + "/protocols.xml",
                           R"(<protocols><protocol name=")" + name + R"(" consoleVersion=")" + consoles +
                               R"("/></protocols>)");
    }
    CTouchPanelProtocol& shown()
    {
        CTouchPanelProtocol& made = page<CTouchPanelProtocol>(kProtocolPage);
        made.Show(1, false, nullptr, true);
        return made;
    }
    static std::vector<std::wstring> names(const CTouchPanel& page)
    {
        std::vector<std::wstring> names;
        for (const auto& b : page.GetButtons())
            names.push_back(b->GetName().str());
        return names;
    }
    static std::wstring activeSuite()
    {
        // The default "-" shows that no suite has been written yet.
        return sysutil::GetProfileStringW(L"System\\Path", L"ActiveProtocolSuite", L"-");
    }
};

TEST_F(ProtocolPageTest, ListsTheSuitesForTheConsoleThatAreNotHidden)
{
    CTouchPanelProtocol& page = shown();
    EXPECT_EQ((std::vector<std::wstring>{L"Alpha", L"Delta", L"Uno"}), names(page));
    EXPECT_EQ((std::vector<std::wstring>{L"Abdominal", L"Delta", L"Uno"}), texts(page));
    EXPECT_EQ(std::vector<std::wstring>{L"Abdominal"}, checked(page));
}

TEST_F(ProtocolPageTest, UserFolderThatIsTheFactoryFolderListsNothingTwice)
{
    // Uno drops out because the user root no longer points at its folder, while Alpha and Delta,
    // now found under both roots, must come once.
    kvzPath::setPath(kvzPath::UserProtocols, kvzPath::getPath(kvzPath::Protocols, L""));
    EXPECT_EQ((std::vector<std::wstring>{L"Alpha", L"Delta"}), names(shown()));
}

TEST_F(ProtocolPageTest, NoSuiteForTheConsoleGivesTheNoProtocolsButton)
{
    utilsOrvena::SetConsoleType(eConsoleTellun);
    CTouchPanelProtocol& page = shown();
    EXPECT_EQ(std::vector<std::wstring>{L""}, names(page));
    EXPECT_EQ(std::vector<std::wstring>{L"No protocols"}, texts(page));
}

TEST_F(ProtocolPageTest, SixButtonsLieOnTwoRowsOfThree)
{
    // With Alpha, Delta and Uno these make six.
    for (const char* folder : {"S1", "S2", "S3"})
        suite("Protocols", folder, folder, "Quarro");
    CTouchPanelProtocol& page = shown();
    ASSERT_EQ(6u, page.GetButtons().size());
    // The sets keep distinct left and top edges, so six buttons giving 3 and 2 values form a full
    // grid.
    std::set<int> columns;
    std::set<int> rows;
    for (const auto& b : page.GetButtons()) {
        CRect rect;
        b->GetWindowRect(&rect);
        EXPECT_GT(rect.Width(), 0);
        columns.insert(rect.left);
        rows.insert(rect.top);
    }
    EXPECT_EQ(3u, columns.size());
    EXPECT_EQ(2u, rows.size());
}

TEST_F(ProtocolPageTest, PressingAnotherSuiteSwitchesToItAndTheActiveOneChangesNothing)
{
    CTouchPanelProtocol& page = shown();
    // Alpha is already active, so the profile entry must stay unwritten.
    click(byText(page, L"Abdominal"));
    EXPECT_EQ(std::wstring(L"-"), activeSuite());
    click(byText(page, L"Delta"));
    EXPECT_EQ(std::wstring(L"Delta"), activeSuite());
    EXPECT_EQ(kvzPath::getPath(kvzPath::Protocols, L"Delta") + L"/", kvzPath::getPath(kvzPath::ActiveProtocol, L""));
}

} // namespace
