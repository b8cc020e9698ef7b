/*
 * Runs GUI preset files through CModeVariableCollection: loading, stepping layouts, menus, themes,
 * the screen arrangement and saving. The fixture writes three files into the Gui folder, then
 * loads the variable lists and the imaging defaults, and the tests call LoadGUI themselves once
 * their profile values are in place. The files give "panel" different values (1, 10 and 30), so
 * reading it back tells which file was applied last. The saving tests read the written XML as
 * text.
 */
#include "ModeFolders.h"

#include "commonui/utilsOrvena.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

namespace {

constexpr imagingMode B = imagingMode(0), M = imagingMode(1);

class GuiFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only Wide sets "menu 1 size"; the two M files set just "panel". A layout loaded over
        // Wide therefore replaces the panel value and leaves the menu size alone.
        mode.setup("Gui", "Wide", R"(probe="3" app="3" master="1" factory="1")",
                   ModeFolders::value("panel", "1") + ModeFolders::value("menu 1 size", "5"));
        mode.setup("Gui", "M-Top", R"(probe="3" app="3" master="0" factory="1")", ModeFolders::value("panel", "10"));
        mode.setup("Gui", "M-Full", R"(probe="3" app="3" master="0" factory="1")", ModeFolders::value("panel", "30"));
        ASSERT_TRUE(modes.LoadVariablesList(SOURCE_IMAGING, false, nullptr));
        ASSERT_TRUE(modes.LoadVariablesList(SOURCE_GUI, true, nullptr));
        ASSERT_TRUE(modes.LoadDefaultValues(SOURCE_IMAGING));
    }
    // The full-screen flag is kept by utilsOrvena, not by the fixture's collection, so it would
    // outlive the test and carry over into the next one.
    void TearDown() override { utilsOrvena::SetFullscreen(false); }

    // The fallback -1 is a value no file here uses, so a missing variable can't pass for a loaded
    // one.
    int panel() const { return modes.GetIntVariable("panel", -1); }

    ModeFolders mode;
    CModeVariableCollection modes;
};

} // namespace

TEST_F(GuiFileTest, TheBModeGuiThenTheModeLayoutsLoadOverTheDefaults)
{
    sysutil::WriteProfileStringW(L"Settings\\Display", L"GUI-B", L"Wide");
    sysutil::WriteProfileInt(L"Settings\\Display", L"BkgColor", 0x123456);
    sysutil::WriteProfileStringW(L"Settings", L"Theme", L"Night");

    // One call applies Wide and then the M layout: panel goes from 1 to 10, while the menu size of
    // 5 from Wide stays.
    ASSERT_TRUE(modes.LoadGUI());
    EXPECT_EQ(0x123456u, modes.GetBkgColor());
    EXPECT_EQ(10, panel()) << "the M layout loads after the B-mode GUI";
    EXPECT_EQ(5, modes.GetIntVariable("menu 1 size", -1));
    EXPECT_EQ(L"Night", modes.GetTheme());
    EXPECT_FALSE(modes.LoadSubGUI(B)) << "B mode has no layout variable";

    // A user copy of a layout wins over the master folder's.
    mode.setup("UserGui", "M-Top", R"(probe="3" app="3" master="0" factory="0")", ModeFolders::value("panel", "11"));
    // The copy in Gui still holds 10, so 11 can only come from the UserGui file.
    EXPECT_TRUE(modes.LoadSubGUI(M));
    EXPECT_EQ(11, panel());
}

TEST_F(GuiFileTest, TheArrangementFollowsTheStelvoFlag)
{
    // A stored name takes precedence and the number in Fullscreen counts when the name is empty.
    // The flag then adds or removes the "Stelvo" suffix: "Wide" with 1 becomes "Wide Stelvo", and
    // "Normal Stelvo" with 0 becomes "Normal". A full-screen arrangement takes no suffix, so
    // "Normal Fullscreen" with 1 stays as it is.
    const struct {
        const wchar_t* stored;
        int fullscreen;
        int stelvo;
        const wchar_t* arrangement;
    } cases[] = {{L"Normal Fullscreen", 0, 1, L"Normal Fullscreen"},
                 {L"Normal Stelvo", 0, 0, L"Normal"},
                 {L"Wide", 0, 1, L"Wide Stelvo"},
                 {L"", 1, 0, L"Normal Fullscreen"},
                 {L"", 0, 1, L"Normal Stelvo"},
                 {L"", 0, 0, L"Normal"}};
    for (const auto& c : cases) {
        // All three settings are written in each round because the profile keeps the values of the
        // round before.
        sysutil::WriteProfileStringW(L"Settings", L"FullscreenType", c.stored);
        sysutil::WriteProfileInt(L"Settings", L"Fullscreen", c.fullscreen);
        sysutil::WriteProfileInt(L"System\\HW Options", L"DebugStelvo", c.stelvo);
        ASSERT_TRUE(modes.LoadGUI());
        EXPECT_EQ(c.arrangement, modes.GetFullscreen()) << c.stored << c.fullscreen << c.stelvo;
        // The global flag has to agree with the name: it is on exactly when the arrangement
        // contains "Fullscreen".
        EXPECT_EQ(std::wstring(c.arrangement).find(L"Fullscreen") != std::wstring::npos, utilsOrvena::IsFullscreen())
            << c.arrangement;
    }
}

TEST_F(GuiFileTest, SteppingTheLayoutWrapsAndLoadsTheNewFile)
{
    ASSERT_TRUE(modes.LoadGUI());
    EXPECT_FALSE(modes.IncrementGUI()) << "B mode has no layout to step";
    // Stepping works on the layout of the current mode, so the mode has to change to M before
    // IncrementGUI can succeed.
    ASSERT_TRUE(modes.SetModeID(M));
    // The fixture writes no M-Side file; the variable is only a starting point. The first step
    // gives M-Full with panel 30, the second M-Top with panel 10, so the variable and the loaded
    // file move together.
    modes.SetVariable("m-screenlayout", std::wstring(L"M-Side"), nullptr, CVariableCollection::UPDATE_NONE);

    ASSERT_TRUE(modes.IncrementGUI());
    EXPECT_EQ(L"M-Full", modes.GetStringVariable("m-screenlayout", L""));
    EXPECT_EQ(30, panel());
    ASSERT_TRUE(modes.IncrementGUI());
    EXPECT_EQ(L"M-Top", modes.GetStringVariable("m-screenlayout", L"")) << "from the last to the first";
    EXPECT_EQ(10, panel());
}

TEST_F(GuiFileTest, MenusThemesAndFullScreen)
{
    ASSERT_TRUE(modes.LoadGUI());
    std::uint32_t colour = 1;
    int size = 1, position = 1;
    // Index 0 stands for "menu 1". This test stores no GUI-B name, and the size is 3 rather than
    // the 5 that Wide would set.
    modes.GetMenuInfo(0, colour, size, position);
    EXPECT_EQ((std::tuple{255u, 3, 1}), std::tuple(colour, size, position));
    modes.SetSystemMenu(false);
    modes.GetMenuInfo(0, colour, size, position);
    EXPECT_EQ((std::tuple{255u, 0, 1}), std::tuple(colour, size, position)) << "no size while the system menu is off";
    // The same three variables serve all the calls, so GetMenuInfo itself must write the zeros for
    // an index without a menu; otherwise the 255 and 1 from the previous call would remain.
    modes.GetMenuInfo(4, colour, size, position);
    EXPECT_EQ((std::tuple{0u, 0, 0}), std::tuple(colour, size, position));

    // Colour 9 and position 7 have no variable to go to and read back as 0; size 8 is kept. The
    // system menu is still off here, which blanks the size of index 0 but not of index 1.
    modes.SetMenuInfo(1, 9, 8, 7);
    modes.GetMenuInfo(1, colour, size, position);
    EXPECT_EQ((std::tuple{0u, 8, 0}), std::tuple(colour, size, position)) << "menu 2 has a size variable only";

    EXPECT_EQ((std::vector<std::wstring>{L"Dark", L"Light", L"Night"}), modes.GetThemes());
    EXPECT_TRUE(modes.SetTheme(L"Light", nullptr));
    // An unknown theme is refused and the earlier choice, Light, stays in force.
    EXPECT_FALSE(modes.SetTheme(L"Pink", nullptr));
    EXPECT_EQ(L"Light", modes.GetTheme());

    EXPECT_TRUE(modes.SetFullscreen(L"Normal Fullscreen", nullptr));
    EXPECT_TRUE(utilsOrvena::IsFullscreen());
    VariableChangeSet changed;
    // Leaving full screen reports one changed variable. The change set is optional, as the call
    // before it passes null.
    EXPECT_TRUE(modes.SetFullscreen(L"Normal", &changed));
    EXPECT_FALSE(utilsOrvena::IsFullscreen());
    EXPECT_EQ(1u, changed.size());

    // No variable list is loaded into this collection, so there is no arrangement to set and no
    // theme to offer.
    CModeVariableCollection empty(false);
    EXPECT_FALSE(empty.SetFullscreen(L"Normal", nullptr));
    EXPECT_TRUE(empty.GetThemes().empty());
}

TEST_F(GuiFileTest, TheDefaultTitleWritesTheDefaultsFileOnly)
{
    ASSERT_TRUE(modes.LoadGUI());
    modes.SetVariable("panel", 42, nullptr, CVariableCollection::UPDATE_NONE);
    // The title "<default>" is not used as a file name: the current values go to gui.set.xml in
    // the preset root, and the user folder stays empty.
    ASSERT_TRUE(modes.SaveGUI(L"<default>", 3, 0, 1));
    EXPECT_NE(std::string::npos, mode.read("PresetRoot/gui.set.xml").find(R"(value="42")"));
    EXPECT_TRUE(std::filesystem::is_empty(mode.folders.path("UserGui")));
}

TEST_F(GuiFileTest, UserGuiFilesAreWrittenAgainstTheMasterOrTheDefaults)
{
    ASSERT_TRUE(modes.LoadGUI());
    // Wide is the one fixture file with master="1"; M-Top has master="0" and so doesn't count as a
    // master.
    EXPECT_EQ(L"Wide", CModeVariableCollection::FindMasterGUI().str());
    EXPECT_TRUE(CModeVariableCollection::IsMasterGUI(L"Wide"));
    EXPECT_FALSE(CModeVariableCollection::IsMasterGUI(L"M-Top"));

    // Panel gets the value Wide holds and "menu 2 size" one that Wide lacks. A user file stores
    // only what differs from the master, so just the second is written.
    modes.SetVariable("panel", 1, nullptr, CVariableCollection::UPDATE_NONE);
    modes.SetVariable("menu 2 size", 6, nullptr, CVariableCollection::UPDATE_NONE);
    ASSERT_TRUE(modes.SaveGUI(L"Mine", 3, 0, 12));
    const std::string mine = mode.read("UserGui/Mine.xml");
    EXPECT_EQ(std::string::npos, mine.find(R"(id="panel")")) << "equal to the master";
    EXPECT_NE(std::string::npos, mine.find(R"(id="menu 2 size" value="6")"));
    EXPECT_NE(std::string::npos, mine.find(R"(app="12")"));

    // With its master gone, the same save has only the defaults to compare with. Panel 1 differs
    // from those and now appears in the file.
    std::filesystem::remove(mode.folders.path("Gui/Wide.xml"));
    ASSERT_TRUE(modes.SaveGUI(L"Mine", 3, 0, 12));
    EXPECT_NE(std::string::npos, mode.read("UserGui/Mine.xml").find(R"(id="panel" value="1")"))
        << "against the defaults alone";
}

TEST_F(GuiFileTest, AMasterTitleIsSavedAsAMasterFile)
{
    ASSERT_TRUE(modes.LoadGUI());
    // The title matches a master, so the copy in UserGui is marked master="1" as well, although it
    // is written to the user folder.
    ASSERT_TRUE(modes.SaveGUI(L"Wide", 3, 0, 3));
    EXPECT_NE(std::string::npos, mode.read("UserGui/Wide.xml").find(R"(master="1")"));
    // A title with path parts is refused, so a save can't reach the Gui folder through the user
    // folder.
    EXPECT_FALSE(modes.SaveGUI(L"../Gui/Wide", 3, 0, 3));
}
