#include "Patient/CPatientCreateDlg.h"

#include "Patient/CPatientLUT.h"
#include "Patient/ObstetricFields.h"
#include "Patient/Patient.h"
#include "Patient/PatientCallbacks.h"
#include "Patient/PatientCreateLayout.h"
#include "Patient/PatientDlgControl.h"
#include "Patient/PatientFolders.h"
#include "Patient/PatientIndexTables.h"
#include "Patient/PatientLifeCycle.h"
#include "Patient/PatientModule.h"
#include "Patient/PatientQuestion.h"
#include "Patient/WorklistSources.h"
#include "Presets/CApplication.h"
#include "Presets/CModeVariableCollection.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "dicom/CDicomWorklist.h"
#include "foundation/osUtils.h"
#include "platform/FileName.h"
#include "platform/gui/CListCtrl.h"
#include "platform/gui/AsyncKeyState.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"
#include "widgets/CManageDllResourceState.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

constexpr const wchar_t* kPatientSection = Patient::kSettingsSection;
constexpr std::uintptr_t kSearchTimerId = 4711;
constexpr unsigned kSearchDelayMilliseconds = 100;

CPatientCreateDlg::Form& patientCreateDlgForm()
{
    static CPatientCreateDlg::Form form;
    return form;
}

CApplicationPages::Visibility& applicationVisibility()
{
    static CApplicationPages::Visibility visible;
    return visible;
}

// The worklist source the dialog found at its last opening; none at first.
int& rememberedWorklistType()
{
    static int type = 3;
    return type;
}

int patientSetting(const wchar_t* name, int fallback)
{
    return sysutil::GetProfileIntW(kPatientSection, name, fallback);
}

void refusal(const char* key, BalloonMessageService::MsgType type)
{
    BalloonMessageService(__FILE__, __func__, __LINE__, true, type)(BalloonMessageService::kDefaultDuration, L"%s",
                                                                      GetStr(key).str().c_str());
}

bool holdsElement(const CEntity& record)
{
    return record.IsValid() != 0;
}

} // namespace

CPatientCreateDlg::Form CPatientCreateDlg::SetForm(Form form)
{
    return std::exchange(patientCreateDlgForm(), std::move(form));
}

CApplicationPages::Visibility CPatientCreateDlg::SetApplicationVisibility(CApplicationPages::Visibility visible)
{
    return std::exchange(applicationVisibility(), std::move(visible));
}

CPatientCreateDlg::CPatientCreateDlg(CWnd* parent) : CCustomDialog(kTemplateId, parent)
{
    RegisterPatientCreateTemplate();
}

CPatientCreateDlg::~CPatientCreateDlg() = default;

int CPatientCreateDlg::DoModal()
{
    // A copy: the form may install another while it runs.
    if (const Form form = patientCreateDlgForm()) {
        if (OpenPatientWndCallback opened = GetOpenPatientWndCallback())
            opened();
        return form(*this);
    }
    CManageDllResourceState resources(PatientModule());
    return CCustomDialog::DoModal();
}

void CPatientCreateDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kAccession, m_accession);
    DDX_Control(exchange, kTabs, m_tabs);
    DDX_Control(exchange, kPatientId, m_patientIdEdit);
    DDX_Control(exchange, kReferring, m_referring);
    DDX_Control(exchange, kOperator, m_operator);
    DDX_Control(exchange, kIndication, m_indication);
    DDX_Control(exchange, kCustom4, m_custom4);
    DDX_Control(exchange, kCustom3, m_custom3);
    DDX_Control(exchange, kCustom2, m_custom2);
    DDX_Control(exchange, kCustom1, m_custom1);
    DDX_Control(exchange, kAttending, m_attending);
    DDX_Control(exchange, kList, m_list);
    DDX_Control(exchange, kDob, m_dob);
    DDX_Control(exchange, kApplication, m_applications);
    DDX_Control(exchange, kSex, m_sex);
    DDX_Control(exchange, kSymbol, m_symbols);
    DDX_Control(exchange, kLastName, m_lastName);
    DDX_Control(exchange, kFirstName, m_firstName);
    DDX_Control(exchange, kMiddleName, m_middleName);
    DDX_Control(exchange, kInsurance, m_insurance);
    DDX_Control(exchange, kYears, m_years);
    DDX_Control(exchange, kMonths, m_months);
    DDX_CBIndex(exchange, kSex, m_sexIndex);
}

BOOL CPatientCreateDlg::OnInitDialog()
{
    m_title = GetStr(m_assign ? "patient.movedefaultdlg.title" : "patient.createpatientdlg.title");
    if (OpenPatientWndCallback opened = GetOpenPatientWndCallback())
        opened();
    SetPatientDlgHwnd(GetSafeHwnd());
    ResetWorklistProvider(rememberedWorklistType());

    m_loading = true;
    CCustomDialog::OnInitDialog();
    if (m_dob.IsDayShownBeforeMonth())
        GetDlgItem(kDobLabel)->SetWindowText(GetStr("patient.createpatientdlg.dobformatddmmyy").str());
    for (const wchar_t* text : {L"Female", L"Male", L"Other", L"Unknown"})
        m_sex.AddString(text);
    UpdateData(false);
    FillSymbols();
    const COleDateTime now = COleDateTime::GetCurrentTime();
    m_dob.SetRange(COleDateTime(1900, 1, 1, 0, 0, 0), COleDateTime(now.GetYear(), 12, 31, 0, 0, 0));
    m_dob.ModifyFlags(CQrmEdit::DateBehavior::ShowTemplateWhenEmpty, 0);
    m_dob.ShowTemplate();
    m_loading = false;

    GetDlgItem(kYears)->SendMessage(EM_LIMITTEXT, 3);
    GetDlgItem(kMonths)->SendMessage(EM_LIMITTEXT, 2);
    BuildFieldControls();
    LoadExamInfoLists();
    for (CACComboBox* box : {&m_attending, &m_referring, &m_operator, &m_indication, &m_custom1, &m_custom2,
                             &m_custom3, &m_custom4})
        box->InitAutoComplete();

    // The queue's button is for service: Shift or Backspace held while the
    // dialog opens.
    ShowControl(kProcessQueue, GetAsyncKeyState(VK_SHIFT) < 0 || GetAsyncKeyState(static_cast<int>(VK_BACK)) < 0);

    if (!m_patientIndex) {
        m_patientIndex = CPatientLUT::getInstance();
        if (m_patientIndex) {
            m_patientIndex->Open(IndexStatement{L"Select * from Patient_Index", {}}, CPatientLUT::kAsyncOptions);
            while (m_patientIndex->IsProcessing())
                osUtils::sleep(10);
        }
    }

    m_pages.Build(m_applications, applicationVisibility());
    ApplyFieldSwitches();
    EnableControl(kReview, CanReview());
    InitTabs();

    const auto layout = PatientCreateLayout();
    CRect client;
    GetClientRect(&client);
    m_resizer.Init(GetSafeHwnd(), &client, layout.data(), static_cast<int>(layout.size()), 0);
    const CRect area = utilsOrvena::CalculateDialogRect();
    SetWindowPos(nullptr, area.left - 1, area.top - 1, area.Width() + 2, area.Height() + 2, SWP_NOZORDER);

    const std::shared_ptr<IWorklistProvider> worklist = GetWorklistProvider();
    if (worklist)
        rememberedWorklistType() = worklist->GetType();
    ShowControl(kShowCompleted, worklist && worklist->GetName() == L"Zentroa");
    CheckDlgButton(kShowCompleted, patientSetting(L"ShowScheduledOnly", 1) ? 1 : 0);

    CDicomWorklist* dicomWorklist = CDicomWorklist::GetWorklistMgr();
    if (dicomWorklist)
        dicomWorklist->SetOwner(GetSafeHwnd());
    ShowControl(kUpdateWorklist, dicomWorklist != nullptr);

    std::wstring application = m_examType;
    if (application.empty() && m_modevariables)
        if (const wchar_t* name = CApplication(static_cast<clinicalApps>(m_modevariables->GetAppID())).getName())
            application = name;
    const int found = FindExact(m_applications, TranslateStr(CString(application.c_str())).str());
    SelectApplication(found < 0 ? 0 : found);

    if (patientSetting(L"AlwaysCapslock", 0))
        for (UINT id : {kPatientId, kLastName, kFirstName, kMiddleName})
            if (CWnd* field = GetDlgItem(id))
                field->ModifyStyle(0, ES_UPPERCASE);
    Init(false);
    if (patientSetting(L"PreclinicalLayout", 0))
        ApplyPreclinicalLayout();
    return false;
}

bool CPatientCreateDlg::IsActiveExam() const
{
    if (!holdsElement(m_patient))
        return false;
    const CEntity patient = Patient::GetCurrentPatient();
    const CEntity study = Patient::GetCurrentStudy();
    return holdsElement(patient) && patient.GetValueString(L"ID", L"") == m_patient.GetValueString(L"ID", L"") &&
           holdsElement(study) && study.GetValueString(L"ID", L"") == m_study.GetValueString(L"ID", L"");
}

void CPatientCreateDlg::LoadActiveStudy()
{
    const std::wstring path = CreatePatientPath(m_patient.GetValueString(L"MasterID", L""), false) + L"/" +
                              StudyID(COleDateTime::GetCurrentTime(), L"Generic") + L"/study.xml";
    const std::wstring checked = kvzLogger::checkPath(__FILE__, __func__, __LINE__, path.c_str());
    m_study = CEntity(checked.c_str(), L"study", 0);
}

void CPatientCreateDlg::Init(bool refresh)
{
    m_endExam = false;
    m_activeExam = IsActiveExam();
    if (!refresh && m_activeExam && !m_pidText.empty()) {
        if (AskPatientQuestion("patient.createpatientdlg.endexam", MB_YESNO) == IDYES)
            m_endExam = true;
        EndDialog(IDCANCEL);
        return;
    }
    if (m_activeExam) {
        if (!holdsElement(m_study))
            LoadActiveStudy();
        EnableControl(kEndExam, true);
        EnableControl(kSearchWorklist, IsWorklistEnabled());
        LoadFields(m_patient, m_study);
    } else {
        EnableControl(kSearchWorklist, IsWorklistEnabled());
        EnableControl(kEndExam, false);
        if (refresh) {
            if (!holdsElement(m_patient))
                m_patient = CEntity(L"patient");
            if (!holdsElement(m_study))
                m_study = CEntity(L"study");
        } else {
            LoadFields(m_patient, m_study);
        }
    }
    if (!refresh)
        OnSelectTab();
    m_list.OnDataChanged(-1);
    m_patientIdEdit.SetFocus();
    OnValueError(0);
    if (!refresh && m_patientsTabShown && !m_activeExam && !m_pidText.empty()) {
        if (m_searchTimer)
            KillTimer(m_searchTimer);
        m_searchTimer = SetTimer(kSearchTimerId, kSearchDelayMilliseconds);
    }
}

void CPatientCreateDlg::ApplySearchText()
{
    while (IDataProvider* provider = m_list.GetProvider()) {
        if (!provider->IsProcessing())
            break;
        osUtils::sleep(10);
    }
    const int length = static_cast<int>(m_pidText.size());
    m_patientIdEdit.SetWindowText(m_pidText);
    m_patientIdEdit.SendMessage(EM_SETSEL, static_cast<WPARAM>(length), length);
    m_patientIdEdit.SendMessage(EM_SCROLLCARET);
}

void CPatientCreateDlg::OnOK()
{
    const std::wstring patientId = ControlText(kPatientId);
    const CString requiredTitle = GetStr("patient.inputrequired.title");
    const CString requiredText = GetStr("patient.inputrequired.text");
    for (int id : m_requiredControls)
        if (CheckRequired(static_cast<UINT>(id), requiredTitle, requiredText, false))
            return;
    m_patient.SetValue(L"MasterID", CEntityValue(patientId));
    std::wstring folder;
    if (Patient::IsDuplicatePatient(m_patient, folder) &&
        AskPatientQuestion("patient.createpatientdlg.duplicatepatienterror", MB_YESNO) != IDYES)
        return;
    UpdateData(true);
    LeaveApplication(m_pages.GetCurrent(), -1);
    if (patientSetting(L"DefaultToLastSelectedSex", 0))
        sysutil::WriteProfileInt(kPatientSection, L"LastSelectedSexIndex", m_sexIndex);
    if (patientSetting(L"DefaultToLastSelectedOperatorId", 1)) {
        const int selected = m_operator.GetCurSel();
        sysutil::WriteProfileStringW(kPatientSection, L"LastSelectedOperatorId",
                                     selected >= 0 ? m_operator.GetLBText(selected).c_str() : L"");
    }
    SaveExamInfoLists();
    WriteFields();
    m_study.SetValue(L"status", CEntityValue(m_status.str()));
    switch (Patient::CreatePatientStudy(m_patient, m_study)) {
    case 0:
        CCustomDialog::OnOK();
        return;
    case 2:
        CheckRequired(kOperator, requiredTitle, GetStr("patient.createpatientdlg.operatormissing"), true);
        return;
    default:
        SelectApplication(m_pages.GetCurrent());
        platform::gui::MessageBox(GetSafeHwnd(), GetStr("patient.createpatientdlg.patientcreateerror").str(),
                                  utilsOrvena::GetProductName().str(), MB_OK | MB_ICONERROR);
        return;
    }
}

bool CPatientCreateDlg::ConfirmEndExam()
{
    if (!m_activeExam)
        return true;
    if (AskPatientQuestion("patient.createpatientdlg.endexam", MB_YESNO) != IDYES)
        return false;
    m_activeExam = false;
    OnEndExam();
    return true;
}

void CPatientCreateDlg::OnEndExam()
{
    EndPatientStudy();
    if (Patient::IsPatientValid())
        return;
    m_patient = CEntity();
    m_study = CEntity();
    Init(true);
    OnClear();
}

void CPatientCreateDlg::StartNewStudy()
{
    EndPatientStudy();
    m_study = CEntity();
    Init(true);
}

void CPatientCreateDlg::OnClear()
{
    if (!ConfirmEndExam())
        return;
    const int remembered = m_pages.GetCurrent();
    m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // Records that hold nothing at all: a patient element of its own would
    // lock the patient ID field as for a stored patient.
    LoadFields(CEntity(), CEntity());
    LeaveApplication(m_pages.GetCurrent(), remembered);
    SelectApplication(remembered);
    UpdateData(true);
    m_sexIndex = DefaultSexIndex();
    UpdateData(false);
    if (patientSetting(L"DefaultToLastSelectedOperatorId", 1)) {
        const std::wstring last = sysutil::GetProfileStringW(kPatientSection, L"LastSelectedOperatorId", L"");
        const int entry = FindExact(m_operator, last);
        m_operator.SetCurSel(entry < 0 ? 0 : entry);
    }
    UpdateSearch();
}

void CPatientCreateDlg::OnSelectApplication()
{
    const int index = m_applications.GetCurSel();
    const int current = m_pages.GetCurrent();
    if (index < 0 || index == current)
        return;
    if (!m_activeExam) {
        LeaveApplication(current, index);
        SelectApplication(index);
        return;
    }
    if (AskPatientQuestion("patient.createpatientdlg.endexam", MB_YESNO) != IDYES) {
        m_applications.SetCurSel(current);
        return;
    }
    m_activeExam = false;
    LeaveApplication(current, index);
    SelectApplication(index);
    StartNewStudy();
}

void CPatientCreateDlg::SelectApplication(int index)
{
    m_pages.SelectApplication(*this, m_applications, index, m_patient, m_study);
}

void CPatientCreateDlg::LeaveApplication(int index, int next)
{
    m_pages.LeaveApplication(m_applications, index, next, m_patient, m_study);
}

bool CPatientCreateDlg::CanReview()
{
    if (!GetReviewCallback())
        return false;
    if (patientSetting(L"ReviewAlwaysActive", 0))
        return true;
    const std::wstring masterId = m_patient.GetValueString(L"MasterID", L"");
    if (masterId.empty())
        return false;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(platform::toPath(CreatePatientPath(masterId, false)), error))
        if (entry.is_directory(error))
            return true;
    return false;
}

LRESULT CPatientCreateDlg::OnExternalCommand(LPARAM command)
{
    switch (command) {
    case 0:
        if (GetDlgItem(IDOK)->IsWindowEnabled())
            OnOK();
        else
            refusal("balloon.missingpatientdata.msg", BalloonMessageService::eInformation);
        break;
    case 1:
        if (GetDlgItem(kEndExam)->IsWindowEnabled())
            OnEndExam();
        else
            refusal("balloon.noactiveexam.msg", BalloonMessageService::eInformation);
        break;
    case 2: OnCancel(); break;
    case 4:
        if (GetDlgItem(kReview)->IsWindowEnabled())
            OnReview();
        break;
    case 5:
        if (CDicomWorklist::GetWorklistMgr())
            OnUpdateWorklist();
        else if (GetDlgItem(kSearchWorklist)->IsWindowEnabled())
            OnShowCompleted();
        else
            refusal("balloon.worklistdisabled.msg", BalloonMessageService::eInformation);
        break;
    case 6:
        if (const int count = m_tabs.GetItemCount(); count > 0) {
            m_tabs.SetCurSel((m_tabs.GetCurSel() + 1) % count);
            OnSelectTab();
        }
        break;
    case 7:
        if (GetDlgItem(kDelete)->IsWindowEnabled())
            OnDelete();
        break;
    case 3:
        if (GetDlgItem(kClear)->IsWindowEnabled())
            OnClear();
        else
            refusal("balloon.cannotclearpatient.msg", BalloonMessageService::eWarning);
        break;
    default: break;
    }
    return 0;
}

BOOL CPatientCreateDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(static_cast<LPARAM>(wParam));
    const UINT code = HIWORD(static_cast<LPARAM>(wParam));
    if (id == kSymbol || id == kInsert)
        NoteInsertionTarget();
    switch (id) {
    case kApplication:
        if (code == CBN_SELCHANGE)
            OnSelectApplication();
        return true;
    case kPatientId:
        if (code == EN_CHANGE)
            OnPatientIdChange();
        return true;
    case kLastName:
    case kFirstName:
    case kMiddleName:
        if (code == EN_CHANGE)
            UpdateSearch();
        return true;
    case kAccession:
        if (code == EN_CHANGE && !m_loading)
            UpdateSearch();
        return true;
    case kSex:
        if (code == CBN_SELCHANGE)
            UpdateSearch();
        return true;
    case kOperator:
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
            m_operatorSelecting = code == CBN_SELCHANGE;
            UpdateSearch();
            m_operatorSelecting = false;
        }
        return true;
    case kDob:
        if (code == EN_CHANGE)
            OnDobChange();
        return true;
    case kYears:
    case kMonths:
        if (code == EN_CHANGE)
            OnAgeChange();
        return true;
    case kEndExam:
        if (code == BN_CLICKED)
            OnEndExam();
        return true;
    case kClear:
        if (code == BN_CLICKED)
            OnClear();
        return true;
    case kInsert:
        if (code == BN_CLICKED)
            OnInsertSymbol();
        return true;
    default: break;
    }
    if (code != BN_CLICKED)
        return CCustomDialog::OnCommand(wParam, lParam);
    switch (id) {
    case kDelete: OnDelete(); return true;
    case kReview: OnReview(); return true;
    case kImportExport: OnImportExport(); return true;
    case kUpdateWorklist: OnUpdateWorklist(); return true;
    case kSearchWorklist: OnSearchWorklist(); return true;
    case kShowCompleted: OnShowCompleted(); return true;
    case kProcessQueue: OnProcessQueue(); return true;
    default: return CCustomDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CPatientCreateDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PATIENT_VALUEERROR: return OnValueError(lParam);
    case WM_PATIENT_DLG_COMMAND: return OnExternalCommand(lParam);
    case WM_DICOM_WORKLIST_EVENT: return OnWorklistEvent(wParam, lParam);
    case SearchAfterFetch::kSearchAgain:
        if (m_searchAfterFetch.Due())
            UpdateSearch();
        return 0;
    case WM_TIMER:
        if (wParam == kSearchTimerId) {
            KillTimer(m_searchTimer);
            m_searchTimer = 0;
            ApplySearchText();
            return 0;
        }
        break;
    default: break;
    }
    return CCustomDialog::WindowProc(message, wParam, lParam);
}

void CPatientCreateDlg::OnDestroy()
{
    SaveSymbolIndex();
    CCustomDialog::OnDestroy();
    m_searchAfterFetch.Watch({}, nullptr);
    m_list.SetProvider({});
    if (CDicomWorklist* worklist = CDicomWorklist::GetWorklistMgr())
        worklist->SetOwner(nullptr);
    m_patientIndex.reset();
    SetPatientDlgHwnd(nullptr);
    sysutil::WriteProfileInt(kPatientSection, L"LastListTab", m_tabs.GetCurSel());
}

void CPatientCreateDlg::EnableControl(UINT id, bool enable)
{
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
        control->EnableWindow(enable);
}

void CPatientCreateDlg::ShowControl(UINT id, bool show)
{
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

int CPatientCreateDlg::FindExact(const CComboBox& box, const std::wstring& text)
{
    for (int i = 0; i < box.GetCount(); ++i)
        if (box.GetLBText(i) == text)
            return i;
    return -1;
}

std::wstring CPatientCreateDlg::ControlText(UINT id)
{
    CWnd* control = GetDlgItem(static_cast<int>(id));
    return control ? control->GetWindowText() : std::wstring();
}

bool CPatientCreateDlg::ControlUsable(UINT id)
{
    CWnd* control = GetDlgItem(static_cast<int>(id));
    return control && control->IsWindowEnabled() && control->IsWindowVisible();
}
