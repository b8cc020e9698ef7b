#include "Patient/COperatorsDlg.h"

#include "Patient/PatientModule.h"
#include "Patient/TextPrefix.h"
#include "Presets/CProtocol.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "widgets/CManageDllResourceState.h"

#include <mutex>
#include <set>

namespace {

void registerOperatorsTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using O = COperatorsDlg;
        DialogTemplate dialog;
        dialog.cx = 288;
        dialog.cy = 239;
        dialog.fontName = L"Arial";
        dialog.pointSize = 9;
        dialog.items = {
            {L"SysListView32", L"", O::kListId, 7, 24, 274, 110,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS},
            {L"Static", L"Operator ID", 0xFFFF, 7, 144, 70, 8, WS_VISIBLE},
            {L"Edit", L"", O::kIdId, 80, 142, 140, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {L"Static", L"Operator Name", 0xFFFF, 7, 160, 70, 8, WS_VISIBLE},
            {L"Edit", L"", O::kNameId, 80, 158, 140, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {L"Static", L"Operator E-Mail", 0xFFFF, 7, 176, 70, 8, WS_VISIBLE},
            {L"Edit", L"", O::kEmailId, 80, 174, 140, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {L"Static", L"Default Protocol", 0xFFFF, 7, 192, 70, 8, WS_VISIBLE},
            {L"ComboBox", L"", O::kProtocolId, 80, 190, 140, 100, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
            {L"Button", L"Delete", O::kDeleteId, 231, 142, 50, 14, WS_VISIBLE | WS_TABSTOP | WS_DISABLED},
            {L"Button", L"Add/Edit", O::kAddEditId, 231, 160, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"OK", IDOK, 175, 218, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {L"Button", L"Cancel", IDCANCEL, 231, 218, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(PatientModule(), COperatorsDlg::kTemplateId, std::move(dialog));
    });
}

std::wstring operatorsFile()
{
    return kvzPath::getPath(kvzPath::UserSettings, L"operators.xml");
}

std::wstring noProtocolText()
{
    return GetStr("patient.operatorsdlg.noprotocolselection").str();
}

// The protocol suites of this console type, in the order they are listed.
std::vector<PresetUtility::CProtocol> consoleProtocols()
{
    std::multiset<PresetUtility::CProtocol> all;
    PresetUtility::GetProtocols(all, false, false);
    const EConsoleType console = utilsOrvena::GetConsoleType();
    std::vector<PresetUtility::CProtocol> usable;
    for (const PresetUtility::CProtocol& protocol : all)
        if (protocol.supportsConsoleVersion(console))
            usable.push_back(protocol);
    return usable;
}

} // namespace

COperatorsDlg::COperatorsDlg(CWnd* parent) : CCustomDialog(kTemplateId, parent)
{
    registerOperatorsTemplate();
}

COperatorsDlg::~COperatorsDlg() = default;

int COperatorsDlg::DoModal()
{
    CManageDllResourceState resources(PatientModule());
    return CCustomDialog::DoModal();
}

void COperatorsDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kProtocolId, m_protocols);
    DDX_Control(exchange, kListId, m_list);
    DDX_Control(exchange, kNameId, m_nameEdit);
    DDX_Control(exchange, kEmailId, m_emailEdit);
    DDX_Control(exchange, kIdId, m_idEdit);
    DDX_Text(exchange, kNameId, m_name);
    DDX_Text(exchange, kEmailId, m_email);
    DDX_Text(exchange, kIdId, m_id);
}

BOOL COperatorsDlg::OnInitDialog()
{
    m_title = GetStr("patient.operatorsdlg.title");
    CCustomDialog::OnInitDialog();
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const struct {
        const char* key;
        int width;
    } columns[] = {{"patient.operatorsdlg.listcol.id", 80},
                   {"patient.operatorsdlg.listcol.name", 100},
                   {"patient.operatorsdlg.listcol.email", 150},
                   {"patient.operatorsdlg.listcol.protocol", 100}};
    int index = 0;
    for (const auto& column : columns) {
        const CString caption = GetStr(column.key);
        LVCOLUMNW entry;
        entry.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_FMT;
        entry.fmt = LVCFMT_LEFT;
        entry.cx = column.width;
        entry.pszText = const_cast<wchar_t*>(caption.str().c_str());
        m_list.InsertColumn(index++, &entry);
    }
    m_list.onItemChanged = [this] { OnItemChanged(); };
    LoadOperators();
    OnFieldChanged();
    return true;
}

void COperatorsDlg::InsertOperator(const Operator& line)
{
    m_list.InsertItem(0, line.id.c_str());
    m_list.SetItemText(0, 1, line.name.c_str());
    m_list.SetItemText(0, 2, line.email.c_str());
    m_list.SetItemText(0, 3, line.protocol.c_str());
}

void COperatorsDlg::LoadOperators()
{
    m_list.DeleteAllItems();
    const CEntity operators(operatorsFile().c_str(), L"operators", 0);
    m_protocols.ResetContent();
    m_protocols.AddString(noProtocolText().c_str());
    for (const PresetUtility::CProtocol& protocol : consoleProtocols())
        m_protocols.AddString(protocol.getName().str().c_str());
    // The no-protocol entry and one suite leave nothing to choose.
    m_protocols.EnableWindow(m_protocols.GetCount() > 2);
    m_protocols.SetCurSel(0);
    for (CEntity entry = operators.GetFirstChildEntity(); entry.IsValid(); entry.GetNextSiblingEntity()) {
        Operator line{entry.GetAttribute(L"id", L""), entry.GetAttribute(L"name", L""),
                      entry.GetAttribute(L"email", L""), entry.GetAttribute(L"protocol", L"")};
        if (line.protocol.empty())
            line.protocol = noProtocolText();
        InsertOperator(line);
    }
}

void COperatorsDlg::OnFieldChanged()
{
    // The edits' own changes while a row is copied into them come back
    // here before all three hold the row.
    if (m_showingRow)
        return;
    UpdateData(true);
    if (CWnd* addEdit = GetDlgItem(kAddEditId))
        addEdit->EnableWindow(!m_id.IsEmpty() && !m_name.IsEmpty() && !m_email.IsEmpty());
}

void COperatorsDlg::SelectProtocol(const std::wstring& protocol)
{
    const int count = m_protocols.GetCount();
    // From the entry after the first round to the first, as a combo box
    // searches from a start entry.
    for (int step = 1; step <= count; ++step) {
        const int entry = step % count;
        if (TextBeginsWithIgnoringCase(m_protocols.GetLBText(entry), protocol)) {
            m_protocols.SetCurSel(entry);
            return;
        }
    }
    m_protocols.SetCurSel(-1);
}

void COperatorsDlg::OnItemChanged()
{
    const int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (CWnd* remove = GetDlgItem(kDeleteId))
        remove->EnableWindow(selected >= 0);
    if (selected >= 0) {
        m_id = CString(m_list.GetItemText(selected, 0));
        m_name = CString(m_list.GetItemText(selected, 1));
        m_email = CString(m_list.GetItemText(selected, 2));
        m_showingRow = true;
        UpdateData(false);
        m_showingRow = false;
        SelectProtocol(m_list.GetItemText(selected, 3));
    }
    OnFieldChanged();
}

void COperatorsDlg::OnAddEdit()
{
    UpdateData(true);
    const int entry = m_protocols.GetCurSel();
    const std::wstring protocol = entry >= 0 ? m_protocols.GetLBText(entry) : noProtocolText();
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        if (m_list.GetItemText(row, 0) == m_id.str()) {
            m_list.SetItemText(row, 1, m_name.str().c_str());
            m_list.SetItemText(row, 2, m_email.str().c_str());
            m_list.SetItemText(row, 3, protocol.c_str());
            return;
        }
    }
    InsertOperator({m_id.str(), m_name.str(), m_email.str(), protocol});
}

void COperatorsDlg::OnDelete()
{
    const int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (selected < 0)
        return;
    const int answer = platform::gui::MessageBox(GetSafeHwnd(), GetStr("patient.operatorsdlg.deleteoperator").str(),
                                                 utilsOrvena::GetProductName().str(), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES)
        m_list.DeleteItem(selected);
}

std::vector<COperatorsDlg::Operator> COperatorsDlg::Operators() const
{
    std::vector<Operator> lines;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        lines.push_back({m_list.GetItemText(row, 0), m_list.GetItemText(row, 1), m_list.GetItemText(row, 2),
                         m_list.GetItemText(row, 3)});
    return lines;
}

bool COperatorsDlg::SaveOperators(const std::vector<Operator>& operators)
{
    const std::vector<PresetUtility::CProtocol> protocols = consoleProtocols();
    const std::wstring none = noProtocolText();
    // A new document written over the old file in one step: the old list
    // stays whole until the new one is there.
    CEntity document(L"operators");
    for (const Operator& line : operators) {
        CEntity entry(L"operator", document);
        entry.SetAttribute(L"id", line.id);
        entry.SetAttribute(L"name", line.name);
        entry.SetAttribute(L"email", line.email);
        if (line.protocol.empty() || line.protocol == none)
            continue;
        entry.SetAttribute(L"protocol", line.protocol);
        for (const PresetUtility::CProtocol& protocol : protocols) {
            if (protocol.getName().str() == line.protocol) {
                entry.SetAttribute(L"protocolPath",
                                   kvzPath::getPath(kvzPath::Protocols, protocol.getFolderName().str()));
                break;
            }
        }
    }
    const std::wstring file = operatorsFile();
    if (document.Save(file.c_str()))
        return true;
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
        L"The operators could not be written to %s; the earlier list stays", file.c_str());
    return false;
}

void COperatorsDlg::OnOK()
{
    SaveOperators(Operators());
    EndDialog(IDOK);
}

BOOL COperatorsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == BN_CLICKED && id == kAddEditId) {
        OnAddEdit();
        return true;
    }
    if (code == BN_CLICKED && id == kDeleteId) {
        OnDelete();
        return true;
    }
    if (code == EN_CHANGE && (id == kNameId || id == kEmailId || id == kIdId)) {
        OnFieldChanged();
        return true;
    }
    return CCustomDialog::OnCommand(wParam, lParam);
}

LRESULT COperatorsDlg::OperatorList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (message == OCM_NOTIFY && header && header->code == LVN_ITEMCHANGED && onItemChanged)
        onItemChanged();
    return result;
}
