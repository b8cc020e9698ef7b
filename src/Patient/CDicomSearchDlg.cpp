#include "Patient/CDicomSearchDlg.h"

#include "Patient/CDicomWorklistProvider.h"
#include "Patient/DicomWorklistResults.h"
#include "Patient/PatientModule.h"
#include "Patient/TextPrefix.h"
#include "Patient/WorklistSearchKeys.h"
#include "Patient/WorklistSources.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "dicom/CDicomWorklist.h"
#include "foundation/CEntity.h"
#include "platform/ThreadMessage.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/sysutil.h"

#include <array>
#include <memory>
#include <mutex>

namespace {

void registerDicomSearchTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const DWORD label = WS_VISIBLE;
        const DWORD edit = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
        DialogTemplate dialog;
        dialog.cx = 420;
        dialog.cy = 72;
        dialog.style = WS_CHILD | WS_VISIBLE;
        dialog.items = {
            {L"Static", L"Patient ID", 1092, 4, 6, 58, 10, label},
            {L"Edit", L"", CDicomSearchDlg::kPatientIdEdit, 64, 4, 70, 12, edit},
            {L"Static", L"Last Name", 1100, 142, 6, 58, 10, label},
            {L"Edit", L"", CDicomSearchDlg::kLastNameEdit, 202, 4, 70, 12, edit},
            {L"Static", L"First Name", 1099, 280, 6, 58, 10, label},
            {L"Edit", L"", CDicomSearchDlg::kFirstNameEdit, 340, 4, 76, 12, edit},
            {L"Static", L"Accession #", 1167, 4, 22, 58, 10, label},
            {L"Edit", L"", CDicomSearchDlg::kAccessionEdit, 64, 20, 70, 12, edit},
            {L"Static", L"Start Date (mm/dd/yyyy)", CDicomSearchDlg::kStartDateLabel, 142, 22, 58, 10, label},
            {L"Edit", L"", CDicomSearchDlg::kStartDateEdit, 202, 20, 70, 12, edit},
            {L"Static", L"End Date (mm/dd/yyyy)", CDicomSearchDlg::kEndDateLabel, 280, 22, 58, 10, label},
            {L"Edit", L"", CDicomSearchDlg::kEndDateEdit, 340, 20, 76, 12, edit},
            {L"Static", L"Exam Type", 1097, 4, 38, 58, 10, label},
            {L"Edit", L"", CDicomSearchDlg::kExamTypeEdit, 64, 36, 70, 12, edit},
            {L"Static", L"Procedure ID", 1094, 142, 38, 58, 10, label},
            {L"Edit", L"", CDicomSearchDlg::kProcedureIdEdit, 202, 36, 70, 12, edit},
            {L"Static", L"Station AE Title", 1226, 280, 38, 58, 10, label},
            {L"Edit", L"", CDicomSearchDlg::kStationAETitleEdit, 340, 36, 76, 12, edit},
            {L"Static", L"Station Location", 1095, 4, 54, 58, 10, label},
            {L"Edit", L"", CDicomSearchDlg::kStationNameEdit, 64, 52, 70, 12, edit},
            {L"Static", L"Modality Type", 1096, 142, 54, 58, 10, label},
            {L"ComboBox", L"", CDicomSearchDlg::kModalityCombo, 202, 52, 70, 60,
             WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL},
            {L"Button", L"Search", CDicomSearchDlg::kSearchButton, 366, 52, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"Clear", CDicomSearchDlg::kClearButton, 310, 52, 50, 14, WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(PatientModule(), CDicomSearchDlg::kTemplateId, std::move(dialog));
    });
}

// Every control keeps its place and size from the top left corner.
constexpr CResizer::CBorderInfo dicomSearchFixed(int id)
{
    return {id,
            {CResizer::eFixed, 0, CResizer::eLeft},
            {CResizer::eFixed, 0, CResizer::eTop},
            {CResizer::eWidth, 0, CResizer::eLeft},
            {CResizer::eHeight, 0, CResizer::eTop}};
}

constexpr std::array<CResizer::CBorderInfo, 24> kDicomSearchLayout = {
    dicomSearchFixed(1092), dicomSearchFixed(1078), dicomSearchFixed(1100), dicomSearchFixed(1079),
    dicomSearchFixed(1099), dicomSearchFixed(1080), dicomSearchFixed(1167), dicomSearchFixed(1168),
    dicomSearchFixed(1093), dicomSearchFixed(1081), dicomSearchFixed(1098), dicomSearchFixed(1082),
    dicomSearchFixed(1097), dicomSearchFixed(1083), dicomSearchFixed(1094), dicomSearchFixed(1084),
    dicomSearchFixed(1226), dicomSearchFixed(1225), dicomSearchFixed(1095), dicomSearchFixed(1085),
    dicomSearchFixed(1096), dicomSearchFixed(1086), dicomSearchFixed(1088), dicomSearchFixed(1087),
};

std::wstring dicomSearchSetting(const wchar_t* name, const wchar_t* fallback)
{
    return sysutil::GetProfileStringW(kWorklistSettingsSection, name, fallback);
}

void dicomSearchMessage(HWND owner, const CString& text, UINT icon)
{
    platform::gui::MessageBox(owner, text.str(), utilsOrvena::GetProductName().str(), MB_OK | icon);
}

} // namespace

CDicomSearchDlg::CDicomSearchDlg(CWnd* parent)
    : IWorklistDlg(kTemplateId, parent), m_modalities{L"All", L"US", L"RF", L"XA", L"CT", L"MR"}
{
    registerDicomSearchTemplate();
    // Every panel opens on today.
    GetWorklistRemembered().startDate = COleDateTime::GetCurrentTime();
}

void CDicomSearchDlg::DoDataExchange(CDataExchange* exchange)
{
    IWorklistDlg::DoDataExchange(exchange);
    DDX_Control(exchange, kEndDateEdit, m_endDate);
    DDX_Control(exchange, kStartDateEdit, m_startDate);
    DDX_Control(exchange, kModalityCombo, m_modality);
}

std::wstring CDicomSearchDlg::itemText(int id) const
{
    const CWnd* item = GetDlgItem(id);
    return item ? item->GetWindowText() : std::wstring();
}

BOOL CDicomSearchDlg::OnInitDialog()
{
    if (m_startDate.IsDayShownBeforeMonth())
        if (CWnd* label = GetDlgItem(kStartDateLabel))
            label->SetWindowText(GetStr("dicom.searchdlg.dobformatddmmyy").str());
    if (m_endDate.IsDayShownBeforeMonth())
        if (CWnd* label = GetDlgItem(kEndDateLabel))
            label->SetWindowText(GetStr("dicom.searchdlg.dobformatddmmyy").str());
    IWorklistDlg::OnInitDialog();
    m_startDate.SetDate(COleDateTime::GetCurrentTime());
    m_startDate.ModifyFlags(CQrmEdit::DateBehavior::ShowTemplateWhenEmpty, 0);
    m_endDate.ModifyFlags(CQrmEdit::DateBehavior::ShowTemplateWhenEmpty, 0);
    if (CDicomWorklist::m_worklist)
        CDicomWorklist::m_worklist->SetOwner(GetSafeHwnd());
    RefreshWorklist();

    const WorklistRemembered& remembered = GetWorklistRemembered();
    m_startDate.SetDate(remembered.startDate);
    if (remembered.endDate.GetStatus() == COleDateTime::valid && remembered.endDate.GetDays() != 0)
        m_endDate.SetDate(remembered.endDate);

    for (const wchar_t* name : {L"queryModality4", L"queryModality3", L"queryModality2", L"queryModality1"})
        m_modalities.insert(dicomSearchSetting(name, L"US"));
    for (const std::wstring& modality : m_modalities)
        m_modality.AddString(modality.c_str());
    const std::wstring last = dicomSearchSetting(L"queryModality1", L"US");
    for (int i = 0; i < m_modality.GetCount(); ++i)
        if (TextBeginsWithIgnoringCase(m_modality.GetLBText(i), last)) {
            m_modality.SetCurSel(i);
            break;
        }

    const WLSearchFields& keys = GetWorklistSearchFields();
    // The remembered texts are the last search's, or what the patient entry
    // dialog passed on for this one.
    const struct {
        int id;
        std::wstring text;
    } shown[] = {
        {kStationAETitleEdit, dicomSearchSetting(L"queryStationAETitle", keys.stationAETitle.c_str())},
        {kStationNameEdit, dicomSearchSetting(L"queryStationName", keys.stationName.c_str())},
        {kExamTypeEdit, remembered.examType.empty() ? keys.examType : remembered.examType},
        {kLastNameEdit, remembered.lastName.empty() ? keys.lastName : remembered.lastName},
        {kFirstNameEdit, remembered.firstName.empty() ? keys.firstName : remembered.firstName},
        {kPatientIdEdit, remembered.patientId.empty() ? keys.patientId : remembered.patientId},
        {kAccessionEdit, remembered.accessionNumber.empty() ? keys.accessionNumber : remembered.accessionNumber},
        {kProcedureIdEdit, keys.procedureId},
    };
    for (const auto& item : shown)
        if (CWnd* control = GetDlgItem(item.id))
            control->SetWindowText(item.text);
    m_resizer.Init(GetSafeHwnd(), nullptr, kDicomSearchLayout.data(), static_cast<int>(kDicomSearchLayout.size()), 0);
    return true;
}

BOOL CDicomSearchDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kSearchButton && HIWORD(wParam) == BN_CLICKED) {
        OnSearch();
        return true;
    }
    return IWorklistDlg::OnCommand(wParam, lParam);
}

void CDicomSearchDlg::OnSearch()
{
    CDicomWorklist* worklist = CDicomWorklist::m_worklist;
    if (!worklist)
        return;
    UpdateData(true);
    WLSearchFields& keys = GetWorklistSearchFields();
    keys.stationAETitle = itemText(kStationAETitleEdit);
    keys.stationName = itemText(kStationNameEdit);
    keys.startDate = m_startDate.GetOleDate();
    keys.endDate = m_endDate.GetOleDate();
    keys.modality = m_modality.GetWindowText();
    keys.examType = itemText(kExamTypeEdit);
    keys.lastName = itemText(kLastNameEdit);
    keys.firstName = itemText(kFirstNameEdit);
    keys.patientId = itemText(kPatientIdEdit);
    keys.accessionNumber = itemText(kAccessionEdit);
    keys.procedureId = itemText(kProcedureIdEdit);

    if (keys.modality != dicomSearchSetting(L"queryModality1", L"US")) {
        const wchar_t* history[] = {L"queryModality4", L"queryModality3", L"queryModality2", L"queryModality1"};
        for (int i = 0; i < 3; ++i)
            sysutil::WriteProfileStringW(kWorklistSettingsSection, history[i],
                                         dicomSearchSetting(history[i + 1], L"").c_str());
        sysutil::WriteProfileStringW(kWorklistSettingsSection, L"queryModality1", keys.modality.c_str());
    }
    sysutil::WriteProfileStringW(kWorklistSettingsSection, L"queryStationAETitle", keys.stationAETitle.c_str());
    sysutil::WriteProfileStringW(kWorklistSettingsSection, L"queryStationName", keys.stationName.c_str());

    WorklistRemembered& remembered = GetWorklistRemembered();
    remembered.startDate = keys.startDate;
    remembered.endDate = keys.endDate;
    remembered.examType = keys.examType;
    remembered.lastName = keys.lastName;
    remembered.firstName = keys.firstName;
    remembered.patientId = keys.patientId;
    remembered.accessionNumber = keys.accessionNumber;
    SetWorklistSearchLoaded();

    worklist->SetSearchKeys(keys);
    platform::postThreadMessage(worklist->m_nThreadID, CDicomWorklist::kQueryMessage, 0, 0);
}

LRESULT CDicomSearchDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DICOM_WORKLIST_EVENT)
        return OnWorklistEvent(wParam, lParam);
    return IWorklistDlg::WindowProc(message, wParam, lParam);
}

void CDicomSearchDlg::restoreSearchButton()
{
    if (CWnd* button = GetDlgItem(kSearchButton)) {
        button->SetWindowText(GetStr("dicom.searchdlg.searchlabel").str());
        button->EnableWindow(true);
    }
}

void CDicomSearchDlg::onRecord(CDicomWorklistProvider& provider, int index)
{
    AddDicomWorklistResult(provider.GetTable(), provider.CurrentStatement(), 0, index, m_waiting != 0);
    m_waiting = 0;
}

LRESULT CDicomSearchDlg::OnWorklistEvent(WPARAM event, LPARAM value)
{
    const auto provider = std::dynamic_pointer_cast<CDicomWorklistProvider>(GetWorklistProvider());
    CDicomWorklist* worklist = CDicomWorklist::m_worklist;
    if (!provider || !worklist)
        return -1;
    CWorklistLUT& table = provider->GetTable();
    switch (event) {
    case CDicomWorklist::kEventResult:
        onRecord(*provider, static_cast<int>(value));
        break;
    case CDicomWorklist::kEventEnded:
        restoreSearchButton();
        if (m_waiting)
            dicomSearchMessage(GetSafeHwnd(), GetStr("patient.createpatientdlg.dicomnorecords"), MB_ICONINFORMATION);
        if (value == 3)
            dicomSearchMessage(GetSafeHwnd(),
                               GetStr("patient.createpatientdlg.dicomcancelexcesserror",
                                      static_cast<int>(worklist->GetWorklistCount())),
                               MB_ICONWARNING);
        table.NotifyConsumers(-1);
        break;
    case CDicomWorklist::kEventStarted:
        m_waiting = 1;
        if (CWnd* button = GetDlgItem(kSearchButton)) {
            button->SetWindowText(GetStr("dicom.searchdlg.cancellabel").str());
            button->EnableWindow(false);
        }
        break;
    case CDicomWorklist::kEventFailed:
        restoreSearchButton();
        table.NotifyConsumers(-1);
        dicomSearchMessage(GetSafeHwnd(),
                           GetStr(DicomWorklistFailureKey(static_cast<std::intptr_t>(value))),
                           MB_ICONWARNING);
        break;
    default:
        break;
    }
    return 0;
}

void CDicomSearchDlg::OnDestroy()
{
    IWorklistDlg::OnDestroy();
    if (CDicomWorklist::m_worklist)
        CDicomWorklist::m_worklist->SetOwner(nullptr);
}
