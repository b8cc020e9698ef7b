/*
 * Checks how a collection reduces several values to one by a numbered method, and how settings
 * take effect when they are loaded. The method tests pass lists of values directly or by name
 * through the value stack. The configuration tests write profile entries or files first, then load
 * or refresh, and look at the shared unit map, method names, value stack and caliper font.
 */
#include "MeasurementScratch.h"
#include "StackedValues.h"

#include "Measurements/CCaliper.h"
#include "Measurements/CMeasurementCollection.h"
#include "platform/gui/CFont.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

namespace {

CValue mm(double value)
{
    return CValue(value, CValue::UNIT_MM);
}

class MethodValueTest : public ::testing::Test {
protected:
    CMeasurementCollection collection;
};

TEST_F(MethodValueTest, StatisticsOverTheSixMostRecentValues)
{
    const std::vector<CValue> oneToEight = {mm(1), mm(2), mm(3), mm(4), mm(5), mm(6), mm(7), mm(8)};
    // Method 1 averages the last six values: (3 + 4 + 5 + 6 + 7 + 8) / 6 = 5.5, where all eight
    // would give 4.5.
    const CValue mean = collection.CalculateMethodValue(oneToEight, 1);
    EXPECT_DOUBLE_EQ(mean.getValue(), 5.5);
    EXPECT_EQ(mean.getUnit(), CValue::UNIT_MM);
    // LAST looks at every value, not only six.
    EXPECT_DOUBLE_EQ(collection.CalculateMethodValue(oneToEight, 4).getValue(), 8.0);

    const std::vector<CValue> mixed = {mm(3), mm(7), mm(5)};
    // Methods 2 and 3 compare with the sign, 5 and 6 by magnitude, so for -7 and 5 method 6
    // returns -7 with its sign kept. Values are taken from the most recent end: 1 cm and 20 mm
    // average to (10 + 20) / 2 = 15 in millimetres. No values, or the unknown method 7, give 0.
    const struct {
        std::vector<CValue> values;
        int method;
        double expected;
        CValue::UnitType unit;
    } cases[] = {
        {mixed, 2, 3.0, CValue::UNIT_MM},
        {mixed, 3, 7.0, CValue::UNIT_MM},
        {{mm(-7), mm(5)}, 6, -7.0, CValue::UNIT_MM},
        {{mm(-7), mm(5)}, 5, 5.0, CValue::UNIT_MM},
        {{mm(-7), mm(5)}, 2, -7.0, CValue::UNIT_MM},
        // Values of other length units count in the first taken value's unit.
        {{CValue(1.0, CValue::UNIT_CM), mm(20)}, 1, 15.0, CValue::UNIT_MM},
        {{}, 4, 0.0, static_cast<CValue::UnitType>(0)},
        {{}, 1, 0.0, static_cast<CValue::UnitType>(0)},
        {mixed, 7, 0.0, static_cast<CValue::UnitType>(0)},
    };
    for (const auto& c : cases) {
        const CValue result = collection.CalculateMethodValue(c.values, c.method);
        EXPECT_DOUBLE_EQ(result.getValue(), c.expected) << c.method;
        EXPECT_EQ(result.getUnit(), c.unit) << c.method;
    }
}

TEST_F(MethodValueTest, ByNameTakesTheValuesOfTheFetusAFormulaIsSolvedFor)
{
    StackedValues stack;
    stack.add(L"BPD", L"Len", 10.0, 0);
    stack.add(L"BPD", L"Len", 30.0, 1);
    stack.add(L"OFD", L"Other", 99.0, 0);
    // Case does not matter in the name, and without a chosen fetus both values count: (10 + 30) /
    // 2 = 20.
    EXPECT_DOUBLE_EQ(collection.CalculateMethodValue(CString(L"LEN"), 1).getValue(), 20.0);

    CParserMgr& manager = CMeasurementsApp::instance().m_parserMgr;
    manager.setFetus(1);
    const CValue twin = collection.CalculateMethodValue(CString(L"len"), 1);
    // The manager is shared, so the choice of fetus is undone before the result is checked.
    manager.setFetus(-1);
    EXPECT_DOUBLE_EQ(twin.getValue(), 30.0);
}

class ConfigurationTest : public ::testing::Test {
protected:
    ~ConfigurationTest() override
    {
        // Runs after each test of this fixture, including the one that never loads the module.
        CMeasurementCollection::UnloadMmtModule();
        CPackage::DeleteAll();
    }

    MeasurementScratch scratch;
};

TEST_F(ConfigurationTest, ModuleNamesTheStatisticsAndLogsAMissingSchema)
{
    // The scratch folder holds no schema, which is logged once; the method names are filled in all
    // the same.
    const std::vector<std::wstring> lines = LogLineCapture::during([] { CMeasurementCollection::LoadMmtModule(); });
    EXPECT_EQ(linesWith(lines, L"LoadMmtModule() failed to open file ").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"measurements_schema.xml.").size(), 1u);
    // 5 and 6 share their names with 2 and 3, so a name alone does not identify a method.
    const std::map<int, CString> expected = {{1, L"AVG"}, {2, L"MIN"}, {3, L"MAX"},
                                             {4, L"LAST"}, {5, L"MIN"}, {6, L"MAX"}};
    EXPECT_EQ(CMeasurementCollection::m_mapMethods.size(), 6u);
    for (const auto& [id, name] : expected)
        EXPECT_EQ(CMeasurementCollection::m_mapMethods[id], name) << id;
}

TEST_F(ConfigurationTest, PreferredDistanceUnitMapsEveryLengthUnit)
{
    CMeasurementCollection collection;
    auto& units = CMeasurementsApp::instance().m_unitMap;
    // The unit is read from the profile, so Refresh has to follow the write.
    sysutil::WriteProfileStringW(L"Settings\\Measurements", L"DistanceUnit", L"cm");
    collection.Refresh();
    ASSERT_FALSE(units.empty());
    EXPECT_EQ(units.at(CValue::UNIT_MM), CValue::UNIT_CM);
    EXPECT_EQ(units.at(CValue::UNIT_CM), CValue::UNIT_CM);
    EXPECT_EQ(units.count(CValue::UNIT_MM2), 0u);
    for (const auto& [from, to] : units)
        EXPECT_EQ(to, CValue::UNIT_CM) << from;

    // An unknown unit leaves no mapping at all, not the earlier one to centimetres.
    sysutil::WriteProfileStringW(L"Settings\\Measurements", L"DistanceUnit", L"furlong");
    collection.Refresh();
    EXPECT_TRUE(units.empty());
}

TEST_F(ConfigurationTest, LoadClearsTheStudyKeepsThePackageAndSizesTheCaliperFont)
{
    scratch.settings("measurements.xml", R"(<measurements><application id="2">
      <package name="Carotid"/><package name="Aorta"/></application></measurements>)");
    sysutil::WriteProfileInt(L"Settings\\Measurements", L"CaliperSize", 3);
    CMeasurementCollection::LoadMmtModule();
    CMeasurementCollection collection;
    collection.Load();
    ASSERT_EQ(collection.m_packages.GetPackageCount(), 2);
    // The second package is chosen so that a reload falling back to the first would show.
    ASSERT_TRUE(collection.m_packages.SwitchPackage(1));

    auto& stack = CMeasurementCollection::GetStack();
    stack.emplace_back(L"tool", new CMeasurementValue());
    // Loading again empties the stack but leaves Aorta active.
    EXPECT_TRUE(collection.Load());
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(collection.m_packages.GetPackage().GetName(), L"Aorta");

    // CreatePointFont counts in tenths of a point, so 50 is the 5 points expected for CaliperSize
    // 3.
    CFont fivePoints;
    fivePoints.CreatePointFont(50, L"Arial");
    EXPECT_EQ(CCaliper::m_font.font(), fivePoints.font());
}

} // namespace
