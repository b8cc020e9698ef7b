/*
 * Gathers the rows of measurements and calculations for a report, and keeps the choices that go
 * with them: the heart rate source and the RAP value. Generate drops the rows of the previous run,
 * then fills the report by application. Rows are raw pointers owned by several arrays that
 * ClearMeasurements frees, while the ordered and paired output lists only borrow them. Control
 * windows are traced back to their row or page record by handle. The heart rate source is a number
 * from 0 to 3 that DetermineHRType and both SetHRType overloads share.
 */
#include "Reporting/CMeasurementControl.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/MeasurementSettings.h"
#include "Presets/CApplication.h"
#include "Presets/CXMLSettings.h"
#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CReportPageWnd.h"
#include "Reporting/CReportWnd.h"
#include "actions/ActionState.h"
#include "commonui/LocalizedText.h"
#include "platform/WideFormat.h"
#include "platform/gui/CButton.h"
#include "sysutil/sysutil.h"

#include <algorithm>

// Has six entries, as many as the names added below. CountWSModes returns this array's size, so an
// index under that count stays inside both; extend the two together.
const std::array<int, 6> CMeasurementControl::m_wsModes = {0, 1, 3, 11, 19, 2};
CStringArray CMeasurementControl::m_wsModeNames;

// Appends without clearing, so a second call would double the names. The result exists only to let
// a constant's initializer make the call.
bool CMeasurementControl::_initStatic()
{
    for (const wchar_t* name : {L"BMode", L"MMode", L"PwMode", L"VecDopMode", L"CwMode", L"ColourMode"})
        m_wsModeNames.Add(name);
    return true;
}

namespace {
// Must stay below the definition of m_wsModeNames: statics of one source file are initialized in
// order, and the array has to be constructed before names are added.
const bool kModeNamesFilled = CMeasurementControl::_initStatic();
} // namespace

// The tables are kept by address, not copied, so they must outlive the control. RAP starts from
// the stored setting, or 10 if there is none.
CMeasurementControl::CMeasurementControl(CMeasurementCollection* collection, const COBTable& obTables,
                                         const COBTable& ratioTables)
    : m_obTables(&obTables),
      m_ratioTables(&ratioTables),
      m_collection(collection),
      m_rap(sysutil::GetProfileIntW(kMeasurementSettings, L"RAP", 10))
{
}

CMeasurementControl::~CMeasurementControl()
{
    // The report window clears before it destroys the control; clearing
    // again here keeps a control destroyed without that from leaking rows.
    ClearMeasurements();
}

void CMeasurementControl::AddMeasurement(CMeasurementValue* result, int isOb, MmtCtrlInfoArray& rows)
{
    if (!result)
        return;
    // The first row that accepts the value ends the search; only a value no row accepts gets a new
    // one.
    for (MmtCtrlInfo* row : rows)
        if (row && row->AddValue(result))
            return;
    // The array holds a plain pointer and becomes the owner; ClearMeasurements later deletes the
    // rows of the control's own arrays.
    rows.push_back(std::make_unique<MmtCtrlInfo>(result, isOb).release());
}

void CMeasurementControl::AddCalculation(const CCalculation* calculation, const CToolItem* toolItem,
                                         const CString& packageName, MmtCtrlInfoArray& rows, CString commonTitle,
                                         int isOb, unsigned int fetus, CString ownerId)
{
    rows.push_back(
        std::make_unique<MmtCtrlInfo>(calculation, toolItem, packageName, commonTitle, isOb, fetus, ownerId).release());
}

bool CMeasurementControl::IsReported(const MmtCtrlInfo* row) const
{
    if (!row)
        return false;
    // A row without a tool item has no visibility setting to consult, so it is reported.
    if (!row->m_toolItem)
        return true;
    // The row's own application decides which setting counts, not the one Generate was called for.
    if (CApplication(static_cast<clinicalApps>(row->m_appId)).isOb())
        return row->m_toolItem->isVisibleInWorksheet();
    return row->m_toolItem->isVisibleInReport();
}

void CMeasurementControl::AddOrderedOutput(MmtCtrlInfo* row)
{
    if (IsReported(row))
        m_orderedOutput.push_back(row);
}

void CMeasurementControl::AddOrderedOutputSimple(MmtCtrlInfo* right, MmtCtrlInfo* left)
{
    // One reported side is enough, so the other may be null or hidden and readers of the pair must
    // check it. Two null sides add nothing.
    if (IsReported(right) || IsReported(left))
        m_pairedOutput.emplace_back(right, left);
}

void CMeasurementControl::Generate(CReportWnd* report, int appId, int mode)
{
    if (!report)
        return;
    m_appId = appId;
    m_report = report;
    // Without this a second run would add its rows to the old ones. Row pointers obtained before
    // this call are invalid after it.
    ClearMeasurements();
    // The sections solve calculation after calculation, many naming the
    // same ones below them, each in several columns.
    const KeptValuesScope update(CMeasurementsApp::instance().m_parserMgr);
    if (appId == 7)
        GenerateCardiac(mode);
    else if (CApplication(static_cast<clinicalApps>(appId)).isOb())
        GenerateOB();
    else if (appId == 4)
        GenerateVascular(mode);
    else if (appId != CPackage::kGeneralApplication)
        GenerateOther(appId, mode);
    // Reached for the general application too, which gets no section from the choices above.
    m_report->ReplaceTag(L"[TITLE]", L"Ultrasound Report", 0);
}

CReportPageWnd* CMeasurementControl::BeginSection(int& nextId)
{
    // Without a report or a first page the result is null, and neither the row position nor nextId
    // is touched.
    CReportPageWnd* page = m_report ? m_report->GetPage(0) : nullptr;
    if (!page)
        return nullptr;
    m_rowTop = page->GetLowestControlPoint() + 10;
    nextId = FirstFreeId(page);
    return page;
}

CReportPageWnd* CMeasurementControl::CheckPageSpace(int& nextId, CReportPageWnd* page, int addHeadings, int rows)
{
    // There is room as long as the given number of rows, at kLineStep each, still fits above
    // kPageBottom.
    if (m_rowTop <= kPageBottom - rows * kLineStep || !m_report)
        return page;
    const int count = m_report->GetPageCount(1);
    // An obstetric report of 6 pages gives index 2, the page before the fixed three; other reports
    // give their last page. With no pages the -1 is raised to 0 below.
    int index = count - 1;
    // Obstetric reports end with their three fixed pages.
    if (CApplication(static_cast<clinicalApps>(m_report->GetAppID())).isOb() && count > 3)
        index = count - 4;
    CReportPageWnd* added = InsertAddedPage(std::max(index, 0), true);
    // A report that cannot take another page keeps its rows on this one.
    if (!added)
        return page;
    // Set before the headings are added, since rows now continue at the top of the new page.
    // Callers must go on with the returned page, not the one they passed in.
    m_rowTop = added->GetLowestControlPoint() + 10;
    if (addHeadings)
        AddHeadingsGen(nextId, added, 0);
    return added;
}

// Rows naming none of the authors pass with 1; a row naming one passes only if it is the
// configured author. With "Cubed" configured, an id containing CUBED gives 1 and one containing
// TEICHHOLZ gives 0.
int CMeasurementControl::CheckForAuthor(const MmtCtrlInfo* row) const
{
    if (!row)
        return 0;
    const std::wstring& id = row->m_id.str();
    static const wchar_t* const authorWords[] = {L"TEICHHOLZ", L"CUBED", L"GIBSON"};
    const bool authored = std::any_of(std::begin(authorWords), std::end(authorWords),
                                      [&id](const wchar_t* word) { return id.find(word) != std::wstring::npos; });
    if (!authored)
        return 1;
    CString author = CXMLSettings::GetAuthorTableValue(L"CARDIAC_CALC", L"TEICHHOLZ");
    // The search is case-sensitive and the author words are in capitals, so the setting is brought
    // to capitals as well.
    author.MakeUpper();
    return id.find(author.str()) != std::wstring::npos ? 1 : 0;
}

void CMeasurementControl::ClearMeasurements()
{
    // These two lists point to rows deleted below, so they are emptied with them.
    m_orderedOutput.clear();
    m_pairedOutput.clear();
    // A row may stand in only one of these arrays, or it would be deleted twice.
    for (MmtCtrlInfoArray* owned :
         {&m_rows, &m_ownedRows, &m_cardiacCalcRows, &m_obCalcRows, &m_vascularCalcRows}) {
        for (MmtCtrlInfo* row : *owned)
            delete row;
        owned->clear();
    }
    m_rtRadios.clear();
    m_ltRadios.clear();
    m_rtPsRatioEdit = m_rtEdRatioEdit = m_ltPsRatioEdit = m_ltEdRatioEdit = nullptr;
    delete m_afiRow;
    // Together with the emptied arrays this makes a repeated call harmless, which the destructor
    // depends on.
    m_afiRow = nullptr;
}

int CMeasurementControl::CountWSModes()
{
    return static_cast<int>(m_wsModes.size());
}

// Finds which source a rate came from: 0 the collection's, 1 the measured one, 2 the patient's
// default, 3 none. The order settles ties: if the first two are both 72, the answer is 0. A
// nonzero rate that matches no source also clears the display.
int CMeasurementControl::DetermineHRType(int heartRate)
{
    const int patientDefault = m_report ? m_report->GetPatientEntity().GetValueInt(L"default_heart_rate", 0) : 0;
    int type = 3;
    if (heartRate == 0)
        type = 3;
    else if (heartRate == CMeasurementCollection::GetHR())
        type = 0;
    else if (heartRate == m_measuredHr)
        type = 1;
    else if (heartRate == patientDefault)
        type = 2;
    else
        SetHRDisplay(0);
    m_hrType = type;
    UpdateActionState(type);
    return type;
}

MmtCtrlInfo* CMeasurementControl::FindMmtInfo(HWND window) const
{
    if (!window)
        return nullptr;
    // The handle looked for is not null, so a control that has no window yet cannot match.
    const auto owns = [window](const CWnd* control) { return control && control->GetSafeHwnd() == window; };
    for (MmtCtrlInfo* row : m_rows) {
        if (!row)
            continue;
        const auto& edits = row->m_resultCtrls;
        if (owns(edits[0]) || owns(edits[1]) || owns(edits[2]) || owns(row->m_methodCombo) || owns(row->m_auaCheck) ||
            owns(row->m_authorCombo))
            return row;
        // The second three edits count only when all of them exist; a partly filled set is passed
        // over.
        if (edits[3] && edits[4] && edits[5] && (owns(edits[3]) || owns(edits[4]) || owns(edits[5])))
            return row;
    }
    return nullptr;
}

int CMeasurementControl::IsCalcValid(MmtCtrlInfo* row) const
{
    if (!row || !row->m_calculation)
        return 0;
    // Starts 6 below the highest column, but not below 0: a highest column of 9 starts at 3, one
    // of 4 at 0. A single column that solves is enough, and its value is discarded.
    const int start = std::max(0, row->MaxColumnId() - 6);
    for (int column = start; column < start + MmtCtrlInfo::kColumns; ++column) {
        CValue solved;
        std::wstring error;
        if (row->m_calculation->solve(solved, error, static_cast<int>(row->m_fetus), column))
            return 1;
    }
    return 0;
}

_controlData* CMeasurementControl::FindReportControl(const CWnd* window) const
{
    if (!m_report || !window)
        return nullptr;
    for (int i = 0; i < m_report->GetPageCount(1); ++i)
        if (_controlData* record = m_report->GetPage(i)->GetControlByHWND(window->GetSafeHwnd()))
            return record;
    return nullptr;
}

int CMeasurementControl::UpdateRVSP(CWnd* edit)
{
    const _controlData* record = FindReportControl(edit);
    if (!record || record->tag.str() != L"[rap_edit]")
        return 0;
    // Parsing stops at the first non-digit after the number, so "12abc" gives 12 and text without
    // a number gives 0. Writing the number back makes the edit show what is stored.
    m_rap = static_cast<int>(std::wcstol(edit->GetWindowText().c_str(), nullptr, 10));
    edit->SetWindowText(platform::wformat(L"%d", m_rap));
    // The constructor reads this same setting, so the value carries over to the next control.
    sysutil::WriteProfileInt(kMeasurementSettings, L"RAP", m_rap);
    for (MmtCtrlInfo* row : m_cardiacCalcRows)
        if (row && IsRVSP(*row))
            RefreshRVSPRow(*row);
    return 1;
}

// A source without a rate leaves m_hrType as it was but still empties the display. The other
// overload recognizes such a source by the unchanged result.
int CMeasurementControl::SetHRType(int type)
{
    int heartRate = 0;
    if (type == 0)
        heartRate = CMeasurementCollection::GetHR();
    else if (type == 1)
        heartRate = m_measuredHr;
    else if (type == 2)
        heartRate = m_report ? m_report->GetPatientEntity().GetValueInt(L"default_heart_rate", 0) : 0;
    if (type < 0 || type > 2)
        m_hrType = 3;
    else if (heartRate != 0)
        m_hrType = type;
    SetHRDisplay(heartRate);
    return m_hrType;
}

int CMeasurementControl::SetHRType(bool forward)
{
    // The next source that has a rate; none (3) always has one.
    const int before = m_hrType;
    // Modulo 4, a step of 3 is one step back: from 0 it leads to 3.
    const int step = forward ? 1 : 3;
    int next = (m_hrType + step) % 4;
    int source = before;
    // Going forward from 0 with no measured rate, 1 returns the old 0 and is skipped, then 2 is
    // tried. Starting at 3 with no rates at all, the fourth try comes back to 3.
    for (int tries = 0; tries < 4; ++tries) {
        source = SetHRType(next);
        if (source != before)
            break;
        next = (next + step) % 4;
    }
    m_hrType = source;
    UpdateActionState(m_hrType);
    return m_hrType;
}

void CMeasurementControl::SetHRDisplay(int heartRate)
{
    if (m_report)
        m_report->ReplaceTag(L"[HR]", heartRate ? CString(platform::wformat(L"%d BPM", heartRate)) : CString(), 0);
}

void CMeasurementControl::UpdateActionState(int type)
{
    // The order follows the source numbers 0 to 2; other types get the general label.
    static const char* const labels[] = {"touchscreen.buttonlabelsreport.hrEcgShort",
                                         "touchscreen.buttonlabelsreport.hrMeasuredShort",
                                         "touchscreen.buttonlabelsreport.hrPatientShort"};
    const char* key = type >= 0 && type < 3 ? labels[type] : "touchscreen.buttonlabelsreport.hr";
    ActionState::Signal(ActionStateInfo(L"Report", ActionStateText, L"hr"), GetStr(key).str(), std::wstring());
}

int CMeasurementControl::SelectedApplication() const
{
    return m_collection ? m_collection->m_packages.GetApp() : 0;
}
