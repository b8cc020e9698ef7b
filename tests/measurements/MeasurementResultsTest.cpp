// The signal templates come before Qt's headers, whose emit macro they
// would otherwise meet.
#include "TestTool.h"

#include "MeasurementScratch.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CPreset.h"
#include "StackedValues.h"
#include "Measurements/CCalculationCollection.h"
#include "Measurements/CMeasurementCollection.h"
#include "platform/DateTime.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

namespace {

class MeasurementResultsTest : public ::testing::Test {
protected:
    MeasurementResultsTest() { CMeasurement::ResetUpdateThrottle(); }
    ~MeasurementResultsTest() override
    {
        for (TestTool* tool : made)
            tool->Reset();
        CMeasurementsApp::instance().m_activeModeVariables = nullptr;
    }

    // A tool with the given items (id, name), fetus 0, kept until the end.
    TestTool& makeTool(const std::wstring& id, const std::vector<std::pair<std::wstring, std::wstring>>& items,
                       eMmtType type = static_cast<eMmtType>(21), CPackage* package = nullptr, bool numbered = false,
                       const std::vector<CToolItem>& extraItems = {})
    {
        const std::string narrowId(id.begin(), id.end());
        const XmlText text("<measurement id=\"" + narrowId + "\" name=\"" + narrowId + "\" type=\"" +
                               std::to_string(type) + "\" fetus=\"1\" numberItems=\"" + (numbered ? "1" : "0") + "\"/>",
                           scratch.folder);
        CMeasurementDescriptor descriptor(text.root());
        for (const auto& [itemId, name] : items)
            descriptor.getItems().push_back(CToolItem(itemId, name, CValue::UNIT_MM, true));
        for (const CToolItem& item : extraItems)
            descriptor.getItems().push_back(item);
        descriptor.setParentPkg(package);
        tools.push_back(std::make_unique<TestTool>());
        TestTool& tool = *tools.back();
        tool.Create(descriptor);
        tool.SetFetus(0);
        made.push_back(&tool);
        return tool;
    }
    std::vector<std::wstring> lines(const TestTool& tool) const
    {
        std::vector<std::wstring> texts;
        for (const auto& line : tool.GetDisplays())
            texts.push_back(line.second.first);
        return texts;
    }
    static CMeasurementsApp::ValueStack& stack() { return CMeasurementsApp::instance().m_valueStack; }

    MeasurementScratch scratch;
    StackedValues earlier;
    std::vector<std::unique_ptr<TestTool>> tools;
    std::vector<TestTool*> made;
};

TEST_F(MeasurementResultsTest, FirstUnforcedUpdateIsPutOffWithARefresh)
{
    TestTool& tool = makeTool(L"Dist", {{L"D", L"D"}});
    SignalCounter refresh(tool.m_refreshSignal);
    tool.SetMeasurement(L"D", CValue(2.0, CValue::UNIT_MM));
    EXPECT_EQ(refresh.count, 1);
    EXPECT_TRUE(tool.GetDisplays().empty());
    tool.UpdateDisplay(true);
    EXPECT_EQ(lines(tool), (std::vector<std::wstring>{L"D: 2.00mm"}));
    // Right after an update the next unforced one waits as well.
    tool.SetMeasurement(L"D", CValue(3.0, CValue::UNIT_MM));
    EXPECT_EQ(refresh.count, 2);
    EXPECT_EQ(lines(tool), (std::vector<std::wstring>{L"D: 2.00mm"}));
}

TEST_F(MeasurementResultsTest, ColumnFollowsEarlierResultsWithPlaceholders)
{
    earlier.add(L"Dist", L"D", 1.0);
    earlier.add(L"Dist", L"D", 2.0);
    earlier.add(L"Dist", L"W", 3.0);
    earlier.add(L"Dist", L"D", 9.0, 1); // another fetus
    TestTool& tool = makeTool(L"Dist", {{L"D", L"D"}, {L"W", L"W"}});
    CMeasurement::Results results{{L"D", CValueVariant(CValue(4.0, CValue::UNIT_MM))},
                                  {L"W", CValueVariant(CValue(5.0, CValue::UNIT_MM))},
                                  {L"X", CValueVariant(CValue(6.0, CValue::UNIT_MM))}};
    tool.SetMeasurement(results);
    EXPECT_EQ(tool.GetColumnId(), 2);
    ASSERT_EQ(stack().size(), 4u + 3u);
    const CMeasurementValue* placeholder = stack()[4].second;
    EXPECT_EQ(stack()[4].first, tool.getUniqueId());
    EXPECT_TRUE(placeholder->isNull());
    EXPECT_EQ(placeholder->getName(), L"W");
    EXPECT_EQ(placeholder->getColumnId(), 2);
    EXPECT_EQ(stack()[5].second->getName(), L"D");
    EXPECT_EQ(stack()[6].second->getName(), L"W");
    ASSERT_EQ(tool.GetSubMeasurements().size(), 2u) << "a result without an item is dropped";
    for (const CMeasurementValue* value : tool.GetSubMeasurements()) {
        EXPECT_EQ(value->getColumnId(), 2);
        EXPECT_FALSE(value->isNull());
    }

    const CMeasurementValue* first = tool.GetSubMeasurements()[0];
    tool.SetMeasurement(L"D", CValue(7.0, CValue::UNIT_MM));
    EXPECT_EQ(stack().size(), 7u);
    EXPECT_EQ(tool.GetSubMeasurements()[0], first);
    EXPECT_EQ(first->getColumnId(), 2);
    EXPECT_DOUBLE_EQ(first->getValue().getValue(), 7.0);
}

TEST_F(MeasurementResultsTest, DeleteMeasurementRemovesTheValueOnce)
{
    TestTool& tool = makeTool(L"Dist", {{L"DI", L"D"}, {L"W", L"W"}});
    CMeasurement::Results results{{L"DI", CValueVariant(CValue(4.0, CValue::UNIT_MM))},
                                  {L"W", CValueVariant(CValue(5.0, CValue::UNIT_MM))}};
    tool.SetMeasurement(results);
    ASSERT_NE(tool.GetMeasurement(L"DI"), nullptr);
    EXPECT_EQ(tool.GetMeasurement(L"DI"), tool.GetMeasurement(L"D"));
    tool.DeleteMeasurement(L"DI");
    EXPECT_EQ(tool.GetMeasurement(L"D"), nullptr);
    EXPECT_EQ(stack().size(), 1u);
    tool.DeleteMeasurement(L"DI");
    EXPECT_EQ(stack().size(), 1u);
    EXPECT_EQ(tool.GetSubMeasurements().size(), 1u);
}

TEST_F(MeasurementResultsTest, ReferencedValuesShowNewestFirstEachAfterAnIndentLine)
{
    earlier.add(L"Other", L"D", 1.0);
    earlier.add(L"Other", L"E", 8.0);
    earlier.add(L"Other", L"D", 2.0);
    TestTool& tool = makeTool(L"Sum", {{L"Other.D", L"Prior"}});
    tool.UpdateDisplay(true);
    EXPECT_EQ(lines(tool), (std::vector<std::wstring>{L"", L"Prior: 2.00mm", L"", L"Prior: 1.00mm"}));
    EXPECT_EQ(tool.GetDisplays().front().first, L"Other");
}

TEST_F(MeasurementResultsTest, IndentRulesOfApplicationsShortNameAndNumbering)
{
    struct Case {
        int application;
        bool numbered;
        std::wstring first, second;
        std::vector<std::wstring> expected;
    };
    const std::vector<Case> cases{
        {2, false, L"LA", L"W", {L"1 LA: 1.00mm", L"    W: 2.00mm"}},
        {2, true, L"A", L"DST", {L"    A: 1.00mm", L"1 DST: 2.00mm"}},
        {6, false, L"A", L"W", {L"1 A: 1.00mm", L"    W: 2.00mm"}},
        {3, false, L"D", L"W", {L"1 D: 1.00mm", L"    W: 2.00mm"}},
        {3, true, L"A", L"W", {L"1 A: 1.00mm", L"    W: 2.00mm"}},
        {3, false, L"A", L"W", {L"A: 1.00mm", L"W: 2.00mm"}},
    };
    for (const Case& c : cases) {
        CPackage package(L"Pkg", c.application, 1);
        TestTool& tool = makeTool(L"T" + std::to_wstring(made.size()), {{c.first, c.first}, {c.second, c.second}},
                                  static_cast<eMmtType>(21), &package, c.numbered);
        tool.SetIndex(L"1 ");
        CMeasurement::Results results{{c.first, CValueVariant(CValue(1.0, CValue::UNIT_MM))},
                                      {c.second, CValueVariant(CValue(2.0, CValue::UNIT_MM))}};
        tool.SetMeasurement(results);
        tool.UpdateDisplay(true);
        EXPECT_EQ(lines(tool), c.expected) << c.application << " " << std::string(c.first.begin(), c.first.end());
    }
}

TEST_F(MeasurementResultsTest, ApplicationFourPublishesMagnitudesExceptVectorAngles)
{
    const std::wstring preset = scratch.folder.write("preset.xml", "<preset/>");
    SetupInfo setup;
    setup.m_app = 4;
    setup.m_probes = {1};
    setup.m_research = 0;
    CModeVariableCollection modes(false);
    modes.LoadPreset(CPreset(CString(preset), setup, CPreset::Factory), 1);
    ASSERT_EQ(modes.GetAppID(), 4);
    CMeasurementsApp::instance().m_activeModeVariables = &modes;

    for (const auto& [type, expected] : {std::pair{21, 3.0}, {45, -3.0}}) {
        TestTool& tool = makeTool(L"T" + std::to_wstring(type), {{L"D", L"D"}}, static_cast<eMmtType>(type));
        tool.SetMeasurement(L"D", CValue(-3.0, CValue::UNIT_MM));
        EXPECT_DOUBLE_EQ(tool.GetSubMeasurements().front()->getValue().getValue(), expected) << type;
    }
}

} // namespace

namespace {

// Today for the tests below: the process clock fixed at 30 December 2013,
// 23:50, where the expected dates would not follow a second reading of the
// system's clock past midnight.
SYSTEMTIME lateOnTheThirtieth()
{
    return SYSTEMTIME{2013, 12, 1, 30, 23, 50, 0, 0};
}

struct FixedToday {
    FixedToday() { COleDateTime::SetClock(lateOnTheThirtieth); }
    ~FixedToday() { COleDateTime::SetClock(nullptr); }
    FixedToday(const FixedToday&) = delete;
    FixedToday& operator=(const FixedToday&) = delete;
};

// The delivery date lies 280 days after the last menstrual date, which lies
// the gestational age before today.
std::wstring deliveryDateAtAge(int days)
{
    const COleDateTime edd = COleDateTime(2013, 12, 30, 0, 0, 0) + static_cast<double>(280 - days);
    return COleDateTime(edd.GetYear(), edd.GetMonth(), edd.GetDay(), 0, 0, 0).FormatDate();
}

// Calculation lines come from the registered collection's calculations, and
// gestational ages may show as the expected date of delivery.
TEST_F(MeasurementResultsTest, CalculationLinesWithGestationalAgeOrDeliveryDate)
{
    const FixedToday today;
    scratch.settings("calculations.xml", R"xml(<calculations>
        <calc id="GA_AC" name="GA(AC)" unit="days"><formula>[Fet.D]*10</formula></calc>
        <calc id="BAD" name="Bad" unit="mm" high="20"><formula>25</formula></calc>
        <calc id="ZERO" name="Zero" unit="mm"><formula>0</formula></calc>
        <calc id="NAMED" name="Named" unit="mm"><formula>3</formula></calc>
    </calculations>)xml");
    const std::wstring date = deliveryDateAtAge(70);

    struct Case {
        int setting;
        std::wstring gaLine;
    };
    const std::vector<Case> cases{{0, L"GA(AC): 10w0d"}, {1, L"EDD(AC): " + date}, {2, L"GA(AC): 10w0d EDD: " + date}};
    for (const Case& c : cases) {
        sysutil::WriteProfileInt(L"Settings\\Measurements", L"DisplayGAorEDD", c.setting);
        CMeasurementCollection collection;
        collection.m_calculations.Load();
        TestTool& tool = makeTool(L"Fet", {{L"D", L"D"}}, static_cast<eMmtType>(21), nullptr, false,
                                  {CToolItem(L"GA_AC", L"", CValue::UNIT_WEEKS, true),
                                   CToolItem(L"BAD", L"", CValue::UNIT_MM, true),
                                   CToolItem(L"ZERO", L"", CValue::UNIT_MM, true),
                                   CToolItem(L"NAMED", L"Own label", CValue::UNIT_MM, true),
                                   CToolItem(L"MISSING", L"", CValue::UNIT_MM, true)});
        tool.SetMeasurement(L"D", CValue(7.0, CValue::UNIT_MM));
        tool.UpdateDisplay(true);
        EXPECT_EQ(lines(tool), (std::vector<std::wstring>{L"D: 7.00mm", c.gaLine, L"Bad: OOB", L"Own label: 3.00mm"}))
            << c.setting;
        ASSERT_EQ(tool.GetDisplays().size(), 4u);
        EXPECT_EQ(tool.GetDisplays()[1].first, L"GA_AC");
        EXPECT_TRUE(tool.GetDisplays()[1].second.second);
        EXPECT_FALSE(tool.GetDisplays()[0].second.second);
    }
}

// With two fetuses each tool's lines carry its fetus letter, and the age and
// the delivery date each come from that fetus's own measurement.
TEST_F(MeasurementResultsTest, EachOfTwoFetusesGetsItsLetterAgeAndDeliveryDate)
{
    const FixedToday today;
    scratch.settings("calculations.xml", R"xml(<calculations>
        <calc id="GA_AC" name="GA(AC)" unit="days"><formula>[Fet.D]*10</formula></calc>
    </calculations>)xml");
    struct Case {
        int setting;
        std::wstring a, b;
    };
    const std::vector<Case> cases{
        {1, L"A EDD(AC): " + deliveryDateAtAge(70), L"B EDD(AC): " + deliveryDateAtAge(140)},
        {2, L"A GA(AC): 10w0d EDD: " + deliveryDateAtAge(70), L"B GA(AC): 20w0d EDD: " + deliveryDateAtAge(140)},
    };
    for (const Case& c : cases) {
        sysutil::WriteProfileInt(L"Settings\\Measurements", L"DisplayGAorEDD", c.setting);
        CMeasurementCollection collection;
        collection.m_calculations.Load();
        ASSERT_TRUE(collection.SetFetusCount(2));
        std::vector<TestTool*> fetuses;
        for (int fetus : {0, 1}) {
            TestTool& tool = makeTool(L"Fet", {{L"D", L"D"}}, static_cast<eMmtType>(21), nullptr, false,
                                      {CToolItem(L"GA_AC", L"", CValue::UNIT_WEEKS, true)});
            tool.SetFetus(fetus);
            tool.SetMeasurement(L"D", CValue(7.0 * (fetus + 1), CValue::UNIT_MM));
            fetuses.push_back(&tool);
        }
        for (TestTool* tool : fetuses)
            tool->UpdateDisplay(true);
        EXPECT_EQ(lines(*fetuses[0]), (std::vector<std::wstring>{L"A D: 7.00mm", c.a})) << c.setting;
        EXPECT_EQ(lines(*fetuses[1]), (std::vector<std::wstring>{L"B D: 14.00mm", c.b})) << c.setting;
    }
}

} // namespace
