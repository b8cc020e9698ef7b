/*
 * Edits the cycle start, expected ovulation and pregnancy counts held in the study's ob_info. The
 * start date is shown as the kind chosen in the combo box, but m_lmp keeps the equivalent LMP,
 * from which the ovulation is worked out and the date is shown again when the kind changes. Edits
 * go through OnCommand, which recomputes first and then validates. Save works from the controls
 * and not from m_lmp.
 */
#include "Patient/CGYNPage.h"

#include "Patient/ObstetricFields.h"
#include "Patient/Patient.h"
#include "Patient/PatientModule.h"
#include "commonui/LocalizedText.h"
#include "foundation/CEntity.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DialogTemplate.h"

#include <cwchar>
#include <mutex>

namespace {

// Runs parallel to kGynCountNames and m_counts, so the three must keep the same order. Index 0 has
// to stay the cycle length, because recomputeOvulation reads m_counts[0].
constexpr int kGynCountIds[4] = {CGYNPage::kCycleId, CGYNPage::kGravidaId, CGYNPage::kParaId, CGYNPage::kAbortaId};
constexpr const wchar_t* kGynCountNames[4] = {L"day_of_cycles", L"gravida", L"para", L"aborta"};

void registerGynPageTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using P = CGYNPage;
        constexpr DWORD kField = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
        DialogTemplate dialog;
        dialog.cx = 326;
        dialog.cy = 62;
        dialog.fontName = L"Arial";
        dialog.pointSize = 8;
        dialog.style = WS_CHILD | WS_VISIBLE;
        // The combo box height of 60 includes its dropped list; the closed box is lower. ES_NUMBER
        // keeps letters and signs from being typed into the counts.
        dialog.items = {
            {L"Static", L"GA Calc", 0, 4, 6, 40, 10, WS_VISIBLE | SS_RIGHT},
            {L"ComboBox", L"", P::kStartKindId, 48, 4, 80, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
            {L"Edit", L"", P::kStartDateId, 132, 4, 60, 12, kField},
            {L"Static", L"Exp. Ovul.", P::kOvulationLabelId, 196, 6, 50, 10, WS_VISIBLE},
            {L"Edit", L"", P::kOvulationId, 250, 4, 60, 12, kField},
            {L"Static", L"Day of Cycles", 0, 4, 24, 60, 10, WS_VISIBLE},
            {L"Edit", L"", P::kCycleId, 66, 22, 20, 12, kField | ES_NUMBER},
            {L"Static", L"Gravida", 0, 92, 24, 34, 10, WS_VISIBLE},
            {L"Edit", L"", P::kGravidaId, 128, 22, 20, 12, kField | ES_NUMBER},
            {L"Static", L"Para", 0, 154, 24, 24, 10, WS_VISIBLE},
            {L"Edit", L"", P::kParaId, 180, 22, 20, 12, kField | ES_NUMBER},
            {L"Static", L"Aborta", 0, 206, 24, 30, 10, WS_VISIBLE},
            {L"Edit", L"", P::kAbortaId, 238, 22, 20, 12, kField | ES_NUMBER},
        };
        platform::gui::registerDialogTemplate(PatientModule(), CGYNPage::kTemplateId, std::move(dialog));
    });
}

} // namespace

CGYNPage::CGYNPage(CWnd* parent) : IApplicationPage(kTemplateId, parent)
{
    registerGynPageTemplate();
}

void CGYNPage::DoDataExchange(CDataExchange* exchange)
{
    IApplicationPage::DoDataExchange(exchange);
    DDX_Control(exchange, kStartKindId, m_startKind);
    DDX_Control(exchange, kStartDateId, m_startDate);
    DDX_Control(exchange, kOvulationId, m_ovulation);
    for (int i = 0; i < 4; ++i)
        DDX_Control(exchange, kGynCountIds[i], m_counts[i]);
}

BOOL CGYNPage::OnInitDialog()
{
    IApplicationPage::OnInitDialog();
    ObstetricFields::FillStartKinds(m_startKind);
    ObstetricFields::PrepareDates(m_startDate, m_ovulation);
    for (CEdit& count : m_counts)
        ObstetricFields::LimitField(&count, 2);
    return true;
}

void CGYNPage::recomputeOvulation()
{
    // Reset first, so an empty or incomplete start date leaves the zero date here, which
    // reshowStartDate recognises by its year.
    m_lmp = COleDateTime();
    if (m_startDate.GetWindowText().empty() || !m_startDate.IsValid())
        return;
    Patient::StartDateToLMP(m_startDate.GetOleDate(), ObstetricFields::SelectedStartKind(m_startKind), m_lmp);
    const std::wstring cycle = m_counts[0].GetWindowText();
    // An LMP that is not in the past, or a missing cycle length, leaves the ovulation field as it
    // is.
    if (!(m_lmp < COleDateTime::GetCurrentTime()) || cycle.empty())
        return;
    const long days = std::wcstol(cycle.c_str(), nullptr, 10);
    // The division is between integers, so half days are dropped: a cycle of 29 days gives LMP +
    // 14, and 37 gives LMP + 18. Lengths outside 21 to 37 do not touch the ovulation, which also
    // covers the first digit while a two-digit length is being typed.
    if (days >= 21 && days <= 37)
        m_ovulation.SetDate(m_lmp + static_cast<double>(days / 2));
}

void CGYNPage::reshowStartDate()
{
    // The zero date falls in 1899, so the year test keeps an unset LMP from being shown as a real
    // date.
    if (m_lmp.GetStatus() == COleDateTime::valid && m_lmp.GetYear() > 1900)
        ObstetricFields::ShowStartDate(m_startDate, m_lmp, ObstetricFields::SelectedStartKind(m_startKind));
}

// Only an unfinished date makes the page invalid. A start date in the future produces a warning at
// its field, yet the result stays true and the parent is sent 0.
bool CGYNPage::validate()
{
    const std::wstring title = GetStr("patient.apppage.gyn.questionabledate").str();
    std::wstring message;
    CWnd* at = nullptr;
    const bool invalid = ObstetricFields::IsUnfinished(m_ovulation) || ObstetricFields::IsUnfinished(m_startDate);
    if (m_startDate.IsValid() && m_startDate.GetOleDate() > COleDateTime::GetCurrentTime()) {
        message = GetStr("patient.apppage.gyn.futurelmp").str();
        at = &m_startDate;
    }
    // Sent on each call, with 1 for an unfinished date and 0 otherwise, so the parent also learns
    // when an earlier error has been corrected.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_PATIENT_VALUEERROR, 0, invalid ? 1 : 0);
    ShowWarning(message, title, at ? at : this);
    return !invalid;
}

BOOL CGYNPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // The cycle length is handled together with the start date because the ovulation depends on
    // both. The other three counts fall through to the base class.
    if (code == EN_CHANGE && (id == kStartDateId || id == kCycleId)) {
        recomputeOvulation();
        validate();
        return true;
    }
    if (code == EN_CHANGE && id == kOvulationId) {
        validate();
        return true;
    }
    if (code == CBN_SELCHANGE && id == kStartKindId) {
        // Choosing another kind keeps the LMP and changes only the date displayed for it.
        reshowStartDate();
        return true;
    }
    return IApplicationPage::OnCommand(wParam, lParam);
}

bool CGYNPage::Load(CEntity&, CEntity& study)
{
    const CEntity info = study.GetValueEntity(L"ob_info", false);
    m_lmp = info.GetValueDateTime(L"lmp");
    const OBStartDate kind = Patient::StringToStartType(info.GetValueString(L"start_date_type", L""));
    // The kind is selected before the date is shown, because the change handler reads the selected
    // kind when it turns the date back into an LMP.
    ObstetricFields::SelectStartKind(m_startKind, kind);
    ObstetricFields::ShowStartDate(m_startDate, m_lmp, kind);
    m_ovulation.SetDate(info.GetValueDateTime(L"exp_ovulation"));
    // The default of -1 marks a count that was not stored, which keeps it distinct from a stored
    // 0.
    for (int i = 0; i < 4; ++i)
        ObstetricFields::ShowCount(&m_counts[i], info.GetValueInt(kGynCountNames[i], -1));
    return true;
}

bool CGYNPage::Save(CEntity&, CEntity& study)
{
    CEntity info = study.GetValueEntity(L"ob_info", true);
    COleDateTime lmp = m_startDate.GetOleDate();
    if (m_startDate.IsValid()) {
        const OBStartDate kind = ObstetricFields::SelectedStartKind(m_startKind);
        info.SetValue(L"start_date_type", CEntityValue(Patient::StartTypeString(kind)));
        Patient::StartDateToLMP(m_startDate.GetOleDate(), kind, lmp);
        // Compared before the new LMP is written below, since afterwards the two would match. The
        // source of the dating is therefore set to LMP only when this page changes the date;
        // saving an unchanged one keeps the existing source.
        if (lmp != info.GetValueDateTime(L"lmp"))
            info.SetValue(L"ga_and_edd_derived_from", CEntityValue(L"LMP"));
    } else {
        // An unusable start date is written with invalid status, while the stored kind and dating
        // source stay as they were.
        lmp.SetStatus(COleDateTime::invalid);
    }
    info.SetValueDateTime(L"lmp", lmp, 1, 0, 1);
    COleDateTime ovulation = m_ovulation.GetOleDate();
    if (!m_ovulation.IsValid())
        ovulation.SetStatus(COleDateTime::invalid);
    info.SetValueDateTime(L"exp_ovulation", ovulation, 1, 0, 1);
    for (int i = 0; i < 4; ++i) {
        const std::wstring text = m_counts[i].GetWindowText();
        // An emptied count is skipped, so the value stored earlier remains in ob_info.
        if (!text.empty())
            info.SetValue(kGynCountNames[i], CEntityValue(static_cast<int>(std::wcstol(text.c_str(), nullptr, 10))));
    }
    return true;
}
