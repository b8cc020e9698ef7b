/*
 * Solves formulas from text to value, unit and error text, and checks how calculations are
 * classified and named. A formula passes through the replacement of tags and of ifThenElse and
 * isAuthor before the parser evaluates it, and the tests cover failures at both stages. Tests that
 * depend on settings write their XML into a scratch folder before building the calculation. Some
 * failure tests also check that the shared parser manager is back at depth 0.
 */
#include "MeasurementScratch.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementsApp.h"
#include "foundation/CEntity.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Solved {
    bool ok;
    CValue value;
    std::wstring error;
};

// Builds a temporary calculation without limits or a deviation formula, so a failure here comes
// from the formula itself and not from a range check.
Solved solve(const std::wstring& formula, CValue::UnitType unit = CValue::UNIT_UNKNOWN)
{
    Solved result{false, CValue(), L""};
    result.ok = CCalculation(L"ID", L"Name", formula, unit).solve(result.value, result.error);
    return result;
}

TEST(CalculationSolve, FormulasOfTheTablesShapesGiveTheirValues)
{
    struct Case {
        const wchar_t* formula;
        double expected;
    };
    // Literals computed independently of muParser.
    const Case cases[] = {
        {L"10^(1.326-0.00326*30.5*6.8+0.0107*28.4+0.0438*30.5+0.158*6.8)", 2312.362938048998},
        {L"log10(2.5)*3+ln(7.2)", 3.1679010520381228},
        {L"6.8/30.5*100", 22.295081967213115},
        {L"exp(0.5)/sqrt(2)", 1.165821990798562},
        {L"1.5^2.5", 2.7556759606310752},
    };
    for (const Case& c : cases) {
        const Solved solved = solve(c.formula, CValue::UNIT_G);
        ASSERT_TRUE(solved.ok) << solved.error;
        // The tolerance is relative, because the expected values range from about 1 to 2312. For
        // the largest it is about 2.3e-9.
        EXPECT_NEAR(solved.value.getValue(), c.expected, std::abs(c.expected) * 1e-12) << c.formula;
        EXPECT_EQ(solved.value.getUnit(), CValue::UNIT_G);
    }
}

TEST(CalculationSolve, ParserFailuresComeBackAsErrorTexts)
{
    for (const wchar_t* formula : {L"1+", L"unknownName*2", L"(1", L"", L"[BPD", L"sqrt(1,2)"}) {
        // Starting with ok set to true matters: if solve threw, the assignment would not happen
        // and the next check would fail as well.
        Solved solved{true, CValue(), L""};
        EXPECT_NO_THROW(solved = solve(formula));
        EXPECT_FALSE(solved.ok) << formula;
        EXPECT_FALSE(solved.error.empty()) << formula;
        EXPECT_TRUE(CCalculation::isError(solved.error));
        // A failed parse must also give back what it took from the shared manager, or the depth
        // would grow with each bad formula in this loop.
        EXPECT_EQ(CMeasurementsApp::instance().m_parserMgr.depth(), 0u);
    }
    // A complete tag without a measured value and a tag without its closing bracket are told apart
    // by their texts.
    EXPECT_EQ(solve(L"[BPD.BPD]").error, L"[!mmt.warn.missingvalues!]");
    EXPECT_EQ(solve(L"[BPD.BPD").error, L"[!mmt.warn.badtag!]");
}

TEST(CalculationSolve, ResultsOutsideTheRangeFailWithTheirValue)
{
    MeasurementScratch scratch;
    scratch.settings("calculations.xml", R"(<calculations>
        <calc id="IN" unit="mm" low="10" high="20"><formula>15</formula></calc>
        <calc id="OUT" unit="mm" low="10" high="20"><formula>25</formula></calc>
        <calc id="FREE" unit="mm"><formula>25</formula></calc>
        <calc id="RATIO"><formula>0.7</formula></calc>
        <calc id="RATIO_IN" low="0.5" high="1"><formula>0.7</formula></calc>
        <calc id="RATIO_OUT" low="0.5" high="1"><formula>1.5</formula></calc>
    </calculations>)");
    const CEntity root(scratch.folder.file("Settings/calculations.xml").c_str(), 0);
    std::vector<CEntity> elements;
    root.Query(elements, L"calc");

    struct Case {
        bool ok;
        double value;
        const wchar_t* error;
    };
    // Without a unit, limits of 0 and 0 are none as well.
    const Case cases[] = {{true, 15, L""},   {false, 25, L"OOB"}, {true, 25, L""},
                          {true, 0.7, L""}, {true, 0.7, L""},    {false, 1.5, L"OOB"}};
    ASSERT_EQ(elements.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        CValue value;
        std::wstring error;
        EXPECT_EQ(CCalculation(elements[i]).solve(value, error), cases[i].ok);
        // The value is checked for failing cases too: OUT reports OOB and still hands back its 25,
        // so a caller can show the number.
        EXPECT_NEAR(value.getValue(), cases[i].value, 1e-6) << i;
        EXPECT_EQ(error, cases[i].error) << i;
    }
}

TEST(CalculationSolve, AMissingStudyInputIsInformationNotAnError)
{
    // The leading $ marks a study input, not a measurement tag. No height is set here, so solving
    // fails, but with an INF text that isError does not count as an error.
    const Solved solved = solve(L"$[HEIGHT{cm}]/100");
    EXPECT_FALSE(solved.ok);
    EXPECT_EQ(solved.error, L"INF: No input");
    EXPECT_FALSE(CCalculation::isError(solved.error));
    EXPECT_FALSE(CCalculation::isError(L""));
    EXPECT_TRUE(CCalculation::isError(L"OOB"));
    // An opened input tag without its end is no input tag.
    EXPECT_FALSE(solve(L"$[HEIGHT{cm}").error.empty());
    EXPECT_NE(solve(L"$[HEIGHT{cm}").error, L"INF: No input");
}

TEST(CalculationSolve, IsAuthorChoosesByTheSettingsAuthorInAnyCase)
{
    MeasurementScratch scratch;
    // The setting is spelled in lower case and the formulas use a capital H, so a match shows that
    // case is ignored. The EFW in the formula is looked up as OB_CALC_EFW.
    scratch.settings("tables.xml", R"(<settings><author name="OB_CALC_EFW">hadlock</author></settings>)");
    const std::wstring formula = L"ifThenElse(isAuthor(EFW, Hadlock ), 1+1, 7)";
    EXPECT_EQ(solve(formula).value.getValue(), 2.0);
    // The chosen part is put back into the surrounding formula: Shepard does not match, so 3*7
    // gives 21. The blanks around EFW do not matter.
    EXPECT_EQ(solve(L"3*ifThenElse(isAuthor( EFW ,Shepard),1,7)").value.getValue(), 21.0);
    // No author is set for BPD, which counts as no match and selects the else-part.
    EXPECT_EQ(solve(L"ifThenElse(isAuthor(BPD,Hadlock),1,7)").value.getValue(), 7.0);
}

TEST(CalculationSolve, ConditionsAreFormulasCutAtTheirOwnComma)
{
    EXPECT_EQ(solve(L"ifThenElse(2>1, 10, 20)").value.getValue(), 10.0);
    EXPECT_EQ(solve(L"ifThenElse(2<1, 10, 20)+1").value.getValue(), 21.0);

    // "max(1" fails to parse: the failure is logged and the else-part,
    // which now runs up to the closing bracket, is taken.
    Solved cut{false, CValue(), L""};
    // Cutting at the first commas gives "max(1", "2)>1" and "10,20". The parser evaluates a
    // comma-separated list to its last value, so the else-part yields 20.
    const auto lines = LogLineCapture::during([&cut] { cut = solve(L"ifThenElse(max(1,2)>1,10,20)"); });
    EXPECT_EQ(linesWith(lines, L"preparse").size(), 1u);
    EXPECT_EQ(cut.ok, true) << cut.error;
    EXPECT_EQ(cut.value.getValue(), 20.0);
}

TEST(CalculationSolve, TheStandardDeviationIsTwoSigmaInTheCalculationsUnit)
{
    MeasurementScratch scratch;
    scratch.settings("calculations.xml",
                     R"(<calculations><calc id="E" unit="g" sd="_MEAN/10"><formula>1</formula></calc></calculations>)");
    const CEntity root(scratch.folder.file("Settings/calculations.xml").c_str(), 0);
    const CCalculation efw(root.GetFirstChildEntity());
    CValue sd;
    std::wstring error;
    // The formula gives one sigma, 2000/10 = 200, and the result is twice that, 400 g.
    ASSERT_TRUE(efw.solveSd(sd, CValue(2000.0, CValue::UNIT_G), error)) << error;
    EXPECT_DOUBLE_EQ(sd.getValue(), 400.0);
    EXPECT_EQ(sd.getUnit(), CValue::UNIT_G);
    // The mean is converted to the calculation's unit before the formula runs: 2 kg becomes 2000
    // g, so the answer is again 400 g and not 0.4.
    ASSERT_TRUE(efw.solveSd(sd, CValue(2.0, CValue::UNIT_KG), error)) << error;
    EXPECT_DOUBLE_EQ(sd.getValue(), 400.0);

    // A calculation built from these arguments has no deviation formula, so solveSd fails with a
    // text instead of returning zero.
    EXPECT_FALSE(CCalculation(L"E", L"E", L"1", CValue::UNIT_G).solveSd(sd, CValue(1.0, CValue::UNIT_G), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(CMeasurementsApp::instance().m_parserMgr.depth(), 0u);
}

TEST(CalculationNames, KindsFollowTheNameIdOrFormula)
{
    // The name decides this kind, and its case matters: "efw(Hadlock)" is not recognised even with
    // the same unit.
    EXPECT_TRUE(CCalculation(L"X", L"EFW(Hadlock)", L"1", CValue::UNIT_G).isEFW());
    EXPECT_FALSE(CCalculation(L"X", L"efw(Hadlock)", L"1", CValue::UNIT_G).isEFW());
    for (const wchar_t* ratio : {L"FL/AC", L"FL/BPD", L"FL/HC", L"HC/AC"})
        EXPECT_TRUE(CCalculation(L"X", ratio, L"1", CValue::UNIT_RATIO).isRatio());
    // The unit alone does not make a ratio; the reversed name AC/FL is refused although its unit
    // is UNIT_RATIO.
    EXPECT_FALSE(CCalculation(L"X", L"AC/FL", L"1", CValue::UNIT_RATIO).isRatio());
    // Either sign is enough: a formula that calls FollicleVol, or an id such as GYN_F1_AVGDIST.
    // The same id with the OB prefix does not count.
    EXPECT_TRUE(CCalculation(L"X", L"V", L"FollicleVol(\"0.5,[F.D]\")", CValue::UNIT_ML).isFollicle());
    EXPECT_TRUE(CCalculation(L"GYN_F1_AVGDIST", L"V", L"1", CValue::UNIT_MM).isFollicle());
    EXPECT_FALSE(CCalculation(L"OB_F1_AVGDIST", L"V", L"1", CValue::UNIT_MM).isFollicle());
}

TEST(CalculationNames, GaUserKeepsItsNameWithoutACollection)
{
    MeasurementScratch scratch;
    scratch.settings("tables.xml", R"(<settings><author name="OB_CALC_BPD">Hadlock</author></settings>)");
    // An author is set for BPD, yet the name stays as given because no measurement collection
    // exists in this test.
    EXPECT_EQ(CCalculation(L"OB_BPD_GA", L"GA(user)", L"1", CValue::UNIT_DAYS).getName(), L"GA(user)");
    EXPECT_EQ(CCalculation(L"GA", L"GA(user)", L"1", CValue::UNIT_DAYS).getName(), L"GA(user)");
    EXPECT_EQ(CCalculation(L"OB_BPD_GA", L"GA(User)", L"1", CValue::UNIT_DAYS).getName(), L"GA(User)");
}

TEST(CalculationNames, GaUserTakesTheAuthorOfItsMeasurementWithACollection)
{
    MeasurementScratch scratch;
    scratch.settings("tables.xml", R"(<settings><author name="OB_CALC_BPD">Hadlock</author></settings>)");
    // The collection is not passed to anything; its mere existence while the calculations are
    // built changes the name. It must therefore be declared before them and stay in scope.
    CMeasurementCollection collection;
    // OB_BPD_GA leads to the setting OB_CALC_BPD, whose author replaces "user". HC has no such
    // setting, so its name stays unchanged.
    EXPECT_EQ(CCalculation(L"OB_BPD_GA", L"GA(user)", L"1", CValue::UNIT_DAYS).getName(), L"GA(Hadlock)");
    EXPECT_EQ(CCalculation(L"OB_HC_GA", L"GA(user)", L"1", CValue::UNIT_DAYS).getName(), L"GA(user)");
}

} // namespace
