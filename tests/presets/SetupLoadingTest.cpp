#include "ModeFolders.h"
#include "sysutil/LogLineCapture.h"

#include "commonui/utilsOrvena.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kSetupLoadingTestMaster = "GEN-General (AB 12mm)";
constexpr const wchar_t* kMasterName = L"GEN-General (AB 12mm)";
constexpr const char* kMasterAttributes = R"(probe="3,5,7" app="3" master="1" factory="1")";

class SetupLoadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mode.setup("Imaging", kSetupLoadingTestMaster, kMasterAttributes,
                   ModeFolders::value("gain", "10") + ModeFolders::value("depth", "50") +
                       ModeFolders::value("hw-platform", "V7"));
        ASSERT_TRUE(modes.LoadVariablesList(SOURCE_IMAGING, false, nullptr));
        ASSERT_TRUE(modes.LoadDefaultValues(SOURCE_IMAGING));
    }
    void TearDown() override
    {
        utilsOrvena::DevMode = false;
        utilsOrvena::SetIsResearchModeActiveCallback(nullptr);
    }

    int gain() const { return modes.GetIntVariable("gain", -1); }
    int depth() const { return modes.GetIntVariable("depth", -1); }

    ModeFolders mode;
    CModeVariableCollection modes;
};

} // namespace

TEST_F(SetupLoadingTest, AUserSetupGoesOnTopOfItsMasterAndTheDefaults)
{
    mode.setup("UserImaging", "Liver", R"(probe="3,5,7" app="1" master="0" factory="0")",
               ModeFolders::value("gain", "20"));
    modes.SetVariable("frame rate", 99, nullptr, CVariableCollection::UPDATE_NONE);

    ASSERT_TRUE(modes.LoadSetup(L"Liver", 5, 1));
    EXPECT_EQ(20, gain());
    EXPECT_EQ(50, depth());
    EXPECT_EQ(25, modes.GetIntVariable("frame rate", -1)) << "the defaults are loaded first";
    EXPECT_EQ(L"Liver", modes.GetCurrentSetup().str());
    EXPECT_EQ(5, modes.GetProbeID());
    EXPECT_EQ(1, modes.GetAppID());
    EXPECT_FALSE(modes.IsDefaultSetup());
    EXPECT_EQ(L"Liver", sysutil::GetProfileStringW(L"Settings", L"LastUsedPreset_5", L""));
    EXPECT_EQ(&modes, CModeVariableCollection::getInstance());
}

TEST_F(SetupLoadingTest, ANameOnlyInTheMasterFolderIsUsedWithoutAValidityCheck)
{
    // No "factory": the file fails the validity check, and is loaded all the same.
    mode.setup("Imaging", "ABD-Liver", R"(probe="3" app="1" master="0")", ModeFolders::value("gain", "30"));

    const auto lines = LogLineCapture::during([&] { EXPECT_TRUE(modes.LoadSetup(L"ABD-Liver", 3, 1)); });
    EXPECT_EQ(30, gain());
    EXPECT_EQ(50, depth());
    EXPECT_TRUE(linesWith(lines, L"Setup not loaded").empty());
}

TEST_F(SetupLoadingTest, AnInvalidUserSetupIsReportedAndTheMasterFolderServes)
{
    mode.setup("UserImaging", "Liver", R"(probe="5" app="1" master="0" factory="0")",
               ModeFolders::value("gain", "20"));
    mode.setup("Imaging", "Liver", R"(probe="3" app="1" master="0" factory="1")", ModeFolders::value("gain", "31"));

    const auto lines = LogLineCapture::during([&] { EXPECT_TRUE(modes.LoadSetup(L"Liver", 3, 1)); });
    EXPECT_EQ(31, gain());
    ASSERT_EQ(1u, linesWith(lines, L"Setup not loaded - User setup Liver: ").size());
    EXPECT_TRUE(modes.IsDefaultSetup());
}

TEST_F(SetupLoadingTest, WithNeitherFileTheProbesMasterServesAndInDevelopmentAnInvalidOneIsReported)
{
    EXPECT_TRUE(modes.LoadSetup(L"Missing", 7, 1));
    EXPECT_EQ(L"GEN-General (AB 12mm)", modes.GetCurrentSetup().str());
    EXPECT_EQ(10, gain());

    // A master without "factory" is one the operator saved: invalid as a master.
    mode.setup("Imaging", kSetupLoadingTestMaster, R"(probe="3,5,7" app="3" master="1")", ModeFolders::value("gain", "12"));
    utilsOrvena::DevMode = true;
    const auto lines = LogLineCapture::during([&] { EXPECT_TRUE(modes.LoadSetup(L"Missing", 7, 1)); });
    EXPECT_EQ(12, gain());
    EXPECT_EQ(1u, linesWith(lines, L"Setup not loaded - Master setup GEN-General (AB 12mm): ").size());
}

TEST_F(SetupLoadingTest, ANameInNeitherFolderForAProbeNoMasterListsChangesNothing)
{
    modes.SetVariable("gain", 77, nullptr, CVariableCollection::UPDATE_NONE);

    EXPECT_EQ(L"", CModeVariableCollection::FindMasterSetup(11, nullptr).str());
    EXPECT_FALSE(modes.LoadSetup(L"Missing", 11, 1));
    EXPECT_EQ(77, gain());
    EXPECT_EQ(L"", modes.GetCurrentSetup().str());
}

TEST_F(SetupLoadingTest, AUserSetupWhoseOwnValuesFailStillLoadsItsMaster)
{
    // A research setup loads only in research or development mode.
    mode.setup("UserImaging", "Study", R"(probe="3" app="1" master="0" factory="0" research="1")",
               ModeFolders::value("gain", "40"));

    const auto lines = LogLineCapture::during([&] { EXPECT_TRUE(modes.LoadSetup(L"Study", 3, 1)); });
    EXPECT_EQ(10, gain());
    EXPECT_EQ(1u, linesWith(lines, L"Failed to load preset, ").size());
    EXPECT_EQ(1u, linesWith(lines, L"Study.xml, for probe 3.").size());

    utilsOrvena::SetIsResearchModeActiveCallback([] { return true; });
    EXPECT_TRUE(modes.LoadSetup(L"Study", 3, 1));
    EXPECT_EQ(40, gain());
    utilsOrvena::SetIsResearchModeActiveCallback(nullptr);

    utilsOrvena::DevMode = true;
    modes.SetVariable("gain", 0, nullptr, CVariableCollection::UPDATE_NONE);
    EXPECT_TRUE(modes.LoadPreset(CPreset(CString(L"Study"), CPreset::Any), 3));
    EXPECT_EQ(40, gain());
}

TEST_F(SetupLoadingTest, TheHardwareVersionNamesThePlatform)
{
    const std::pair<int, const wchar_t*> cases[] = {{1, L"V7"}, {2, L"V2"}, {3, L"V3"}, {4, L"V4"}, {5, L"V7"}};
    for (auto [version, platform] : cases) {
        ASSERT_TRUE(modes.LoadSetup(CString(kMasterName), 3, version)) << version;
        EXPECT_EQ(platform, modes.GetStringVariable("hw-platform", L"")) << version;
    }
}

TEST_F(SetupLoadingTest, AnUnknownProbeCodeGivesWayToTheSetupsNextKnownCode)
{
    const auto lines = LogLineCapture::during([&] { EXPECT_TRUE(modes.LoadSetup(CString(kMasterName), 99, 1)); });
    EXPECT_EQ(1u,
              linesWith(lines, L"Detected a transducer with a Probe Code of 99.  This transducer is unsupported.")
                  .size());
    EXPECT_EQ(3, modes.GetProbeID());
    EXPECT_EQ(10, gain());

    mode.setup("Imaging", "Ghost", R"(probe="97,98" app="3" master="1" factory="1")", ModeFolders::value("gain", "1"));
    modes.SetVariable("gain", 77, nullptr, CVariableCollection::UPDATE_NONE);
    const auto ghost = LogLineCapture::during([&] { EXPECT_FALSE(modes.LoadSetup(L"Ghost", 96, 1)); });
    EXPECT_EQ(3u, linesWith(ghost, L"Detected a transducer").size());
    EXPECT_EQ(77, gain());
}

TEST_F(SetupLoadingTest, ThePresetMustListTheProbe)
{
    EXPECT_FALSE(modes.LoadPreset(CPreset(CString(kMasterName), CPreset::Any), 9));
    EXPECT_EQ(L"", modes.GetCurrentSetup().str());
    EXPECT_TRUE(modes.LoadPreset(CPreset(CString(kMasterName), CPreset::Any), 7));
    EXPECT_TRUE(modes.IsDefaultSetup());
    EXPECT_EQ(3, modes.GetAppID());
}

TEST(MasterSetupTest, FoundByProbeNameThenAmongGeneralSetupsThenInTheWholeFolder)
{
    ModeFolders mode;
    mode.setup("Imaging", "GEN-General (AB 12mm)", R"(probe="3" app="3" master="1" factory="1")");
    mode.setup("Imaging", "GEN-General (mm)", R"(probe="42" app="4" master="1" factory="1")");
    mode.setup("Imaging", "GEN-Other", R"(probe="5" app="12" master="1" factory="1")");
    mode.setup("Imaging", "CAR-Heart", R"(probe="44" app="2" master="1" factory="1")");
    mode.setup("Imaging", "CAR-User", R"(probe="45" app="2" master="0" factory="0")");

    const struct {
        int probe;
        const wchar_t* name;
        int app;
    } cases[] = {{3, L"GEN-General (AB 12mm)", 3},
                 {42, L"GEN-General (mm)", 4},
                 {5, L"GEN-Other", 12},
                 {44, L"CAR-Heart", 2},
                 {45, L"", -5}};
    for (const auto& c : cases) {
        int app = -5;
        EXPECT_EQ(c.name, CModeVariableCollection::FindMasterSetup(c.probe, &app).str()) << c.probe;
        EXPECT_EQ(c.app, app) << c.probe;
    }
}

TEST(PresetsAppTest, ProfileReadsReachTheSysutilStore)
{
    ModeFolders mode;
    sysutil::WriteProfileStringW(L"Settings\\Display", L"GUI-B", L"Wide");
    sysutil::WriteProfileInt(L"Settings", L"Fullscreen", 4);
    EXPECT_EQ(L"Wide", CPresetsApp::instance().GetProfileStringW(L"Settings\\Display", L"GUI-B").str());
    EXPECT_EQ(4, CPresetsApp::instance().GetProfileIntW(L"Settings", L"Fullscreen", 0));
    EXPECT_EQ(L"none", CPresetsApp::instance().GetProfileStringW(L"Settings", L"Absent", L"none").str());
}
