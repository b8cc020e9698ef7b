/*
 * Solves formula strings through CCalculation against values, calculation files and author
 * settings that the tests set up, and compares value and error text with figures worked out by
 * hand. A test puts measurements on the stack, writes XML into a scratch folder and then solves,
 * either for a column index or with -1 for none. Formulas read a measurement as [tool.measurement]
 * and a calculation as [id] or [id..STATISTIC], while functions take their arguments in one quoted
 * string. Solving shares the single CMeasurementsApp instance, whose parser manager keeps results
 * between solves while a KeptValuesScope lives, so several tests also check that outdated results
 * are dropped.
 */
#include "MeasurementScratch.h"
#include "StackedValues.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/COBTable.h"

#include "ProcessorTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

// One solve as the tests compare it. The value is filled on failure too, and the failing cases in
// the tables expect it to be 0.
struct Outcome {
    bool ok;
    double value;
    std::wstring error;
};

// Builds a throwaway calculation around the formula and solves it at once, so nothing of the
// calculation itself carries over to the next call. The default column of -1 means no column: a
// bare tag such as [K] then fails with the bad count error, while a statistic such as [SUMK..AVG]
// still solves.
Outcome solveFormula(const std::wstring& formula, int column = -1)
{
    CValue result;
    std::wstring error;
    const bool ok = CCalculation(L"C", L"C", formula, CValue::UNIT_NONE).solve(result, error, -1, column);
    return {ok, result.getValue(), error};
}

// A registered collection with calculations and author settings of the
// test's own, and the values it puts on the stack.
class FormulaFunctionTest : public ::testing::Test {
protected:
    // Replaces the whole calculation file and loads it again, so ids from an earlier call are gone
    // unless the new body repeats them. The load has to follow the write, because the collection
    // reads what is on disk at that moment.
    void calculations(const std::string& body)
    {
        scratch.settings("calculations.xml", "<calculations>" + body + "</calculations>");
        collection.m_calculations.Load();
    }
    // Only writes the file. No load step follows, and the tests rely on the next solve seeing the
    // new settings.
    void authors(const std::string& body) { scratch.settings("tables.xml", "<settings>" + body + "</settings>"); }

    // Members are constructed in this order and destroyed in reverse, so the scratch folder exists
    // before the collection and the stack and outlives them both.
    MeasurementScratch scratch;
    CMeasurementCollection collection;
    StackedValues stack;
};

TEST_F(FormulaFunctionTest, NestedStatisticsSolveEachCalculationOncePerEvaluation)
{
    // L0 = 1 has a value in every column; Ln = [Ln-1..AVG]. Solved column by
    // column at every level, ten levels would take longer than anyone waits.
    std::string body = R"(<calc id="L0" unit="mm"><f>1</f></calc>)";
    // Each level adds 1 to the average of the level below, and every column holds the same value,
    // so Ln is n + 1: L1 gives 2, L3 gives 4 and L10 gives 11.
    for (int level = 1; level <= 10; ++level)
        body += "<calc id=\"L" + std::to_string(level) + "\" unit=\"mm\"><f>[L" + std::to_string(level - 1) +
                "..AVG]+1</f></calc>";
    calculations(body);
    // Each level solves its calculation once per worksheet column: the time
    // grows with the levels, where solving per column at every level
    // multiplied it by the columns (a thousand) at each. Measured in the
    // thread's processor time, which other programs on the machine leave alone.
    const auto timed = [](const wchar_t* formula, double value) {
        // The clock is read right around the solve, so the checks below and their message
        // formatting do not count towards the time.
        const auto start = kvztest::threadProcessorTime();
        const Outcome outcome = solveFormula(formula, 0);
        const std::chrono::duration<double> took = kvztest::threadProcessorTime() - start;
        EXPECT_EQ(outcome.error, L"") << formula;
        EXPECT_DOUBLE_EQ(outcome.value, value) << formula;
        return took.count();
    };
    // The one-level time is the yardstick for the limits below. Comparing ratios instead of
    // seconds keeps the test independent of how fast the machine is. With a thousand columns
    // multiplied in at each level, even the third level would be far beyond 20 times this.
    const double one = timed(L"[L1..AVG]", 2.0);
    EXPECT_LT(timed(L"[L3..AVG]", 4.0), 20 * one);
    EXPECT_LT(timed(L"[L10..MAX]+[L10]", 22.0), 60 * one);
    // Kept values do not outlive the evaluation: a changed formula counts.
    calculations(R"(<calc id="L0" unit="mm"><f>5</f></calc><calc id="L1" unit="mm"><f>[L0..AVG]</f></calc>)");
    // L0 is now 5 and L1 is its average, so a result left from the first file (L1 = 2) would show
    // here.
    EXPECT_DOUBLE_EQ(solveFormula(L"[L1..AVG]", 0).value, 5.0);
    // Every parser taken for a nested calculation must have been handed back when the outermost
    // solve returns, so the depth is 0 again.
    EXPECT_EQ(CMeasurementsApp::instance().m_parserMgr.depth(), 0u);
}

TEST_F(FormulaFunctionTest, ACalculationsCurrentValueBesideItsStatisticIsSolvedOncePerColumn)
{
    // Ln = [Ln-1..AVG] + [Ln-1]: each level names the one below both ways,
    // so solving the current value down the chain in every column at every
    // level grew with the square of the levels (twenty: most of a minute).
    std::string body = R"(<calc id="L0" unit="mm"><f>1</f></calc>)";
    // Average and current value of the level below are equal here, so each level doubles it: Ln is
    // 2 to the power n, 8 for L3 and 1048576 for L20.
    for (int level = 1; level <= 20; ++level) {
        const std::string below = "L" + std::to_string(level - 1);
        body += "<calc id=\"L" + std::to_string(level) + "\" unit=\"mm\"><f>[" + below + "..AVG]+[" + below +
                "]</f></calc>";
    }
    calculations(body);
    // The second formula adds the current value and the minimum of L20, both 1048576, which makes
    // 2097152. The first entry fixes the pair type that the bare braces after it convert to.
    for (const auto& [formula, value] : {std::pair{L"[L3]", 8.0}, {L"[L20]+[L20..MIN]", 2097152.0}}) {
        const Outcome outcome = solveFormula(formula, 0);
        EXPECT_EQ(outcome.error, L"") << formula;
        EXPECT_DOUBLE_EQ(outcome.value, value) << formula;
    }
    // Kept values do not outlive the evaluation.
    calculations(R"(<calc id="L0" unit="mm"><f>5</f></calc><calc id="L1" unit="mm"><f>[L0]</f></calc>)");
    // L1 is 5 in every column, so current value and average add up to 10.
    EXPECT_DOUBLE_EQ(solveFormula(L"[L1]+[L1..AVG]", 0).value, 10.0);
    EXPECT_EQ(CMeasurementsApp::instance().m_parserMgr.depth(), 0u);
}

// Calculations of the column and of none side by side, statistics of
// statistics, a series that ends in missing inputs, and what reads the
// column only through a formula function.
constexpr const char* kMixedCalculations = R"(<calc id="K" unit="mm"><f>4</f></calc>
    <calc id="MEAN" unit="mm"><f>[T.D.AVG]</f></calc>
    <calc id="TWICE" unit="mm"><f>[T.D]*2</f></calc>
    <calc id="SUMK" unit="mm"><f>[K..AVG]+[MEAN..MAX]+[MEAN]</f></calc>
    <calc id="MIX" unit="mm"><f>[TWICE]+[SUMK..AVG]</f></calc>
    <calc id="NEST" unit="mm"><f>[SUMK..AVG]*[MEAN..LAST]</f></calc>
    <calc id="GUARD" unit="mm"><f>ifThenElse([T.D]>0,[T.D]*10,$[None{cm}])</f></calc>
    <calc id="NOIN" unit="mm"><f>$[None{cm}]</f></calc>
    <calc id="FOLV" unit="mm"><f>FollicleVol("1,[T.D]")</f></calc>)";

// Solves one table of cases without a keeping scope, then twice inside one scope, then backwards
// inside a fresh one. The answers must be the same each time, errors included, so a kept result
// may depend neither on the order of the solves nor on the column that first asked for it.
TEST_F(FormulaFunctionTest, OneUpdateKeepsWhatEachCalculationGivesAlone)
{
    // With 1, 2 and 6 the mean is 3, so SUMK is 4 + 3 + 3 = 10 in any column. MIX adds twice the
    // column's own value: 2 + 10, 4 + 10 and 12 + 10 for columns 0 to 2. Column 3 has no value and
    // must fail.
    stack.add(L"T", L"D", 1.0);
    stack.add(L"T", L"D", 2.0);
    stack.add(L"T", L"D", 6.0);
    calculations(kMixedCalculations);
    struct Case {
        const wchar_t* formula;
        int column;
        double value;
        const wchar_t* error;
    };
    const wchar_t* const badcount = L"[!mmt.warn.badcount!]";
    // Constant and column-dependent calculations are mixed on purpose. [K] succeeds in column 0
    // but fails without a column, so a value kept for one column must not answer for column -1.
    // GUARD gives 10, 20 and 60, hence an average of 30, and 60 + 2 = 62 for its maximum plus the
    // second value. FOLV cubes the mean of 3 to 27.
    const Case cases[] = {
        {L"[K]", 0, 4.0, L""},
        {L"[K]", -1, 0.0, badcount},
        {L"[MEAN]", 2, 3.0, L""},
        {L"[TWICE]", 2, 12.0, L""},
        {L"[TWICE]", 3, 0.0, badcount},
        {L"[TWICE]", -1, 0.0, badcount},
        {L"[TWICE..MAX]", 0, 0.0, badcount},
        {L"[SUMK]", 1, 10.0, L""},
        {L"[SUMK..AVG]", -1, 10.0, L""},
        {L"[SUMK]", -1, 0.0, badcount},
        {L"[MIX]", 0, 12.0, L""},
        {L"[MIX]", 1, 14.0, L""},
        {L"[MIX]", 2, 22.0, L""},
        {L"[MIX]", 3, 0.0, badcount},
        {L"[NEST]", 5, 30.0, L""},
        // Three columns of values, then missing inputs until the series ends.
        {L"[GUARD..AVG]", -1, 30.0, L""},
        {L"[GUARD..FIRST{|1|2}]", 0, 20.0, L""},
        {L"[GUARD]", 1, 20.0, L""},
        {L"[GUARD]", 4, 0.0, L"INF: No input"},
        {L"[GUARD..MAX]+[T.D]", 1, 62.0, L""},
        {L"[NOIN..AVG]", 0, 0.0, L"[!mmt.warn.missingvalues!]"},
        {L"[NOIN..AVG{|0}]", 0, 0.0, L""},
        {L"[FOLV]", 0, 27.0, L""},
        {L"[FOLV]", 3, 0.0, badcount},
        {L"[FOLV..AVG]", 0, 0.0, badcount},
        {L"[T.D.AVG]+[K]", 0, 7.0, L""},
    };
    // The pass is named in the message, because the same formula and column are checked in several
    // passes.
    const auto check = [](const Case& c, const char* how) {
        const Outcome outcome = solveFormula(c.formula, c.column);
        EXPECT_EQ(outcome.error, c.error) << c.formula << " column " << c.column << ", " << how;
        EXPECT_NEAR(outcome.value, c.value, 1e-9) << c.formula << " column " << c.column << ", " << how;
    };
    for (const Case& c : cases)
        check(c, "alone");
    CParserMgr& parsers = CMeasurementsApp::instance().m_parserMgr;
    {
        // This scope ends with the block, so the backwards pass below starts with nothing kept
        // from here.
        const KeptValuesScope update(parsers);
        for (const Case& c : cases)
            check(c, "in one update");
        for (const Case& c : cases)
            check(c, "again in that update");
    }
    // Each case then finds what the later ones kept.
    const KeptValuesScope update(parsers);
    for (auto c = std::rbegin(cases); c != std::rend(cases); ++c)
        check(*c, "in an update the other way round");
    // The scope is still open at this point: keeping values must not count as a parser in use.
    EXPECT_EQ(parsers.depth(), 0u);
}

// One keeping scope stays open throughout while its sources change: a value is edited, added and
// set to null, the calculation file is replaced and a study input arrives. After each change the
// next solve must give the new result, not the kept one.
TEST_F(FormulaFunctionTest, AnUpdateDropsWhatItKeptWhenAMeasurementOrTheFileChanges)
{
    stack.add(L"T", L"D", 1.0);
    // The reference is held because this value is changed twice further down, after another value
    // has been added to the stack.
    CMeasurementValue& second = stack.add(L"T", L"D", 2.0);
    stack.add(L"T", L"D", 6.0);
    calculations(kMixedCalculations);
    const KeptValuesScope update(CMeasurementsApp::instance().m_parserMgr);
    // Also demands an empty error text, so a failed solve cannot pass by its value alone.
    const auto value = [](const wchar_t* formula, int column) {
        const Outcome outcome = solveFormula(formula, column);
        EXPECT_EQ(outcome.error, L"") << formula << " column " << column;
        return outcome.value;
    };
    EXPECT_DOUBLE_EQ(value(L"[MIX]", 1), 14.0);
    EXPECT_DOUBLE_EQ(value(L"[SUMK..AVG]", -1), 10.0);
    // 1, 5, 6: the mean is 4, SUMK 12, twice the second 10.
    second.setValue(CValue(5.0, CValue::UNIT_MM));
    EXPECT_DOUBLE_EQ(value(L"[MIX]", 1), 22.0);
    EXPECT_DOUBLE_EQ(value(L"[SUMK..AVG]", -1), 12.0);
    // 1, 5, 6, 8: the mean is 5, SUMK 14, and a fourth column.
    stack.add(L"T", L"D", 8.0);
    EXPECT_DOUBLE_EQ(value(L"[MIX]", 3), 30.0);
    // 1, null, 6, 8: still a mean of 5; the second column now reads the first value.
    second.setNull(true);
    EXPECT_DOUBLE_EQ(value(L"[MIX]", 1), 16.0);
    // K = 7: SUMK 17.
    std::string changed = kMixedCalculations;
    // The searched text is exactly 8 characters long. If it were missing from the calculations,
    // replace would throw for the position find returns, so the test cannot go on with an
    // unchanged K.
    changed.replace(changed.find("<f>4</f>"), 8, "<f>7</f>");
    calculations(changed);
    EXPECT_DOUBLE_EQ(value(L"[MIX]", 1), 19.0);
    // A study input that a formula reads arrives.
    EXPECT_EQ(solveFormula(L"[NOIN..AVG]", 0).error, L"[!mmt.warn.missingvalues!]");
    // The failed solve just before ran in the same update, so a kept error has to be dropped as
    // well as a kept value.
    collection.LoadStudyInput(scratch.settings("study.xml", R"(<study><input><None unit="cm">2</None></input></study>)"));
    EXPECT_DOUBLE_EQ(value(L"[NOIN..AVG]", 0), 2.0);
}

TEST_F(FormulaFunctionTest, CountTakesNullValuesAndFollicleVolumeLeavesThemOut)
{
    // Four entries, one of them null: Count gives 4, whereas the follicle volume averages 1, 2 and
    // 3 to 2. The 50 under another name must affect neither.
    stack.add(L"FOL", L"D", 1.0);
    stack.add(L"FOL", L"D", 2.0).setNull(true);
    stack.add(L"FOL", L"D", 2.0);
    stack.add(L"FOL", L"D", 3.0);
    stack.add(L"FOL", L"Other", 50.0);

    struct Case {
        const wchar_t* formula;
        int column;
        double value;
        const wchar_t* error;
    };
    // In cm the mean is 0.2 and its cube 0.008, so the volume is 0.5236 × 0.008 = 0.0041888.
    // Column 2 still solves but column 3 fails, since the null entry does not add a column. Tag
    // names match regardless of case, and a name without values counts as 0 but is an error for
    // the volume.
    const Case cases[] = {
        {L"Count(\"[FOL.D]\")", -1, 4.0, L""},
        {L"Count(\"[fol.d]\")", -1, 4.0, L""},
        {L"Count(\"[FOL.None]\")", -1, 0.0, L""},
        // 0.5236 × 2³, the mean of the three values cubed.
        {L"FollicleVol(\"0.5236,[FOL.D]\")", -1, 4.1888, L""},
        {L"FollicleVol(\"0.5236,[FOL.D{cm}]\")", -1, 0.0041888, L""},
        {L"FollicleVol(\"0.5236,[FOL.D]\")", 2, 4.1888, L""},
        {L"FollicleVol(\"0.5236,[FOL.D]\")", 3, 0.0, L"[!mmt.warn.badcount!]"},
        {L"FollicleVol(\"0.5236,[FOL.None]\")", -1, 0.0, L"[!mmt.warn.badcount!]"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = solveFormula(c.formula, c.column);
        EXPECT_EQ(outcome.error, c.error) << c.formula << " column " << c.column;
        EXPECT_NEAR(outcome.value, c.value, 1e-9) << c.formula;
    }
}

TEST_F(FormulaFunctionTest, BiplaneVolumeFromTheDisksOfTwoTools)
{
    // Every disk 2 cm across in one plane and 3 cm in the other, 10 cm long:
    // π/4 × 10/20 × 20 × 2 × 3 = 15π ml.
    const auto tool = [this](const wchar_t* id, double length, double diameter, int missing) {
        // Lengths and diameters are stored in mm. A missing value of 0 leaves out no disk, because
        // the disks are numbered from 1.
        stack.add(id, L"LEN", length);
        for (int disk = 1; disk <= 20; ++disk)
            if (disk != missing)
                stack.add(id, L"S" + std::to_wstring(disk), diameter);
    };
    tool(L"A4C", 80.0, 20.0, 0);
    tool(L"A2C", 100.0, 30.0, 0);
    tool(L"SHORT", 79.0, 20.0, 0);
    tool(L"HOLE", 100.0, 30.0, 17);

    struct Case {
        const wchar_t* formula;
        double value;
        const wchar_t* error;
    };
    // The longer of the two lengths sets the disk height. 80 against 100 differs by exactly 20 %
    // of the longer and is still accepted, while 79 differs by 21 % and is refused. A tool may be
    // named with or without its length, in either order, and one missing disk out of twenty fails
    // the whole volume.
    const Case cases[] = {
        {L"SimpBiPlane(\"[A4C.LEN],[A2C.LEN]\")", 15.0 * M_PI, L""},
        {L"SimpBiPlane(\"[A2C],[A4C]\")", 15.0 * M_PI, L""},
        {L"SimpBiPlane(\"[SHORT.LEN],[A2C.LEN]\")", 0.0, L"[!mmt.warn.biplaneover20!]"},
        {L"SimpBiPlane(\"[A4C.LEN],[HOLE.LEN]\")", 0.0, L"[!mmt.warn.biplanemissingmmt!]"},
        {L"SimpBiPlane(\"[A4C.LEN],[NONE.LEN]\")", 0.0, L"[!mmt.warn.biplanemissingmmt!]"},
        {L"SimpBiPlane(\"[A4C.LEN]\")", 0.0, L"[!mmt.warn.missingsimpsonparam!]"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = solveFormula(c.formula);
        EXPECT_EQ(outcome.error, c.error) << c.formula;
        EXPECT_NEAR(outcome.value, c.value, 1e-9) << c.formula;
    }
    EXPECT_NEAR(solveFormula(L"SimpBiPlane(\"[A4C],[A2C]\")").value, 47.1239, 1e-4);
}

// Follows the steps an empty EFW argument depends on: first no author setting, then a setting that
// names a calculation not yet loaded, then both in place. The first two each have their own error.
TEST_F(FormulaFunctionTest, EfwSolvesTheChosenCalculation)
{
    stack.add(L"AC", L"AC", 300.0);
    EXPECT_EQ(solveFormula(L"EFW(\"\")").error, L"[!mmt.warn.nodefaultefw!]");
    authors(R"(<author name="OB_EFW_ID">EFW_X</author>)");
    EXPECT_FALSE(solveFormula(L"EFW(\"\")").ok);
    EXPECT_NE(solveFormula(L"EFW(\"\")").error.find(L"mmt.warn.noefwtag"), std::wstring::npos);
    // The raw string needs the x delimiter because the name contains a closing parenthesis
    // followed by a quote, which would otherwise end it. 300 mm is 30 cm, so the calculation gives
    // 3000 and the formula 3001.
    calculations(R"x(<calc id="EFW_X" name="EFW(X)" unit="g"><f>[AC.AC{cm}]*100</f></calc>)x");
    EXPECT_DOUBLE_EQ(solveFormula(L"EFW(\"\")+1").value, 3001.0);
}

TEST_F(FormulaFunctionTest, CalculationTagsSolveTheCalculationPerColumn)
{
    stack.add(L"T", L"D", 1.0);
    stack.add(L"T", L"D", 2.0);
    stack.add(L"T", L"D", 6.0);
    // SELF refers to itself and must end in an error instead of recursing without end. OUTER in
    // column 2 is 12 + 6 = 18, which comes out wrong if solving TWICE leaves the outer formula's
    // column moved.
    calculations(R"(<calc id="TWICE" unit="mm"><f>[T.D]*2</f></calc>
                    <calc id="MEAN" unit="mm"><f>[T.D.AVG]</f></calc>
                    <calc id="SELF" unit="mm"><f>[SELF]+1</f></calc>
                    <calc id="OUTER" unit="mm"><f>[TWICE]+[T.D]</f></calc>)");
    struct Case {
        const wchar_t* formula;
        int column;
        double value;
        const wchar_t* error;
    };
    const Case cases[] = {
        {L"[TWICE]", 1, 4.0, L""},
        {L"[TWICE]", -1, 0.0, L"[!mmt.warn.badcount!]"},
        // Each column solves alone; the fourth has no value, an error.
        {L"[TWICE..MAX]", -1, 0.0, L"[!mmt.warn.badcount!]"},
        {L"[MEAN..LAST]", -1, 3.0, L""},
        {L"[MEAN..AVG{|2000}]", -1, 0.0, L"[!mmt.warn.missingvalues!]"},
        // The outer formula's own tag after the nested one reads its column.
        {L"[OUTER]", 2, 18.0, L""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = solveFormula(c.formula, c.column);
        EXPECT_EQ(outcome.error, c.error) << c.formula << " column " << c.column;
        EXPECT_NEAR(outcome.value, c.value, 1e-9) << c.formula;
    }
    EXPECT_NE(solveFormula(L"[NOPE..AVG]").error.find(L"mmt.warn.nocalc"), std::wstring::npos);
    const Outcome self = solveFormula(L"[SELF]", 0);
    EXPECT_FALSE(self.ok);
    EXPECT_FALSE(self.error.empty());
    // The depth must also return to 0 after solves that failed, the self-reference among them.
    EXPECT_EQ(CMeasurementsApp::instance().m_parserMgr.depth(), 0u);
}

TEST_F(FormulaFunctionTest, GestationalAgeFromTablesOrTheChosenCalculation)
{
    std::filesystem::create_directories(scratch.folder.path() / "ObTables");
    // The path has to point at the scratch folder before the tables are loaded below.
    kvzPath::setPath(kvzPath::ObTables, (scratch.folder.path() / "ObTables").wstring());
    scratch.folder.write("ObTables/h.xml", R"(<tables author="Hadlock">
      <table type="age" name="BPD" unit="mm" ageunit="weeks"><data>
        <point><ga>10</ga><mmt>10</mmt></point><point><ga>20</ga><mmt>50</mmt></point>
      </data></table></tables>)");
    COBTable& tables = *CMeasurementsApp::instance().m_obTable;
    // The table object belongs to the application instance, so it is emptied first. The solve
    // before Load can then report that there are no tables.
    tables.Clear();
    stack.add(L"BPD", L"BPD", CValue(3.0, CValue::UNIT_CM));
    stack.add(L"BPD", L"BPD", CValue(3.0, CValue::UNIT_CM));

    EXPECT_EQ(solveFormula(L"CGA(\"Hadlock.BPD,[BPD.BPD{cm}]\")").error, L"[!mmt.warn.noobtables!]");
    tables.Load(true);
    struct Case {
        const wchar_t* formula;
        double value;
        const wchar_t* error;
    };
    // 3 cm is 30 mm, halfway: 15 weeks, 105 days.
    const Case cases[] = {
        {L"CGA(\"Hadlock.BPD,[BPD.BPD{cm}]\")", 105.0, L""},
        {L"CGA(\"Hadlock.BPD,[BPD.BPD.AVG{cm}]*1.5\")", 131.25, L""},
        {L"CGA(\"Hadlock.BPD,[BPD.BPD{mm}]*10\")", 0.0, L"***"},
        {L"CGA(\"Hadlock\")", 0.0, L"[!mmt.warn.invalidtable!]Hadlock."},
        {L"CGA(\"Hadlock,[BPD.BPD{cm}]\")", 0.0, L"[!mmt.warn.invalidtable!]Hadlock."},
        {L"CGA(\"Hadlock.BPD\")", 0.0, L"[!mmt.warn.missingparam!]"},
        {L"CGA(\"Default.BPD\")", 0.0, L"[!mmt.warn.nodefaulttag!]"},
        {L"CGA(\"Default.BPD,[BPD.BPD{cm}]\")", 0.0, L"[!mmt.warn.emptyfilename!]"},
        {L"CGA(\"Hadlock.BPD,[BPD.HC{cm}]\")", 0.0, L"[!mmt.warn.missingvalues!]"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = solveFormula(c.formula);
        EXPECT_EQ(outcome.error, c.error) << c.formula;
        EXPECT_NEAR(outcome.value, c.value, 1e-9) << c.formula;
    }

    // A chosen author can name a table author, as for BPD, or the id of a calculation, as for HC,
    // whose result of 77 is then the age itself.
    authors(R"(<author name="OB_CALC_BPD">Hadlock</author><author name="OB_CALC_HC">HC_GA</author>)");
    calculations(R"(<calc id="HC_GA" unit="days"><f>77</f></calc>)");
    EXPECT_NEAR(solveFormula(L"CGA(\"Default.BPD,[BPD.BPD{cm}]\")").value, 105.0, 1e-9);
    EXPECT_EQ(solveFormula(L"CGA(\"default.HC\")").value, 77.0);
    authors(R"(<author name="OB_CALC_HC">NOPE</author>)");
    EXPECT_NE(solveFormula(L"CGA(\"Default.HC\")").error.find(L"mmt.warn.nocgatag"), std::wstring::npos);
    // Leaves the shared table object empty for whatever test runs next in this process.
    tables.Clear();
}

} // namespace
