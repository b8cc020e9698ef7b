#include "Patient/COBPage.h"

#include "Patient/CFetalTrendDlg.h"
#include "Patient/ObstetricFields.h"
#include "Patient/Patient.h"
#include "Patient/PatientModule.h"
#include "commonui/LocalizedText.h"
#include "foundation/CValue.h"
#include "platform/WideFormat.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DialogTemplate.h"
#include "sysutil/sysutil.h"

#include <cwchar>
#include <mutex>

namespace {

constexpr int kObCountIds[4] = {COBPage::kGravidaId, COBPage::kParaId, COBPage::kAbortaId, COBPage::kFetusesId};
constexpr const wchar_t* kObCountNames[3] = {L"gravida", L"para", L"aborta"};
// A GA from this many days on, or a due date this many days ahead, is
// questionable.
constexpr int kLongestPregnancyDays = 322;

void registerObPageTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using P = COBPage;
        constexpr DWORD kField = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
        constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST;
        DialogTemplate dialog;
        dialog.cx = 425;
        dialog.cy = 62;
        dialog.fontName = L"Arial";
        dialog.pointSize = 8;
        dialog.style = WS_CHILD | WS_VISIBLE;
        dialog.items = {
            {L"Static", L"GA Calc", 0, 4, 6, 40, 10, WS_VISIBLE | SS_RIGHT},
            {L"ComboBox", L"", P::kStartKindId, 48, 4, 80, 60, kList},
            {L"Edit", L"", P::kStartDateId, 132, 4, 60, 12, kField},
            {L"Static", L"GA", P::kGALabelId, 196, 6, 40, 10, WS_VISIBLE},
            {L"Edit", L"", P::kGAId, 238, 4, 40, 12, kField},
            {L"Static", L"EDD", P::kEDDLabelId, 282, 6, 40, 10, WS_VISIBLE},
            {L"Edit", L"", P::kEDDId, 324, 4, 60, 12, kField},
            {L"Static", L"Gravida", 0, 4, 24, 34, 10, WS_VISIBLE},
            {L"Edit", L"", P::kGravidaId, 40, 22, 20, 12, kField | ES_NUMBER},
            {L"Static", L"Para", 0, 66, 24, 24, 10, WS_VISIBLE},
            {L"Edit", L"", P::kParaId, 92, 22, 20, 12, kField | ES_NUMBER},
            {L"Static", L"Aborta", 0, 118, 24, 30, 10, WS_VISIBLE},
            {L"Edit", L"", P::kAbortaId, 150, 22, 20, 12, kField | ES_NUMBER},
            {L"Static", L"Fetus #", P::kFetusLabelId, 176, 24, 30, 10, WS_VISIBLE},
            {L"Edit", L"", P::kFetusesId, 208, 22, 16, 12, kField | ES_NUMBER},
            {L"Static", L"BBT", P::kBBTLabelId, 232, 24, 20, 10, 0},
            {L"ComboBox", L"", P::kBBTUnitId, 254, 22, 60, 60, kList & ~WS_VISIBLE},
            {L"Edit", L"", P::kBBTId, 318, 22, 40, 12, kField & ~WS_VISIBLE},
            {L"Button", L"Previous Exam", P::kPreviousExamId, 4, 42, 70, 14, WS_VISIBLE | WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(PatientModule(), COBPage::kTemplateId, std::move(dialog));
    });
}

// Sets the loading guard for its lifetime.
class LoadingGuard {
public:
    explicit LoadingGuard(int& guard) : m_guard(guard) { ++m_guard; }
    ~LoadingGuard() { --m_guard; }
    LoadingGuard(const LoadingGuard&) = delete;
    LoadingGuard& operator=(const LoadingGuard&) = delete;

private:
    int& m_guard;
};

} // namespace

COBPage::COBPage(CWnd* parent) : IApplicationPage(kTemplateId, parent)
{
    registerObPageTemplate();
}

void COBPage::DoDataExchange(CDataExchange* exchange)
{
    IApplicationPage::DoDataExchange(exchange);
    DDX_Control(exchange, kStartKindId, m_startKind);
    DDX_Control(exchange, kStartDateId, m_startDate);
    DDX_Control(exchange, kGAId, m_ga);
    DDX_Control(exchange, kEDDId, m_edd);
    for (int i = 0; i < 4; ++i)
        DDX_Control(exchange, kObCountIds[i], m_counts[i]);
    DDX_Control(exchange, kBBTUnitId, m_bbtUnit);
    DDX_Control(exchange, kBBTId, m_bbt);
}

BOOL COBPage::OnInitDialog()
{
    IApplicationPage::OnInitDialog();
    {
        LoadingGuard guard(m_loading);
        ObstetricFields::FillStartKinds(m_startKind);
        m_ga.SetMask(CString(L"[0-9][0-9]w[0-6]d"));
        m_ga.SetPromptChar(L'*');
        ObstetricFields::PrepareDates(m_startDate, m_edd);
    }
    const bool bbt = sysutil::GetProfileIntW(Patient::kSettingsSection, L"Enable_BBT", 0) != 0;
    for (int id : {kBBTId, kBBTLabelId, kBBTUnitId})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(bbt && id != kBBTUnitId ? SW_SHOW : SW_HIDE);
    if (bbt) {
        m_bbtUnit.SetItemData(m_bbtUnit.AddString(GetStr("patient.apppage.ob.celsius").str().c_str()), 0);
        m_bbtUnit.SetItemData(m_bbtUnit.AddString(GetStr("patient.apppage.ob.fahrenheit").str().c_str()), 1);
        m_lastBBTUnit = sysutil::GetProfileIntW(Patient::kSettingsSection, L"BBTUnit", 0);
        m_bbtUnit.SetCurSel(m_lastBBTUnit);
        m_bbtUnit.ShowWindow(SW_SHOW);
    }
    for (int i = 0; i < 3; ++i)
        ObstetricFields::LimitField(&m_counts[i], 2);
    ObstetricFields::LimitField(&m_counts[3], 1);
    return true;
}

int COBPage::gaDays(int emptyPart) const
{
    const std::wstring weeks = m_ga.GetText(0, 2).str();
    const std::wstring days = m_ga.GetText(2).str();
    const int w = weeks.empty() ? emptyPart : static_cast<int>(std::wcstol(weeks.c_str(), nullptr, 10));
    const int d = days.empty() ? emptyPart : static_cast<int>(std::wcstol(days.c_str(), nullptr, 10));
    if (w == -1 || d == -1)
        return -1;
    return w * 7 + d;
}

void COBPage::showGA(int days, bool limitWeeks)
{
    const int weeks = days / 7;
    const std::wstring text = platform::wformat(L"%02d%d", weeks, days % 7);
    if (text != L"000" && (!limitWeeks || weeks < 99))
        m_ga.SetText(CString(text));
}

void COBPage::clearDate(CQrmDateEdit& field)
{
    field.SetWindowText(L"");
    field.ShowTemplate();
}

void COBPage::updateLabels()
{
    const char* ga = "patient.apppage.ob.ga";
    const char* edd = "patient.apppage.ob.edd";
    if (m_fromLMP) {
        ga = "patient.apppage.ob.galmp";
        edd = "patient.apppage.ob.eddlmp";
    } else if (m_fromGA) {
        edd = "patient.apppage.ob.eddga";
    } else if (m_fromEDD) {
        ga = "patient.apppage.ob.gaedd";
    }
    if (CWnd* label = GetDlgItem(kGALabelId))
        label->SetWindowText(GetStr(ga).str().c_str());
    if (CWnd* label = GetDlgItem(kEDDLabelId))
        label->SetWindowText(GetStr(edd).str().c_str());
}

bool COBPage::recomputeFromStart()
{
    if (m_loading || m_startDate.IsFormatVisible() || (!m_fromLMP && !m_startDate.IsValid()))
        return false;
    LoadingGuard guard(m_loading);
    clearDate(m_edd);
    m_ga.ClearText();
    validate();
    clearFlags();
    m_lmp = COleDateTime();
    if (m_startDate.IsValid()) {
        Patient::StartDateToLMP(m_startDate.GetOleDate(), ObstetricFields::SelectedStartKind(m_startKind), m_lmp);
        int ga = -1;
        COleDateTime edd;
        Patient::CalculateFromLMP(m_lmp, COleDateTime::GetCurrentTime(), ga, edd);
        m_edd.SetDate(edd);
        if (ga != -1)
            showGA(ga, true);
        m_fromLMP = true;
    }
    updateLabels();
    return validate();
}

void COBPage::recomputeFromEDD()
{
    if (m_loading || m_edd.IsFormatVisible() || (!m_fromEDD && !m_edd.IsValid()))
        return;
    LoadingGuard guard(m_loading);
    clearDate(m_startDate);
    m_ga.ClearText();
    validate();
    clearFlags();
    if (m_edd.IsValid()) {
        int ga = -1;
        COleDateTime unused;
        Patient::CalculateFromEDD(m_edd.GetOleDate(), COleDateTime::GetCurrentTime(), ga, unused);
        if (ga != -1 && platform::wformat(L"%02d%d", ga / 7, ga % 7) != L"000" && ga / 7 < 99) {
            showGA(ga, true);
            m_fromEDD = true;
        }
    }
    updateLabels();
    validate();
}

void COBPage::recomputeFromGA()
{
    if (m_loading)
        return;
    LoadingGuard guard(m_loading);
    clearDate(m_startDate);
    clearDate(m_edd);
    validate();
    clearFlags();
    const int days = gaDays(-1);
    if (days >= 0) {
        COleDateTime edd;
        COleDateTime unused;
        Patient::CalculateFromGA(days, COleDateTime::GetCurrentTime(), edd, unused);
        m_edd.SetDate(edd);
    }
    if (m_edd.IsValid())
        m_fromGA = true;
    else
        clearDate(m_edd);
    updateLabels();
    validate();
}

void COBPage::reshowStartDate()
{
    if (m_lmp.GetStatus() == COleDateTime::valid && m_lmp.GetYear() > 1900)
        ObstetricFields::ShowStartDate(m_startDate, m_lmp, ObstetricFields::SelectedStartKind(m_startKind));
}

double COBPage::GetBBT(int unit) const
{
    const int selected = m_bbtUnit.GetSafeHwnd() ? m_bbtUnit.GetCurSel() : -1;
    if (!m_bbt.GetSafeHwnd() || selected < 0)
        return -1;
    const std::wstring text = m_bbt.GetWindowText();
    if (text.empty())
        return -1;
    const CValue::UnitType shown = m_bbtUnit.GetItemData(selected) == 0 ? CValue::UNIT_DEGC : CValue::UNIT_DEGF;
    CValue value(std::wcstod(text.c_str(), nullptr), shown);
    if (shown != unit)
        value.convert(static_cast<CValue::UnitType>(unit));
    return value.getValue();
}

void COBPage::bbtUnitSelected()
{
    const int selected = m_bbtUnit.GetCurSel();
    if (selected < 0)
        return;
    const std::wstring text = m_bbt.GetWindowText();
    if (!text.empty() && selected != m_lastBBTUnit) {
        const bool toCelsius = m_bbtUnit.GetItemData(selected) == 0;
        CValue value(std::wcstod(text.c_str(), nullptr), toCelsius ? CValue::UNIT_DEGF : CValue::UNIT_DEGC);
        value.convert(toCelsius ? CValue::UNIT_DEGC : CValue::UNIT_DEGF);
        m_bbt.SetWindowText(platform::wformat(L"%.2f", value.getValue()).c_str());
    }
    m_lastBBTUnit = selected;
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"BBTUnit", selected);
}

bool COBPage::validate(bool bbtLeft)
{
    std::wstring title = GetStr("patient.apppage.ob.validate.title.questionabledate").str();
    std::wstring message;
    CWnd* at = nullptr;
    const auto warn = [&](const std::wstring& text, CWnd* where) {
        message = text;
        at = where;
    };
    const COleDateTime now = COleDateTime::GetCurrentTime();
    const bool invalid = ObstetricFields::IsUnfinished(m_edd) || ObstetricFields::IsUnfinished(m_startDate);
    if (m_startDate.IsValid() && m_startDate.GetOleDate() > now)
        warn(GetStr("patient.apppage.ob.validate.msg.futurelmp").str(), &m_startDate);
    if (gaDays(0) >= kLongestPregnancyDays) {
        title = GetStr("patient.apppage.ob.validate.title.questionablevalue").str();
        warn(GetStr("patient.apppage.ob.validate.msg.largega").str(), &m_ga);
    }
    if (m_edd.IsValid() && m_edd.GetOleDate() > now + kLongestPregnancyDays)
        warn(GetStr("patient.apppage.ob.validate.msg.wrongedd").str(), &m_edd);
    if (m_edd.IsValid() && m_edd.GetOleDate() < now)
        warn(GetStr("patient.apppage.ob.validate.msg.pastedd").str(), &m_edd);
    CEdit& fetuses = m_counts[3];
    const std::wstring count = fetuses.GetWindowText();
    const long fetusCount = std::wcstol(count.c_str(), nullptr, 10);
    if (!count.empty() && (fetusCount > 8 || fetusCount < 1)) {
        LoadingGuard guard(m_loading);
        fetuses.SetSel(0, -1);
        fetuses.SetWindowText(L"");
        title = GetStr("patient.apppage.ob.validate.title.outofrange").str();
        warn(GetStr("patient.apppage.ob.validate.msg.fetuscount", 8, 8).str(), &fetuses);
    }
    const std::wstring bbt = m_bbt.GetWindowText();
    const std::size_t stray = bbt.find_first_not_of(L"0123456789.");
    if (stray != std::wstring::npos) {
        LoadingGuard guard(m_loading);
        m_bbt.SetWindowText(bbt.substr(0, stray).c_str());
        m_bbt.SetSel(static_cast<int>(stray), static_cast<int>(stray));
        title = GetStr("patient.apppage.ob.validate.title.badchar").str();
        warn(GetStr("patient.apppage.ob.validate.msg.numericonly").str(), &m_bbt);
    }
    const double fahrenheit = GetBBT(CValue::UNIT_DEGF);
    const bool bbtFocused = !bbtLeft && CWnd::GetFocus() == &m_bbt;
    const int unit = m_bbtUnit.GetSafeHwnd() ? m_bbtUnit.GetCurSel() : -1;
    if (fahrenheit != -1 && (fahrenheit < 93.2 || fahrenheit > 104) && !bbtFocused && unit >= 0) {
        title = GetStr("patient.apppage.ob.validate.title.badbbtvalue").str();
        if (m_bbtUnit.GetItemData(unit) == 1) {
            warn(GetStr("patient.apppage.ob.validate.msg.bbtrangefahrenheit").str(), &m_bbt);
        } else {
            CValue low(93.2f, CValue::UNIT_DEGF);
            CValue high(104.0, CValue::UNIT_DEGF);
            low.convert(CValue::UNIT_DEGC);
            high.convert(CValue::UNIT_DEGC);
            warn(GetStr("patient.apppage.ob.validate.msg.bbtrangecelsius", low.getValue(), high.getValue()).str(),
                 &m_bbt);
        }
    }
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_PATIENT_VALUEERROR, 0, invalid ? 1 : 0);
    ShowWarning(message, title, at ? at : this);
    return !invalid;
}

BOOL COBPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == EN_CHANGE && id == kStartDateId) {
        recomputeFromStart();
        return true;
    }
    if (code == EN_CHANGE && id == kEDDId) {
        recomputeFromEDD();
        return true;
    }
    if (code == EN_CHANGE && id == kGAId) {
        recomputeFromGA();
        return true;
    }
    if (code == CBN_SELCHANGE && id == kStartKindId) {
        reshowStartDate();
        return true;
    }
    if (code == CBN_SELCHANGE && id == kBBTUnitId) {
        bbtUnitSelected();
        return true;
    }
    if ((code == EN_CHANGE || code == EN_KILLFOCUS) && (id == kBBTId || id == kFetusesId)) {
        if (!m_loading)
            validate(code == EN_KILLFOCUS && id == kBBTId);
        return true;
    }
    if (code == BN_CLICKED && id == kPreviousExamId) {
        openPreviousExams();
        return true;
    }
    return IApplicationPage::OnCommand(wParam, lParam);
}

void COBPage::openPreviousExams()
{
    const int fetuses = static_cast<int>(std::wcstol(m_counts[3].GetWindowText().c_str(), nullptr, 10));
    CEntity study = m_study.IsValid() && !m_study.GetPath().empty() ? CEntity(m_study) : Patient::GetStudy();
    CFetalTrendDlg trend(&study, fetuses, this);
    trend.DoModal();
}

bool COBPage::Load(CEntity&, CEntity& study)
{
    LoadingGuard guard(m_loading);
    m_study = study;
    const CEntity info = study.GetValueEntity(L"ob_info", false);
    clearDate(m_startDate);
    m_ga.ClearText();
    clearDate(m_edd);
    clearFlags();
    m_lmp = info.GetValueDateTime(L"lmp");
    const OBStartDate kind = Patient::StringToStartType(info.GetValueString(L"start_date_type", L""));
    ObstetricFields::SelectStartKind(m_startKind, kind);
    ObstetricFields::ShowStartDate(m_startDate, m_lmp, kind);
    const std::wstring derived = info.GetValueString(L"ga_and_edd_derived_from", L"");
    if (derived != L"GA" && derived != L"EDD") {
        // GA and EDD follow from the LMP and today.
        --m_loading;
        recomputeFromStart();
        ++m_loading;
    } else {
        showGA(info.GetValueInt(L"ga", 0), false);
        m_edd.SetDate(info.GetValueDateTime(L"edd"));
        validate();
    }
    for (int i = 0; i < 3; ++i)
        ObstetricFields::ShowCount(&m_counts[i], info.GetValueInt(kObCountNames[i], -1));
    const int fetuses = info.GetValueInt(L"fetuses", -1);
    m_counts[3].SetWindowText(std::to_wstring(fetuses == -1 ? 1 : fetuses).c_str());
    m_bbt.SetWindowText(L"");
    const CEntity bbt = info.GetValueEntity(L"bbt", false);
    if (bbt.IsValid() && m_bbtUnit.GetCount() > 0) {
        const bool celsius = bbt.GetAttribute(L"unit", L"celsius") == L"celsius";
        m_bbtUnit.SetCurSel(celsius ? 0 : 1);
        m_lastBBTUnit = celsius ? 0 : 1;
        const std::wstring value = platform::wformat(L"%.2f", bbt.GetAttributeDouble(L"value", -1));
        if (value != L"-1.00")
            m_bbt.SetWindowText(value.c_str());
    }
    updateLabels();
    return true;
}

bool COBPage::Save(CEntity&, CEntity& study)
{
    CEntity info = study.GetValueEntity(L"ob_info", true);
    if (m_fromEDD || m_fromGA || m_fromLMP)
        info.SetValue(L"ga_and_edd_derived_from", CEntityValue(m_fromEDD ? L"EDD" : m_fromGA ? L"GA" : L"LMP"));
    const OBStartDate kind = ObstetricFields::SelectedStartKind(m_startKind);
    info.SetValue(L"start_date_type", CEntityValue(Patient::StartTypeString(kind)));
    COleDateTime lmp = m_startDate.GetOleDate();
    if (!m_startDate.IsValid())
        lmp.SetStatus(COleDateTime::invalid);
    else if (lmp.GetYear() > 1900)
        Patient::StartDateToLMP(m_startDate.GetOleDate(), kind, lmp);
    info.SetValueDateTime(L"lmp", lmp, 1, 0, 1);
    info.SetValue(L"ga", CEntityValue(gaDays(0)));
    COleDateTime edd = m_edd.GetOleDate();
    if (!m_edd.IsValid())
        edd.SetStatus(COleDateTime::invalid);
    info.SetValueDateTime(L"edd", edd, 1, 0, 1);
    for (int i = 0; i < 3; ++i) {
        const std::wstring text = m_counts[i].GetWindowText();
        if (text.empty())
            info.Delete(kObCountNames[i]);
        else
            info.SetValue(kObCountNames[i], CEntityValue(static_cast<int>(std::wcstol(text.c_str(), nullptr, 10))));
    }
    const std::wstring fetuses = m_counts[3].GetWindowText();
    const int fetusCount = fetuses.empty() ? 1 : static_cast<int>(std::wcstol(fetuses.c_str(), nullptr, 10));
    info.SetValue(L"fetuses", CEntityValue(fetusCount));
    const double celsius = GetBBT(CValue::UNIT_DEGC);
    if (celsius == -1) {
        info.Delete(L"bbt");
        return true;
    }
    const CEntity bbt = info.GetValueEntity(L"bbt", true);
    const int unit = m_bbtUnit.GetCurSel();
    if (unit >= 0) {
        const bool inCelsius = m_bbtUnit.GetItemData(unit) == 0;
        bbt.SetAttribute(L"unit", inCelsius ? L"celsius" : L"fahrenheit");
        bbt.SetAttribute(L"value", inCelsius ? celsius : GetBBT(CValue::UNIT_DEGF));
    }
    return true;
}
