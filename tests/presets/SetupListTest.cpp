#include "ModeFolders.h"

#include "platform/CStringArray.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::wstring> items(const CStringArray& array)
{
    std::vector<std::wstring> found;
    for (int index = 0; index < array.GetSize(); ++index)
        found.push_back(array[index].str());
    return found;
}

class SetupListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mode.setup("Imaging", "ABD-Liver (AB 12mm)", R"(probe="5,7" app="1" master="1" factory="1")");
        mode.setup("Imaging", "ABD-Kidney", R"(probe="3" app="1" master="1" factory="0")");
        mode.setup("Imaging", "GEN-General", R"(probe="5" app="3" master="0" factory="1")");
        mode.setup("UserImaging", "ABD-Kidney", R"(probe="5" app="1" master="0" factory="0")");
        mode.setup("UserImaging", "Loose", R"(master="0" factory="0")");
        mode.folders.root.write("UserImaging/Broken.xml", "<preset");
    }

    bool names(int probe, int app, int third, bool translate = false)
    {
        return CModeVariableCollection::GetSetupList(titles, shortNames, probe, app, third, translate);
    }
    std::set<int> codes(std::set<int> probes, int app, int third = 0)
    {
        CModeVariableCollection::GetSetupList(probes, app, third);
        return probes;
    }

    ModeFolders mode;
    CStringArray titles, shortNames;
};

} // namespace

TEST_F(SetupListTest, AllSetupsOnceWithUserFilesShadowingMasters)
{
    titles.Add(L"stale");
    ASSERT_TRUE(names(-1, -1, -1));
    EXPECT_EQ((std::vector<std::wstring>{L"ABD-Kidney", L"ABD-Liver (AB 12mm)", L"GEN-General", L"Loose"}),
              items(titles));
    EXPECT_EQ((std::vector<std::wstring>{L"Kidney", L"Liver", L"General", L"Loose"}), items(shortNames));

    // The user Kidney lists 5, the master Kidney 3.
    ASSERT_TRUE(names(5, 1, 0));
    EXPECT_EQ((std::vector<std::wstring>{L"ABD-Kidney", L"ABD-Liver (AB 12mm)"}), items(titles));
    ASSERT_TRUE(names(3, 1, 0));
    EXPECT_TRUE(items(titles).empty());
}

TEST_F(SetupListTest, MinusOneWithAnotherThirdNumberListsFilesWithoutProbeAndApp)
{
    ASSERT_TRUE(names(-1, -1, 4));
    EXPECT_EQ((std::vector<std::wstring>{L"Loose"}), items(titles));
}

TEST_F(SetupListTest, OnlyTheFirstProbeCountsForNamesButEveryOneForCodes)
{
    ASSERT_TRUE(names(7, 1, 0));
    EXPECT_TRUE(items(titles).empty());
    EXPECT_EQ((std::set<int>{5, 7}), codes({3, 5, 7, 9}, 1));
    EXPECT_EQ((std::set<int>{5}), codes({5, 11}, 3));
    EXPECT_EQ((std::set<int>{-1}), codes({-1, 4}, -1, -1));
    EXPECT_EQ((std::set<int>{}), codes({-1}, -1, 0));
}

TEST_F(SetupListTest, EmptyFoldersListNothing)
{
    std::filesystem::remove_all(mode.folders.path("Imaging"));
    std::filesystem::remove_all(mode.folders.path("UserImaging"));
    EXPECT_FALSE(names(-1, -1, -1));
    std::set<int> probes{5};
    EXPECT_FALSE(CModeVariableCollection::GetSetupList(probes, 1, 0));
    EXPECT_TRUE(probes.empty());
}

TEST_F(SetupListTest, SingleFileQueriesAndChanges)
{
    EXPECT_TRUE(CModeVariableCollection::IsMasterSetup(L"ABD-Kidney"));
    EXPECT_FALSE(CModeVariableCollection::IsDefaultSetup(CString(L"ABD-Kidney")));
    EXPECT_TRUE(CModeVariableCollection::IsDefaultSetup(CString(L"GEN-General")));
    EXPECT_FALSE(CModeVariableCollection::IsMasterSetup(L"Loose")) << "user folder only";
    EXPECT_TRUE(CModeVariableCollection::SetupExists(L"Loose"));
    EXPECT_TRUE(CModeVariableCollection::SetupExists(L"GEN-General"));
    EXPECT_FALSE(CModeVariableCollection::SetupExists(L"Nothing"));

    EXPECT_FALSE(CModeVariableCollection::RemoveSetup(L"GEN-General"));
    EXPECT_TRUE(mode.exists("Imaging/GEN-General.xml"));
    EXPECT_TRUE(CModeVariableCollection::RemoveSetup(L"ABD-Kidney"));
    EXPECT_FALSE(mode.exists("UserImaging/ABD-Kidney.xml"));
    EXPECT_TRUE(mode.exists("Imaging/ABD-Kidney.xml"));

    EXPECT_TRUE(CModeVariableCollection::ChangeSetupApp(L"Loose", 12));
    EXPECT_NE(std::string::npos, mode.read("UserImaging/Loose.xml").find(R"(app="12")"));
    EXPECT_FALSE(CModeVariableCollection::ChangeSetupApp(L"GEN-General", 12)) << "master folder only";
    EXPECT_FALSE(CModeVariableCollection::ChangeSetupApp(L"Broken", 12));
}

TEST_F(SetupListTest, PresetsOfTheUserFolderCountOnlyWithUserSettingsOfTheirOwn)
{
    std::map<std::wstring, SetupInfo> presets, unused{{L"x", SetupInfo()}};
    CModeVariableCollection::GetPresets(presets, unused);
    EXPECT_TRUE(unused.empty());
    EXPECT_EQ(4u, presets.size()) << "every file with probe, app, master and factory";
    EXPECT_EQ(1, presets[mode.folders.path("UserImaging/ABD-Kidney.xml")].m_app);

    kvzPath::setPath(kvzPath::UserSettings, mode.folders.path("Settings"));
    CModeVariableCollection::GetPresets(presets, unused);
    EXPECT_EQ(3u, presets.size());
    EXPECT_EQ(0u, presets.count(mode.folders.path("UserImaging/ABD-Kidney.xml")));
}
