#include "Patient/CPatientCreateDlg.h"

#include "Patient/CDicomWorklistProvider.h"
#include "Patient/CWorklistDlg.h"
#include "Patient/DicomWorklistResults.h"
#include "Patient/Patient.h"
#include "Patient/WorklistSearchKeys.h"
#include "Patient/WorklistSources.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "dicom/CDicomPrint.h"
#include "dicom/CDicomStore.h"
#include "dicom/CDicomWorklist.h"
#include "platform/DateTime.h"
#include "platform/ThreadMessage.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/sysutil.h"

#include <cstdint>
#include <memory>

namespace {

// The tab kinds whose queue the dialog pushes.
constexpr int kStoreQueueKind = 2;
constexpr int kPrintQueueKind = 3;

// A query started and no item of it has come yet; shared by every dialog
// that opens, as the worklist service is.
bool& worklistQueryStarted()
{
    static bool started = false;
    return started;
}

void worklistMessage(HWND owner, const CString& text, UINT icon)
{
    platform::gui::MessageBox(owner, text.str(), utilsOrvena::GetProductName().str(), MB_OK | icon);
}

} // namespace

LRESULT CPatientCreateDlg::OnWorklistEvent(WPARAM event, LPARAM value)
{
    const auto source = std::dynamic_pointer_cast<CDicomWorklistProvider>(GetWorklistProvider());
    CDicomWorklist* worklist = CDicomWorklist::m_worklist;
    if (!source || !worklist)
        return -1;
    CWorklistLUT& table = source->GetTable();
    bool& started = worklistQueryStarted();
    switch (event) {
    case CDicomWorklist::kEventStarted:
        started = true;
        EnableControl(kUpdateWorklist, false);
        break;
    case CDicomWorklist::kEventResult:
        AddDicomWorklistResult(table, table.GetSource(), 1, static_cast<int>(value), started);
        started = false;
        break;
    case CDicomWorklist::kEventEnded:
        EnableControl(kUpdateWorklist, true);
        if (started) {
            worklistMessage(GetSafeHwnd(), GetStr("patient.createpatientdlg.dicomnorecords"), MB_ICONINFORMATION);
        } else if (worklist->GetWorklistCount() == 1) {
            SelectRow(0, true);
            OnListClick();
        }
        if (value == 3)
            worklistMessage(GetSafeHwnd(),
                            GetStr("patient.createpatientdlg.dicomcancelexcesserror",
                                   static_cast<int>(worklist->GetWorklistCount())),
                            MB_ICONWARNING);
        table.NotifyConsumers(-1);
        break;
    case CDicomWorklist::kEventFailed:
        EnableControl(kUpdateWorklist, true);
        table.NotifyConsumers(-1);
        worklistMessage(GetSafeHwnd(), GetStr(DicomWorklistFailureKey(static_cast<std::intptr_t>(value))),
                        MB_ICONWARNING);
        break;
    default: break;
    }
    return 0;
}

void CPatientCreateDlg::OnUpdateWorklist()
{
    CDicomWorklist* worklist = CDicomWorklist::GetWorklistMgr();
    if (!worklist)
        return;
    m_tabs.SetCurSel(1);
    OnSelectTab();
    WLSearchFields keys = GetWorklistSearchFields();
    keys.startDate = COleDateTime::GetCurrentTime();
    keys.endDate.SetStatus(COleDateTime::null);
    worklist->SetSearchKeys(keys);
    platform::postThreadMessage(worklist->m_nThreadID, CDicomWorklist::kQueryMessage, 0, 0);
    if (!Patient::GetCurrentStudy().IsValid())
        OnClear();
}

void CPatientCreateDlg::OnSearchWorklist()
{
    CWorklistDlg search(this);
    const bool withId = sysutil::GetProfileIntW(Patient::kSettingsSection, L"SearchWorklistWithActivePID", 1) != 0;
    SetWorklistSearchField(0, withId ? ControlText(kPatientId) : std::wstring());
    if (search.DoModal() == IDOK && ConfirmEndExam())
        LoadFields(search.m_patient, search.m_study);
    if (CDicomWorklist* worklist = CDicomWorklist::GetWorklistMgr())
        worklist->SetOwner(GetSafeHwnd());
}

void CPatientCreateDlg::OnShowCompleted()
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"ShowScheduledOnly",
                             IsDlgButtonChecked(kShowCompleted) ? 1 : 0);
    RefreshWorklist();
}

void CPatientCreateDlg::OnProcessQueue()
{
    switch (SelectedTabKind()) {
    case kStoreQueueKind:
        if (const CDicomStore* store = CDicomStore::GetActiveInterface())
            platform::postThreadMessage(store->m_nThreadID, CDicomStore::kProcessQueue, 0, 0);
        break;
    case kPrintQueueKind:
        if (const CDicomPrint* print = CDicomPrint::GetActiveInterface())
            platform::postThreadMessage(print->m_nThreadID, CDicomPrint::kProcessQueue, 0, 0);
        break;
    default: break;
    }
}
