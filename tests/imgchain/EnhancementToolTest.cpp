/*
 * Runs CVEnhanceFilterTool against a recording kit and checks both the tool's results and the
 * calls that reach the kit. Each recorded call carries a name, a text and a list of numbers, which
 * the tests pick out by name. Naming a call in the kit's failing set makes it fail, and the
 * captured log then shows how the tool reports it. Because constructing a tool already issues
 * calls, tests that count later ones clear the record first.
 */
#include "imgchain/CVEnhanceFilter.h"
#include "imgchain/RecordingEnhancementKit.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

using enhancetest::InstalledKit;

namespace {

// The kit is a member, so it is in place before a test body builds its first tool and outlives
// every tool local to that body. The settings folder is global state, hence the reset after each
// test.
class EnhancementToolTest : public ::testing::Test {
protected:
    void SetUp() override { kvzPath::setPath(kvzPath::Settings, L"/opt/scanner/Settings"); }
    void TearDown() override { kvzPath::setPath(kvzPath::Settings, L""); }
    InstalledKit kit;
};

// The tool destroys its kit handle when it goes away; a copy would destroy the same handle twice.
static_assert(!std::is_copy_constructible_v<CVEnhanceFilterTool> && !std::is_copy_assignable_v<CVEnhanceFilterTool>);

TEST_F(EnhancementToolTest, ParameterFileIndexSelectsFileAndCount)
{
    struct Case {
        int index;
        const char* file;
        int count;
    };
    // Indexes 5 and -1 fall back to the file and count of index 0.
    for (const Case c : {Case{0, "CVsettings.gop", 13}, Case{5, "CVsettings.gop", 13}, Case{-1, "CVsettings.gop", 13},
                         Case{1, "CVsettings2.gop", 8}, Case{2, "CVsettings3.gop", 10},
                         Case{4, "CVsettings5.gop", 10}}) {
        CVEnhanceFilterTool tool;
        // Drops the default file load made by the constructor, which would otherwise make two
        // loads below.
        kit->calls.clear();
        EXPECT_TRUE(tool.SetUpMultiFrameEnhance(0, 64, 32, c.index)) << c.index;
        const auto loads = kit->named("setParameterFile");
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0].text, std::string("/opt/scanner/Settings/") + c.file) << c.index;
        EXPECT_EQ(loads[0].numbers[0], c.count) << c.index;
        EXPECT_EQ(tool.GetNumSettings(), c.count);
    }
}

TEST_F(EnhancementToolTest, ConstructionCreatesAndLoadsTheDefaultFile)
{
    CVEnhanceFilterTool tool;
    EXPECT_TRUE(tool.IsValid());
    ASSERT_EQ(kit->calls.size(), 2u);
    EXPECT_EQ(kit->calls[0].name, "create");
    EXPECT_EQ(kit->calls[1].text, "/opt/scanner/Settings/CVsettings.gop");
}

TEST_F(EnhancementToolTest, SetUpReducesTheSettingButFilterDoesNot)
{
    struct Case {
        int setting, file, reduced;
    };
    // The reduction is a remainder by the file's count that keeps the sign: 13 % 13 = 0, 9 % 8 =
    // 1, -9 % 8 = -1.
    for (const Case c : {Case{13, 0, 0}, Case{9, 1, 1}, Case{-9, 1, -1}, Case{3, 0, 3}}) {
        CVEnhanceFilterTool tool;
        kit->calls.clear();
        ASSERT_TRUE(tool.SetUpMultiFrameEnhance(c.setting, 512, 256, c.file));
        const auto setups = kit->named("enhanceSetup");
        ASSERT_EQ(setups.size(), 1u);
        EXPECT_EQ(setups[0].numbers, (std::vector<double>{512, 256, 4, double(c.reduced), 0})) << c.setting;
    }
    CVEnhanceFilterTool tool;
    std::uint8_t in[4] = {}, out[4] = {};
    ASSERT_TRUE(tool.SetUpMultiFrameEnhance(1, 2, 2, 0));
    kit->calls.clear();
    EXPECT_TRUE(tool.Filter(in, out, 42));
    // With 13 settings a reduced 42 would arrive as 3.
    EXPECT_EQ(kit->named("enhanceNext").at(0).numbers[0], 42);
}

TEST_F(EnhancementToolTest, DIParameterIsHandedOverInUnits)
{
    CVEnhanceFilterTool tool;
    EXPECT_TRUE(tool.SetDIParameter(2, 7, 150));
    // The third value is divided by 100 in floating point; integer division would turn 150 into 1.
    EXPECT_EQ(kit->named("setDIParameter").at(0).numbers, (std::vector<double>{2, 7, 1.5}));
}

TEST_F(EnhancementToolTest, KitCorrectsTheSettingCountBeforeReduction)
{
    CVEnhanceFilterTool tool;
    kit->correctedCount = 5;
    ASSERT_TRUE(tool.SetUpMultiFrameEnhance(12, 8, 8, 0));
    // 12 % 5 = 2, whereas the file's own count of 13 would have left 12.
    EXPECT_EQ(kit->named("enhanceSetup").at(0).numbers[3], 2);
    kit->correctedCount = 0; // a count of 0 must not divide by zero
    EXPECT_TRUE(tool.SetUpMultiFrameEnhance(12, 8, 8, 0));
}

TEST_F(EnhancementToolTest, EveryFailureIsLoggedWithTheKitsText)
{
    CVEnhanceFilterTool tool;
    // Leaves 1, 2 and 2 in the tool, so the values read back later can only come from the failed
    // call.
    ASSERT_TRUE(tool.SetUpMultiFrameEnhance(1, 2, 2, 0));
    kit->failing = {"setParameterFile", "enhanceSetup", "setDIParameter", "enhanceNext"};
    std::uint8_t in[4] = {}, out[4] = {};
    bool setUp = true, di = true, filtered = true;
    const auto lines = LogLineCapture::during([&] {
        setUp = tool.SetUpMultiFrameEnhance(20, 300, 200, 1);
        di = tool.SetDIParameter(0, 1, 2);
        filtered = tool.Filter(in, out, 0);
    });
    EXPECT_FALSE(setUp);
    EXPECT_FALSE(di);
    EXPECT_FALSE(filtered);
    // Setting and sizes are kept although the set-up failed.
    EXPECT_EQ(tool.GetSetting(), 20);
    EXPECT_EQ(tool.GetFirstSize(), 300);
    EXPECT_EQ(tool.GetSecondSize(), 200);
    EXPECT_EQ(linesWith(lines, L"CVIESetParameterFile: kit says no path /opt/scanner/Settings/CVsettings2.gop").size(),
              1u);
    // A failed file load stops the set-up before the kit's set-up call.
    EXPECT_TRUE(linesWith(lines, L"SetUpMultiFrameEnhance:").empty());
    EXPECT_EQ(linesWith(lines, L"CVIESetDIParameter: kit says no").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"CVIEEnhanceNext: kit says no").size(), 1u);

    // Replaces the whole set, so the file load succeeds again and the set-up call itself is
    // reached.
    kit->failing = {"enhanceSetup", "destroy"};
    const auto more = LogLineCapture::during([&] {
        EXPECT_FALSE(tool.SetUpMultiFrameEnhance(1, 2, 3, 0));
        // Ends its life inside the capture, so the message from its destructor is caught.
        CVEnhanceFilterTool doomed;
    });
    EXPECT_EQ(linesWith(more, L"SetUpMultiFrameEnhance: kit says no").size(), 1u);
    EXPECT_EQ(linesWith(more, L"CVIEDestroy: kit says no").size(), 1u);
}

TEST_F(EnhancementToolTest, ANullHandleIsNeverDestroyed)
{
    kit->failing = {"create"};
    // The tool is gone before the checks run, so a destroy call from its destructor would already
    // be on record.
    std::vector<std::wstring> lines = LogLineCapture::during([] {
        CVEnhanceFilterTool tool;
        EXPECT_FALSE(tool.IsValid());
    });
    EXPECT_TRUE(kit->named("destroy").empty());
    EXPECT_TRUE(lines.empty());
}

// Uses no fixture, so no kit is installed here.
TEST(EnhancementKitAbsent, LeavesTheToolInvalid)
{
    CVEnhanceFilterTool tool;
    EXPECT_FALSE(tool.IsValid());
    std::uint8_t in[1] = {}, out[1] = {};
    EXPECT_FALSE(tool.Filter(in, out, 0));
}

TEST_F(EnhancementToolTest, LongSettingsPathIsKeptWhole)
{
    const std::wstring folder = L"/opt/" + std::wstring(300, L'x');
    // Must precede the tool, whose constructor already builds the file path from this folder.
    kvzPath::setPath(kvzPath::Settings, folder);
    CVEnhanceFilterTool tool;
    EXPECT_EQ(tool.GetParameterFilePath(), "/opt/" + std::string(300, 'x') + "/CVsettings.gop");
}

} // namespace
