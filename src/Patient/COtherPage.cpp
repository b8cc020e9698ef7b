/*
 * Runs a dialog page that takes height and weight as pairs of fields, converts them between unit
 * systems and derives the body surface area. Both quantities share one set of methods, steered by
 * a Quantity record with the ids, unit names and converter. A main unit has kind 0 or 1 and its
 * sub unit that kind + 2; calculations and saving use metres and kilograms. Edits arrive in
 * OnCommand, which validates and recomputes, while m_validating keeps the page's own text changes
 * from starting that again. Load and Save move the values between the fields and the entities.
 */
#include "Patient/COtherPage.h"

#include "Patient/Patient.h"
#include "Patient/PatientModule.h"
#include "commonui/LocalizedText.h"
#include "foundation/CEntity.h"
#include "foundation/CValue.h"
#include "platform/WideFormat.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <mutex>

namespace {

constexpr int kHeartRateApplication = 7;
constexpr int kPSAApplication = 12;

void registerOtherPageTemplate()
{
    // Each page constructed comes through here, so the flag makes sure that the template is built
    // and registered a single time, also when two threads arrive together.
    static std::once_flag once;
    std::call_once(once, [] {
        using P = COtherPage;
        constexpr DWORD kField = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
        constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST;
        DialogTemplate dialog;
        dialog.cx = 288;
        dialog.cy = 67;
        dialog.fontName = L"Arial";
        dialog.pointSize = 8;
        dialog.style = WS_CHILD | WS_VISIBLE;
        // The heart rate and PSA items are created without WS_VISIBLE; OnInitDialog shows those
        // the application needs. Items with id 0 are fixed captions the page does not look up.
        dialog.items = {
            {L"Static", L"Height", 0, 4, 6, 30, 10, WS_VISIBLE},
            {L"ComboBox", L"", P::kHeightUnitId, 36, 4, 56, 60, kList},
            {L"Edit", L"", P::kHeightId, 96, 4, 24, 12, kField},
            {L"Static", L"'", P::kHeightUnitLabelId, 122, 6, 14, 10, WS_VISIBLE},
            {L"Edit", L"", P::kHeightSubId, 138, 4, 24, 12, kField},
            {L"Static", L"\"", P::kHeightSubLabelId, 164, 6, 14, 10, WS_VISIBLE},
            {L"Static", L"Weight", 0, 4, 22, 30, 10, WS_VISIBLE},
            {L"ComboBox", L"", P::kWeightUnitId, 36, 20, 56, 60, kList},
            {L"Edit", L"", P::kWeightId, 96, 20, 24, 12, kField},
            {L"Static", L"lbs", P::kWeightUnitLabelId, 122, 22, 14, 10, WS_VISIBLE},
            {L"Edit", L"", P::kWeightSubId, 138, 20, 24, 12, kField},
            {L"Static", L"oz", P::kWeightSubLabelId, 164, 22, 14, 10, WS_VISIBLE},
            {L"Static", L"BSA", P::kBSALabelId, 4, 38, 30, 10, WS_VISIBLE},
            {L"Static", L"0.0 m\u00b2", P::kBSAId, 36, 38, 56, 10, WS_VISIBLE | SS_RIGHT},
            {L"Static", L"HR", P::kHeartRateLabelId, 190, 6, 20, 10, 0},
            {L"Edit", L"", P::kHeartRateId, 212, 4, 40, 12, (kField & ~WS_VISIBLE) | ES_NUMBER},
            {L"Static", L"bpm", P::kHeartRateUnitId, 256, 6, 24, 10, 0},
            {L"Static", L"PSA", P::kPSALabelId, 190, 22, 20, 10, 0},
            {L"Edit", L"", P::kPSAId, 212, 20, 40, 12, kField & ~WS_VISIBLE},
            {L"Static", L"ng/ml", P::kPSAUnitId, 256, 22, 28, 10, 0},
        };
        platform::gui::registerDialogTemplate(PatientModule(), COtherPage::kTemplateId, std::move(dialog));
    });
}

// Kinds 0 and 1 are the main units (metric, imperial), 2 and 3 their sub
// units.
double metresPer(int kind)
{
    switch (kind) {
    case 1:
        return 0.3048;
    case 2:
        return 1.0 / 100;
    case 3:
        return 0.0254;
    default:
        return 1.0;
    }
}

// Goes through metres: 5 ft to inches is 5 * 0.3048 / 0.0254 = 60. Equal kinds return the value
// itself, so no rounding creeps in.
double convertLength(double value, int from, int to)
{
    if (value == 0 || from == to)
        return value;
    return value * metresPer(from) / metresPer(to);
}

// Pounds go by 2.2046 both ways, not by a reciprocal factor.
double toKilograms(double value, int kind)
{
    switch (kind) {
    case 1:
        return value / 2.2046;
    case 2:
        return value / 1000;
    case 3:
        return value * 28.35 / 1000;
    default:
        return value;
    }
}

double fromKilograms(double kilograms, int kind)
{
    switch (kind) {
    case 1:
        return kilograms * 2.2046;
    case 2:
        return kilograms * 1000;
    case 3:
        return kilograms / 28.35 * 1000;
    default:
        return kilograms;
    }
}

double convertMass(double value, int from, int to)
{
    if (value == 0 || from == to)
        return value;
    return fromKilograms(toKilograms(value, from), to);
}

// wcstod reads the leading number and ignores what follows, so "12abc" counts as 12; an empty or
// missing field gives 0.
double fieldNumber(const CWnd* field)
{
    return field ? std::wcstod(field->GetWindowText().c_str(), nullptr) : 0.0;
}

bool fieldEmpty(const CWnd* field)
{
    return !field || field->GetWindowText().empty();
}

// Indexed by kind: the sub unit of main unit n stands at n + 2, in the same order as the cases of
// the converters.
constexpr const wchar_t* kHeightNames[4] = {L"m", L"ft", L"cm", L"in"};
constexpr const wchar_t* kWeightNames[4] = {L"kg", L"lbs", L"g", L"oz"};

// An unknown or empty name falls back to kind 0, the base unit.
int kindOfName(const wchar_t* const (&names)[4], const std::wstring& name)
{
    for (int kind = 0; kind < 4; ++kind)
        if (name == names[kind])
            return kind;
    return 0;
}

} // namespace

// Holds everything in which height and weight differ, so that one method body serves both.
// profileValue is the settings entry for the chosen kind, element the patient's child that holds
// the value, and baseUnit the unit Save writes. convert takes the value, the kind it is in and the
// kind wanted.
struct COtherPage::Quantity {
    int comboId;
    int mainId;
    int subId;
    int mainLabelId;
    int subLabelId;
    const wchar_t* const (&names)[4];
    const wchar_t* profileValue;
    const wchar_t* element;
    const wchar_t* baseUnit;
    double (*convert)(double, int, int);
};

const COtherPage::Quantity& COtherPage::height() const
{
    static const Quantity quantity{kHeightUnitId, kHeightId,   kHeightSubId, kHeightUnitLabelId, kHeightSubLabelId,
                                   kHeightNames,  L"HeightUnit", L"height",  L"m",                convertLength};
    return quantity;
}

const COtherPage::Quantity& COtherPage::weight() const
{
    static const Quantity quantity{kWeightUnitId, kWeightId,   kWeightSubId, kWeightUnitLabelId, kWeightSubLabelId,
                                   kWeightNames,  L"WeightUnit", L"weight",  L"kg",               convertMass};
    return quantity;
}

COtherPage::COtherPage(int application, CWnd* parent)
    : IApplicationPage(kTemplateId, parent), m_application(application)
{
    registerOtherPageTemplate();
}

void COtherPage::DoDataExchange(CDataExchange* exchange)
{
    IApplicationPage::DoDataExchange(exchange);
    DDX_Control(exchange, kHeightUnitId, m_heightUnits);
    DDX_Control(exchange, kWeightUnitId, m_weightUnits);
    const int fields[6] = {kHeightId, kHeightSubId, kWeightId, kWeightSubId, kHeartRateId, kPSAId};
    for (int i = 0; i < 6; ++i)
        DDX_Control(exchange, fields[i], m_fields[i]);
}

BOOL COtherPage::OnInitDialog()
{
    IApplicationPage::OnInitDialog();
    for (const Quantity* quantity : {&height(), &weight()}) {
        CComboBox& units = quantity->comboId == kHeightUnitId ? m_heightUnits : m_weightUnits;
        // The list is sorted by its texts.
        std::pair<std::wstring, int> entries[2] = {{GetStr("patient.apppage.other.metric").str(), 0},
                                                   {GetStr("patient.apppage.other.imperial").str(), 1}};
        // The order depends on the language's texts, so a position says nothing about the unit;
        // the kind travels as item data instead.
        std::sort(std::begin(entries), std::end(entries));
        for (const auto& [text, kind] : entries)
            units.SetItemData(units.AddString(text.c_str()), static_cast<std::uintptr_t>(kind));
        selectKind(*quantity, sysutil::GetProfileIntW(Patient::kSettingsSection, quantity->profileValue, 0));
    }
    const bool heartRate = m_application == kHeartRateApplication;
    const bool psa = m_application == kPSAApplication;
    for (int id : {kHeartRateLabelId, kHeartRateId, kHeartRateUnitId})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(heartRate ? SW_SHOW : SW_HIDE);
    for (int id : {kPSALabelId, kPSAId, kPSAUnitId})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(psa ? SW_SHOW : SW_HIDE);
    return true;
}

// Gives -1 when nothing is selected; callers must replace that before they use it as an index.
int COtherPage::selectedKind(const Quantity& quantity) const
{
    const CComboBox& units = quantity.comboId == kHeightUnitId ? m_heightUnits : m_weightUnits;
    const int position = units.GetCurSel();
    return position < 0 ? -1 : static_cast<int>(units.GetItemData(position));
}

// Selects the entry of the kind (the first when none has it), remembers its
// position and names the two fields' units.
void COtherPage::selectKind(const Quantity& quantity, int kind)
{
    CComboBox& units = quantity.comboId == kHeightUnitId ? m_heightUnits : m_weightUnits;
    int position = 0;
    for (int entry = 0; entry < units.GetCount(); ++entry)
        if (static_cast<int>(units.GetItemData(entry)) == kind)
            position = entry;
    units.SetCurSel(position);
    (quantity.comboId == kHeightUnitId ? m_heightPosition : m_weightPosition) = position;
    // Reads the kind back from the list instead of using the parameter, so the labels match the
    // entry really selected when no entry had the kind asked for.
    const int shown = std::clamp(selectedKind(quantity), 0, 1);
    if (CWnd* label = GetDlgItem(quantity.mainLabelId))
        label->SetWindowText(quantity.names[shown]);
    if (CWnd* label = GetDlgItem(quantity.subLabelId))
        label->SetWindowText(quantity.names[shown + 2]);
}

double COtherPage::readPair(const Quantity& quantity) const
{
    // The two parts are converted to kind 0 and added: 5 ft 10 in give 1.524 + 0.254 = 1.778 m.
    const int kind = std::max(selectedKind(quantity), 0);
    return quantity.convert(fieldNumber(GetDlgItem(quantity.mainId)), kind, 0) +
           quantity.convert(fieldNumber(GetDlgItem(quantity.subId)), kind + 2, 0);
}

void COtherPage::showPair(const Quantity& quantity, double value, int kind)
{
    CWnd* main = GetDlgItem(quantity.mainId);
    CWnd* sub = GetDlgItem(quantity.subId);
    if (!main || !sub)
        return;
    // SetWindowText makes an edit control send EN_CHANGE, and validating in between would read one
    // new and one old text.
    ++m_validating;
    // Zero counts as not entered and shows as blank fields, which read back as 0.
    if (value == 0) {
        main->SetWindowText(L"");
        sub->SetWindowText(L"");
    } else {
        const double whole = std::trunc(value);
        main->SetWindowText(platform::wformat(L"%.0f", whole).c_str());
        sub->SetWindowText(platform::wformat(L"%.0f", quantity.convert(value - whole, kind, kind + 2)).c_str());
    }
    --m_validating;
}

double COtherPage::GetHeight() const
{
    return readPair(height());
}

double COtherPage::GetWeight() const
{
    return readPair(weight());
}

void COtherPage::unitSelected(const Quantity& quantity)
{
    CComboBox& units = quantity.comboId == kHeightUnitId ? m_heightUnits : m_weightUnits;
    // The list already shows the new choice while the fields are still in the old unit; the
    // remembered position tells which one that was. It must be read before selectKind overwrites
    // it.
    const int remembered = quantity.comboId == kHeightUnitId ? m_heightPosition : m_weightPosition;
    const int oldKind = static_cast<int>(units.GetItemData(remembered));
    const int newKind = selectedKind(quantity);
    if (newKind < 0)
        return;
    // Adds both fields in the new main unit: 1 m 80 cm become 3.281 + 2.625 = 5.906 ft, shown as 5
    // ft 11 in.
    const double total = quantity.convert(fieldNumber(GetDlgItem(quantity.mainId)), oldKind, newKind) +
                         quantity.convert(fieldNumber(GetDlgItem(quantity.subId)), oldKind + 2, newKind);
    selectKind(quantity, newKind);
    showPair(quantity, total, newKind);
    // Stored at once, so pages opened later start with this unit.
    sysutil::WriteProfileInt(Patient::kSettingsSection, quantity.profileValue, newKind);
}

void COtherPage::computeBSA()
{
    // Mosteller formula, the square root of centimetres times kilograms over 3600; the factor 100
    // turns metres into centimetres. For 1.80 m and 80 kg it is the root of 180 * 80 / 3600 = 4,
    // so 2.00. A blank height or weight gives 0.
    m_bsa = std::sqrt(GetHeight() * 100 * GetWeight() / 3600);
    if (CWnd* shown = GetDlgItem(kBSAId))
        shown->SetWindowText(platform::wformat(L"%.2fm\u00b2", m_bsa).c_str());
}

// Cuts the field to its leading run of digits and points; true when it had
// to.
bool COtherPage::cutToDigits(int id)
{
    auto* field = static_cast<CEdit*>(GetDlgItem(id));
    if (!field)
        return false;
    const std::wstring text = field->GetWindowText();
    // "72kg" is cut to "72" and "-5" to nothing, as the sign is no digit. Several points pass, and
    // wcstod later stops at the second one.
    const std::size_t keep = text.find_first_not_of(L"0123456789.");
    if (keep == std::wstring::npos)
        return false;
    field->SetWindowText(text.substr(0, keep).c_str());
    // Replacing the text moves the caret to the start, so it is put back behind the kept
    // characters for the user to type on.
    field->SetSel(static_cast<int>(keep), static_cast<int>(keep));
    return true;
}

bool COtherPage::validate()
{
    ++m_validating;
    bool valid = true;
    std::wstring title = GetStr("patient.createpatientdlg.valueerror").str();
    std::wstring message;
    CWnd* at = nullptr;
    // Each fault replaces the one before, so with several the message and control of the last
    // check are used.
    const auto fault = [&](const std::wstring& text, CWnd* where) {
        valid = false;
        message = text;
        at = where;
    };
    const std::wstring badCharacterTitle = GetStr("patient.createpatientdlg.charactererror").str();
    CWnd* heartRate = GetDlgItem(kHeartRateId);
    if (heartRate && std::wcstol(heartRate->GetWindowText().c_str(), nullptr, 10) > 300) {
        title = badCharacterTitle;
        fault(GetStr("patient.createpatientdlg.heartrateerror").str(), heartRate);
    }
    // The fields are cut before the limits below are tested, so that GetWeight and GetHeight read
    // the cut texts. A cut still counts as a fault.
    for (int id : {kWeightId, kWeightSubId, kHeightId, kHeightSubId}) {
        if (cutToDigits(id)) {
            title = badCharacterTitle;
            fault(GetStr("patient.createpatientdlg.entryeerror").str(), GetDlgItem(id));
        }
    }
    const int weightKind = std::max(selectedKind(weight()), 0);
    // The limit is tested in kilograms but reported in the unit on screen: 999 kg appear as about
    // 2202.4 lbs, and 3 m further down as about 9.84 ft.
    if (GetWeight() > 999)
        fault(GetStr("patient.createpatientdlg.weighterror", convertMass(999, 0, weightKind),
                     kWeightNames[weightKind])
                  .str(),
              GetDlgItem(kWeightId));
    const int heightKind = std::max(selectedKind(height()), 0);
    if (GetHeight() > 3)
        fault(GetStr("patient.createpatientdlg.heighterror", convertLength(3, 0, heightKind),
                     kHeightNames[heightKind])
                  .str(),
              GetDlgItem(kHeightId));
    CWnd* psa = GetDlgItem(kPSAId);
    // IsWindowVisible is false for the field OnInitDialog hid, and also while a parent window is
    // hidden; the PSA text is then left unchecked.
    if (psa && psa->IsWindowVisible() && cutToDigits(kPSAId)) {
        title = badCharacterTitle;
        fault(GetStr("patient.createpatientdlg.entryeerror").str(), psa);
    }
    // Called after a valid pass too, then with an empty message and the page itself as the place.
    ShowWarning(message, title, at ? at : this);
    --m_validating;
    return valid;
}

BOOL COtherPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == CBN_SELCHANGE && (id == kHeightUnitId || id == kWeightUnitId)) {
        unitSelected(id == kHeightUnitId ? height() : weight());
        return true;
    }
    if (code == EN_CHANGE && (id == kHeightId || id == kHeightSubId || id == kWeightId || id == kWeightSubId)) {
        // Validating comes first so that the BSA is computed from the cut texts.
        if (!m_validating) {
            validate();
            computeBSA();
        }
        return true;
    }
    if (code == EN_UPDATE && (id == kHeartRateId || id == kPSAId)) {
        // Neither heart rate nor PSA enters the BSA, so validating is enough here.
        if (!m_validating)
            validate();
        return true;
    }
    return IApplicationPage::OnCommand(wParam, lParam);
}

bool COtherPage::KeepsEnter(HWND window) const
{
    // The null test matters, as GetSafeHwnd is null for a list without a window and would equal a
    // null argument.
    return window && (window == m_heightUnits.GetSafeHwnd() || window == m_weightUnits.GetSafeHwnd());
}

BOOL COtherPage::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && KeepsEnter(msg->hwnd)) {
        const bool isHeight = msg->hwnd == m_heightUnits.GetSafeHwnd();
        CComboBox& units = isHeight ? m_heightUnits : m_weightUnits;
        if (units.GetCount() > 0) {
            // With no selection GetCurSel is -1 and the step leads to entry 0. SetCurSel sends no
            // CBN_SELCHANGE, so unitSelected has to be called directly.
            units.SetCurSel((units.GetCurSel() + 1) % units.GetCount());
            unitSelected(isHeight ? height() : weight());
        }
        return true;
    }
    return IApplicationPage::PreTranslateMessage(msg);
}

bool COtherPage::Load(CEntity& patient, CEntity& study)
{
    for (const Quantity* quantity : {&height(), &weight()}) {
        // The current list choice, or else the stored setting, serves as the unit for elements
        // that name none.
        int listKind = selectedKind(*quantity);
        if (listKind < 0)
            listKind = sysutil::GetProfileIntW(Patient::kSettingsSection, quantity->profileValue, 0);
        listKind = std::clamp(listKind, 0, 1);
        const CEntity element = patient.GetValueEntity(quantity->element, false);
        const std::wstring listName = quantity->names[listKind];
        const auto unitOf = [&](const wchar_t* attribute) {
            return kindOfName(quantity->names,
                              element.IsValid() ? element.GetAttribute(attribute, listName.c_str()) : listName);
        };
        // unit tells how the number is stored, source_unit in which unit to show it. A stored
        // 1.778 with unit m and source_unit ft appears as 5 ft 10 in.
        const int stored = unitOf(L"unit");
        const int chosen = unitOf(L"source_unit");
        const double value = patient.GetValueDouble(quantity->element, 0.0);
        selectKind(*quantity, chosen);
        showPair(*quantity, quantity->convert(value, stored, chosen), chosen);
    }
    if (CWnd* heartRate = GetDlgItem(kHeartRateId)) {
        const int rate = patient.GetValueInt(L"default_heart_rate", -1);
        ++m_validating;
        heartRate->SetWindowText(rate == -1 ? L"" : std::to_wstring(rate).c_str());
        --m_validating;
    }
    // Needed here since showPair suppressed the change handling that would have computed it.
    computeBSA();
    if (CWnd* psa = GetDlgItem(kPSAId)) {
        const double value = m_application == kPSAApplication ? study.GetValueDouble(L"input/PSA", 0.0) : 0.0;
        ++m_validating;
        psa->SetWindowText(value > 0 ? platform::wformat(L"%.2f", value).c_str() : L"");
        --m_validating;
    }
    return true;
}

bool COtherPage::Save(CEntity& patient, CEntity& study)
{
    // Values go out in metres and kilograms whatever the lists show; source_unit below records the
    // list's main unit so that Load can select it again.
    patient.SetValue(L"weight", CEntityValue(GetWeight()));
    patient.SetValue(L"height", CEntityValue(GetHeight()));
    for (const Quantity* quantity : {&weight(), &height()}) {
        const CEntity element = patient.GetValueEntity(quantity->element, true);
        element.SetAttribute(L"unit", quantity->baseUnit);
        element.SetAttribute(L"source_unit", quantity->names[std::clamp(selectedKind(*quantity), 0, 1)]);
    }
    const CWnd* heartRate = GetDlgItem(kHeartRateId);
    // An empty field leaves a rate stored earlier as it is; it is not removed.
    if (!fieldEmpty(heartRate))
        patient.SetValue(L"default_heart_rate",
                         CEntityValue(static_cast<int>(std::wcstol(heartRate->GetWindowText().c_str(), nullptr, 10))));
    patient.SetValue(L"BSA", CEntityValue(m_bsa));
    patient.GetValueEntity(L"BSA", true).SetAttribute(L"unit", L"m\u00b2");
    if (m_application != kPSAApplication)
        return true;
    const CWnd* psa = GetDlgItem(kPSAId);
    // Clearing the field removes the stored PSA, and the input element with it if nothing else is
    // left inside.
    if (fieldEmpty(psa)) {
        CEntity input = study.GetValueEntity(L"input", false);
        if (input.IsValid()) {
            input.Delete(L"PSA");
            if (input.CountChildElements() == 0)
                input.Delete();
        }
        return true;
    }
    const double value = fieldNumber(psa);
    // A zero leaves the study untouched, neither written nor removed. Six decimals are stored,
    // while Load shows two.
    if (value > 0) {
        CEntity item = study.GetValueEntity(L"input", true).GetValueEntity(L"PSA", true);
        item.SetText(platform::wformat(L"%f", value).c_str());
        item.SetAttribute(L"unit", CValue::StringFromUnit(CValue::UNIT_NG_ML));
    }
    return true;
}
