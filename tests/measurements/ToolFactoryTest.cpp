/*
 * Checks how the measurement factory turns type numbers into tools, class names, type strings,
 * items and displays. Each fixture first registers test creators for the tool classes, and make()
 * then sends a descriptor through the factory as a caller would. The creators and the display
 * table are static state that outlives a test, so the constructor registers afresh and the
 * destructor empties the table.
 */
#include "TestTool.h"

#include "MeasurementScratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

class ToolFactoryTest : public ::testing::Test {
protected:
    ToolFactoryTest() { TestTool::registerAll(); }
    ~ToolFactoryTest() override { TestTool::displaysByType().clear(); }

    static std::unique_ptr<TestTool> make(int type)
    {
        // The cast to TestTool relies on registerAll having supplied the creators; a null result
        // passes through it and becomes an empty pointer.
        CMeasurementDescriptor descriptor(L"ID", L"Name", static_cast<eMmtType>(type), false);
        return std::unique_ptr<TestTool>(static_cast<TestTool*>(CMeasurementFactory::NewMeasurement(descriptor)));
    }

    MeasurementScratch scratch;
};

TEST_F(ToolFactoryTest, FortyTypesCreateToolsThatKeepTheirType)
{
    int created = 0;
    // The range runs past both ends of the known types: -1 to 51 is 53 values, 13 of them create
    // nothing, which leaves the 40 counted below.
    for (int type = -1; type <= 51; ++type) {
        const auto tool = make(type);
        const bool none = type < 3 || type == 6 || type == 8 || type == 12 || type == 13 || type == 41 ||
                          type == 47 || type >= 49;
        EXPECT_EQ(tool == nullptr, none) << type;
        if (!tool)
            continue;
        ++created;
        EXPECT_EQ(tool->GetType(), type);
        EXPECT_EQ(tool->GetID(), L"ID") << "the tool is set up from the descriptor";
    }
    EXPECT_EQ(created, 40);
}

TEST_F(ToolFactoryTest, SharedClassesDifferOnlyByTypeOrFlag)
{
    for (const int type : {27, 38})
        EXPECT_STREQ(CMeasurementFactory::GetClassName(static_cast<eMmtType>(type)), "CAreaReductionTraceEllipse");
    EXPECT_STREQ(CMeasurementFactory::GetClassName(static_cast<eMmtType>(26)), "CAreaReductionTraceEllipse");
    struct Pair {
        int first, second;
        const char* className;
    };
    // Both types of a pair share one class, so the flag checked below is what tells their tools
    // apart.
    for (const Pair& p : {Pair{18, 35, "CTraceArea"}, Pair{46, 48, "CIMTMmt"}}) {
        EXPECT_STREQ(CMeasurementFactory::GetClassName(static_cast<eMmtType>(p.first)), p.className);
        EXPECT_STREQ(CMeasurementFactory::GetClassName(static_cast<eMmtType>(p.second)), p.className);
    }
    EXPECT_FALSE(make(18)->flag());
    EXPECT_TRUE(make(35)->flag()) << "the solid traced area";
    EXPECT_TRUE(make(46)->flag()) << "the lower wall";
    EXPECT_FALSE(make(48)->flag());
}

TEST_F(ToolFactoryTest, UnregisteredOrUnknownClassesCreateNothing)
{
    EXPECT_FALSE(CMeasurementFactory::RegisterClass("CNoSuchTool", [](bool) -> CMeasurement* { return new TestTool; }));
    EXPECT_FALSE(CMeasurementFactory::RegisterClass(nullptr, nullptr));
    // A known class name is accepted even with a null creator, and type 3 then yields no tool. The
    // next fixture's registerAll puts a working creator back.
    ASSERT_TRUE(CMeasurementFactory::RegisterClass("CHeartRate", nullptr));
    EXPECT_EQ(make(3), nullptr);
}

TEST_F(ToolFactoryTest, TypeNamesMapBothWays)
{
    EXPECT_EQ(CMeasurementFactory::GetType(L"TraceArea"), 18);
    EXPECT_EQ(CMeasurementFactory::GetType(L"RectArea"), 22);
    EXPECT_EQ(CMeasurementFactory::GetType(L"traceArea"), MMT_UNKNOWN);
    EXPECT_EQ(CMeasurementFactory::GetType(L"Unknown"), MMT_UNKNOWN);
    EXPECT_EQ(CMeasurementFactory::GetType(nullptr), MMT_UNKNOWN);
    EXPECT_STREQ(CMeasurementFactory::GetTypeString(static_cast<eMmtType>(35)), L"TraceAreaSolid");
    // Type 28 does create a tool, as the first test shows, yet it has no type string; that is why
    // 40 types give just 29 names.
    EXPECT_STREQ(CMeasurementFactory::GetTypeString(static_cast<eMmtType>(28)), L"Unknown");
    EXPECT_STREQ(CMeasurementFactory::GetTypeString(MMT_UNKNOWN), L"Unknown");

    // The stale entry proves that the list is replaced and not appended to.
    std::vector<const wchar_t*> names{L"stale"};
    CMeasurementFactory::GetTypeStrings(names);
    ASSERT_EQ(names.size(), 29u);
    // The elements are pointers, so the default order would compare addresses; wcscmp compares the
    // text.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                               [](const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b) < 0; }));
    EXPECT_STREQ(names.front(), L"Acceleration");
    EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const wchar_t* n) { return std::wcscmp(n, L"Unknown") == 0; }));
}

TEST_F(ToolFactoryTest, ToolNamesComeFromEveryCreatingType)
{
    std::map<eMmtType, CString> names;
    ASSERT_TRUE(CMeasurementFactory::GetMeasurementToolNames(names));
    EXPECT_EQ(names.size(), 40u);
    // This count has to come before the subscripts below, since operator[] on a map inserts
    // missing keys.
    EXPECT_EQ(names.count(static_cast<eMmtType>(12)), 0u);
    const CString shared = names[static_cast<eMmtType>(26)];
    EXPECT_EQ(names[static_cast<eMmtType>(27)], shared);
    EXPECT_EQ(names[static_cast<eMmtType>(38)], shared);
    EXPECT_NE(names[static_cast<eMmtType>(21)], shared);
}

TEST_F(ToolFactoryTest, ItemsAndDisplaysAreAskedOfAProbeTool)
{
    std::vector<CToolItem> items{CToolItem(L"stale", true)};
    EXPECT_FALSE(CMeasurementFactory::GetItems(static_cast<eMmtType>(12), items));
    EXPECT_TRUE(items.empty());

    // The table sets what a TestTool of each type reports as its displays, so the factory's
    // answers can be traced to these two rows.
    TestTool::displaysByType()[21] = {DISPLAY_B, DISPLAY_COMPOUND};
    TestTool::displaysByType()[20] = {DISPLAY_M};
    std::set<EDisplayType> displays{DISPLAY_OA};
    EXPECT_TRUE(CMeasurementFactory::GetDisplays(static_cast<eMmtType>(21), displays));
    EXPECT_EQ(displays, (std::set<EDisplayType>{DISPLAY_B, DISPLAY_COMPOUND}));
    // Several types give the union: B and compound from 21, M from 20.
    EXPECT_TRUE(CMeasurementFactory::GetDisplays(std::vector<unsigned int>{21, 20}, displays));
    EXPECT_EQ(displays, (std::set<EDisplayType>{DISPLAY_B, DISPLAY_M, DISPLAY_COMPOUND}));
    // None of these three types creates a tool, so the call fails and also empties the result of
    // the call before.
    EXPECT_FALSE(CMeasurementFactory::GetDisplays(std::vector<unsigned int>{12, 49, 77}, displays));
    EXPECT_TRUE(displays.empty());
}

} // namespace
