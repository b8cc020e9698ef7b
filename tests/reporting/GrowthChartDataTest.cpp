#include "Reporting/CGraphBuilder.h"

#include "Measurements/COBTable.h"
#include "platform/ChildOutput.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Growth tables of the test's own in fresh ObTables folders, and a profile.
class GrowthChartDataTest : public ::testing::Test {
protected:
    GrowthChartDataTest()
    {
        platform::ProfileStore::setFolder(scratch.path() / "profile");
        for (const auto& [id, name] : {std::pair{kvzPath::ObTables, "ObTables"}, {kvzPath::UserObTables, "UserObTables"},
                                       {kvzPath::Dump, "Dump"}}) {
            std::filesystem::create_directories(scratch.path() / name);
            kvzPath::setPath(id, (scratch.path() / name).wstring());
        }
    }
    ~GrowthChartDataTest() override
    {
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
    }

    void load(const std::string& tables)
    {
        scratch.write("ObTables/growth.xml", "<tables author=\"Tester\">" + tables + "</tables>");
        obTables.Load(false);
    }

    ScratchFolder scratch;
    COBTable obTables;
    CGraphBuilder builder{&obTables};
};

double hcAt(double week)
{
    return 360.0 / (1.0 + std::exp(-(week - 21.0) / 5.5)) - 20.0;
}

double efwAt(double week)
{
    return 3600.0 / (1.0 + std::exp(-(week - 33.0) / 4.0));
}

// A growth table over whole weeks; rows gives each week's columns after the age.
std::string growthTable(const std::string& name, const std::string& attributes, int from, int to,
                        const std::function<std::string(int)>& rows)
{
    std::ostringstream table;
    table << "<table type=\"growth\" name=\"" << name << "\" " << attributes << "><data>";
    for (int week = from; week <= to; ++week)
        table << "<point><ga>" << week << "</ga>" << rows(week) << "</point>";
    table << "</data></table>";
    return table.str();
}

std::string hcWithDeviation(int week)
{
    std::ostringstream row;
    row.precision(17);
    row << "<mmt>" << hcAt(week) << "</mmt><sd>" << 0.05 * hcAt(week) << "</sd>";
    return row.str();
}

const std::string kStddevAttributes = "unit=\"mm\" ageunit=\"weeks\" range=\"stddev\" stddevrange=\"2\"";

// numpy's order-5 least-squares fit of the points, evaluated at each x.
std::vector<double> numpyFit(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& at)
{
    const auto list = [](const std::vector<double>& values) {
        std::ostringstream text;
        text.precision(17);
        text << "[";
        for (double value : values)
            text << value << ",";
        text << "]";
        return text.str();
    };
    const std::string script = "import numpy\nc = numpy.polyfit(" + list(x) + ", " + list(y) +
                               ", 5)\nfor v in numpy.polyval(c, " + list(at) + "): print(repr(float(v)))\n";
    const platform::ChildOutput run =
        platform::runForOutput("/usr/bin/python3", {"-c", script}, 1 << 16, std::chrono::seconds(60));
    std::vector<double> values;
    if (run.outcome != platform::ChildOutput::Outcome::Exited || run.exitCode != 0)
        return values;
    std::istringstream lines(run.output);
    for (double value; lines >> value;)
        values.push_back(value);
    return values;
}

} // namespace

TEST(NiceAxisLimit, RoundsUpToTheNextStep)
{
    const std::pair<int, int> cases[] = {{149, 150}, {150, 200}, {199, 200}, {250, 300}, {100, 150}, {99, 100},
                                         {50, 100},  {49, 50},   {30, 50},   {29, 30},   {20, 30},   {19, 20},
                                         {10, 20},   {9, 10},    {5, 10},    {4, 5},     {2, 5},     {1, 2},
                                         {0, 1},     {-7, 1},    {1234, 1300}};
    for (const auto& [largest, limit] : cases)
        EXPECT_EQ(CGraphBuilder::NiceAxisLimit(largest), limit) << largest;
}

TEST_F(GrowthChartDataTest, WholeWeeksOfTheTableGiveTheRangeAxesAndTitles)
{
    load(growthTable("HC", kStddevAttributes, 12, 40, hcWithDeviation));
    ASSERT_TRUE(builder.Build(L"HC", L"Tester"));
    EXPECT_EQ(builder.GetMeanCurve().GetItemCount(), 29);
    EXPECT_EQ(builder.GetLowCurve().GetItemCount(), 29);
    EXPECT_EQ(builder.GetHighCurve().GetItemCount(), 29);
    EXPECT_EQ(builder.GetFirstX(), 12.0);
    EXPECT_EQ(builder.GetLastX(), 40.0);
    EXPECT_EQ(builder.GetTableName(), L"HC");
    EXPECT_EQ(builder.GetXTitle(), L"GA (wks)");
    EXPECT_EQ(builder.GetYTitle(), L"HC (mm)");
    EXPECT_EQ(builder.GetXUnit(), CValue::UNIT_WEEKS);
    EXPECT_EQ(builder.GetYUnit(), CValue::UNIT_MM);
    // Two deviations of a table with two in its range column: limits 5 % off.
    EXPECT_EQ(builder.GetXMax(), CGraphBuilder::NiceAxisLimit(40));
    EXPECT_EQ(builder.GetYMax(), CGraphBuilder::NiceAxisLimit(static_cast<int>(std::floor(1.05 * hcAt(40)))));
    EXPECT_NEAR(builder.GetLowCurve().YLookup(30), 0.95 * hcAt(30), 0.01 * hcAt(30));
}

TEST_F(GrowthChartDataTest, TheThreeCurvesAgreeWithNumpysFitAtEveryWeek)
{
    load(growthTable("HC", kStddevAttributes, 12, 40, hcWithDeviation));
    ASSERT_TRUE(builder.Build(L"HC", L"Tester"));
    std::vector<double> ages;
    std::vector<double> weeks;
    for (int week = 12; week <= 40; ++week) {
        ages.push_back(week);
        weeks.push_back(week);
    }
    struct Curve {
        const char* name;
        CPolynomialRegression& fit;
        double scale;
    };
    const Curve curves[] = {{"mean", builder.GetMeanCurve(), 1.0},
                            {"low", builder.GetLowCurve(), 0.95},
                            {"high", builder.GetHighCurve(), 1.05}};
    for (const Curve& curve : curves) {
        std::vector<double> values;
        for (double age : ages)
            values.push_back(curve.scale * hcAt(age));
        const std::vector<double> reference = numpyFit(ages, values, weeks);
        ASSERT_EQ(reference.size(), weeks.size()) << "numpy gave no fit";
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        const double tolerance = 1e-4 * (*high - *low);
        for (std::size_t i = 0; i < weeks.size(); ++i)
            EXPECT_NEAR(curve.fit.YLookup(weeks[i]), reference[i], tolerance) << curve.name << " at " << weeks[i];
    }
}

TEST_F(GrowthChartDataTest, LimitsMissingEverywhereLeaveTheLimitCurvesEmpty)
{
    // A percentile table whose limit columns hold -1 at every age.
    load(growthTable("AC", "unit=\"mm\" ageunit=\"weeks\" range=\"percent\" lowpercent=\"5\" highpercent=\"95\"", 14,
                     38, [](int week) {
                         return "<mmt>" + std::to_string(10 * week) + "</mmt><low>-1</low><high>-1</high>";
                     }));
    ASSERT_TRUE(builder.Build(L"AC", L"Tester"));
    EXPECT_EQ(builder.GetMeanCurve().GetItemCount(), 25);
    EXPECT_EQ(builder.GetLowCurve().GetItemCount(), 0);
    EXPECT_EQ(builder.GetHighCurve().GetItemCount(), 0);
    EXPECT_NEAR(builder.GetMeanCurve().YLookup(20), 200.0, 1e-6);
    EXPECT_EQ(builder.GetLowCurve().YLookup(20), 0.0);
    EXPECT_EQ(builder.GetYMax(), 400);
}

TEST_F(GrowthChartDataTest, WeightsFollowTheWeightUnitSetting)
{
    load(growthTable("EFW", "unit=\"g\" ageunit=\"weeks\" range=\"percent\" lowpercent=\"10\" highpercent=\"90\"", 20,
                     40, [](int week) {
                         std::ostringstream row;
                         row << "<mmt>" << efwAt(week) << "</mmt><low>" << 0.8 * efwAt(week) << "</low><high>"
                             << 1.2 * efwAt(week) << "</high>";
                         return row.str();
                     }));
    ASSERT_TRUE(builder.Build(L"EFW", L"Tester"));
    EXPECT_EQ(builder.GetYTitle(), L"EFW (g)");
    EXPECT_NEAR(builder.GetMeanCurve().YLookup(36), efwAt(36), 0.01 * efwAt(36));
    EXPECT_EQ(builder.GetYMax(), CGraphBuilder::NiceAxisLimit(static_cast<int>(1.2 * efwAt(40))));

    sysutil::WriteProfileStringW(L"Settings\\Reporting", L"EFWUnit", L"kg");
    ASSERT_TRUE(builder.Build(L"EFW", L"Tester"));
    EXPECT_EQ(builder.GetYTitle(), L"EFW (kg)");
    EXPECT_EQ(builder.GetYUnit(), CValue::UNIT_KG);
    EXPECT_NEAR(builder.GetMeanCurve().YLookup(36), efwAt(36) / 1000, 0.01 * efwAt(36) / 1000);
    EXPECT_NEAR(builder.GetLowCurve().YLookup(36), 0.8 * efwAt(36) / 1000, 0.01 * efwAt(36) / 1000);
    EXPECT_NEAR(builder.GetHighCurve().YLookup(36), 1.2 * efwAt(36) / 1000, 0.01 * efwAt(36) / 1000);
    EXPECT_EQ(builder.GetYMax(), CGraphBuilder::NiceAxisLimit(static_cast<int>(1.2 * efwAt(40) / 1000)));
}

TEST_F(GrowthChartDataTest, AMeasurementWithoutATableKeepsTheLastCurves)
{
    load(growthTable("HC", kStddevAttributes, 12, 40, hcWithDeviation));
    ASSERT_TRUE(builder.Build(L"HC", L"Tester"));
    const double before = builder.GetMeanCurve().YLookup(25);
    EXPECT_FALSE(builder.Build(L"FL", L"Tester"));
    EXPECT_FALSE(builder.Build(L"HC", L"Nobody"));
    EXPECT_EQ(builder.GetXTitle(), L"");
    EXPECT_EQ(builder.GetYTitle(), L"");
    EXPECT_EQ(builder.GetMeanCurve().YLookup(25), before);
    EXPECT_EQ(builder.GetFirstX(), 12.0);
    EXPECT_EQ(builder.GetLastX(), 40.0);
    EXPECT_EQ(builder.GetTableName(), L"HC");
}

TEST_F(GrowthChartDataTest, ATableEndingWithoutAValueKeepsTheUnitOfTheWeightsDrawn)
{
    // The last week has no value: its look-up (in grams) is skipped, and the
    // axis must still name the kilograms the curve is drawn in.
    sysutil::WriteProfileStringW(L"Settings\\Reporting", L"EFWUnit", L"kg");
    load(growthTable("EFW", "unit=\"g\" ageunit=\"weeks\" range=\"percent\" lowpercent=\"10\" highpercent=\"90\"", 20,
                     41, [](int week) {
                         const double value = week == 41 ? 0.0 : efwAt(week);
                         std::ostringstream row;
                         row << "<mmt>" << value << "</mmt><low>" << 0.8 * value << "</low><high>" << 1.2 * value
                             << "</high>";
                         return row.str();
                     }));
    ASSERT_TRUE(builder.Build(L"EFW", L"Tester"));
    EXPECT_EQ(builder.GetMeanCurve().GetItemCount(), 21);
    EXPECT_EQ(builder.GetLastX(), 40.0);
    EXPECT_EQ(builder.GetYUnit(), CValue::UNIT_KG);
    EXPECT_EQ(builder.GetYTitle(), L"EFW (kg)");
}
