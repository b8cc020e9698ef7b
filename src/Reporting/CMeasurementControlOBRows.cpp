/*
 * Turns filed obstetric rows into page controls and keeps values, ages and template fields in step
 * with the user's selections. The AddRow methods store the controls they create in the row, and
 * UpdateOBMmt, RefreshOBAge and UpdateGA later read or rewrite them from there. A changed selector
 * enters through OnComboChange, which updates its row, then the average age and its tags, then the
 * weight and the calculations. RefreshGAfromAUA stands apart: it averages over temporary rows and
 * touches no control.
 */
#include "Reporting/CMeasurementControl.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/COBTable.h"
#include "Patient/Patient.h"
#include "Presets/CApplication.h"
#include "Presets/CXMLSettings.h"
#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CCustomStatic.h"
#include "Reporting/CReportPageWnd.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/_controlData.h"
#include "platform/CStringArray.h"
#include "platform/DateTime.h"
#include "platform/WideFormat.h"
#include "platform/gui/CButton.h"

#include <algorithm>
#include <cmath>

// Creates one biometry line and then refreshes it through UpdateOBMmt. Without a page no control
// is made, but the row is still passed to AddOrderedOutput.
void CMeasurementControl::AddRowOB(int& nextId, CReportPageWnd* page, MmtCtrlInfo* row, int printable)
{
    if (!page || !row) {
        if (row)
            AddOrderedOutput(row);
        return;
    }
    // The newest three results fill m1 to m3.
    static const wchar_t* const resultTags[] = {L"[mmt1]", L"[mmt2]", L"[mmt3]"};
    std::array<CString, 3> texts;
    CValue::UnitType unit = CValue::UNIT_UNKNOWN;
    int precision = 2;
    const int count = static_cast<int>(row->m_results.size());
    // Five results start at index 2, so 2, 3 and 4 fill the columns from oldest to newest. Two
    // results start at 0 and leave the third column empty with index -1.
    int s = std::max(0, count - 3);
    for (std::size_t column = 0; column < texts.size(); ++column) {
        row->m_resultIndex[column] = -1;
        if (s >= count)
            continue;
        const CMeasurementValue* result = row->m_results[static_cast<std::size_t>(s)];
        texts[column] = ResultText(result);
        row->m_resultIndex[column] = s;
        // The last non-null result shown decides unit and precision. If there is none, the unit
        // stays unknown and the precision 2.
        if (result) {
            unit = result->getDisplayUnit();
            precision = static_cast<int>(result->getDisplayPrecision());
        }
        ++s;
    }
    CValue value;
    // This first value uses method 1. UpdateOBMmt, called at the end, replaces the label with the
    // value of the method selected in the combo box.
    row->ComputeValue(value, 1, 3, unit);

    const CString configured = CXMLSettings::GetAuthorTableValue(L"OB_CALC_" + row->m_name, L"");
    CString name = HalfName(*row);
    COBTable::CStringArray authors;
    m_obTables->GetAuthors(authors);
    // The configured author is added to the name if a valid table exists for this measurement and
    // author; otherwise the plain name from HalfName stays.
    for (const CString& author : authors) {
        if (author == configured &&
            m_obTables->GetTable(row->m_name.str().c_str(), author.str().c_str(), CValue(0, CValue::UNIT_NONE))
                .IsValid()) {
            name = CString(platform::wformat(L"%s (%s)", row->m_name.str().c_str(), author.str().c_str()));
            break;
        }
    }

    const int print = PrintSetting(printable, kRowPrint);
    row->m_nameStatic = page->AddStatic(nextId++, LineRect(10, 145), name, L"[mmt_name]", configured, 0, 0, 0, 1, print);
    row->m_auaCheck = page->AddCheckbox(nextId++, LineRect(150, 190), CString(), L"[aua_include]", CString(), 0, 0, 1,
                                        print);
    // Rows start out checked and so count towards the average age until the user clears the box.
    if (row->m_auaCheck)
        row->m_auaCheck->SetCheck(BST_CHECKED);
    row->m_valueCtrl = AddLineLabel(nextId, page, 195, 265,
                                    CString(value.format(static_cast<unsigned int>(precision), true)), L"[value]", 0,
                                    print);
    // Columns are 90 apart and 85 wide: 270 to 355, 360 to 445 and 450 to 535. An empty column
    // differs from a filled one in the flag passed after its tag.
    for (std::size_t column = 0; column < texts.size(); ++column)
        row->m_resultCtrls[column] = AddLineEdit(nextId, page, 270 + 90 * static_cast<int>(column),
                                                 355 + 90 * static_cast<int>(column), texts[column],
                                                 resultTags[column], texts[column].IsEmpty() ? 1 : 0, print);
    AddMethodCombo(nextId, page, row, RememberedMethod(*row, 1), false, printable, 540, 615);

    // RowAge and FormatRange are read after ComputeGA, which works out the age for this row.
    row->ComputeGA(*m_obTables);
    const CValue age = row->RowAge();
    // A value of 0 stands for no age. The hidden box stays checked, but UpdateGA skips zero ages
    // itself, so the row does not pull the average down.
    if (age.getValue() == 0 && row->m_auaCheck)
        row->m_auaCheck->ShowWindow(SW_HIDE);
    CString range;
    range = row->FormatRange(2, CValue::UNIT_UNKNOWN, CString());
    row->m_ageStatic = AddLineLabel(nextId, page, 620, 685, age.getValue() == 0 ? CString() : CString(age.format(2, true)),
                                    L"[ob_mmt_age]", 0, print);
    row->m_rangeStatic = AddLineLabel(nextId, page, 690, 800, range, L"[ob_mmt_range]", 0, print);
    m_rowTop += kLineStep;
    // Needs the method combo, the value label and the check box in place: it returns at once for a
    // row without a method combo, and it also renews the average age over the rows added so far.
    UpdateOBMmt(row);
    AddOrderedOutput(row);
}

// Prints one line with up to two ratios. Without a first row nothing happens, not even a line
// step; without a page the line step is still taken.
void CMeasurementControl::AddRowOBRatio(int& nextId, CReportPageWnd* page, MmtCtrlInfo* right, MmtCtrlInfo* left,
                                        int printable)
{
    if (!right)
        return;
    // The calculation variant advances m_rowTop itself, so returning here avoids a double step.
    if (right->IsCalcRow()) {
        AddRowCalcOBRatio(nextId, page, right, left, printable);
        return;
    }
    const auto valueOf = [](MmtCtrlInfo& row) {
        const CValue::UnitType unit = !row.m_results.empty() && row.m_results.front()
                                          ? row.m_results.front()->getDisplayUnit()
                                          : CValue::UNIT_UNKNOWN;
        CValue value;
        row.ComputeValue(value, 1, MmtCtrlInfo::kColumns, unit);
        return CString(value.format(0, true));
    };
    if (page) {
        AddHalf(nextId, page, right, 1, right->m_name, valueOf(*right), 1, printable);
        CString range;
        range = right->FormatRange(0, CValue::UNIT_UNKNOWN, CString());
        right->m_rangeStatic = AddLineLabel(nextId, page, 320, 500, range, L"", 0, PrintSetting(printable, kRowPrint));
        if (left)
            AddHalf(nextId, page, left, 0, left->m_name, valueOf(*left), 1, printable);
    }
    m_rowTop += kLineStep;
}

void CMeasurementControl::AddRowCalcOBRatio(int& nextId, CReportPageWnd* page, MmtCtrlInfo* right,
                                            MmtCtrlInfo* left, int printable)
{
    const int print = PrintSetting(printable, kRowPrint);
    ForEachSide(right, 1, left, 1, [&](MmtCtrlInfo* row, int rightSide, int) {
        CValue value;
        row->ComputeValue(value, 1, MmtCtrlInfo::kColumns, row->ToolUnit());
        row->m_author = CXMLSettings::GetAuthorTableValue(L"OB_GRAPH_" + row->m_name, L"");
        row->ComputeRatioRange(*m_ratioTables, m_gaLmp);
        // Author and range are set before this exit, so a row that prints nothing, for want of a
        // page, a value or a unit, still carries them for later use.
        if (!page || value.getValue() == 0 || value.getUnit() == 0)
            return;
        value = WithRap(*row, value);
        // Ratios read to two places, per cent values whole.
        const int decimals = value.getUnit() == CValue::UNIT_RATIO ? 2 : 0;
        // The side called right gets offset 0 and thus the smaller x: its name starts at 90, its
        // value at 200 and its range at 320. The other side starts at 440, 550 and 670.
        const int offset = rightSide ? 0 : 350;
        CString range;
        range = row->FormatRange(decimals, value.getUnit(), L"***");
        row->m_nameStatic = AddLineLabel(nextId, page, 90 + offset, 190 + offset, row->m_name, L"[mmt_name]", 1, print);
        row->m_resultCtrls[0] = AddLineEdit(nextId, page, 200 + offset, 300 + offset,
                                            CString(value.format(static_cast<unsigned int>(decimals), true)),
                                            L"[value]", 0, print);
        row->m_rangeStatic = AddLineLabel(nextId, page, 320 + offset, 700 + offset, range, L"", 0, print);
    });
    m_rowTop += kLineStep;
}

// Prints the fluid total and up to four quadrants on one line. It needs m_afiRow, which
// AddOBRatios sets, and at least one quadrant row of the current fetus. The line step is taken
// even if nothing is printed.
CReportPageWnd* CMeasurementControl::AddRowAFI(int& nextId, CReportPageWnd* page, int printable)
{
    page = CheckPageSpace(nextId, page, 0, 1);
    std::array<MmtCtrlInfo*, 4> quadrants{};
    static const wchar_t* const quadrantIds[] = {L"OB_AFI_Q1", L"OB_AFI_Q2", L"OB_AFI_Q3", L"OB_AFI_Q4"};
    for (MmtCtrlInfo* row : m_rows) {
        if (!row || !IsOfCurrentFetus(*row) || row->m_packageName.str() != L"AFI")
            continue;
        // The id fixes the slot, whatever the order of the rows. If two rows carry the same id,
        // the later one is used.
        for (std::size_t k = 0; k < quadrants.size(); ++k)
            if (row->m_id.str() == quadrantIds[k])
                quadrants[k] = row;
    }
    const bool anyQuadrant = std::any_of(quadrants.begin(), quadrants.end(), [](const MmtCtrlInfo* q) { return q; });
    if (page && m_afiRow && anyQuadrant) {
        const int print = PrintSetting(printable, kRowPrint);
        AddHeadingTool(nextId, page, m_afiRow->m_packageName, 0);
        if (m_afiRow->m_toolItem) {
            CValue total;
            m_afiRow->ComputeValue(total, 4, 1, CValue::UNIT_CM);
            AddLineLabel(nextId, page, 30, 80, m_afiRow->m_name, L"[mmt_name]", 1, print);
            m_afiRow->m_valueCtrl = AddLineLabel(nextId, page, 90, 180, CString(total.format(2, true)), L"[value]", 0,
                                                 print);
        }
        static const int lefts[] = {170, 320, 470, 620};
        for (std::size_t k = 0; k < quadrants.size(); ++k) {
            MmtCtrlInfo* quadrant = quadrants[k];
            // A quadrant without a newest result leaves its place empty and the others keep
            // theirs: the third stays at 470 even if the first two are missing.
            if (!quadrant || !quadrant->m_toolItem || quadrant->m_results.empty() || !quadrant->m_results.back())
                continue;
            CMeasurementValue* newest = quadrant->m_results.back();
            quadrant->m_resultIndex[0] = static_cast<int>(quadrant->m_results.size()) - 1;
            // This changes the stored result itself, so other readers of its display unit and
            // precision see centimetres and two places from here on.
            newest->setDisplayUnit(CValue::UNIT_CM);
            newest->setDisplayPrecision(2);
            CValue value;
            quadrant->ComputeValue(value, 4, 1, CValue::UNIT_CM);
            CString text(value.format(2, false));
            // The star marks a result the user has changed by hand.
            if (newest->getModifiedByUser())
                text += L"*";
            // The first quadrant has its name from 180 to 230 and its edit from 240 to 330, which
            // is where the second name begins.
            const int x = lefts[k];
            AddLineLabel(nextId, page, x + 10, x + 60, quadrant->m_name, L"[mmt_name]", 1, print);
            quadrant->m_resultCtrls[0] = AddLineEdit(nextId, page, x + 70, x + 160, text, L"[value]", 0, print);
        }
    }
    m_rowTop += kLineStep;
    return page;
}

// Recomputes the age and rewrites its label, range and check box. The box is hidden or shown
// without changing its check mark, so a row whose age comes back keeps the user's earlier choice.
void CMeasurementControl::RefreshOBAge(MmtCtrlInfo& row)
{
    row.ComputeGA(*m_obTables);
    const CValue age = row.RowAge();
    if (row.m_auaCheck)
        row.m_auaCheck->ShowWindow(age.getValue() == 0 ? SW_HIDE : SW_SHOW);
    SetControlText(row.m_ageStatic, age.getValue() == 0 ? CString() : CString(age.format(2, true)));
    CString range;
    range = row.FormatRange(2, CValue::UNIT_UNKNOWN, CString());
    SetControlText(row.m_rangeStatic, range);
}

// Brings a row in line with its selectors. For obstetric rows the age, the average over all rows
// and the tags follow; other rows stop after value and author.
void CMeasurementControl::UpdateOBMmt(MmtCtrlInfo* row)
{
    if (!row || !row->m_methodCombo)
        return;
    const int selected = row->m_methodCombo->GetCurSel();
    // The method number is kept in the item data, since the position in the list need not equal
    // it. Without a selection method 1 applies.
    const int method = selected >= 0 ? static_cast<int>(row->m_methodCombo->GetItemData(selected)) : 1;
    const CValue::UnitType unit = row->IsCalcRow()                                     ? row->ToolUnit()
                                  : !row->m_results.empty() && row->m_results.front() ? row->m_results.front()->getDisplayUnit()
                                                                                       : CValue::UNIT_UNKNOWN;
    CValue value;
    row->ComputeValue(value, method, row->m_isOb ? 3 : MmtCtrlInfo::kColumns, unit);
    SetControlText(row->m_valueCtrl, CString(value.format(2, true)));
    // An author box without a selection leaves the row's author as it was. Rows without such a box
    // take the author from the second tag of their name control.
    if (row->m_authorCombo) {
        const int at = row->m_authorCombo->GetCurSel();
        if (at >= 0)
            row->m_author = row->m_authorCombo->GetLBText(at);
    } else if (const _controlData* name = FindReportControl(row->m_nameStatic)) {
        row->m_author = name->tag2;
    }
    if (!row->m_isOb)
        return;
    RefreshOBAge(*row);
    UpdateGA();
    ReplaceGATags();
}

// Averages the ages of the checked obstetric rows, then derives the due date from that average.
// Ages of 20 and 22 weeks give 42 / 2 = 21 weeks; with nothing counted the average is an empty
// value.
void CMeasurementControl::UpdateGA()
{
    double weeks = 0;
    int counted = 0;
    for (const MmtCtrlInfo* row : m_rows) {
        if (!row || !row->m_isOb || !row->m_auaCheck || row->m_auaCheck->GetCheck() != BST_CHECKED)
            continue;
        CValue age = row->RowAge();
        if (age.getValue() == 0)
            continue;
        // Converting before adding lets rows in days and rows in weeks share one sum.
        weeks += age.convert(CValue::UNIT_WEEKS).getValue();
        ++counted;
    }
    m_gaAua = counted ? CValue(weeks / counted, CValue::UNIT_WEEKS) : CValue();

    // The age by LMP is the one the study was dated with, in days.
    const CEntity study = StudyRecord();
    // The default -1 separates a missing entry from a true 0. A stored 147 days becomes 21 weeks.
    const int lmpDays = study.IsValid() ? study.GetValueInt(L"ob_info/ga", -1) : -1;
    m_gaLmp = lmpDays >= 0 ? CValue(lmpDays, CValue::UNIT_DAYS).convert(CValue::UNIT_WEEKS) : CValue();

    // Cleared before the exit below, so that no due date from an earlier average remains when it
    // can no longer be worked out.
    m_eddAua = CString();
    const COleDateTime examined = study.IsValid() ? study.GetValueDateTime(L"time") : COleDateTime();
    if (!counted || !study.IsValid() || examined.GetStatus() != COleDateTime::valid)
        return;
    // The due date is dated from the exam as the patient record dates it.
    CValue days = m_gaAua;
    days.convert(CValue::UNIT_DAYS);
    COleDateTime edd;
    COleDateTime lmp;
    // Set to null beforehand, so the status tells afterwards whether a date was delivered. Days
    // are rounded to the nearest whole number: 142.1 becomes 142.
    edd.SetStatus(COleDateTime::null);
    Patient::CalculateFromGA(static_cast<int>(std::lround(days.getValue())), examined, edd, lmp);
    if (edd.GetStatus() == COleDateTime::valid)
        m_eddAua = CString(edd.FormatDate());
}

// The study held by this control takes precedence; the patient's current study serves when there
// is none.
CEntity CMeasurementControl::StudyRecord() const
{
    return m_studyEntity.IsValid() ? m_studyEntity : Patient::GetCurrentStudy();
}

void CMeasurementControl::ReplaceGATags()
{
    if (!m_report)
        return;
    m_report->ReplaceTag(L"[EDD_AUA]", m_eddAua, 0);
    m_report->ReplaceTag(L"[GA_AUA]", m_gaAua.getValue() == 0 ? CString() : CString(m_gaAua.format(2, true)), 0);
}

// Handles a change in any selector and is also called by FillEFWCombo. The control id is not used;
// the row is found by window handle, and a box outside the rows leaves row null.
void CMeasurementControl::OnComboChange(int, CWnd* combo)
{
    auto* box = dynamic_cast<CComboBox*>(combo);
    MmtCtrlInfo* row = box ? FindMmtInfo(box->GetSafeHwnd()) : nullptr;
    if (row) {
        // The method is remembered when the changed box is the method box; another box of the row
        // just triggers the update.
        if (row->m_methodCombo == box)
            RememberMethod(*row, row->GetSelectedMethod());
        UpdateOBMmt(row);
        UpdateProperties(row);
    }
    // The weight follows every selector: its formula, method or author.
    const bool weighed = UpdateEFW();
    if (row || weighed)
        UpdateCalculations();
    // Boxes tied to a study entry are keyed by window handle. Their selected text is stored and
    // the study saved; no selection stores an empty text.
    const auto filed = box ? m_comboEntities.find(reinterpret_cast<std::intptr_t>(box->GetSafeHwnd()))
                           : m_comboEntities.end();
    if (filed != m_comboEntities.end()) {
        const int at = box->GetCurSel();
        filed->second.SetAttribute(L"value", at >= 0 ? box->GetLBText(at) : std::wstring());
        m_studyEntity.Save();
    }
}

// Averages the ages straight from the measurement stack, so it works without a generated page.
// Check boxes and selected methods play no part: method 1 over three columns is used for every
// dated row. With no age found the result is 0 days.
CValue CMeasurementControl::RefreshGAfromAUA() const
{
    MmtCtrlInfoArray rows;
    for (const auto& entry : CMeasurementCollection::GetStack()) {
        CMeasurementValue* result = entry.second;
        if (!result || !result->getToolItem().isVisibleInWorksheet() ||
            !CApplication(static_cast<clinicalApps>(result->getAppId())).isOb())
            continue;
        const bool dated = result->getId().find(L"OB_") != std::wstring::npos;
        AddMeasurement(result, dated ? 1 : 0, rows);
    }
    double sum = 0;
    int counted = 0;
    CValue::UnitType unit = CValue::UNIT_DAYS;
    for (MmtCtrlInfo* row : rows) {
        if (row->m_isOb && !row->m_results.empty() && row->m_results.front()) {
            CValue value;
            row->ComputeValue(value, 1, 3, row->m_results.front()->getDisplayUnit());
            row->ComputeGA(*m_obTables);
            CValue age = row->RowAge();
            if (age.getValue() != 0) {
                // The first age found sets the unit of the sum and of the result. A first age of
                // 140 days and a second of 21 weeks give (140 + 147) / 2 = 143.5 days.
                if (counted == 0)
                    unit = age.getUnit();
                sum += age.convert(unit).getValue();
                ++counted;
            }
        }
        // The rows belong to this function. Deleting outside the condition also frees those that
        // gave no age.
        delete row;
    }
    return counted ? CValue(sum / counted, unit) : CValue(0, CValue::UNIT_DAYS);
}
