#include "MeasurementScratch.h"
#include "StackedValues.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/COBTable.h"
#include "foundation/CEntity.h"
#include "platform/InternationalNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// Table folders of the test's own; the files are written before Load.
class ObstetricTableTest : public ::testing::Test {
protected:
    ObstetricTableTest()
    {
        for (const auto& [id, name] : {std::pair{kvzPath::ObTables, "ObTables"}, {kvzPath::UserObTables, "UserObTables"},
                                       {kvzPath::Dump, "Dump"}}) {
            std::filesystem::create_directories(scratch.folder.path() / name);
            kvzPath::setPath(id, (scratch.folder.path() / name).wstring());
        }
    }

    void table(const std::string& name, const std::string& text) { scratch.folder.write("ObTables/" + name, text); }
    void userTable(const std::string& name, const std::string& text)
    {
        scratch.folder.write("UserObTables/" + name, text);
    }

    MeasurementScratch scratch;
    COBTable tables;
};

CValue tableMm(double value)
{
    return CValue(value, CValue::UNIT_MM);
}

CValue days(double value)
{
    return CValue(value, CValue::UNIT_DAYS);
}

// Growth of HC over age: 100 days 80 mm, 110 days 100 mm, 120 days 130 mm.
const char* const kGrowth = R"(<tables author="Growth Author">
  <table type="growth" name="HC" unit="mm" ageunit="days" range="stddev" stddevrange="2">
    <data>
      <point><ga>100</ga><mmt>80</mmt><sd>4</sd></point>
      <point><ga>110</ga><mmt>100</mmt><sd>4</sd></point>
      <point><ga>120</ga><mmt>130</mmt><sd>8</sd></point>
    </data>
    <source>Growth reference</source>
  </table>
</tables>)";

TEST_F(ObstetricTableTest, UserFilesOverrideAuthorsDifferingOnlyInSpacesAndLoadDoesNotClear)
{
    table("a.xml", R"(<t author="Had lock"><table type="age" name="BPD"/></t>)");
    userTable("b.xml", R"(<t author="Hadlock"><table type="age" name="FL"/></t>)");
    table("noauthor.xml", R"(<t author=" "><table type="age" name="AC"/></t>)");
    table("growthonly.xml", R"(<t author="Other"><table type="growth" name="AC"/></t>)");
    // The first table of the loaded kind need not be the root's first child.
    table("second.xml", R"(<t author="Second"><table type="growth" name="AC"/><table type="age" name="AC"/></t>)");
    table("notxml.txt", R"(<t author="Text"><table type="age" name="AC"/></t>)");
    tables.Load(true);

    COBTable::CStringArray authors;
    tables.GetAuthors(authors);
    ASSERT_EQ(authors, (COBTable::CStringArray{L"Hadlock", L"Second"}));
    COBTable::CStringArray measurements;
    tables.GetMeasurements(L"Hadlock", measurements);
    EXPECT_EQ(measurements, COBTable::CStringArray{L"FL"});
    EXPECT_TRUE(tables.IsAgeTable());

    std::filesystem::remove(scratch.folder.path() / "UserObTables" / "b.xml");
    table("c.xml", R"(<t author="Third"><table type="age" name="AC"/></t>)");
    tables.Load(true);
    EXPECT_EQ(tables.GetNumAuthors(), 3);
    tables.Clear();
    EXPECT_EQ(tables.GetNumAuthors(), 0);
}

TEST_F(ObstetricTableTest, GrowthLookupsInterpolateAndGiveNothingOutsideTheTable)
{
    table("g.xml", kGrowth);
    tables.Load(false);
    struct Case {
        double age;
        double value;
    };
    const Case cases[] = {{100, 80}, {110, 100}, {105, 90}, {117.5, 122.5}, {120, 130}, {99.9, 0}, {120.1, 0}, {0, 0}};
    for (const Case& c : cases) {
        const CValue value = tables.GetValue(L"HC", days(c.age), L"GrowthAuthor", nullptr, nullptr, false);
        EXPECT_NEAR(value.getValue(), c.value, 1e-9) << c.age;
    }
    EXPECT_EQ(tables.GetValue(L"HC", days(110), L"GrowthAuthor", nullptr, nullptr, false).getUnit(),
              CValue::UNIT_MM);
    // Weeks are turned into the table's days.
    EXPECT_NEAR(tables.GetValue(L"hc", CValue(15.0, CValue::UNIT_WEEKS), L"Growth Author", nullptr, nullptr, false)
                    .getValue(),
                90.0, 1e-9);
    EXPECT_EQ(tables.GetValue(L"HC", days(110), L"Nobody", nullptr, nullptr, false).getValue(), 0.0);

    EXPECT_EQ(tables.GetReference(L"GrowthAuthor", L"HC"), L"Growth reference");
    EXPECT_EQ(COBTable::GetReference(CEntity()), L"N/A");
    EXPECT_FALSE(tables.IsTableHidden(L"GrowthAuthor", L"HC"));
    EXPECT_TRUE(tables.IsTableHidden(L"GrowthAuthor", L"AC"));
    EXPECT_EQ(COBTable::GetAuthor(tables.GetTable(L"GrowthAuthor", 1)), L"Growth Author");
}

TEST_F(ObstetricTableTest, StandardDeviationRangesFollowStddevRange)
{
    struct Case {
        const char* stddevRange;
        double halfWidth;
    };
    // The sd column holds "stddevrange" deviations; the range is two of them.
    for (const Case c : {Case{R"(stddevrange="2")", 4.0}, Case{R"(stddevrange="1")", 8.0}, Case{"", -1.0}}) {
        std::string text = kGrowth;
        text.replace(text.find(R"(stddevrange="2")"), 15, c.stddevRange);
        table("g.xml", text);
        tables.Load(false);
        CValue low;
        CValue high;
        const CValue value = tables.GetValue(L"HC", days(110), L"GrowthAuthor", &low, &high, false);
        if (c.halfWidth < 0) {
            EXPECT_EQ(value.getValue(), 0.0);
            EXPECT_EQ(value.getUnit(), CValue::UNIT_NONE);
            continue;
        }
        EXPECT_DOUBLE_EQ(value.getValue(), 100.0);
        EXPECT_DOUBLE_EQ(low.getValue(), 100.0 - c.halfWidth) << c.stddevRange;
        EXPECT_DOUBLE_EQ(high.getValue(), 100.0 + c.halfWidth) << c.stddevRange;
    }
}

TEST_F(ObstetricTableTest, RangeTextsAndPercentiles)
{
    table("g.xml", kGrowth);
    table("p.xml", R"(<tables author="Percent">
      <table type="growth" name="AC" unit="mm" ageunit="days" range="percent" lowpercent="5" highpercent="95">
        <data>
          <point><ga>100</ga><mmt>80</mmt><low>70</low><high>90</high></point>
          <point><ga>110</ga><mmt>100</mmt><low>90</low><high>110</high></point>
        </data>
      </table>
      <table type="growth" name="FL" unit="mm" ageunit="days" range="percent" highpercent="95"/>
    </tables>)");
    tables.Load(false);

    CValue low;
    CValue high;
    EXPECT_EQ(tables.GetRangeText(L"AC", L"Percent", &low, &high), L"5%/95%");
    EXPECT_DOUBLE_EQ(low.getValue(), 0.05);
    EXPECT_DOUBLE_EQ(high.getValue(), 0.95);
    EXPECT_EQ(high.getUnit(), CValue::UNIT_RATIO);
    EXPECT_EQ(tables.GetRangeText(L"FL", L"Percent", &low, &high), L"?%/?%");
    EXPECT_EQ(tables.GetRangeText(L"HC", L"GrowthAuthor", &low, &high), L"\u00b12SD");
    EXPECT_NEAR(low.getValue(), 0.0227501319, 1e-7);
    EXPECT_NEAR(high.getValue(), 0.9772498681, 1e-7);
    EXPECT_EQ(tables.GetRangeText(L"BPD", L"GrowthAuthor", &low, &high), L"");

    // At the mean the percentile is the middle; one sd (2 mm) above it is Φ(1).
    EXPECT_NEAR(tables.GetPercentile(L"GrowthAuthor", L"HC", days(110), tableMm(100)).getValue(), 0.5, 1e-7);
    EXPECT_NEAR(tables.GetPercentile(L"GrowthAuthor", L"HC", days(110), tableMm(102)).getValue(), 0.8413447461, 1e-7);
    EXPECT_EQ(tables.GetPercentile(L"GrowthAuthor", L"HC", days(110), tableMm(102)).getUnit(), CValue::UNIT_RATIO);
    EXPECT_EQ(tables.GetPercentile(L"GrowthAuthor", L"HC", days(0), tableMm(102)).getValue(), 0.0);
    // 10 mm between the mean and the 95th percentile is 1.644853627 sd, so
    // the bound itself lies at 0.95.
    EXPECT_NEAR(tables.GetPercentile(L"Percent", L"AC", days(110), tableMm(110)).getValue(), 0.95, 1e-6);
    EXPECT_NEAR(tables.GetPercentile(L"Percent", L"AC", days(110), tableMm(90)).getValue(), 0.05, 1e-6);

    EXPECT_EQ(tables.GetMinInput(L"HC", L"GrowthAuthor").getValue(), 100.0);
    EXPECT_EQ(tables.GetMaxInput(L"HC", L"GrowthAuthor").getValue(), 120.0);
    EXPECT_EQ(tables.GetMaxInput(L"HC", L"GrowthAuthor").getUnit(), CValue::UNIT_DAYS);
    EXPECT_EQ(tables.GetMinInput(L"HC", L"Nobody").getValue(), -1.0);
}

// Two BPD age equations with overlapping inputs, an HC/AC ratio table and an
// equation serving two measurements.
const char* const kAgeEquations = R"(<tables author="Eq">
  <equation type="age" name="BPD" formula="[BPD]*2" priority="5">
    <input unit="mm" low="10" high="100"/><output unit="days" high="180"/>
  </equation>
  <equation type="age" name="BPD" formula="[BPD]*3" priority="1">
    <input unit="mm" low="50" high="100"/><output unit="days"/>
  </equation>
  <equation type="age" name="HC/AC" formula="[AC]*1000"><input unit="mm"/><output unit="days"/></equation>
  <equation type="age" name="AC" formula="[AC]+7"><input unit="mm"/><output unit="days"/></equation>
  <equation type="age" name="FL,HL" formula="[FL]*4"><input unit="mm" low="1" high="50"/><output unit="days"/>
    <range><sd low="0" high="100" val="6"/><sd val="10"/></range>
  </equation>
</tables>)";

TEST_F(ObstetricTableTest, AgeEquationsByInputRangePriorityAndWholeNames)
{
    table("e.xml", kAgeEquations);
    tables.Load(true);
    struct Case {
        const wchar_t* measurement;
        double input;
        double age;
    };
    const Case cases[] = {
        {L"BPD", 30, 60},   // only the first equation takes 30 mm
        {L"BPD", 60, 180},  // both take it: priority 1 wins
        {L"BPD", 5, 0},     // below every input range
        {L"BPD", 120, 0},   // above every input range
        {L"AC", 20, 27},    // the HC/AC ratio table is not an AC table
        {L"FL", 10, 40},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(tables.GetValue(c.measurement, tableMm(c.input), L"Eq", nullptr, nullptr, false).getValue(), c.age,
                    1e-9)
            << c.measurement << " " << c.input;

    // The first equation alone: its input limits, and its output limit.
    table("e.xml", R"(<tables author="Eq">
      <equation type="age" name="BPD" formula="[BPD]*2"><input unit="mm" low="10" high="100"/>
        <output unit="days" high="180"/></equation></tables>)");
    tables.Load(true);
    EXPECT_EQ(tables.GetValue(L"BPD", tableMm(5), L"Eq", nullptr, nullptr, false).getValue(), 0.0);
    EXPECT_EQ(tables.GetValue(L"BPD", tableMm(95), L"Eq", nullptr, nullptr, false).getValue(), 0.0);
    EXPECT_EQ(tables.GetValue(L"BPD", tableMm(90), L"Eq", nullptr, nullptr, false).getValue(), 180.0);
    EXPECT_EQ(tables.GetMinInput(L"BPD", L"Eq").getValue(), 10.0);
    EXPECT_EQ(tables.GetMaxInput(L"BPD", L"Eq").getValue(), 100.0);
}

TEST_F(ObstetricTableTest, EquationListsAndRanges)
{
    table("e.xml", kAgeEquations);
    tables.Load(true);
    COBTable::CStringArray measurements;
    tables.GetMeasurements(L"Eq", measurements);
    EXPECT_EQ(measurements, (COBTable::CStringArray{L"BPD", L"BPD", L"HC/AC", L"AC", L"FL", L"HL"}));
    COBTable::CStringArray authors;
    tables.GetAuthorsByMmt(L"ac", authors);
    EXPECT_EQ(authors, (COBTable::CStringArray{L"Eq", L"Eq"}));

    // FL at 10 mm is 40 days, inside the first sd band (6); 30 mm is 120 days,
    // past it, so the default band (10) serves.
    CValue low;
    CValue high;
    tables.GetValue(L"FL", tableMm(10), L"Eq", &low, &high, false);
    EXPECT_DOUBLE_EQ(low.getValue(), 28.0);
    EXPECT_DOUBLE_EQ(high.getValue(), 52.0);
    tables.GetValue(L"FL", tableMm(30), L"Eq", &low, &high, false);
    EXPECT_DOUBLE_EQ(low.getValue(), 100.0);
    EXPECT_DOUBLE_EQ(high.getValue(), 140.0);
}

TEST_F(ObstetricTableTest, TheEfwRangeIsTwoDeviationsOfTheNamedCalculation)
{
    EXPECT_EQ(COBTable::GetEFWRange(L"EFW(Hadlock)", CValue(2000.0, CValue::UNIT_G)).getValue(), -1.0);
    scratch.settings("calculations.xml", R"x(<calculations>
        <calc id="E1" name="EFW(Hadlock)" unit="g" sd="_MEAN*0.075"><formula>1</formula></calc>
    </calculations>)x");
    CMeasurementCollection collection;
    collection.m_calculations.Load();
    const CValue range = COBTable::GetEFWRange(L"EFW(Hadlock)", CValue(2.0, CValue::UNIT_KG));
    EXPECT_DOUBLE_EQ(range.getValue(), 300.0);
    EXPECT_EQ(range.getUnit(), CValue::UNIT_G);
    EXPECT_EQ(COBTable::GetEFWRange(L"EFW(hadlock)", CValue(2.0, CValue::UNIT_KG)).getValue(), -1.0);
}

TEST_F(ObstetricTableTest, ReverseTableIsWrittenIntoTheDumpFolder)
{
    table("g.xml", kGrowth);
    tables.Load(false);
    EXPECT_EQ(tables.GenerateReverseLookupTable(L"Growth Author", L"HC"), 1);
    const CEntity written((scratch.folder.path() / "Dump" / "GrowthAuthor_HC.xml").wstring().c_str(), 0);
    ASSERT_TRUE(written.IsValid());
    EXPECT_EQ(written.GetAttribute(L"type", L""), L"age");
    std::vector<CEntity> points;
    written.Query(points, L"data/point");
    ASSERT_EQ(points.size(), 3u);
    // At 100 days (80 mm ± 4 mm) the ages at 76 and 84 mm are 98 and 102:
    // half their distance is 2 days. At 110 days (100 mm ± 4 mm) they are
    // 108 and 111 1/3 days.
    EXPECT_EQ(points[0].GetValueString(L"sd", L""), L"2.000");
    EXPECT_EQ(points[1].GetValueString(L"sd", L""), L"1.667");
    EXPECT_EQ(tables.GenerateReverseLookupTable(L"Growth Author", L"AC"), 0);
}

TEST_F(ObstetricTableTest, InternationalFileNamesAndAuthorsLoadAndWriteReverseTables)
{
    // Every table file of the fixture holds the same author; "Müller" is
    // also the author whose reverse table is written.
    std::string growth = kGrowth;
    growth.replace(growth.find("Growth Author"), 13, "M\xC3\xBCller");
    ::testing::internal::CaptureStderr();
    writeInternationalFiles(scratch.folder.path() / "UserObTables", ".xml", growth);
    tables.Load(false);
    ::testing::internal::GetCapturedStderr();
    COBTable::CStringArray authors;
    tables.GetAuthors(authors);
    EXPECT_EQ(authors, COBTable::CStringArray{L"M\u00FCller"});
    EXPECT_EQ(tables.GenerateReverseLookupTable(L"M\u00FCller", L"HC"), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.folder.path() / "Dump" / "M\xC3\xBCller_HC.xml"));
}

TEST(NormalDistribution, ApproximationsAgreeWithTheLibraryAndEachOther)
{
    for (double x = -6.0; x <= 6.0; x += 0.01)
        ASSERT_NEAR(COBTable::Phi(x), 0.5 * std::erfc(-x / std::sqrt(2.0)), 1e-7) << x;
    EXPECT_NEAR(COBTable::Quantile(0.025), -1.959963984540054, 1e-8);
    EXPECT_NEAR(COBTable::Quantile(0.975), 1.959963984540054, 1e-8);
    EXPECT_NEAR(COBTable::Quantile(0.5), 0.0, 1e-8);
    for (double x = -3.0; x <= 3.0; x += 0.05)
        ASSERT_NEAR(COBTable::Quantile(COBTable::Phi(x)), x, 1e-4) << x;
    for (double p : {0.0, 1.0, -0.5, 1.5})
        EXPECT_EQ(COBTable::Quantile(p), 0.0) << p;
}

} // namespace
