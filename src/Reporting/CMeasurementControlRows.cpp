/*
 * Lays out the report lines: it computes and formats the values of a row, makes the controls that
 * show them and files the row for the XML output. The general layout gives a row a full line with
 * six columns and a method combo, while the two-column layout puts two rows side by side. The
 * methods share m_rowTop, the top of the current line, which moves down after a line's controls
 * are made, and nextId, which goes up with each control. The controls are kept in the row, so
 * later refreshes and the output can reach them.
 */
#include "Reporting/CMeasurementControl.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CCustomStatic.h"
#include "Reporting/CReportPageWnd.h"
#include "platform/WideFormat.h"

#include <algorithm>

// Controls of one line share their top through m_rowTop, so it must not move until the last of
// them is made.
CRect CMeasurementControl::LineRect(int left, int right) const
{
    return CRect(left, m_rowTop, right, m_rowTop + kLineHeight);
}

CCustomStatic* CMeasurementControl::AddLineLabel(int& nextId, CReportPageWnd* page, int left, int right,
                                                 const CString& caption, const wchar_t* tag, int align,
                                                 int printSetting)
{
    return page->AddStatic(nextId++, LineRect(left, right), caption, tag, CString(), 0, 0, align, 1, printSetting);
}

CCustomEdit* CMeasurementControl::AddLineEdit(int& nextId, CReportPageWnd* page, int left, int right,
                                              const CString& caption, const wchar_t* tag, int readOnly,
                                              int printSetting)
{
    return page->AddEdit(nextId++, LineRect(left, right), caption, tag, CString(), 0, 2, readOnly, 0, 1,
                         printSetting);
}

// The id is used up even when the radio can't be made. The caller gets the page's control record,
// looked up by that id, or null.
_controlData* CMeasurementControl::AddLineRadio(int& nextId, CReportPageWnd* page, int left, int right,
                                                const CString& tag, const CString& tag2)
{
    const int id = nextId++;
    if (!page->AddRadio(id, LineRect(left, right), CString(), tag, tag2, 0, 0, 1, kPrintVisible))
        return nullptr;
    return page->GetControlByID(id);
}

// A null radio is ignored, so the result of AddLineRadio can be passed straight in. The trailing
// blank in "Rt " and "Lt " is part of the match, and text with neither is not filed.
void CMeasurementControl::FileRadio(_controlData* radio, const CString& text)
{
    if (!radio)
        return;
    if (text.Find(L"Rt ") >= 0)
        m_rtRadios.push_back(radio);
    else if (text.Find(L"Lt ") >= 0)
        m_ltRadios.push_back(radio);
}

// A CCustomStatic takes its text through SetText, other controls through the window text. A null
// control fails the cast and the test after it, so nothing happens.
void CMeasurementControl::SetControlText(CWnd* control, const CString& text)
{
    if (auto* label = dynamic_cast<CCustomStatic*>(control))
        label->SetText(text);
    else if (control)
        control->SetWindowText(text.str());
}

// Looks up with find and not with [], which would add an entry of 0 for a row that has no method
// yet.
int CMeasurementControl::RememberedMethod(const MmtCtrlInfo& row, int fallback)
{
    const auto& methods = CMeasurementCollection::m_methodList;
    const auto found = methods.find(row.GetUID(L'_'));
    return found == methods.end() ? fallback : found->second;
}

// The value is converted to the display unit before it is formatted with the precision that
// belongs to that unit. A trailing asterisk marks a result changed by the user.
CString CMeasurementControl::ResultText(const CMeasurementValue* result)
{
    if (!result || result->isNull())
        return CString();
    CValue value = result->getValue();
    value.convert(result->getDisplayUnit());
    CString text(value.format(result->getDisplayPrecision(), false));
    if (result->getModifiedByUser())
        text += L"*";
    return text;
}

CString CMeasurementControl::HalfName(const MmtCtrlInfo& row)
{
    return row.m_showHeading ? row.m_toolName + L" " + row.m_name : row.m_name;
}

bool CMeasurementControl::IsHeartRateRow(const MmtCtrlInfo& row) const
{
    return m_appId == 7 && row.HasToolItemId(L"HR");
}

bool CMeasurementControl::IsRVSP(const MmtCtrlInfo& row)
{
    return row.m_id.str() == L"CARDIAC_RVSP";
}

// For the RVSP row, 25 with m_rap at 10 becomes 35; other rows pass through unchanged. The sum is
// made on bare numbers and keeps the unit of the value, so callers convert first. It also notes in
// m_rapUsed that the pressure went into a shown value.
CValue CMeasurementControl::WithRap(const MmtCtrlInfo& row, const CValue& value)
{
    if (!IsRVSP(row))
        return value;
    m_rapUsed = 1;
    return CValue(value.getValue() + m_rap, value.getUnit());
}

void CMeasurementControl::AddMethodCombo(int& nextId, CReportPageWnd* page, MmtCtrlInfo* row, int method,
                                         bool magnitudes, int printable, int left, int right)
{
    CCustomCombo* combo = page->AddCombo(nextId++, LineRect(left, right), L"[method_combo]", CString(), 0, 0, 1, 1,
                                         PrintSetting(printable, kRowPrint));
    row->m_methodCombo = combo;
    if (!combo)
        return;
    // The item data holds the method number given to ComputeValue, so it must not be mistaken for
    // the list position. Average and last are 1 and 4 in both cases, while min and max are 2 and
    // 3, or 5 and 6 with magnitudes set.
    const std::pair<const wchar_t*, int> items[] = {
        {L"avg", 1}, {L"min", magnitudes ? 5 : 2}, {L"max", magnitudes ? 6 : 3}, {L"last", 4}};
    for (const auto& item : items) {
        const int at = combo->AddString(item.first);
        combo->SetItemData(at, static_cast<std::uintptr_t>(item.second));
        if (item.second == method)
            combo->SetCurSel(at);
    }
}

// Shows the newest results of a measured row, hands calculated rows to AddRowCalc, and keeps a
// heart rate off the page while still filing it for output.
void CMeasurementControl::AddRowGen(int& nextId, CReportPageWnd* page, MmtCtrlInfo* row, int printable,
                                    int defaultMethod)
{
    if (row->IsCalcRow()) {
        AddRowCalc(nextId, page, row, printable);
        return;
    }
    const bool heartRate = IsHeartRateRow(*row);
    std::array<CString, MmtCtrlInfo::kColumns> texts;
    CValue::UnitType unit = CValue::UNIT_UNKNOWN;
    int precision = 2;
    const int count = static_cast<int>(row->m_results.size());
    // Starts so that the last results fill the columns: with six columns and 8 results, s starts
    // at 2 and results 2 to 7 are shown. With 2 results the other four columns stay empty and
    // their index stays -1.
    int s = std::max(0, count - MmtCtrlInfo::kColumns);
    for (int column = 0; column < MmtCtrlInfo::kColumns; ++column) {
        row->m_resultIndex[static_cast<std::size_t>(column)] = -1;
        if (s >= count)
            continue;
        const CMeasurementValue* result = row->m_results[static_cast<std::size_t>(s)];
        texts[static_cast<std::size_t>(column)] = ResultText(result);
        row->m_resultIndex[static_cast<std::size_t>(column)] = s;
        if (result) {
            // The last shown result that isn't null decides the unit and precision of the computed
            // value.
            unit = result->getDisplayUnit();
            precision = static_cast<int>(result->getDisplayPrecision());
        }
        ++s;
    }

    int method = RememberedMethod(*row, 0);
    // Here 0 means that no method is remembered. A default of 1 is not stored, since the other
    // lookups in this code fall back on 1 by themselves; a different default has to be stored for
    // them to find it.
    if (method == 0) {
        method = defaultMethod;
        if (defaultMethod != 1)
            CMeasurementCollection::m_methodList[row->GetUID(L'_')] = defaultMethod;
    }
    CValue value;
    row->ComputeValue(value, method, MmtCtrlInfo::kColumns, unit);

    if (heartRate) {
        CValue newest;
        // Method 4 takes the last value whatever method the row remembers. Adding 0.5 before the
        // cast rounds a positive rate, so 71.6 becomes 72. No control is made and m_rowTop stays,
        // so the next row uses this line.
        row->ComputeValue(newest, 4, MmtCtrlInfo::kColumns, unit);
        m_measuredHr = static_cast<int>(newest.getValue() + 0.5);
    } else {
        const int print = PrintSetting(printable, kRowPrint);
        row->m_nameStatic = AddLineLabel(nextId, page, 10, 120, row->m_name, L"[mmt_name]", 0, print);
        row->m_valueCtrl = AddLineLabel(nextId, page, 110, 190,
                                        CString(value.format(static_cast<unsigned int>(precision), true)), L"[value]",
                                        1, print);
        static const wchar_t* const resultTags[] = {L"[mmt1]", L"[mmt2]", L"[mmt3]", L"[mmt4]", L"[mmt5]", L"[mmt6]"};
        // Columns are 80 wide and start 85 apart, so the first spans 200 to 280 and the sixth 625
        // to 705. An empty column is read-only because there is no result behind it to change.
        for (std::size_t column = 0; column < texts.size(); ++column)
            row->m_resultCtrls[column] =
                AddLineEdit(nextId, page, 200 + 85 * static_cast<int>(column), 280 + 85 * static_cast<int>(column),
                            texts[column], resultTags[column], texts[column].IsEmpty() ? 1 : 0, print);
        AddMethodCombo(nextId, page, row, method, SelectedApplication() == 4, printable);
        m_rowTop += kLineStep;
    }
    AddOrderedOutput(row);
}

// Solves the calculation column by column and returns whether at least one succeeded, which
// AddRowCalc uses to decide if the row gets a line.
bool CMeasurementControl::CalcColumnTexts(MmtCtrlInfo& row, std::array<CString, MmtCtrlInfo::kColumns>& texts)
{
    bool anySolved = false;
    // With MaxColumnId() at 8 this solves columns 2 to 7; with 6 or less it starts at 0.
    const int start = std::max(0, row.MaxColumnId() - 6);
    for (int k = 0; k < MmtCtrlInfo::kColumns; ++k) {
        const int column = start + k;
        row.m_resultIndex[static_cast<std::size_t>(k)] = column;
        CValue solved;
        std::wstring error;
        CString& text = texts[static_cast<std::size_t>(k)];
        if (!row.m_calculation || !row.m_calculation->solve(solved, error, static_cast<int>(row.m_fetus), column)) {
            // A failed column shows its error text, except one containing "INF:", which is left
            // blank. A row without a calculation has an empty error and so blank text too.
            text = error.find(L"INF:") == std::wstring::npos ? CString(error) : CString();
            continue;
        }
        anySolved = true;
        // The conversion comes first because WithRap adds a plain number to whatever unit it is
        // given.
        solved = WithRap(row, solved.convert(row.ToolUnit()));
        text = CString(solved.format(static_cast<unsigned int>(row.ToolPrecision()), false));
    }
    return anySolved;
}

void CMeasurementControl::AddRowCalc(int& nextId, CReportPageWnd* page, MmtCtrlInfo* row, int printable)
{
    std::array<CString, MmtCtrlInfo::kColumns> texts;
    // Returning here leaves m_rowTop and the output list untouched, so an unsolved row takes no
    // space. It also proves m_calculation is set, as no column can be solved without one, and the
    // follicle test below relies on that.
    if (!CalcColumnTexts(*row, texts))
        return;
    const int method = RememberedMethod(*row, 1);
    CValue value;
    value = WithRap(*row, row->ComputeValue(value, method, MmtCtrlInfo::kColumns, row->ToolUnit()));
    // For a follicle calculation the columns show a dash and only the computed value carries a
    // number.
    if (row->m_calculation->isFollicle())
        for (CString& text : texts)
            if (!text.IsEmpty())
                text = L"-";

    const int print = PrintSetting(printable, kRowPrint);
    row->m_nameStatic = AddLineLabel(nextId, page, 10, 140, row->m_name, L"[mmt_name]", 0, print);
    row->m_valueCtrl = AddLineLabel(nextId, page, 110, 190,
                                    CString(value.format(static_cast<unsigned int>(row->ToolPrecision()), true)),
                                    L"[value]", 1, print);
    static const wchar_t* const calcTags[] = {L"[mmt1]", L"[mmt2]", L"[mmt3]", L"[mmt4]", L"[mmt5]", L"[mmt6]"};
    for (std::size_t column = 0; column < texts.size(); ++column)
        row->m_resultCtrls[column] =
            AddLineEdit(nextId, page, 200 + 85 * static_cast<int>(column), 280 + 85 * static_cast<int>(column),
                        texts[column], calcTags[column], 1, print);
    AddMethodCombo(nextId, page, row, method, false, printable);
    m_rowTop += kLineStep;
    AddOrderedOutput(row);
}

// Writes a changed right atrial pressure into controls that already exist. Which layout the row
// was built in is told by m_valueCtrl: AddRowGen and AddRowCalc set it, while AddHalf fills just
// the name and the first result control.
void CMeasurementControl::RefreshRVSPRow(MmtCtrlInfo& row)
{
    if (!row.m_calculation)
        return;
    CValue value;
    row.ComputeValue(value, RememberedMethod(row, 1), MmtCtrlInfo::kColumns, row.ToolUnit());
    const CValue withRap = WithRap(row, value);
    if (row.m_valueCtrl) {
        // The general layout: six columns and the value.
        std::array<CString, MmtCtrlInfo::kColumns> texts;
        CalcColumnTexts(row, texts);
        for (std::size_t column = 0; column < texts.size(); ++column)
            if (row.m_resultCtrls[column])
                row.m_resultCtrls[column]->SetWindowText(texts[column].str());
        // The test below is on the value before the pressure is added. Otherwise an empty
        // calculation of 0 with m_rap at 10 would show 10 as if it had been computed.
        SetControlText(row.m_valueCtrl, CString(withRap.format(static_cast<unsigned int>(row.ToolPrecision()), true)));
    } else if (row.m_resultCtrls[0] && value.getValue() != 0 && value.getUnit() != 0) {
        // A half of a two-column line shows the value alone.
        row.m_resultCtrls[0]->SetWindowText(withRap.format(2, true));
    }
}

// The patient's right side stands at the left of the page: its label starts at 50 and its edit at
// 200, and the left side lies 350 further on. The row may be null, as for ratio lines, and then
// the returned edit is the caller's only hold on the control.
CCustomEdit* CMeasurementControl::AddHalf(int& nextId, CReportPageWnd* page, MmtCtrlInfo* row, int rightSide,
                                          const CString& name, const CString& value, int readOnly, int printable)
{
    const int offset = rightSide ? 0 : 350;
    const int print = PrintSetting(printable, kRowPrint);
    CCustomStatic* label = AddLineLabel(nextId, page, 50 + offset, 190 + offset, name, L"[mmt_name]", 1, print);
    CCustomEdit* edit = AddLineEdit(nextId, page, 200 + offset, 300 + offset, value, L"[value]", readOnly, print);
    if (row) {
        row->m_nameStatic = label;
        row->m_resultCtrls[0] = edit;
    }
    return edit;
}

// Both halves are made at the same m_rowTop, so the step down comes after the two sides are done.
// The pair is filed for output even if a side put nothing on the page.
void CMeasurementControl::AddRowGenNormal(int& nextId, CReportPageWnd* page, MmtCtrlInfo* right, MmtCtrlInfo* left,
                                          int printable, int rightMethod, int leftMethod)
{
    ForEachSide(right, rightMethod, left, leftMethod, [&](MmtCtrlInfo* row, int rightSide, int method) {
        AddRowGenNormalField(nextId, page, row, printable, rightSide, method);
    });
    m_rowTop += kLineStep;
    AddOrderedOutputSimple(right, left);
}

void CMeasurementControl::AddRowGenNormalField(int& nextId, CReportPageWnd* page, MmtCtrlInfo* row, int printable,
                                               int rightSide, int method)
{
    const bool calc = row->IsCalcRow();
    CValue::UnitType unit = CValue::UNIT_UNKNOWN;
    // A calculation is computed in its tool's unit, a measurement in the display unit of its first
    // result. With no results the unit stays unknown.
    if (calc)
        unit = row->ToolUnit();
    else if (!row->m_results.empty() && row->m_results.front())
        unit = row->m_results.front()->getDisplayUnit();
    CValue value;
    row->ComputeValue(value, method, MmtCtrlInfo::kColumns, unit);
    // A measured heart rate is kept for later use and not shown, while a calculated one is kept
    // and then shown like other calculations.
    if (IsHeartRateRow(*row)) {
        m_measuredHr = static_cast<int>(value.getValue() + 0.5);
        if (!calc)
            return;
    }
    if (calc) {
        // Tested before the pressure is added, so that an empty RVSP doesn't appear as the
        // pressure alone.
        if (value.getValue() == 0 || value.getUnit() == 0)
            return;
        value = WithRap(*row, value);
    }
    AddHalf(nextId, page, row, rightSide, HalfName(*row), CString(value.format(2, true)), calc ? 0 : 1, printable);
}

void CMeasurementControl::AddRowCalcNormal(int& nextId, CReportPageWnd* page, MmtCtrlInfo* right, MmtCtrlInfo* left,
                                           int printable, int rightMethod, int leftMethod)
{
    ForEachSide(right, rightMethod, left, leftMethod, [&](MmtCtrlInfo* row, int rightSide, int method) {
        CValue value;
        row->ComputeValue(value, method, MmtCtrlInfo::kColumns, row->ToolUnit());
        // This return leaves the lambda for one side; the other half is still laid out and the
        // line is still used up.
        if (value.getValue() == 0 || value.getUnit() == 0)
            return;
        AddHalf(nextId, page, row, rightSide, HalfName(*row), CString(WithRap(*row, value).format(2, true)), 0,
                printable);
    });
    m_rowTop += kLineStep;
    AddOrderedOutputSimple(right, left);
}

void CMeasurementControl::AddRowGenNormalRadio(int& nextId, CReportPageWnd* page, MmtCtrlInfo* right,
                                               MmtCtrlInfo* left, int printable, int rightMethod, int leftMethod)
{
    // The right row alone decides for both halves, so the two rows of a pair need to be of the
    // same kind.
    if (right && right->IsCalcRow()) {
        AddRowCalcNormal(nextId, page, right, left, printable, rightMethod, leftMethod);
        return;
    }
    ForEachSide(right, rightMethod, left, leftMethod, [&](MmtCtrlInfo* row, int rightSide, int method) {
        CValue value;
        if (!row->m_results.empty() && row->m_results.front())
            row->ComputeValue(value, method, MmtCtrlInfo::kColumns, row->m_results.front()->getDisplayUnit());
        // The id, not the name, tells a diameter from an area. A tool "Rt ICA" with the name "PSV"
        // and neither word in its id gives "Rt ICA PSV"; when tool and name are equal, the text is
        // written once.
        const wchar_t* prefix = row->m_id.Find(L"DIAM") >= 0 ? L"D " : row->m_id.Find(L"AREA") >= 0 ? L"A " : L"";
        const CString name = row->m_toolName == row->m_name
                                 ? CString(platform::wformat(L"%s %s", row->m_toolName.str().c_str(), prefix))
                                 : CString(platform::wformat(L"%s %s%s", row->m_toolName.str().c_str(), prefix,
                                                             row->m_name.str().c_str()));
        AddHalf(nextId, page, row, rightSide, name, CString(value.format(2, true)), 1, printable);
        const bool vessel = name.Find(L"ICA") >= 0 || name.Find(L"CCA") >= 0;
        // A radio is made for a peak velocity of the ICA or CCA: the shown name must hold the
        // vessel and PSV, and the id must hold VELOCITY.
        if (!vessel || name.Find(L"PSV") < 0 || row->m_id.Find(L"VELOCITY") < 0)
            return;
        const CString psv = name.Find(L"ICA") >= 0 ? L"ICA PSV" : L"CCA PSV";
        // Puts the radio in the margin before the label of its half, at 25 to 45 or 375 to 395.
        const int from = rightSide ? 25 : 375;
        FileRadio(AddLineRadio(nextId, page, from, from + 20, psv,
                               CString(platform::wformat(L"%s - %s", row->m_packageName.str().c_str(),
                                                         row->m_toolName.str().c_str()))),
                  name);
    });
    AddOrderedOutputSimple(right, left);
    m_rowTop += kLineStep;
}

// Lays out a line from ready texts with no row behind it. The edits are kept in the ratio members,
// which OutputVascular reads, so nothing is filed in the output lists. A side needs both a name
// and a value to appear, and peak systolic wins if both flags are set.
void CMeasurementControl::AddRowGenNormal(int& nextId, CReportPageWnd* page, CString rightName, CString rightValue,
                                          CString leftName, CString leftValue, int printable, int isPeakSystolic,
                                          int isEndDiastolic)
{
    if (!rightName.IsEmpty() && !rightValue.IsEmpty()) {
        CCustomEdit* edit = AddHalf(nextId, page, nullptr, 1, rightName, rightValue, 1, printable);
        if (isPeakSystolic)
            m_rtPsRatioEdit = edit;
        else if (isEndDiastolic)
            m_rtEdRatioEdit = edit;
    }
    if (!leftName.IsEmpty() && !leftValue.IsEmpty()) {
        CCustomEdit* edit = AddHalf(nextId, page, nullptr, 0, leftName, leftValue, 1, printable);
        if (isPeakSystolic)
            m_ltPsRatioEdit = edit;
        else if (isEndDiastolic)
            m_ltEdRatioEdit = edit;
    }
    m_rowTop += kLineStep;
}

void CMeasurementControl::AddRowRAP(int& nextId, CReportPageWnd* page, int printable, int editable)
{
    CCustomStatic* label = AddLineLabel(nextId, page, 50, 190, L"RAP", L"[rap]", 1, PrintSetting(printable, kRowPrint));
    CCustomEdit* edit = AddLineEdit(nextId, page, 200, 260, CString(platform::wformat(L"%d", m_rap)), L"[rap_edit]",
                                    editable ? 0 : 1, kPrintVisible);

    // The pressure isn't a stored measurement, so a result and a row are made for it to pass
    // through the same output as the others.
    auto result = std::make_unique<CMeasurementValue>();
    result->setName(L"RAP");
    result->setValue(CValue(m_rap, CValue::UNIT_NONE));
    result->setColumnId(0);
    result->setDisplayPrecision(0);
    auto row = std::make_unique<MmtCtrlInfo>(result.get(), 0);
    // The row was built on the raw pointer, so it must also own the result to keep that pointer
    // valid. Moving the unique_ptr doesn't change the address.
    row->m_ownedResult = std::move(result);
    row->m_packageName = L"TV (Doppler)";
    row->m_isCalc = 1;
    row->m_nameStatic = label;
    row->m_resultCtrls[0] = edit;
    CValue value;
    row->ComputeValue(value, 4, 1, CValue::UNIT_NONE);
    // The pointer is taken before release() empties row, because the row is still needed for
    // filing below.
    MmtCtrlInfo* made = row.get();
    m_ownedRows.push_back(row.release());

    // The editable form goes into the one-row list, the other into the paired list with an empty
    // second half.
    if (editable)
        AddOrderedOutput(made);
    else
        AddOrderedOutputSimple(made, nullptr);
    if (edit)
        UpdateRVSP(edit);
    m_rowTop += kLineStep;
}
