#include "Patient/CPatientCreateDlg.h"

#include "Patient/ObstetricFields.h"
#include "Patient/Patient.h"
#include "Patient/PatientObstetrics.h"
#include "Presets/CApplication.h"
#include "Presets/CModeVariableCollection.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/WideFormat.h"
#include "sysutil/sysutil.h"

#include <cwctype>
#include <string>

namespace {


// The number at the start of a text; 0 without one.
int leadingNumber(const std::wstring& text)
{
    int value = 0;
    for (wchar_t c : text) {
        if (!std::iswdigit(static_cast<wint_t>(c)))
            break;
        if (value < 100000)
            value = value * 10 + (c - L'0');
    }
    return value;
}

std::wstring withoutOperators(std::wstring text)
{
    for (const auto& [from, to] : {std::pair<std::wstring, std::wstring>{L" > ", L"gt"}, {L" < ", L"lt"}})
        for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

const wchar_t* sexCode(int index)
{
    switch (index) {
    case 0: return L"F";
    case 1: return L"M";
    case 2: return L"O";
    default: return L"";
    }
}

int sexIndex(const std::wstring& code)
{
    if (code == L"F")
        return 0;
    if (code == L"M")
        return 1;
    if (code == L"O")
        return 2;
    return CPatientCreateDlg::kUnknownSex;
}

// SetValue keeps a value it is given no text for; a field the operator
// emptied empties the record's value.
void writeText(CEntity& record, const wchar_t* name, const std::wstring& text)
{
    if (!text.empty()) {
        record.SetValue(name, CEntityValue(text));
        return;
    }
    if (CEntity child = record.Query(name); child.IsValid())
        child.SetText(L"");
}

using D = CPatientCreateDlg;

struct RecordText {
    UINT id;
    const wchar_t* name;
};

// The fields that hold a record's value as their text, besides the ID.
constexpr RecordText kPatientTexts[] = {
    {D::kLastName, L"LastName"},
    {D::kFirstName, L"FirstName"},
    {D::kMiddleName, L"MiddleName"},
    {D::kInsurance, L"InsuranceNumber"},
};
constexpr RecordText kStudyTexts[] = {
    {D::kIndication, L"indication"}, {D::kCustom1, L"custom1"}, {D::kCustom2, L"custom2"},
    {D::kCustom3, L"custom3"},       {D::kCustom4, L"custom4"}, {D::kAccession, L"AccessionID"},
};

} // namespace

bool CPatientCreateDlg::HasIdentity()
{
    return !ControlText(kPatientId).empty() || !ControlText(kLastName).empty() || !ControlText(kFirstName).empty();
}

int CPatientCreateDlg::DefaultSexIndex()
{
    const std::wstring unknown = GetStr("patient.createpatientdlg.unknownsex").str();
    int fallback = -1;
    for (int i = 0; i < m_sex.GetCount(); ++i)
        if (m_sex.GetLBText(i).compare(0, unknown.size(), unknown) == 0) {
            fallback = i;
            break;
        }
    return sysutil::GetProfileIntW(Patient::kSettingsSection, L"LastSelectedSexIndex", fallback);
}

void CPatientCreateDlg::SetAgeFields(int years, int months)
{
    if (years != 0)
        GetDlgItem(kYears)->SetWindowText(std::to_wstring(years));
    if (years < 2 && months != 0)
        GetDlgItem(kMonths)->SetWindowText(std::to_wstring(months));
}

void CPatientCreateDlg::ShowAge(const COleDateTime& dob)
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    if (!(now > dob))
        return;
    SetAgeFields(utilsOrvena::GetYearSpan(dob, now), utilsOrvena::GetMonthSpan(dob, now));
}

void CPatientCreateDlg::SelectOperator(const std::wstring& value)
{
    const int entry = FindExact(m_operator, value);
    if (entry >= 0)
        m_operator.SetCurSel(entry);
}

void CPatientCreateDlg::LoadFields(const CEntity& patient, const CEntity& study)
{
    const bool wasLoading = std::exchange(m_loading, true);
    const CEntity previousStudy = m_study;
    m_patientIdEdit.SetWindowText(patient.GetValueString(L"MasterID", L""));
    for (const RecordText& field : kPatientTexts)
        GetDlgItem(field.id)->SetWindowText(patient.GetValueString(field.name, L""));

    const COleDateTime dob = patient.GetValueDateTime(L"DOB");
    if (dob.GetStatus() == COleDateTime::valid)
        m_dob.SetDate(dob);
    else {
        m_dob.SetWindowText(L"");
        m_dob.ShowTemplate();
    }

    GetDlgItem(kYears)->SetWindowText(L"");
    GetDlgItem(kMonths)->SetWindowText(L"");
    if (m_dob.IsValid()) {
        ShowAge(m_dob.GetOleDate());
    } else if (const std::wstring age = study.GetValueString(L"Age", L""); !age.empty()) {
        const int number = leadingNumber(age);
        const wchar_t unit = age.back();
        SetAgeFields(unit == L'Y' ? number : 0, unit == L'M' ? number : 0);
    }

    m_sexIndex = patient.IsValid() ? sexIndex(patient.GetValueString(L"Sex", L"")) : DefaultSexIndex();

    m_attending.SetWindowText(study.GetValueString(L"diagnosing_physician", L""));
    m_referring.SetWindowText(study.GetValueString(L"referring_physician", L""));
    m_operator.SetWindowText(study.GetValueString(L"operator_id", L""));

    const std::wstring heldOperator = previousStudy.GetValueString(L"operator_id", L"");
    if (heldOperator.empty() && sysutil::GetProfileIntW(Patient::kSettingsSection, L"DefaultToLastSelectedOperatorId", 1))
        SelectOperator(sysutil::GetProfileStringW(Patient::kSettingsSection, L"LastSelectedOperatorId", L""));
    else
        SelectOperator(heldOperator);

    for (const RecordText& field : kStudyTexts)
        GetDlgItem(field.id)->SetWindowText(study.GetValueString(field.name, L""));

    const CEntity accession = study.IsValid() ? study.Query(L"AccessionID") : CEntity();
    const bool fixedAccession = accession.IsValid() && accession.GetAttributeInt(L"fixed", 0) != 0;
    m_accession.EnableWindow(!(patient.IsValid() && fixedAccession));

    m_status = CString(previousStudy.GetValueString(L"status", L"Unreviewed").c_str());

    CApplication application(CString(study.GetValueString(L"selected_application", L"-1").c_str()));
    if (!application.isAvailable() && m_modevariables)
        application = CApplication(static_cast<clinicalApps>(m_modevariables->GetAppID()));
    const wchar_t* name = application.getName();
    int index = name ? FindExact(m_applications, name) : -1;
    if (index < 0)
        index = m_pages.GetCurrent();
    LeaveApplication(m_pages.GetCurrent(), index);

    m_patientIdEdit.EnableWindow(!patient.IsValid() || patient.GetAttributeInt(L"can_edit_pid", 0) != 0);
    EnableControl(IDOK, HasIdentity());

    m_patient = patient.IsValid() ? patient : CEntity(L"patient");
    m_study = study.IsValid() ? study : CEntity(L"study");
    CarryForwardOBData(m_patient, m_study);

    if (index != -1)
        SelectApplication(index);
    UpdateData(false);
    EnableControl(kReview, CanReview());
    m_patientIdEdit.SetFocus();
    m_loading = wasLoading;
}

void CPatientCreateDlg::WriteFields()
{
    for (const RecordText& field : kPatientTexts)
        writeText(m_patient, field.name, ControlText(field.id));
    if (m_dob.IsValid())
        m_patient.SetValueDateTime(L"DOB", m_dob.GetOleDate(), 1, 0, 1);

    const int years = leadingNumber(ControlText(kYears));
    const int months = leadingNumber(ControlText(kMonths));
    m_study.SetValue(L"Age_Days", years * 12 + months);
    if (years != 0)
        m_study.SetValue(L"Age", CEntityValue(platform::wformat(L"%03dY", years)));
    else if (months != 0)
        m_study.SetValue(L"Age", CEntityValue(platform::wformat(L"%03dM", months)));
    else
        m_study.Delete(L"Age");

    writeText(m_patient, L"Sex", sexCode(m_sexIndex));
    const std::wstring operatorText = m_operator.GetWindowText();
    writeText(m_study, L"diagnosing_physician", m_attending.GetWindowText());
    writeText(m_study, L"referring_physician", m_referring.GetWindowText());
    writeText(m_study, L"operator_id", operatorText);
    writeText(m_study, L"Sonographer", operatorText);
    const int selected = m_applications.GetCurSel();
    const std::wstring application =
        withoutOperators(selected >= 0 ? m_applications.GetLBText(selected) : m_applications.GetWindowText());
    for (const wchar_t* name : {L"exam_type", L"Description", L"selected_application"})
        writeText(m_study, name, application);
    for (const RecordText& field : kStudyTexts)
        writeText(m_study, field.name, ControlText(field.id));
}

bool CPatientCreateDlg::CheckRequired(UINT id, const CString& title, const CString& text, bool force)
{
    if (!ControlUsable(id))
        return false;
    CWnd* control = GetDlgItem(static_cast<int>(id));
    const bool invalidDate = id == kDob && !m_dob.IsValid();
    if (!control->GetWindowText().empty() && !force && !invalidDate)
        return false;
    SetToolTip(text.str().c_str(), title.str().c_str(), control, eIconWarning, kBalloonMilliseconds);
    return true;
}

LRESULT CPatientCreateDlg::OnValueError(LPARAM invalid)
{
    EnableControl(kApplication, invalid == 0);
    EnableControl(IDOK, HasIdentity() && invalid == 0);
    EnableControl(kReview, invalid == 0 && CanReview());
    return 0;
}

void CPatientCreateDlg::OnDobChange()
{
    if (m_loading)
        return;
    const bool typing = !m_dob.GetWindowText().empty() && !m_dob.IsValid() && !m_dob.IsFormatVisible();
    // A modal dialog's owner is its parent.
    if (GetParent() || GetOwner())
        SendMessage(WM_PATIENT_VALUEERROR, 0, typing ? 1 : 0);
    CancelToolTip();
    {
        const bool wasLoading = std::exchange(m_loading, true);
        GetDlgItem(kYears)->SetWindowText(L"");
        GetDlgItem(kMonths)->SetWindowText(L"");
        m_loading = wasLoading;
    }
    if (m_dob.IsValid()) {
        const COleDateTime dob = m_dob.GetOleDate();
        if (dob > COleDateTime::GetCurrentTime()) {
            SetToolTip(GetStr("patient.createpatientdlg.doberror").str().c_str(),
                       GetStr("patient.createpatientdlg.dateerror").str().c_str(), &m_dob, eIconWarning,
                       kBalloonMilliseconds);
        } else {
            const bool wasLoading = std::exchange(m_loading, true);
            ShowAge(dob);
            m_loading = wasLoading;
        }
    } else if (!m_dob.GetWindowText().empty() && !m_dob.IsFormatVisible()) {
        return;
    }
    UpdateSearch();
}

void CPatientCreateDlg::OnAgeChange()
{
    if (m_loading)
        return;
    UpdateData(true);
    const int years = leadingNumber(ControlText(kYears));
    const int months = leadingNumber(ControlText(kMonths));
    const CString title = GetStr("patient.createpatientdlg.ageerror");
    if (months > 12)
        SetToolTip(GetStr("patient.createpatientdlg.monthserror").str().c_str(), title.str().c_str(),
                   GetDlgItem(kMonths), eIconWarning, kBalloonMilliseconds);
    else if (years > 150)
        SetToolTip(GetStr("patient.createpatientdlg.ageovererror").str().c_str(), title.str().c_str(),
                   GetDlgItem(kYears), eIconWarning, kBalloonMilliseconds);
}

void CPatientCreateDlg::OnPatientIdChange()
{
    if (m_loading)
        return;
    if (ConfirmEndExam()) {
        UpdateSearch();
        return;
    }
    const bool wasLoading = std::exchange(m_loading, true);
    m_patientIdEdit.SendMessage(EM_UNDO);
    m_loading = wasLoading;
}

void CPatientCreateDlg::ApplyFieldSwitches()
{
    const struct {
        const wchar_t* name;
        int fallback;
        bool show;
        std::initializer_list<UINT> ids;
    } switches[] = {
        {L"Enable_Last Name", 1, false, {kLastName, kLastNameLabel}},
        {L"Enable_First Name", 1, false, {kFirstName, kFirstNameLabel}},
        {L"Enable_Middle Name", 1, false, {kMiddleName, kMiddleNameLabel}},
        {L"Enable_DOB", 1, false, {kDob, kDobLabel}},
        {L"Enable_Age", 1, true, {kYears, kAgeLabel, kYearsLabel, kMonths, kMonthsLabel}},
        {L"Enable_Sex", 1, false, {kSex, kSexLabel}},
        {L"Enable_Accession #", 1, true, {kAccession, kAccessionLabel}},
        {L"Enable_Insurance #", 0, true, {kInsurance, kInsuranceLabel}},
        {L"Enable_Attending Physician", 1, false, {kAttending, kAttendingLabel}},
        {L"Enable_Referring Physician", 1, false, {kReferring, kReferringLabel}},
        {L"Enable_Operator ID", 1, false, {kOperator, kOperatorLabel}},
        {L"Enable_Clinical Indication", 1, false, {kIndication, kIndicationLabel}},
        {L"Enable_Custom 1", 0, true, {kCustom1, kCustom1Label}},
        {L"Enable_Custom 2", 0, true, {kCustom2, kCustom2Label}},
        {L"Enable_Custom 3", 0, true, {kCustom3, kCustom3Label}},
        {L"Enable_Custom 4", 0, true, {kCustom4, kCustom4Label}},
    };
    for (const auto& entry : switches) {
        const bool on = sysutil::GetProfileIntW(Patient::kSettingsSection, entry.name, entry.fallback) != 0;
        for (UINT id : entry.ids)
            entry.show ? ShowControl(id, on) : EnableControl(id, on);
    }
    const UINT customLabels[] = {kCustom1Label, kCustom2Label, kCustom3Label, kCustom4Label};
    for (int i = 0; i < 4; ++i) {
        const std::wstring fallback = L"Custom " + std::to_wstring(i + 1);
        GetDlgItem(customLabels[i])
            ->SetWindowText(sysutil::GetProfileStringW(Patient::kSettingsSection, (L"Title_" + fallback).c_str(), fallback.c_str()));
    }
}

void CPatientCreateDlg::ApplyPreclinicalLayout()
{
    const struct {
        UINT id;
        const char* key;
    } labels[] = {{kPatientGroup, "patient.patientinfo.preclinical.animalinfo"},
                  {kPatientIdLabel, "patient.patientinfo.preclinical.id"},
                  {kLastNameLabel, "patient.patientinfo.preclinical.strain"},
                  {kAttendingLabel, "patient.patientinfo.preclinical.investigator"}};
    for (const auto& label : labels)
        GetDlgItem(label.id)->SetWindowText(GetStr(label.key).str());
    for (UINT id : {kFirstNameLabel, kFirstName, kMiddleNameLabel, kMiddleName, kDobLabel, kDob, kAgeLabel, kYears,
                    kMonths, kMonthsLabel, kYearsLabel, kAccessionLabel, kAccession, kInsuranceLabel, kInsurance,
                    kReferringLabel, kReferring, kOperatorLabel, kOperator, kIndicationLabel, kIndication, kCustom1,
                    kCustom2, kCustom3, kCustom4})
        ShowControl(id, false);
}
