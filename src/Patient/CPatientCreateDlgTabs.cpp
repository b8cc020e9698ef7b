#include "Patient/CPatientCreateDlg.h"

#include "Patient/CExamImExPort.h"
#include "Patient/CPatientCustomizer.h"
#include "Patient/CPatientLUT.h"
#include "Patient/CPrintQueueCustomizer.h"
#include "Patient/CPrintQueueProvider.h"
#include "Patient/CStorageFailedItemCustomizer.h"
#include "Patient/CStorageFailedItemProvider.h"
#include "Patient/CStorageQueueCustomizer.h"
#include "Patient/CStorageQueueProvider.h"
#include "Patient/CWorklistCustomizer.h"
#include "Patient/IDataProvider.h"
#include "Patient/Patient.h"
#include "Patient/PatientBitmaps.h"
#include "Patient/PatientCallbacks.h"
#include "Patient/PatientFolders.h"
#include "Patient/PatientReview.h"
#include "Patient/WorklistSources.h"
#include "commonui/LocalizedText.h"
#include "dicom/CDicomPrint.h"
#include "dicom/CDicomStore.h"
#include "platform/CStringArray.h"
#include "platform/gui/CListCtrl.h"
#include "platform/gui/CTabCtrl.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/GuiMessages.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The tab kinds, carried as each tab's parameter.
enum TabKind : int {
    kPatientsTab = 0,
    kWorklistTab = 1,
    kStoreQueueTab = 2,
    kPrintQueueTab = 3,
    kFailedItemsTab = 4,
    kHideTab = 6,
};

// Upright tabs on the right that wrap into further columns.
constexpr DWORD kTabStyles = TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE;

// A right click on a list row.
constexpr UINT kRightClick = static_cast<UINT>(-5);
// A range of an owner-data list's rows changed their state.
constexpr UINT kRangeStateChanged = static_cast<UINT>(-115);

struct TabEntry {
    int kind;
    const char* textKey;
    int image;
    bool (*inserted)();
};

bool tabAlways()
{
    return true;
}
bool storeEnabled()
{
    return CDicomStore::IsEnabled() != 0;
}
bool printEnabled()
{
    return CDicomPrint::IsEnabled() != 0;
}

// Each inserted at the position of its kind (appended beyond the count),
// which puts the failed items before the print queue only when there is
// a worklist tab.
constexpr TabEntry kTabEntries[] = {
    {kPatientsTab, "patient.createpatientdlg.patients", 0, tabAlways},
    {kWorklistTab, "patient.createpatientdlg.worklist", 1, IsWorklistEnabled},
    {kStoreQueueTab, "patient.createpatientdlg.storequeue", 3, storeEnabled},
    {kFailedItemsTab, "patient.createpatientdlg.storefaileditems", 2, storeEnabled},
    {kPrintQueueTab, "patient.createpatientdlg.printueue", 4, printEnabled},
    {kHideTab, "patient.createpatientdlg.hide", 2, tabAlways},
};

} // namespace

void CPatientCreateDlg::InitTabs()
{
    m_tabs.ModifyStyle(0, kTabStyles);
    m_tabs.InitImageList(static_cast<unsigned>(PatientBitmap::TabIcons));
    for (const TabEntry& entry : kTabEntries) {
        if (!entry.inserted())
            continue;
        const int at = m_tabs.InsertItem(std::min(entry.kind, m_tabs.GetItemCount()), GetStr(entry.textKey).str(),
                                         entry.kind);
        m_tabs.SetItemImage(at, entry.image);
    }
    const int last = sysutil::GetProfileIntW(Patient::kSettingsSection, L"LastListTab", 0);
    m_tabs.SetCurSel(last >= 0 && last < m_tabs.GetItemCount() ? last : 0);
}

int CPatientCreateDlg::SelectedTabKind() const
{
    const int selected = m_tabs.GetCurSel();
    return selected < 0 ? -1 : static_cast<int>(m_tabs.GetItemData(selected));
}

void CPatientCreateDlg::OnSelectTab()
{
    const int kind = SelectedTabKind();
    EnableControl(kProcessQueue, kind == kStoreQueueTab || kind == kPrintQueueTab);
    m_patientsTabShown = false;
    std::shared_ptr<IDataProvider> source;
    IListCtrlCustomizer* columns = nullptr;
    switch (kind) {
    case kPatientsTab:
        source = m_patientIndex;
        m_patientsTabShown = true;
        columns = new CPatientCustomizer;
        break;
    case kWorklistTab:
        if (IsWorklistEnabled()) {
            source = GetWorklistProvider();
            columns = new CWorklistCustomizer;
        }
        break;
    case kStoreQueueTab:
        source = std::make_shared<CStorageQueueProvider>();
        columns = new CStorageQueueCustomizer;
        break;
    case kPrintQueueTab:
        source = std::make_shared<CPrintQueueProvider>();
        columns = new CPrintQueueCustomizer;
        break;
    case kFailedItemsTab:
        source = std::make_shared<CStorageFailedItemProvider>();
        columns = new CStorageFailedItemCustomizer;
        break;
    default: break;
    }
    // Joined first, so that the list's answer stays the one its source hears.
    m_searchAfterFetch.Watch(source, GetSafeHwnd());
    m_list.SetProvider(source);
    if (columns) {
        m_list.SetCustomizer(columns);
        m_list.ShowWindow(SW_SHOW);
    } else {
        m_list.ShowWindow(SW_HIDE);
    }
    UpdateSearch();
    EnableControl(kDelete, false);
    m_list.OnDataChanged(-1);
}

CEntity CPatientCreateDlg::SearchRecord()
{
    CEntity query(L"query");
    // The ID is always there, also empty.
    const CEntity pid(L"pid", query);
    if (const std::wstring id = ControlText(kPatientId); !id.empty())
        query.SetValue(L"pid", CEntityValue(id));
    const auto addWhenGiven = [&query](const wchar_t* name, const std::wstring& text) {
        if (!text.empty())
            query.SetValue(name, CEntityValue(text));
    };
    addWhenGiven(L"lname", ControlText(kLastName));
    addWhenGiven(L"fname", ControlText(kFirstName));
    addWhenGiven(L"mname", ControlText(kMiddleName));
    addWhenGiven(L"accession", ControlText(kAccession));
    const int chosenOperator = m_operator.GetCurSel();
    addWhenGiven(L"operatorid", m_operatorSelecting && chosenOperator >= 0 ? m_operator.GetLBText(chosenOperator)
                                                                            : m_operator.GetWindowText());
    std::wstring application = ControlText(kApplication);
    if (application != L"Generic" && application != L"Other") {
        for (const auto& [from, to] : {std::pair{L" > ", L"gt"}, std::pair{L" < ", L"lt"}})
            for (std::size_t at = application.find(from); at != std::wstring::npos; at = application.find(from))
                application.replace(at, 3, to);
        addWhenGiven(L"exam_type", application);
    }
    if (m_dob.IsValid())
        query.SetValueDateTime(L"dob", m_dob.GetOleDate(), 1, 0, 0);
    if (m_sexIndex != kUnknownSex)
        query.SetValue(L"sex", CEntityValue(m_sexIndex == 0 ? L"F" : m_sexIndex == 1 ? L"M" : L"O"));
    if (m_list.GetSortColumn(false) >= 0) {
        query.SetValue(L"sortbycol", m_list.GetSortColumn(true));
        query.SetValue(L"sortasc", m_list.IsSortAscending());
    }
    return query;
}

void CPatientCreateDlg::UpdateSearch()
{
    if (m_loading)
        return;
    UpdateData(true);
    const CEntity query = SearchRecord();
    if (IDataProvider* source = m_list.GetProvider()) {
        if (source->IsProcessing()) {
            m_searchAfterFetch.Wait();
        } else {
            m_searchAfterFetch.Ran();
            source->Query(query);
        }
    }
    EnableControl(IDOK, HasIdentity());
}

std::vector<int> CPatientCreateDlg::SelectedRows() const
{
    std::vector<int> rows;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
        rows.push_back(row);
    return rows;
}

void CPatientCreateDlg::SelectRow(int row, bool select)
{
    m_list.SetItemState(row, select ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
}

void CPatientCreateDlg::OnListClick()
{
    const int row = m_list.GetSelectedItem();
    const bool wasLoading = std::exchange(m_loading, true);
    IDataProvider* source = m_list.GetProvider();
    if (!source || !source->CanFillRecords()) {
        EnableControl(kDelete, source && source->CanDelete() && row >= 0);
    } else if (ConfirmEndExam()) {
        CEntity patient(L"patient");
        CEntity study(L"study");
        if (row >= 0) {
            source->FillRecords(row, patient, study, 1);
            EnableControl(kDelete, source->CanDelete() != 0);
        } else {
            EnableControl(kDelete, false);
        }
        LoadFields(patient, study);
        if (row >= 0)
            SelectRow(row, true);
    } else if (row >= 0) {
        SelectRow(row, false);
    }
    m_loading = wasLoading;
}

void CPatientCreateDlg::OnListDblClick()
{
    if (IDataProvider* source = m_list.GetProvider(); source && source->CanFillRecords())
        OnOK();
}

void CPatientCreateDlg::OnListRClick()
{
    OnListClick();
    UpdateSearch();
}

void CPatientCreateDlg::OnListStateChanged()
{
    IDataProvider* source = m_list.GetProvider();
    EnableControl(kDelete, m_list.GetSelectedItem() >= 0 && source && source->CanDelete());
}

void CPatientCreateDlg::OnDelete()
{
    const std::vector<int> rows = SelectedRows();
    IDataProvider* source = m_list.GetProvider();
    if (rows.empty() || !source || !source->CanDelete())
        return;
    if (source->Delete(rows))
        OnListClick();
}

void CPatientCreateDlg::OnReview()
{
    const ReviewCallback review = GetReviewCallback();
    if (!review)
        return;
    std::vector<std::wstring> folders;
    const std::vector<int> rows = SelectedRows();
    if (IDataProvider* source = m_list.GetProvider(); source && !rows.empty()) {
        for (int row : rows) {
            CEntity patient(L"patient");
            CEntity study(L"study");
            source->FillRecords(row, patient, study, 0);
            const std::wstring folder =
                ReviewFolder(CreatePatientPath(patient.GetValueString(L"MasterID", L""), false));
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
        }
    } else if (const std::wstring path = m_patient.IsValid() ? m_patient.GetPath() : L""; !path.empty()) {
        folders.push_back(ReviewFolder(path));
    }
    if (!Patient::GetCurrentStudy().IsValid())
        OnClear();
    CStringArray list;
    for (const std::wstring& folder : folders)
        list.Add(CString(folder.c_str()));
    if (review(list, CStringArray()))
        EndDialog(IDCANCEL);
}

void CPatientCreateDlg::OnImportExport()
{
    CExamImExPort transfer(this);
    transfer.m_burner = patientcallbacks::Burner();
    transfer.DoModal();
    if (transfer.m_changed)
        UpdateSearch();
    if (!Patient::GetCurrentStudy().IsValid())
        OnClear();
}

BOOL CPatientCreateDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kTabs && header->code == TCN_SELCHANGE) {
        OnSelectTab();
        return true;
    }
    if (header && header->idFrom == kList) {
        switch (header->code) {
        case NM_CLICK: OnListClick(); return true;
        case NM_DBLCLK: OnListDblClick(); return true;
        case kRightClick: OnListRClick(); return true;
        case LVN_ITEMCHANGED:
        case kRangeStateChanged: OnListStateChanged(); break;
        default: break;
        }
    }
    return CCustomDialog::OnNotify(wParam, lParam, result);
}

void CPatientCreateDlg::OnSize(UINT type, int cx, int cy)
{
    CCustomDialog::OnSize(type, cx, cy);
    FitListBesideTabs();
}

void CPatientCreateDlg::FitListBesideTabs()
{
    if (!m_tabs.GetSafeHwnd() || !m_list.GetSafeHwnd())
        return;
    const int rows = m_tabs.GetRowCount();
    CRect tab;
    if (rows <= 1 || !m_tabs.GetItemRect(0, &tab))
        return;
    CRect list;
    m_list.GetWindowRect(&list);
    ScreenToClient(&list);
    m_list.SetWindowPos(nullptr, list.left, list.top, list.Width() - tab.Width() * (rows - 1), list.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE);
}
