/*
 * Checks what the obstetric section of a report files and shows: measured rows, ratios, the AFI
 * block, gestational age and fetal weight tags, page breaks and the graph list. A test builds a
 * SectionRig, adds results and, where it needs them, settings, tagged controls or a study, and
 * then generates the page. It reads the outcome either as filed rows through the probe or as
 * controls found by tag, caption or position. Tables, study and tagged controls have to be in
 * place before the call that reads them. Later changes are followed by another generate or by the
 * narrower UpdateOBMmt and UpdateGraphPage.
 */
#include "MeasurementControlRig.h"
#include "ObstetricTables.h"

#include "Measurements/MeasurementSettings.h"
#include "Patient/CPatientVariableCollection.h"
#include "Patient/Patient.h"
#include "Presets/CXMLSettings.h"
#include "Reporting/CReportPageOBGraphWnd.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/DateTime.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CListCtrl.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// Fetal weight growth of two authors, and a third without one.
constexpr const char* kEfwGrowth[] = {
    R"(<tables author="Alpha"><table type="growth" name="EFW" unit="g" ageunit="days" range="stddev" stddevrange="2">
      <data><point><ga>100</ga><mmt>200</mmt><sd>20</sd></point></data></table>
      <table type="growth" name="FL/BPD" unit="ratio" ageunit="days" range="stddev" stddevrange="2"><data>
      <point><ga>112</ga><mmt>0.18</mmt><sd>0.02</sd></point><point><ga>168</ga><mmt>0.22</mmt><sd>0.02</sd></point>
      </data></table></tables>)",
    R"(<tables author="Beta"><table type="growth" name="EFW" unit="g" ageunit="days" range="stddev" stddevrange="2">
      <data><point><ga>100</ga><mmt>210</mmt><sd>20</sd></point></data></table></tables>)",
    R"(<tables author="Gamma"><table type="growth" name="HC" unit="mm" ageunit="days" range="stddev" stddevrange="2">
      <data><point><ga>100</ga><mmt>80</mmt><sd>4</sd></point></data></table></tables>)"};

// An obstetric study: the obstetric application selected, a template page,
// the tables, and the rig's page as the report's first.
struct SectionRig : MeasurementControlRig {
    // The order matters: the folders are redirected before a file is written, and each table set
    // is loaded after its files exist. A test that writes a further table file later has to call
    // Load again, as the ones adding Campbell and Shepard do.
    SectionRig()
    {
        useObTableFolders(scratch);
        scratch.folder.write("ObTables/hadlock.xml", kHadlockBpdAges);
        ages.Load(true);
        int n = 0;
        // The running number gives each author its own file, g0 to g2, so that none overwrites
        // another.
        for (const char* text : kEfwGrowth)
            scratch.folder.write("ObTables/g" + std::to_string(n++) + ".xml", text);
        growth.Load(false);
        collection.m_packages.SetApp(5);
        rig.report.AddTemplate(0);
    }
    // The 5 is the application selected in the constructor; the two have to stay equal for the
    // packages and the section to match.
    void generate() { control.Generate(&rig.report, 5, 0); }
    // The names of the rows that got an AUA box, in page order.
    std::vector<std::wstring> obRowNames(CReportPageWnd* page = nullptr) const
    {
        std::vector<std::wstring> names;
        for (const _controlData* name : controls(L"[mmt_name]", page))
            if (!name->tag2.IsEmpty() || name->rect.left == 10)
                names.push_back(CReportPageWnd::GetControlText(*name).str());
        return names;
    }
    // Controls whose text is the caption.
    std::vector<const _controlData*> captioned(const wchar_t* caption, CReportPageWnd* page) const
    {
        std::vector<const _controlData*> found;
        for (int i = 0; i < page->GetControlCount(); ++i)
            if (CReportPageWnd::GetControlText(*page->GetControl(i)).str() == caption)
                found.push_back(page->GetControl(i));
        return found;
    }
    std::vector<std::wstring> ids(const MmtCtrlInfoArray& rows) const
    {
        std::vector<std::wstring> out;
        for (const MmtCtrlInfo* row : rows)
            out.push_back(row->m_id.str());
        return out;
    }
    // The report's study: examined at that time and dated by its last
    // period at that age in days (none when negative).
    void study(const COleDateTime& time, int lmpDays)
    {
        CEntity record(L"study");
        record.SetValueDateTime(L"time", time, 1, 1, 0);
        if (lmpDays >= 0)
            record.GetValueEntity(L"ob_info", 1).SetValue(L"ga", lmpDays);
        // The whole record is replaced, so a dating from an earlier call does not linger. A loop
        // that ends with an undated study depends on that.
        probe.studyEntity() = record;
    }
    // The top is passed both as the control's number and as its upper edge. Tags on one page
    // therefore need different tops, and at a height of 20 a spacing of 30 keeps them from
    // overlapping. The text starts empty.
    void tagged(const wchar_t* tag, int top)
    {
        rig.page->AddStatic(top, CRect(600, top, 700, top + 20), L"", tag, L"", 0, 0, 0, 0, 1);
    }
};

using Texts = std::vector<std::wstring>;
// The cast turns -1 into the largest unsigned value. Casting a row's fetus back to int gives -1
// again, which is how the expected lists below write it.
constexpr unsigned int kNoFetus = static_cast<unsigned int>(-1);

} // namespace

// Two results are added but one row is expected, since OB_NT is hidden. The calculations are not
// added by the test: generate files them from the rig's own tables into separate lists, one for
// ratios, one for the AFI total and one for the rest.
TEST(ObstetricSection, FilesVisibleResultsAndTheSixRatioCalculationsOnce)
{
    SectionRig r;
    r.add(L"Fetal", L"OB_BPD", 55);
    r.add(L"Fetal", L"OB_NT", 2); // hidden from the worksheet
    r.generate();

    // This has to be an ASSERT, because front() on an empty vector is undefined.
    ASSERT_EQ(r.probe.rows().size(), 1u);
    EXPECT_EQ(r.probe.rows().front()->m_isOb, 1);
    // FL/BPD reached from two tools is filed once; the GA sum and the other
    // obstetric calculation are not ratios; the AFI total heads its block.
    EXPECT_EQ(r.ids(r.probe.obCalcRows()), (Texts{L"OB_FLBPD_RATIO", L"OB_FLAC_RATIO", L"OB_HCAC_RATIO"}));
    ASSERT_NE(r.probe.afiRow(), nullptr);
    EXPECT_EQ(r.probe.afiRow()->m_id, L"OB_AFI_AFI");
    // The other calculations are filed whether they solve or not.
    EXPECT_EQ(r.ids(r.probe.cardiacCalcRows()), (Texts{L"FETAL_SUM", L"FETAL_NEVER"}));

    // Ratios: two places in unit ratio, none in per cent; an odd last pair
    // has no second half.
    const auto valueOf = [&r](const wchar_t* id) {
        for (const MmtCtrlInfo* row : r.probe.obCalcRows())
            if (row->m_id.str() == id && row->m_resultCtrls[0])
                return row->m_resultCtrls[0]->GetWindowText();
        return std::wstring(L"(none)");
    };
    // The expected strings come from CValue::format itself. The test therefore pins the value, the
    // unit and the number of places, but not how a formatted number looks.
    EXPECT_EQ(valueOf(L"OB_FLBPD_RATIO"), CValue(0.214, CValue::UNIT_RATIO).format(2, true));
    EXPECT_EQ(valueOf(L"OB_FLAC_RATIO"), CValue(21.6, CValue::UNIT_PERCENT).format(0, true));
    EXPECT_EQ(valueOf(L"OB_HCAC_RATIO"), CValue(1.1, CValue::UNIT_RATIO).format(2, true));
    EXPECT_EQ(r.captioned(L"OB Ratios", r.rig.page).size(), 1u);
    // One measured row, three ratios and one general calculation. FETAL_NEVER is filed too but has
    // no solution and so gets no value on the page.
    EXPECT_EQ(r.controls(L"[value]").size(), 1u + 3u + 1u);
    // No quadrant, so no AFI block.
    EXPECT_TRUE(r.captioned(L"AFI", r.rig.page).empty());
}

// OB_AFI_Q2 is given twice, first as 4.0 and then as 4.5 without a fetus, and only the later one
// may appear. Since quadrants are kept out of the ordinary rows, neither an include box nor the 2D
// heading is expected.
TEST(ObstetricSection, AfiRowsMakeOnlyTheirBlockAndTheLaterQuadrantWins)
{
    SectionRig r;
    r.add(L"AFI", L"OB_AFI_Q1", 3.0);
    r.add(L"AFI", L"OB_AFI_Q2", 4.0);
    r.add(L"AFI", L"OB_AFI_Q2", 4.5, kNoFetus);
    r.generate();

    EXPECT_TRUE(r.controls(L"[aua_include]").empty());
    EXPECT_TRUE(r.captioned(L"2D Measurements", r.rig.page).empty());
    // Titled by the total's package, then the total and the quadrants.
    EXPECT_EQ(r.captioned(L"Fetal", r.rig.page).size(), 1u);
    EXPECT_EQ(r.captioned(L"AFI", r.rig.page).size(), 1u);
    // The total is the rig's calculated 12.5 and not the sum of the quadrants shown, which would
    // be 3.0 + 4.5 = 7.5. Changing a quadrant here does not call for a new total.
    EXPECT_EQ(r.captioned(CValue(12.5, CValue::UNIT_CM).format(2, true).c_str(), r.rig.page).size(), 1u);
    std::vector<std::wstring> quadrants;
    // The quadrant fields are recognised by position: left edges at 240, 390, 540 and 690 pass. If
    // the column layout of the block moves, this filter has to move with it.
    for (const _controlData* value : r.controls(L"[value]"))
        if (value->type == eReportEdit && (value->rect.left - 240) % 150 == 0 && value->rect.left <= 690)
            quadrants.push_back(CReportPageWnd::GetControlText(*value).str());
    EXPECT_EQ(quadrants, (Texts{L"3.00", L"4.50"}));

    // The output takes each quadrant's shown value as its own column.
    kvzXMLFile output;
    // OutputMmts appends to a node that the caller supplies, so the document and its root have to
    // exist first.
    ASSERT_TRUE(output.newDocument(L"mmts", false));
    kvzXMLNode mmts = output.getRootElement();
    r.control.OutputMmts(mmts);
    const kvzXMLNode afi = mmts.getChildByName(L"ob_afi", false);
    ASSERT_TRUE(afi.isValid());
    EXPECT_EQ(afi.getChildByName(L"Name", false).getValue(), L"AFI");
    // The columns carry the text as shown, with two places, so 4.5 is expected as 4.50. Asking for
    // exactly one child of each name also catches the replaced 4.0 being written as a second m2.
    for (const auto& [column, text] : {std::pair{L"m1", L"3.00"}, {L"m2", L"4.50"}}) {
        std::vector<kvzXMLNode> found;
        ASSERT_EQ(afi.getChildrenByName(found, column, false), 1);
        EXPECT_EQ(found.front().getValue(), text);
    }
    EXPECT_EQ(mmts.getChildByName(L"ob_mmts", false).getChildCount(), 0) << "the quadrants are no measurements";

    // Quadrants without a total add nothing but their line.
    delete r.probe.afiRow();
    // The pointer is cleared right after the delete because addRowAFI is called next and must find
    // no total instead of a freed one.
    r.probe.afiRow() = nullptr;
    const int before = r.rig.page->GetControlCount();
    // A known start makes the advance measurable: from 100 to 130 is the one line of 30 that is
    // used up even though no control is added.
    r.probe.rowTop() = 100;
    int id = 900;
    r.probe.addRowAFI(id, r.rig.page);
    EXPECT_EQ(r.rig.page->GetControlCount(), before);
    EXPECT_EQ(r.probe.rowTop(), 130);
}

// Filing and showing are separate steps here. All five rows are filed in the order given by the
// file, including the one of fetus 0, while the page shows just those of the current fetus 1 and
// those without a fetus.
TEST(ObstetricSection, RowsOfTheCurrentFetusAndOfNoneInTheOrderFilesOrder)
{
    SectionRig r;
    r.collection.SetFetusCount(2);
    r.collection.SetCurrentFetus(1);
    r.tagged(L"[FETUS]", 300);
    r.add(L"Fetal", L"OB_HC", 150, 1);
    r.add(L"Fetal", L"OB_BPD", 55, 0); // fetus A
    r.add(L"Fetal", L"OB_FL", 40, kNoFetus);
    r.add(L"Fetal", L"OB_BPD", 56, 1);
    r.add(L"Fetal", L"OB_HC", 151, kNoFetus);
    // BPD then HC twice; FL has no entry, AC no row.
    std::string order("\x04\x00\x00\x00", 4);
    // Each name is stored as one length byte followed by its characters, so "BPD" becomes a 3 and
    // three letters.
    for (const char* name : {"AC", "BPD", "HC", "HC"})
        order += std::string(1, static_cast<char>(std::strlen(name))) + name;
    r.scratch.folder.write("Settings/MmtOrder.dat", order);
    r.generate();

    std::vector<std::pair<std::wstring, int>> filed;
    for (const MmtCtrlInfo* row : r.probe.rows())
        filed.emplace_back(row->m_name.str(), static_cast<int>(row->m_fetus));
    // Each entry in the file takes one row: the single BPD entry takes the first BPD added, that
    // of fetus 0, and the two HC entries take both HC rows. The rows left over, FL and the second
    // BPD, follow in the order they were added.
    EXPECT_EQ(filed, (std::vector<std::pair<std::wstring, int>>{
                         {L"BPD", 0}, {L"HC", 1}, {L"HC", -1}, {L"FL", -1}, {L"BPD", 1}}));
    // Four of the five rows: BPD of fetus 0 is filed but belongs to the other fetus.
    EXPECT_EQ(r.controls(L"[aua_include]").size(), 4u);
    EXPECT_EQ(r.texts(L"[FETUS]"), Texts{L"Fetus B / B"});

    // With two fetuses the second letter stays B, and only the first follows the current fetus.
    r.collection.SetCurrentFetus(0);
    r.generate();
    EXPECT_EQ(r.texts(L"[FETUS]"), Texts{L"Fetus A / B"});
}

// Two ages are in play and must not be mixed up. The tags use the age from the checked
// measurement, 22 weeks, while gaLmp holds the age by the last period, 140 / 7 = 20 weeks.
TEST(ObstetricSection, TheGestationalAgeTagsFollowTheCheckedRowsAndTheExamDate)
{
    SectionRig r;
    r.tagged(L"[FETUS]", 300);
    r.tagged(L"[GA_AUA]", 330);
    r.tagged(L"[EDD_AUA]", 360);
    // The author decides which age table is read. In Hadlock's, 55 mm lies halfway between 50 mm
    // at 140 days and 60 mm at 168 days, which gives 154 days or 22 weeks.
    CXMLSettings::SetAuthorTableValue(L"OB_CALC_BPD", L"Hadlock");
    sysutil::WriteProfileInt(kMeasurementSettings, L"GestationalDuration", 280);
    const COleDateTime examined(2014, 5, 1, 8, 0, 0);
    r.study(examined, 140);
    r.add(L"Fetal", L"OB_BPD", 55);
    r.generate();
    // One fetus leaves its tag alone.
    EXPECT_EQ(r.texts(L"[FETUS]"), Texts{L""});
    EXPECT_EQ(r.texts(L"[GA_AUA]"), Texts{CValue(22, CValue::UNIT_WEEKS).format(2, true)});
    // 22 weeks before the exam the period began; 280 days on is the due date.
    EXPECT_EQ(r.texts(L"[EDD_AUA]"), Texts{COleDateTime(2014, 9, 4, 0, 0, 0).FormatDate()});
    EXPECT_NEAR(r.probe.gaLmp().getValue(), 20.0, 1e-9);
    EXPECT_EQ(r.probe.gaLmp().getUnit(), CValue::UNIT_WEEKS);

    // A shorter duration moves the due date as many days earlier.
    sysutil::WriteProfileInt(kMeasurementSettings, L"GestationalDuration", 266);
    r.generate();
    EXPECT_EQ(r.texts(L"[EDD_AUA]"), Texts{COleDateTime(2014, 8, 21, 0, 0, 0).FormatDate()});

    // Unchecking the row leaves no age and no due date.
    MmtCtrlInfo* row = r.probe.rows().front();
    row->m_auaCheck->SetCheck(BST_UNCHECKED);
    r.control.UpdateOBMmt(row);
    EXPECT_EQ(r.texts(L"[GA_AUA]"), Texts{L""});
    EXPECT_EQ(r.texts(L"[EDD_AUA]"), Texts{L""});

    // A study without an exam date or a dating gives neither.
    r.study(COleDateTime(), -1);
    // The helper always writes a time, so the value has to be deleted to get a study without an
    // exam date.
    r.probe.studyEntity().Delete(L"time");
    row->m_auaCheck->SetCheck(BST_CHECKED);
    r.control.UpdateOBMmt(row);
    // The age needs only the measurement and comes back with the check mark. The due date also
    // needs the exam date and stays empty.
    EXPECT_EQ(r.texts(L"[GA_AUA]"), Texts{CValue(22, CValue::UNIT_WEEKS).format(2, true)});
    EXPECT_EQ(r.texts(L"[EDD_AUA]"), Texts{L""});
    EXPECT_EQ(r.probe.gaLmp().getValue(), 0.0);
}

// Two authors are used so that each row brings its own age, and the two differ by two weeks. An
// average can then be told from either single value.
TEST(ObstetricSection, TwoCheckedAgesAverageAndTheDueDateIsThePatientRecordsForThatAge)
{
    SectionRig r;
    // HC of "Campbell": 160 mm at 140 days (20 weeks).
    r.scratch.folder.write("ObTables/campbell.xml",
                           oneTableFile("Campbell", "age", "HC", "mm", {{150, 126, 2}, {170, 154, 2}}));
    r.ages.Load(true);
    r.tagged(L"[GA_AUA]", 330);
    r.tagged(L"[EDD_AUA]", 360);
    CXMLSettings::SetAuthorTableValue(L"OB_CALC_BPD", L"Hadlock");
    CXMLSettings::SetAuthorTableValue(L"OB_CALC_HC", L"Campbell");
    sysutil::WriteProfileInt(kMeasurementSettings, L"GestationalDuration", 280);
    const COleDateTime examined(2014, 5, 1, 8, 0, 0);
    r.study(examined, 140);
    r.add(L"Fetal", L"OB_BPD", 55); // 22 weeks
    r.add(L"Fetal", L"OB_HC", 160); // 20 weeks
    r.generate();
    ASSERT_EQ(r.controls(L"[aua_include]").size(), 2u);
    // The mean of 154 and 140 days is 147 days, exactly 21 weeks.
    EXPECT_EQ(r.texts(L"[GA_AUA]"), Texts{L"21w0d"});
    COleDateTime edd;
    COleDateTime lmp;
    // The first comparison ties the tag to the calculation in Patient, using the same 147 days.
    // The second, with a fixed date, would notice if both changed together: 280 - 147 = 133 days
    // after 1 May is 11 September.
    Patient::CalculateFromGA(147, examined, edd, lmp);
    EXPECT_EQ(r.texts(L"[EDD_AUA]"), Texts{edd.FormatDate()});
    EXPECT_EQ(r.texts(L"[EDD_AUA]"), Texts{COleDateTime(2014, 9, 11, 0, 0, 0).FormatDate()});
}

// The range is looked up at the age by the last period and not at the age from BPD, so the same
// page is generated once undated and once dated.
TEST(ObstetricSection, CalculatedRatiosTakeTheirRangeAtTheAgeByTheLastPeriod)
{
    SectionRig r;
    CXMLSettings::SetAuthorTableValue(L"OB_GRAPH_FL/BPD", L"Alpha");
    r.add(L"Fetal", L"OB_BPD", 55);
    // The row knows only its window, so the text is read by finding the page control with that
    // handle. "(none)" means that there is no such row or range control, which keeps it apart from
    // the "***" shown when no range is found.
    const auto rangeOf = [&r](const wchar_t* id) {
        for (const MmtCtrlInfo* row : r.probe.obCalcRows())
            if (row->m_id.str() == id && row->m_rangeStatic)
                return CReportPageWnd::GetControlText(*r.rig.page->GetControlByHWND(row->m_rangeStatic->GetSafeHwnd()))
                    .str();
        return std::wstring(L"(none)");
    };
    // Undated: no age to look the range up at.
    r.generate();
    EXPECT_EQ(rangeOf(L"OB_FLBPD_RATIO"), L"***");

    // Dated at 20 weeks: 0.20 with two standard deviations of 0.01.
    r.study(COleDateTime(2014, 5, 1, 8, 0, 0), 140);
    r.generate();
    EXPECT_EQ(rangeOf(L"OB_FLBPD_RATIO"), CValue(0.18, CValue::UNIT_RATIO).format(2, true) + L" - " +
                                              CValue(0.22, CValue::UNIT_RATIO).format(2, true));
    // A ratio whose author has no table keeps the placeholder.
    EXPECT_EQ(rangeOf(L"OB_HCAC_RATIO"), L"***");
}

// The rig's own study is left unset here, and the date and dating come from the collection held by
// Patient instead.
TEST(ObstetricSection, WithoutTheReportsStudyTheCurrentStudyDatesIt)
{
    SectionRig r;
    r.tagged(L"[EDD_AUA]", 360);
    CXMLSettings::SetAuthorTableValue(L"OB_CALC_BPD", L"Hadlock");
    CEntity study(L"study");
    study.SetValueDateTime(L"time", COleDateTime(2014, 5, 1, 8, 0, 0), 1, 1, 0);
    // 70 days, unlike the 140 of the other tests, so that the 10 weeks expected at the end can
    // come only from this study.
    study.GetValueEntity(L"ob_info", 1).SetValue(L"ga", 70);
    Patient::SetCollection(std::make_unique<CPatientVariableCollection>());
    Patient::GetCollection()->SetPatientStudy(CEntity(L"patient"), study);
    r.add(L"Fetal", L"OB_BPD", 55);
    r.generate();
    // The collection is shared by the whole process, so it is removed again before another test
    // can date its report by it. The page already holds its texts at this point.
    Patient::SetCollection(nullptr);
    EXPECT_EQ(r.texts(L"[EDD_AUA]"), Texts{COleDateTime(2014, 9, 4, 0, 0, 0).FormatDate()});
    EXPECT_NEAR(r.probe.gaLmp().getValue(), 10.0, 1e-9);
}

// The boxes are filled from the available formulas and growth tables, and the settings pick the
// first selection. Gamma is missing from the growth list because its file has no EFW table.
TEST(ObstetricSection, TheFetalWeightSelectorsAreFilledOnceAndKeepTheirChoice)
{
    SectionRig r;
    CCustomCombo* formula =
        r.rig.page->AddCombo(300, CRect(600, 300, 700, 325), L"[EFW_COMBO]", L"", 0, 0, 1, 0, 1);
    CCustomCombo* growth =
        r.rig.page->AddCombo(301, CRect(600, 330, 700, 355), L"[EFW_GROWTH_AUTHOR]", L"", 0, 0, 1, 0, 1);
    ASSERT_TRUE(formula && growth);
    // The setting wraps the author's name in EFW(...), while the box lists the bare name.
    CXMLSettings::SetAuthorTableValue(L"OB_EFW", L"EFW(Shepard)");
    CXMLSettings::SetAuthorTableValue(L"OB_BW", L"Beta");
    r.generate();
    const auto entries = [](const CCustomCombo* box) {
        Texts out;
        for (int i = 0; i < box->GetCount(); ++i)
            out.push_back(box->GetLBText(i));
        return out;
    };
    EXPECT_EQ(entries(formula), (Texts{L"Hadlock", L"Shepard"}));
    EXPECT_EQ(formula->GetLBText(formula->GetCurSel()), L"Shepard");
    EXPECT_EQ(entries(growth), (Texts{L"Alpha", L"Beta"}));
    EXPECT_EQ(growth->GetLBText(growth->GetCurSel()), L"Beta");

    // The choice now differs from the setting, which still names Shepard. Its surviving the next
    // generate shows that a filled box is neither refilled nor set back.
    formula->SetCurSel(0);
    r.generate();
    EXPECT_EQ(entries(formula), (Texts{L"Hadlock", L"Shepard"}));
    EXPECT_EQ(formula->GetCurSel(), 0);
    EXPECT_EQ(entries(growth), (Texts{L"Alpha", L"Beta"}));

    // An unknown choice selects the first entry.
    CXMLSettings::SetAuthorTableValue(L"OB_BW", L"Nobody");
    // The box has to be emptied first: while it holds entries, its selection is kept and the
    // changed setting would have no effect.
    growth->ResetContent();
    r.generate();
    EXPECT_EQ(growth->GetCurSel(), 0);
}

// The age shown is found from the weight, whereas the percentile compares the weight with the
// table at the age by the last period. Varying only the dating must therefore change the last
// field and leave the age at 32w0d.
TEST(ObstetricSection, TheFetalWeightShowsItsRangeItsAgeAndItsPercentileAtTheAgeByTheLastPeriod)
{
    SectionRig r;
    // "Shepard" weighs 1000 g at 28 weeks and 3000 g at 36 weeks, sd 100 g.
    r.scratch.folder.write("ObTables/shepard.xml",
                           oneTableFile("Shepard", "growth", "EFW", "g", {{1000, 196, 100}, {3000, 252, 100}}));
    r.growth.Load(false);
    CCustomCombo* formula = r.rig.page->AddCombo(300, CRect(600, 300, 700, 325), L"[EFW_COMBO]", L"", 0, 0, 1, 0, 1);
    r.rig.page->AddCombo(301, CRect(600, 330, 700, 355), L"[EFW_GROWTH_AUTHOR]", L"", 0, 0, 1, 0, 1);
    const wchar_t* tags[] = {L"[EFW_VALUE]", L"[EFW_RANGE]", L"[EFW_AGE]", L"[EFW_AGERANGE]", L"[EFW_GROWTH]"};
    int top = 360;
    // Each control starts with its own tag as text. An empty field in the results below thus
    // proves that it was cleared and not merely skipped.
    for (const wchar_t* tag : tags)
        r.rig.page->AddStatic(top, CRect(600, top, 700, top + 20), tag, tag, L"", 0, 0, 0, 0, 1), top += 30;
    const auto shown = [&r, &tags] {
        Texts out;
        for (const wchar_t* tag : tags)
            out.push_back(r.texts(tag).front());
        return out;
    };
    CXMLSettings::SetAuthorTableValue(L"OB_EFW", L"EFW(Shepard)");
    CXMLSettings::SetAuthorTableValue(L"OB_BW", L"Shepard");
    sysutil::WriteProfileStringW(L"Settings\\Reporting", L"EFWUnit", L"g");
    const COleDateTime examined(2014, 5, 1, 8, 0, 0);
    const std::wstring grams = CValue(2000, CValue::UNIT_G).format(2, true);

    // 2000 g is the mean at 32 weeks: the 50th percentile, aged 32w0d.
    struct Case {
        int lmpDays;
        const wchar_t* growth;
    };
    // The table's mean is 2000 g at 224 days, 1000 g at 196 and 3000 g at 252. With a deviation of
    // 100 g the same 2000 g is average, far above or far below. Without a dating there is no age
    // to compare at.
    for (const Case& c : {Case{224, L"50%"}, Case{196, L">98%"}, Case{252, L"<2%"}, Case{-1, L"N/A"}}) {
        r.study(examined, c.lmpDays);
        r.generate();
        EXPECT_EQ(shown(), (Texts{grams, L"", L"32w0d", L"", c.growth})) << c.lmpDays;
    }

    // A formula with a spread shows it; its author has no weight table to age it by.
    r.study(examined, 224);
    formula->SetCurSel(0);
    ASSERT_EQ(formula->GetLBText(0), L"Hadlock");
    r.generate();
    // The growth author remains Shepard although the formula is now Hadlock's, so the expected
    // percentile is taken from Shepard's table at 224 days, or 32 weeks.
    CValue percentile = r.growth.GetPercentile(L"Shepard", L"EFW", CValue(32, CValue::UNIT_WEEKS),
                                               CValue(2100, CValue::UNIT_G));
    // Guards the example itself: 2100 g has to lie clearly above the 50% of the first case, or a
    // stale field could pass. GetPercentile returns a fraction, which is converted to per cent
    // below.
    ASSERT_GT(percentile.getValue(), 0.6);
    EXPECT_EQ(shown(), (Texts{CValue(2100, CValue::UNIT_G).format(2, true),
                              L"\u00b1" + CValue(420, CValue::UNIT_G).format(2, true), L"", L"",
                              percentile.convert(CValue::UNIT_PERCENT).format(0, true)}));
}

// A control placed low on the page leaves too little room for both rows, so the second one forces
// a new page. The headings are repeated there for the screen, with a print setting of zero to tell
// them from the first ones.
TEST(ObstetricSection, ABeganPageRepeatsTheObstetricHeadingsUnprinted)
{
    SectionRig r;
    // The template rows end low on the first page.
    r.tagged(L"[low]", 500);
    r.add(L"Fetal", L"OB_BPD", 55);
    r.add(L"Fetal", L"OB_FL", 40);
    r.generate();
    ASSERT_GE(r.rig.report.GetPageCount(1), 2);
    const auto first = r.captioned(L"2D Measurements", r.rig.page);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first.front()->printSetting, 0);
    // A report of one page takes the new one in front of it.
    CReportPageWnd* added = r.rig.report.GetPage(0);
    ASSERT_NE(added, r.rig.page);
    const auto again = r.captioned(L"2D Measurements", added);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front()->printSetting, 0);
    // One of the two rows has moved to the new page.
    EXPECT_EQ(r.controls(L"[aua_include]", added).size(), 1u);
}

// OB_BPD and FETAL_CRL come from the same package but end up under different headings, depending
// on m_isOb.
TEST(ObstetricSection, OtherResultsAndSolvingCalculationsFollowUnderTheGeneralHeadings)
{
    SectionRig r;
    r.add(L"Fetal", L"OB_BPD", 55);
    r.add(L"Fetal", L"FETAL_CRL", 45);
    r.generate();
    ASSERT_EQ(r.probe.rows().size(), 2u);
    EXPECT_EQ(r.probe.rows()[1]->m_isOb, 0);
    EXPECT_EQ(r.captioned(L"2D Measurements", r.rig.page).size(), 1u);
    EXPECT_EQ(r.captioned(L"Measurements", r.rig.page).size(), 1u);
    // The CRL row and the solving calculation take general lines; the one
    // that never solves none.
    EXPECT_EQ(r.controls(L"[mmt6]").size(), 2u);
    std::vector<std::wstring> names = r.texts(L"[mmt_name]");
    EXPECT_NE(std::find(names.begin(), names.end(), L"CRL"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), L"Sum"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), L"Never"), names.end());
}

// The list is filled from the rows that generate filed, so UpdateGraphPage comes after it. A row
// needs both a chosen author and a growth table of that author for its name.
TEST(ObstetricSection, TheGraphPageListsTheCurrentFetusRowsThatHaveAGrowthTable)
{
    SectionRig r;
    auto* graphs = dynamic_cast<CReportPageOBGraphWnd*>(r.rig.report.AddPage(CReportPageOBGraphWnd::kPageType));
    ASSERT_NE(graphs, nullptr);
    // The list is created as a reserved control under the page's list id; GetMmtList is asked for
    // it only afterwards.
    graphs->AddReservedControl(CReportPageOBGraphWnd::kListId, CRect(10, 10, 300, 200));
    graphs->ShowWindow(SW_SHOW);
    CListCtrl* list = graphs->GetMmtList();
    ASSERT_NE(list, nullptr);
    CXMLSettings::SetAuthorTableValue(L"OB_GRAPH_HC", L"Gamma");
    CXMLSettings::SetAuthorTableValue(L"OB_GRAPH_BPD", L"Nobody");
    CXMLSettings::SetAuthorTableValue(L"OB_GRAPH_FL/BPD", L"Alpha");
    r.add(L"Fetal", L"OB_BPD", 55);
    r.add(L"Fetal", L"OB_HC", 180);
    r.generate();
    r.control.UpdateGraphPage();
    const auto rows = [list] {
        Texts out;
        for (int i = 0; i < list->GetItemCount(); ++i)
            out.push_back(list->GetItemText(i, 1) + L"|" + list->GetItemText(i, 2));
        return out;
    };
    // BPD's author has no table and FL/BPD is never charted.
    EXPECT_EQ(rows(), (Texts{L"HC|Gamma"}));
    // Nothing was selected by the test, so the first item is selected by default.
    ASSERT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 0);
    // For a measured row the item's parameter is the MmtCtrlInfo itself. Weight items carry a
    // CValue instead, so the cast has to suit the kind of row.
    const auto* row = reinterpret_cast<const MmtCtrlInfo*>(list->GetItemParam(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->m_name, L"HC");
}

// Weight items follow the measured rows, and their authors come from the formula box or, with
// nothing selected there, from the OB_EFW setting.
TEST(ObstetricSection, TheGraphPageListsTheWeightOfTheChosenAuthorsAndKeepsTheSelectedItem)
{
    SectionRig r;
    r.scratch.folder.write("ObTables/shepard.xml", oneTableFile("Shepard", "growth", "EFW", "g", {{220, 100, 20}}));
    r.growth.Load(false);
    auto* graphs = dynamic_cast<CReportPageOBGraphWnd*>(r.rig.report.AddPage(CReportPageOBGraphWnd::kPageType));
    ASSERT_NE(graphs, nullptr);
    graphs->AddReservedControl(CReportPageOBGraphWnd::kListId, CRect(10, 10, 300, 200));
    graphs->ShowWindow(SW_SHOW);
    CListCtrl* list = graphs->GetMmtList();
    CCustomCombo* formula = r.rig.page->AddCombo(300, CRect(600, 300, 700, 325), L"[EFW_COMBO]", L"", 0, 0, 1, 0, 1);
    CXMLSettings::SetAuthorTableValue(L"OB_EFW", L"EFW(Shepard)");
    CXMLSettings::SetAuthorTableValue(L"OB_GRAPH_HC", L"Gamma");
    r.add(L"Fetal", L"OB_HC", 180);
    r.generate();
    const auto rows = [list] {
        Texts out;
        for (int i = 0; i < list->GetItemCount(); ++i)
            out.push_back(list->GetItemText(i, 1) + L"|" + list->GetItemText(i, 2));
        return out;
    };
    // The formula's author names the weight's chart; the rows come on top.
    ASSERT_EQ(formula->GetLBText(formula->GetCurSel()), L"Shepard");
    EXPECT_EQ(rows(), (Texts{L"HC|Gamma", L"EFW|Shepard"}));
    // A weight item points to its value and not to a row. Reading it as MmtCtrlInfo would
    // misinterpret the memory.
    const auto* weight = reinterpret_cast<const CValue*>(list->GetItemParam(1));
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->getValue(), 2000.0);

    // Without a chosen formula the weight authors come from the setting.
    CXMLSettings::SetAuthorTableValue(L"OB_EFW", L"Alpha, Beta");
    // Clearing the selection makes the setting count. Its authors appear in reverse, so "Alpha,
    // Beta" is listed as Beta and then Alpha.
    formula->SetCurSel(-1);
    r.control.UpdateGraphPage();
    EXPECT_EQ(rows(), (Texts{L"HC|Gamma", L"EFW|Beta", L"EFW|Alpha"}));
    // The first item has to be deselected as well, because GetNextItem from -1 returns the lowest
    // selected index and would otherwise report 0.
    list->SetItemState(0, 0, LVIS_SELECTED);
    list->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    r.control.UpdateGraphPage();
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 2) << "a selection still in the list stays";
    // With one author fewer the list shrinks from three items to two, so the remembered index 2 no
    // longer exists.
    CXMLSettings::SetAuthorTableValue(L"OB_EFW", L"Beta");
    r.control.UpdateGraphPage();
    EXPECT_EQ(rows(), (Texts{L"HC|Gamma", L"EFW|Beta"}));
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 0) << "one past the end goes back to the first";
}
