#include "Reporting/CMmtDlg.h"

#include "Measurements/CMeasurementFactory.h"
#include "Measurements/COBTable.h"
#include "Reporting/MmtTag.h"
#include "Reporting/ReportingModule.h"
#include "commonui/LocalizedText.h"
#include "foundation/CValue.h"
#include "platform/WideFormat.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DialogTemplate.h"
#include "widgets/CManageDllResourceState.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr const wchar_t* kPreferredTool = L"B Distance";
// Shown in place of the field's number; every '1' of the text becomes '_'.
constexpr double kPatternNumber = 1.1111111640930176;
constexpr unsigned kTipDuration = 4000;

bool isDistanceName(const std::wstring& name)
{
    return name == L"BPD" || name == L"CRL" || name == L"FL" || name == L"GS";
}

bool isCircumferenceName(const std::wstring& name)
{
    return name == L"AC" || name == L"HC";
}

bool toolAllowed(const std::wstring& name, const std::wstring& tool)
{
    if (isDistanceName(name))
        return tool == L"B Distance" || tool == L"Curved Distance" || tool == L"M Distance";
    if (isCircumferenceName(name))
        return tool == L"Ellipse" || tool == L"Continual" || tool == L"Point by Point";
    return true;
}

std::wstring caseFolded(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

using Entries = std::vector<std::pair<std::wstring, std::uintptr_t>>;

// Adds the entries in the order of their texts, as a sorted list keeps them.
void addSorted(CComboBox& box, Entries entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return caseFolded(a.first) < caseFolded(b.first); });
    for (const auto& [text, data] : entries)
        box.SetItemData(box.AddString(text.c_str()), data);
}

int findExact(const CComboBox& box, const std::wstring& text)
{
    for (int i = 0; i < box.GetCount(); ++i)
        if (box.GetLBText(i) == text)
            return i;
    return -1;
}

void selectExactOrFirst(CComboBox& box, const std::wstring& text)
{
    const int found = findExact(box, text);
    box.SetCurSel(found >= 0 ? found : (box.GetCount() > 0 ? 0 : -1));
}

void selectPrefixOrFirst(CComboBox& box, const std::wstring& text)
{
    if (box.SelectString(-1, text.c_str()) < 0)
        box.SetCurSel(box.GetCount() > 0 ? 0 : -1);
}

void selectByData(CComboBox& box, std::intptr_t data)
{
    for (int i = 0; i < box.GetCount(); ++i)
        if (static_cast<std::intptr_t>(box.GetItemData(i)) == data) {
            box.SetCurSel(i);
            return;
        }
}

int toInt(const CString& text)
{
    return static_cast<int>(std::wcstol(text.str().c_str(), nullptr, 10));
}

void registerMmtDialogTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 207;
        dialog.cy = 155;
        dialog.fontName = L"Arial";
        dialog.pointSize = 9;
        dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        const DWORD list = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
        dialog.items = {
            {L"Static", L"Name:", 0xFFFF, 7, 12, 40, 8},
            {L"Static", L"Tool:", 0xFFFF, 7, 32, 40, 8},
            {L"Static", L"Item:", 0xFFFF, 7, 52, 40, 8},
            {L"Static", L"Unit:", 0xFFFF, 7, 72, 40, 8},
            {L"Static", L"Precision:", 0xFFFF, 7, 92, 40, 8},
            {L"ComboBox", L"", CMmtDlg::kNameBoxId, 50, 10, 150, 100,
             WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL},
            {L"ComboBox", L"", CMmtDlg::kToolBoxId, 50, 30, 150, 100, list},
            {L"ComboBox", L"", CMmtDlg::kItemBoxId, 50, 50, 150, 100, list},
            {L"ComboBox", L"", CMmtDlg::kUnitBoxId, 50, 70, 150, 100, list},
            {L"ComboBox", L"", CMmtDlg::kPrecisionBoxId, 50, 90, 150, 100, list},
            {L"Button", L"Show GA", CMmtDlg::kShowGACheckId, 50, 112, 70, 10,
             WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_AUTOCHECKBOX},
            {L"Button", L"Fetus", CMmtDlg::kFetusCheckId, 130, 112, 70, 10, WS_TABSTOP | BS_AUTOCHECKBOX},
            {L"Button", L"OK", IDOK, 38, 134, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {L"Button", L"Cancel", IDCANCEL, 93, 134, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"Delete", CMmtDlg::kDeleteId, 148, 134, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(ReportingModule(), CMmtDlg::kTemplateId, std::move(dialog));
    });
}

} // namespace

CMmtDlg::CMmtDlg(CWnd* parent) : CCustomDialog(kTemplateId, parent)
{
    registerMmtDialogTemplate();
}

int CMmtDlg::DoModal()
{
    CManageDllResourceState resources(ReportingModule());
    return CCustomDialog::DoModal();
}

void CMmtDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Control(exchange, static_cast<int>(kPrecisionBoxId), m_precisionBox);
    DDX_Control(exchange, static_cast<int>(kItemBoxId), m_itemBox);
    DDX_Control(exchange, static_cast<int>(kUnitBoxId), m_unitBox);
    DDX_Control(exchange, static_cast<int>(kToolBoxId), m_toolBox);
    DDX_Control(exchange, static_cast<int>(kNameBoxId), m_nameBox);
    DDX_Text(exchange, static_cast<int>(kNameBoxId), m_name);
    DDX_Check(exchange, static_cast<int>(kFetusCheckId), m_fetus);
    DDX_Check(exchange, static_cast<int>(kShowGACheckId), m_showGA);
}

BOOL CMmtDlg::OnInitDialog()
{
    CCustomDialog::OnInitDialog();
    SetWindowText(GetStr("mmtdlg.title").str());
    FillNames();

    MmtTag parsed;
    int tool = -1;
    int precision = 2;
    if (ParseMmtTag(m_tag, parsed)) {
        m_name = parsed.name;
        tool = toInt(parsed.tool);
        precision = toInt(parsed.precision);
        m_fetus = toInt(parsed.fetus);
        m_showGA = toInt(parsed.showGA);
    }
    FillTools(L"");
    selectByData(m_toolBox, tool);
    FillItems();
    selectPrefixOrFirst(m_itemBox, parsed.item.str());
    FillUnits();
    selectPrefixOrFirst(m_unitBox, parsed.unit.str());
    m_precisionBox.ResetContent();
    Entries digits;
    for (int n = 0; n <= 4; ++n)
        digits.emplace_back(std::to_wstring(n), static_cast<std::uintptr_t>(n));
    addSorted(m_precisionBox, digits);
    selectByData(m_precisionBox, precision);

    UpdateData(false);
    OnNameChange(m_name.str());
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!m_name.IsEmpty());
    return true;
}

void CMmtDlg::FillNames()
{
    // The measurements an age table dates, as the obstetric rows name them.
    COBTable tables;
    tables.Load(true);
    COBTable::CStringArray names;
    tables.GetMeasurements(CString(L"Hadlock"), names);
    names.push_back(CString(L"GS"));
    Entries listed;
    for (const CString& each : names) {
        const std::wstring& name = each.str();
        const bool taken = std::any_of(listed.begin(), listed.end(), [&](const auto& e) { return e.first == name; });
        if (name == L"EFW" || name.find_first_of(L"/()\\") != std::wstring::npos || taken)
            continue;
        listed.emplace_back(name, 0);
    }
    addSorted(m_nameBox, listed);
}

void CMmtDlg::FillTools(const std::wstring& name)
{
    m_toolBox.ResetContent();
    std::map<eMmtType, CString> tools;
    CMeasurementFactory::GetMeasurementToolNames(tools);
    std::wstring preferred = kPreferredTool;
    Entries allowed;
    for (const auto& [type, toolName] : tools) {
        if (!toolAllowed(name, toolName.str()))
            continue;
        allowed.emplace_back(toolName.str(), static_cast<std::uintptr_t>(static_cast<std::intptr_t>(type)));
        if (static_cast<int>(type) == -1)
            preferred = toolName.str();
    }
    addSorted(m_toolBox, allowed);
    selectExactOrFirst(m_toolBox, preferred);
}

void CMmtDlg::FillItems()
{
    m_unitBox.ResetContent();
    m_itemBox.ResetContent();
    m_precisionBox.SetCurSel(-1);
    if (m_toolBox.GetCurSel() >= 0) {
        std::vector<CToolItem> items;
        CMeasurementFactory::GetItems(static_cast<eMmtType>(SelectedToolType()), items);
        Entries visible;
        for (const CToolItem& item : items)
            if (item.isVisible())
                visible.emplace_back(item.getReportName(), 0);
        addSorted(m_itemBox, visible);
    }
    const std::wstring name = m_nameBox.GetWindowText();
    if (name.empty() || findExact(m_nameBox, name) < 0)
        m_itemBox.SetCurSel(m_itemBox.GetCount() > 0 ? 0 : -1);
    else if (isDistanceName(name))
        selectExactOrFirst(m_itemBox, L"DST");
    else if (isCircumferenceName(name))
        selectExactOrFirst(m_itemBox, L"CIR");
    else
        m_itemBox.SetCurSel(m_itemBox.GetCount() > 0 ? 0 : -1);
    FillUnits();
}

void CMmtDlg::FillUnits()
{
    const std::wstring itemText = SelectedText(m_itemBox);
    if (m_toolBox.GetCurSel() < 0 || itemText.empty())
        return;
    std::vector<CToolItem> items;
    CMeasurementFactory::GetItems(static_cast<eMmtType>(SelectedToolType()), items);
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&](const CToolItem& each) { return each.getReportName() == itemText; });
    if (item == items.end())
        return;
    selectByData(m_precisionBox, item->getPrecision());
    m_unitBox.ResetContent();
    const CValue::UnitType unit = item->getUnit();
    const std::wstring unitText = CValue::StringFromUnit(unit);
    m_unitBox.SetItemData(m_unitBox.AddString(unitText.c_str()), static_cast<std::uintptr_t>(unit));
    std::set<CValue::UnitType> others;
    CValue::canConvertTo(unit, others);
    for (const CValue::UnitType other : others) {
        if (other == unit)
            continue;
        m_unitBox.SetItemData(m_unitBox.AddString(CValue::StringFromUnit(other)), static_cast<std::uintptr_t>(other));
    }
    m_unitBox.SelectString(-1, unitText.c_str());
}

bool CMmtDlg::IsListedName(const std::wstring& name, bool exactCase) const
{
    for (int i = 0; i < m_nameBox.GetCount(); ++i) {
        const std::wstring entry = m_nameBox.GetLBText(i);
        if (exactCase ? entry == name : caseFolded(entry) == caseFolded(name))
            return true;
    }
    return false;
}

void CMmtDlg::OnNameChange(const std::wstring& name)
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!name.empty());
    const bool exact = IsListedName(name, true);
    if (CWnd* showGA = GetDlgItem(static_cast<int>(kShowGACheckId))) {
        showGA->EnableWindow(exact);
        CheckDlgButton(static_cast<int>(kShowGACheckId), exact ? BST_CHECKED : BST_UNCHECKED);
    }
    if (!IsListedName(name, false)) {
        if (m_itemBox.IsWindowEnabled())
            return;
        m_toolBox.EnableWindow(true);
        m_itemBox.EnableWindow(true);
        const std::wstring tool = SelectedText(m_toolBox);
        FillTools(L"");
        selectExactOrFirst(m_toolBox, tool);
        FillItems();
        return;
    }
    if (!exact)
        return;
    FillTools(name);
    m_itemBox.EnableWindow(false);
    const wchar_t* tool = isDistanceName(name) ? L"B Distance" : isCircumferenceName(name) ? L"Ellipse" : nullptr;
    const wchar_t* item = isDistanceName(name) ? L"DST" : L"CIR";
    if (!tool)
        return;
    if (const int at = findExact(m_toolBox, tool); at >= 0)
        m_toolBox.SetCurSel(at);
    FillItems();
    if (const int at = findExact(m_itemBox, item); at >= 0)
        m_itemBox.SetCurSel(at);
    FillUnits();
}

int CMmtDlg::SelectedToolType() const
{
    const int selected = m_toolBox.GetCurSel();
    return selected < 0 ? -1 : static_cast<int>(static_cast<std::intptr_t>(m_toolBox.GetItemData(selected)));
}

std::wstring CMmtDlg::SelectedText(const CComboBox& box) const
{
    const int selected = box.GetCurSel();
    return selected < 0 ? std::wstring() : box.GetLBText(selected);
}

BOOL CMmtDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(static_cast<LPARAM>(wParam));
    const UINT code = HIWORD(static_cast<LPARAM>(wParam));
    if (id == kDeleteId && code == BN_CLICKED) {
        OnDelete();
        return true;
    }
    if (id == kNameBoxId && code == CBN_SELCHANGE) {
        OnNameChange(SelectedText(m_nameBox));
        return true;
    }
    if (id == kNameBoxId && code == CBN_EDITCHANGE) {
        UpdateData(true);
        OnNameChange(m_name.str());
        return true;
    }
    if (id == kToolBoxId && code == CBN_SELCHANGE) {
        FillItems();
        return true;
    }
    if (id == kItemBoxId && code == CBN_SELCHANGE) {
        FillUnits();
        return true;
    }
    return CCustomDialog::OnCommand(wParam, lParam);
}

void CMmtDlg::OnOK()
{
    const char* missing = nullptr;
    UINT anchor = 0;
    const auto require = [&](bool present, const char* key, UINT id) {
        if (!present) {
            missing = key;
            anchor = id;
        }
    };
    UpdateData(true);
    require(m_precisionBox.GetCurSel() >= 0, "mmtdlg.missing.precision", kPrecisionBoxId);
    require(!SelectedText(m_unitBox).empty(), "mmtdlg.missing.unit", kUnitBoxId);
    require(!SelectedText(m_itemBox).empty(), "mmtdlg.missing.item", kItemBoxId);
    require(m_toolBox.GetCurSel() >= 0, "mmtdlg.missing.tool", kToolBoxId);
    require(!m_name.IsEmpty(), "mmtdlg.missing.name", kNameBoxId);
    if (missing) {
        SetToolTip(GetStr(missing).str().c_str(), GetStr("mmtdlg.incomplete").str().c_str(),
                   GetDlgItem(static_cast<int>(anchor)), eIconWarning, kTipDuration);
        return;
    }
    const std::wstring unit = SelectedText(m_unitBox);
    const int precision = static_cast<int>(m_precisionBox.GetItemData(m_precisionBox.GetCurSel()));
    m_tag = CString(platform::wformat(L"_MMT[%s.%d.%s.%s.%d.%d.%d]", m_name.str().c_str(), SelectedToolType(),
                                      SelectedText(m_itemBox).c_str(), unit.c_str(), precision, m_fetus, m_showGA));
    // The typed name goes into the text as it stands, never through a
    // format: a '%' in it is a character, not a conversion.
    const std::wstring number = platform::wformat(L"%.*f", precision, kPatternNumber);
    std::wstring display = L"[" + m_name.str() + L"] " + number + unit;
    std::replace(display.begin(), display.end(), L'1', L'_');
    m_displayText = CString(display);
    CCustomDialog::OnOK();
}

void CMmtDlg::OnDelete()
{
    m_tag.Empty();
    m_displayText.Empty();
    EndDialog(kDeleted);
}
