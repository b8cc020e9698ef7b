#include "ModeFolders.h"

#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

constexpr const char* kSetupSavingTestMaster = "GEN-General (AB 12mm)";
constexpr const wchar_t* kSetupSavingTestMasterName = L"GEN-General (AB 12mm)";

class SetupSavingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mode.setup("Imaging", kSetupSavingTestMaster, R"(probe="3,5,7" app="3" master="1" factory="1")",
                   ModeFolders::value("gain", "10") + ModeFolders::value("depth", "50"));
        ASSERT_TRUE(modes.LoadVariablesList(SOURCE_IMAGING, false, nullptr));
        ASSERT_TRUE(modes.LoadSetup(CString(kSetupSavingTestMasterName), 7, 1));
    }
    void TearDown() override { utilsOrvena::DevMode = false; }

    CEntity root(const std::string& relative) const { return CEntity(mode.folders.path(relative).c_str(), 0); }
    // The ids written under "variables", in order.
    static std::wstring savedIds(const CEntity& root)
    {
        std::vector<CEntity> values;
        root.Query(values, L"variables/variable");
        std::wstring ids;
        for (const CEntity& value : values)
            ids += value.GetAttribute(L"id") + L"=" + value.GetAttribute(L"value") + L";";
        return ids;
    }

    ModeFolders mode;
    CModeVariableCollection modes;
};

} // namespace

TEST_F(SetupSavingTest, AUserFileHoldsWhatDiffersFromItsMasterAndListsTheMastersProbes)
{
    modes.SetVariable("gain", 99, nullptr, CVariableCollection::UPDATE_NONE);
    ASSERT_TRUE(modes.Save(L"Mine", -1));

    const CEntity saved = root("UserImaging/Mine.xml");
    EXPECT_EQ(L"3,5,7", saved.GetAttribute(L"probe"));
    EXPECT_EQ(L"3", saved.GetAttribute(L"app"));
    EXPECT_EQ(L"0", saved.GetAttribute(L"master"));
    EXPECT_EQ(L"0", saved.GetAttribute(L"factory"));
    EXPECT_EQ(L"2", saved.GetAttribute(L"version"));
    EXPECT_EQ(L"../presets.xsd", saved.GetAttribute(L"xsi:noNamespaceSchemaLocation"));
    EXPECT_FALSE(saved.HasAttribute(L"research"));
    EXPECT_EQ(L"gain=99;", savedIds(saved));

    // From probe 9, whose own master lists only 9: the old file's codes stay.
    mode.setup("Imaging", "GEN-General (P9mm)", R"(probe="9" app="3" master="1" factory="1")",
               ModeFolders::value("gain", "10"));
    ASSERT_TRUE(modes.LoadSetup(L"GEN-General (P9mm)", 9, 1));
    ASSERT_TRUE(modes.Save(L"Mine", 12));
    EXPECT_EQ(L"3,5,7,9", root("UserImaging/Mine.xml").GetAttribute(L"probe"));
    EXPECT_EQ(L"12", root("UserImaging/Mine.xml").GetAttribute(L"app"));
}

TEST_F(SetupSavingTest, InResearchModeTheUserFileIsMarked)
{
    utilsOrvena::SetIsResearchModeActiveCallback([] { return true; });
    EXPECT_TRUE(modes.Save(L"Study", -1));
    utilsOrvena::SetIsResearchModeActiveCallback(nullptr);
    EXPECT_EQ(1, root("UserImaging/Study.xml").GetAttributeInt(L"research", 0));

    utilsOrvena::DevMode = true;
    EXPECT_TRUE(modes.Save(L"Factory", -1));
    EXPECT_EQ(1, root("UserImaging/Factory.xml").GetAttributeInt(L"factory", 0));
    EXPECT_FALSE(root("UserImaging/Factory.xml").HasAttribute(L"research"));
}

TEST_F(SetupSavingTest, AnEmptyNameWithAMasterLoadedWritesAMasterFileUnderItsName)
{
    modes.SetVariable("gain", 11, nullptr, CVariableCollection::UPDATE_NONE);
    ASSERT_TRUE(modes.Save(L"", -1));

    const CEntity saved = root("UserImaging/GEN-General (AB 12mm).xml");
    EXPECT_EQ(1, saved.GetAttributeInt(L"master", 0));
    EXPECT_EQ(L"7", saved.GetAttribute(L"probe"));
    // Against the defaults, not the master.
    EXPECT_EQ(L"depth=50;gain=11;", savedIds(saved));
    EXPECT_EQ(10, root("Imaging/GEN-General (AB 12mm).xml").Query(L"variables/variable").GetAttributeInt(L"value", 0))
        << "the factory master stays";
}

TEST_F(SetupSavingTest, WithoutAMasterTheSaveFailsAndTheOldFileStays)
{
    const std::string old = R"(<preset probe="7" app="3" master="0" factory="0"><variables/></preset>)";
    mode.folders.root.write("UserImaging/Mine.xml", old);
    std::filesystem::remove(mode.folders.path(std::string("Imaging/") + kSetupSavingTestMaster + ".xml"));

    EXPECT_FALSE(modes.Save(L"Mine", -1));
    EXPECT_EQ(old, mode.read("UserImaging/Mine.xml"));
    EXPECT_FALSE(modes.Save(L"Fresh", -1));
    EXPECT_FALSE(mode.exists("UserImaging/Fresh.xml"));
}

TEST_F(SetupSavingTest, DefaultsThatDoNotLoadLeaveTheOldFile)
{
    const std::string old = R"(<preset probe="7" app="3" master="0" factory="0"><variables/></preset>)";
    mode.folders.root.write("UserImaging/Mine.xml", old);
    // The reference list no longer loads: nothing to compare against.
    mode.presetRoot("imaging.lst.xml", "<list><variables>");

    EXPECT_FALSE(modes.Save(L"Mine", -1));
    EXPECT_EQ(old, mode.read("UserImaging/Mine.xml"));
}

TEST_F(SetupSavingTest, NamesThatLeaveTheUserFolderAreRefused)
{
    for (const wchar_t* name : {L"../Imaging/Escape", L"..", L"a/../../b", L"..\\Escape"})
        EXPECT_FALSE(modes.Save(name, -1)) << name;
    EXPECT_FALSE(mode.exists("Imaging/Escape.xml"));
    EXPECT_FALSE(mode.exists("b.xml"));

    const std::wstring master = std::wstring(L"../Imaging/") + kSetupSavingTestMasterName;
    EXPECT_FALSE(CModeVariableCollection::RemoveSetup(master));
    EXPECT_FALSE(CModeVariableCollection::ChangeSetupApp(CString(master), 5));
    EXPECT_EQ(3, root(std::string("Imaging/") + kSetupSavingTestMaster + ".xml").GetAttributeInt(L"app", 0));
}

TEST_F(SetupSavingTest, TheDumpIsAMasterFileNamedByTheTime)
{
    ScratchFolder dumps;
    modes.dump(dumps.path().wstring() + L"/");

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dumps.path()))
        files.push_back(entry.path());
    ASSERT_EQ(1u, files.size());
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex("[0-9]+_preset\\.xml")));
    const CEntity dumped(files[0].wstring().c_str(), 0);
    EXPECT_EQ(1, dumped.GetAttributeInt(L"master", 0));
    EXPECT_EQ(L"7", dumped.GetAttribute(L"probe"));
}
