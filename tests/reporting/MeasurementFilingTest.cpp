/*
 * Checks how results and calculations become rows and which rows reach the output lists. Results
 * go onto the stack first and fileStack turns them into rows in stack order, so the tests address
 * rows by index. The last test needs no rig, since it looks only at what a new control takes from
 * the profile.
 */
#include "MeasurementControlRig.h"

#include "Measurements/MeasurementSettings.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

// Six results end in four rows: 80 and 82 join, 70 stands apart by its fetus, 60 by its tool id
// although its item is also named PSV, and 100 and 40 join through the map id.
TEST(MeasurementFiling, ResultsJoinTheRowOfTheirNameIdFetusAndApplicationOrMapId)
{
    MeasurementControlRig r;
    CMeasurementValue& first = r.add(L"Carotid", L"RT_ICA_VELOCITY", 80);
    r.addTo(first, 82, 1);
    r.add(L"Carotid", L"RT_ICA_VELOCITY", 70, 2);
    r.add(L"Carotid", L"RT_ICA_DIST", 60);
    // Length and width of the kidney share their map id.
    CMeasurementValue& length = r.add(L"Abdomen", L"ABD_KIDNEY", 100);
    // The copy keeps the tool and map id of the length, so after the renaming only the name
    // differs.
    CMeasurementValue& width = r.addTo(length, 40, 0);
    width.setName(L"Width");
    r.fileStack();

    MmtCtrlInfoArray& rows = r.probe.rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->m_results.size(), 2u);
    EXPECT_EQ(rows[0]->m_name, L"PSV");
    EXPECT_EQ(rows[0]->m_toolName, L"Rt ICA");
    EXPECT_EQ(rows[0]->m_packageName, L"Carotid");
    EXPECT_EQ(rows[0]->m_id, L"RT_ICA_VELOCITY");
    EXPECT_EQ(rows[0]->GetAppID(), 4);
    // The fixture names no author for this tool, yet the row carries one.
    EXPECT_EQ(rows[0]->m_author, L"Hadlock");
    EXPECT_EQ(rows[0]->m_mmtType, 21);
    EXPECT_EQ(rows[1]->m_fetus, 2u);
    EXPECT_EQ(rows[1]->m_results.size(), 1u);
    EXPECT_EQ(rows[2]->m_id, L"RT_ICA_DIST");
    EXPECT_EQ(rows[3]->m_results, (std::vector<CMeasurementValue*>{&length, &width}));
    EXPECT_EQ(rows[3]->m_mapId, L"len.1");
}

TEST(MeasurementFiling, TheOutputOrderKeepsRowsShownInTheReportOrTheObstetricWorksheet)
{
    MeasurementControlRig r;
    r.add(L"Abdomen", L"ABD_KIDNEY", 100);
    r.add(L"Abdomen", L"ABD_SPLEEN", 90);
    r.add(L"Fetal", L"OB_BPD", 50);
    r.add(L"Fetal", L"OB_NT", 2);
    r.fileStack();
    MmtCtrlInfoArray& rows = r.probe.rows();
    ASSERT_EQ(rows.size(), 4u);
    MmtCtrlInfoArray calculations;
    // Filed into a local list, so the control's own lists do not hold the row and the test deletes
    // it at the end. No tool item is passed, hence there are no visibility flags to hide it.
    r.probe.addCalculation(r.calculation(L"ABD_NOWHERE"), nullptr, L"Abdomen", calculations);
    MmtCtrlInfo* withoutItem = calculations.front();

    for (MmtCtrlInfo* row : {rows[0], rows[1], rows[2], rows[3], withoutItem, static_cast<MmtCtrlInfo*>(nullptr)})
        r.probe.addOrderedOutput(row);
    // The spleen is hidden from the report, the NT from the worksheet.
    EXPECT_EQ(r.probe.orderedOutput(), (MmtCtrlInfoArray{rows[0], rows[2], withoutItem}));

    r.probe.addOrderedOutputSimple(nullptr, rows[0]);
    r.probe.addOrderedOutputSimple(nullptr, rows[1]);
    // Both sides of this pair are hidden, so it is dropped like the empty pair after it. One
    // visible side was enough for the first pair.
    r.probe.addOrderedOutputSimple(rows[3], rows[1]);
    r.probe.addOrderedOutputSimple(nullptr, nullptr);
    ASSERT_EQ(r.probe.pairedOutput().size(), 1u);
    EXPECT_EQ(r.probe.pairedOutput()[0].first, nullptr);
    EXPECT_EQ(r.probe.pairedOutput()[0].second, rows[0]);
    delete withoutItem;
}

TEST(MeasurementFiling, ACalculationRowTakesItsIdentityFromTheCalculationAndToolItem)
{
    MeasurementControlRig r;
    const CToolItem item(L"RVSP", L"RVSP", CValue::UNIT_MMHG, true);
    r.probe.addCalculation(r.calculation(L"CARDIAC_RVSP"), &item, L"TV (Doppler)", r.probe.cardiacCalcRows(), 1,
                           L"CARDIAC_TR");
    const MmtCtrlInfo& row = *r.probe.cardiacCalcRows().front();
    EXPECT_EQ(row.m_id, L"CARDIAC_RVSP");
    EXPECT_EQ(row.m_name, L"RVSP");
    EXPECT_EQ(row.m_packageName, L"TV (Doppler)");
    EXPECT_EQ(row.m_ownerId, L"CARDIAC_TR");
    EXPECT_EQ(row.m_fetus, 1u);
    EXPECT_EQ(row.m_mmtType, MmtCtrlInfo::kUnknownType);
    EXPECT_TRUE(row.m_results.empty());
    EXPECT_TRUE(row.IsCalcRow());
}

TEST(MeasurementFiling, TheRightAtrialPressureComesFromTheProfileElseTen)
{
    MeasurementScratch scratch;
    CMeasurementCollection collection;
    COBTable tables;
    // The temporary control lives until the end of the statement. The pressure is read at
    // construction, so the profile is written only after this check and a second control is made
    // for the 15.
    EXPECT_EQ(MeasurementControlProbe(*std::make_unique<CMeasurementControl>(&collection, tables, tables)).rap(), 10);
    sysutil::WriteProfileInt(kMeasurementSettings, L"RAP", 15);
    CMeasurementControl control(&collection, tables, tables);
    EXPECT_EQ(MeasurementControlProbe(control).rap(), 15);
}
