/*
 * Checks which displays measurement descriptors and packages report once the factory can make
 * tools. The fixture registers the test tool for the factory's types and fills the shared table of
 * displays by type, and descriptors read from small XML files then draw on both. From there the
 * tests narrow the sets by mode mask, join them over several methods, cycle between methods, and
 * count the measurements a package offers for a display.
 */
#include "TestTool.h"

#include "MeasurementScratch.h"
#include "StackedValues.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Descriptors and packages now that the factory makes tools that report
// displays: B and M distances (21 and 20) and the two spectral tools.
class ToolDisplaySetTest : public ::testing::Test {
protected:
    ToolDisplaySetTest()
    {
        TestTool::registerAll();
        TestTool::displaysByType() = {{21, {DISPLAY_B, DISPLAY_M, DISPLAY_SPECTRUM}},
                                      {20, {DISPLAY_M}},
                                      {7, {DISPLAY_SPECTRUM}},
                                      {24, {DISPLAY_SPECTRUM}}};
    }
    // Clears the shared table, which would otherwise carry these displays into later tests.
    ~ToolDisplaySetTest() override { TestTool::displaysByType().clear(); }

    CMeasurementDescriptor fromFile(const std::string& attributes)
    {
        // The document is kept for the fixture's life, so the node given to the descriptor stays
        // backed by an open file.
        documents.push_back(std::make_unique<XmlText>("<measurement " + attributes + "/>", scratch.folder));
        return CMeasurementDescriptor(documents.back()->root());
    }
    static std::set<EDisplayType> displaysOf(const CMeasurementDescriptor& descriptor, bool currentTypeOnly = false)
    {
        // Starts with a display that none of the tools report. The expected sets lack it, so
        // getDisplays() has to empty the set before filling it.
        std::set<EDisplayType> displays{DISPLAY_OA};
        descriptor.getDisplays(displays, currentTypeOnly);
        return displays;
    }

    MeasurementScratch scratch;
    std::vector<std::unique_ptr<XmlText>> documents;
};

TEST_F(ToolDisplaySetTest, ModeMaskNarrowsTheToolsDisplays)
{
    struct Case {
        const char* mask;
        std::set<EDisplayType> expected;
    };
    // In these masks 0 stands for B, 1 for M and 3 for the spectrum, and a number counts when a
    // comma follows it: "1," leaves M, while "1" leaves nothing. A mask of -1 does not narrow the
    // set.
    for (const Case& c : {Case{"-1", {DISPLAY_B, DISPLAY_M, DISPLAY_SPECTRUM}}, Case{"1,", {DISPLAY_M}},
                          Case{"1", {}}, Case{"0,3,", {DISPLAY_B, DISPLAY_SPECTRUM}}}) {
        const auto descriptor = fromFile(std::string(R"(id="MASK" name="Mask" type="21" modemask=")") + c.mask + "\"");
        EXPECT_EQ(displaysOf(descriptor), c.expected) << c.mask;
    }
}

TEST_F(ToolDisplaySetTest, MethodsGiveTheUnionAndASingleMethodItsOwnSet)
{
    EXPECT_EQ(displaysOf(fromFile(R"(id="ONE" name="One" type="20")")), std::set<EDisplayType>{DISPLAY_M});
    const auto both = fromFile(R"(id="BOTH" name="Both" type="20,21")");
    EXPECT_EQ(displaysOf(both), (std::set<EDisplayType>{DISPLAY_B, DISPLAY_M, DISPLAY_SPECTRUM}));
    // The first listed type is the current one, so this asks about 20 alone and gets M. B comes
    // from 21 and is found when both methods count.
    EXPECT_EQ(displaysOf(both, true), std::set<EDisplayType>{DISPLAY_M});
    EXPECT_TRUE(both.supportsDisplay(DISPLAY_B, false));
    EXPECT_FALSE(both.supportsDisplay(DISPLAY_B, true));
    EXPECT_FALSE(both.supportsDisplay(std::set<EDisplayType>{}, false));
}

TEST_F(ToolDisplaySetTest, CyclingStopsAtTheNextSupportingMethodAndRemembersIt)
{
    // The chosen method is remembered by id beyond the descriptor's life, so a repeated run in the
    // same process needs an id not used before.
    static int run = 0;
    const std::string id = "CYCLE_" + std::to_string(++run);
    auto descriptor = fromFile(R"(id=")" + id + R"(" name="Cycle" type="20,21")");
    ASSERT_TRUE(descriptor.cycleTypes({DISPLAY_B}, false));
    EXPECT_EQ(descriptor.getType(), 21);
    // Cycling rotates the list until a method supports the display: 20 lacks B, so 21 moves to the
    // front.
    EXPECT_EQ(descriptor.getSubTypes(), (std::vector<unsigned int>{21, 20}));
    auto other = fromFile(R"(id=")" + id + R"(" name="Other" type="20,21")");
    other.setToUserSelectedType();
    EXPECT_EQ(other.getType(), 21);

    auto unsupported = fromFile(R"(id="CYCLE_NONE" name="None" type="20,21")");
    // When no method fits, the order and the current type stay as they were.
    EXPECT_FALSE(unsupported.cycleTypes({DISPLAY_OA}, false));
    EXPECT_EQ(unsupported.getSubTypes(), (std::vector<unsigned int>{20, 21}));
    EXPECT_EQ(unsupported.getType(), 20);
}

TEST_F(ToolDisplaySetTest, PackagesJoinTheirToolsDisplaysAndGeneralKeepsOnlyGenericSpectra)
{
    TestPackage package(L"Vascular", 3, 1);
    auto bDistance = fromFile(R"(id="BD" name="BD" type="20")");
    auto range = fromFile(R"(id="RANGE" name="Range" type="7")");
    ASSERT_TRUE(package.AddMeasurement(&bDistance));
    ASSERT_TRUE(package.AddMeasurement(&range));
    EXPECT_TRUE(package.SupportsDisplay(DISPLAY_M));
    EXPECT_TRUE(package.SupportsDisplay(DISPLAY_SPECTRUM));
    // Type 20 gives M and type 7 the spectrum, so no tool in this package brings B.
    EXPECT_FALSE(package.SupportsDisplay(DISPLAY_B));
    EXPECT_EQ(package.GetMmtCount(std::set<EDisplayType>{DISPLAY_SPECTRUM}), 1);

    TestPackage general(L"General", 6, 2);
    auto trace = fromFile(R"(id="TRACE" name="Trace" type="24")");
    auto generic = fromFile(R"(id="GENERIC_GENERAL_SPECTRUMRANGE" name="Generic" type="7")");
    general.AddMeasurement(&range);
    general.AddMeasurement(&trace);
    general.AddMeasurement(&generic);
    // The three measurements added all report the spectrum, yet one is counted. RANGE and the
    // generic one share type 7, so the id and not the type makes the difference.
    EXPECT_EQ(general.GetMmtCount(std::set<EDisplayType>{DISPLAY_SPECTRUM}), 1);
}

} // namespace
