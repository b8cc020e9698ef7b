#include "Patient/CWorklistDlg.h"

#include "Patient/CWorklistCustomizer.h"
#include "Patient/IWorklistDlg.h"
#include "Patient/PatientModule.h"
#include "Patient/WorklistSearchPanels.h"
#include "Patient/WorklistSources.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"
#include "widgets/CManageDllResourceState.h"

#include <array>
#include <mutex>

namespace {

void registerWorklistDialogTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 467;
        dialog.cy = 284;
        dialog.fontName = L"Arial";
        dialog.pointSize = 8;
        dialog.items = {
            {L"Button", L"Search Criteria", CWorklistDlg::kGroupBoxId, 7, 28, 453, 83, WS_VISIBLE | BS_GROUPBOX},
            {L"Static", L"", CWorklistDlg::kPanelId, 13, 38, 441, 68, WS_VISIBLE},
            {L"SysListView32", L"", CWorklistDlg::kListId, 7, 113, 453, 143,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA},
            {L"Button", L"OK", IDOK, 352, 263, 50, 14, WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {L"Button", L"Cancel", IDCANCEL, 410, 263, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(PatientModule(), CWorklistDlg::kTemplateId, std::move(dialog));
    });
}

constexpr std::array<CResizer::CBorderInfo, 5> kWorklistDialogLayout = {{
    {CWorklistDlg::kPanelId,
     {CResizer::eFixed, 0, CResizer::eLeft},
     {CResizer::eFixed, 0, CResizer::eTop},
     {CResizer::eFixed, 0, CResizer::eRight},
     {CResizer::eHeight, 0, CResizer::eTop}},
    {CWorklistDlg::kGroupBoxId,
     {CResizer::eFixed, 0, CResizer::eLeft},
     {CResizer::eFixed, 0, CResizer::eTop},
     {CResizer::eFixed, 0, CResizer::eRight},
     {CResizer::eFixed, CWorklistDlg::kPanelId, CResizer::eBottom}},
    {CWorklistDlg::kListId,
     {CResizer::eFixed, 0, CResizer::eLeft},
     {CResizer::eFixed, CWorklistDlg::kPanelId, CResizer::eBottom},
     {CResizer::eFixed, 0, CResizer::eRight},
     {CResizer::eFixed, 0, CResizer::eBottom}},
    {IDOK,
     {CResizer::eFixed, 0, CResizer::eRight},
     {CResizer::eFixed, 0, CResizer::eBottom},
     {CResizer::eWidth, 0, CResizer::eLeft},
     {CResizer::eHeight, 0, CResizer::eTop}},
    {IDCANCEL,
     {CResizer::eFixed, 0, CResizer::eRight},
     {CResizer::eFixed, 0, CResizer::eBottom},
     {CResizer::eWidth, 0, CResizer::eLeft},
     {CResizer::eHeight, 0, CResizer::eTop}},
}};

} // namespace

CWorklistDlg::CWorklistDlg(CWnd* parent)
    : CCustomDialog(kTemplateId, parent), m_patient(L"patient"), m_study(L"study")
{
    registerWorklistDialogTemplate();
}

CWorklistDlg::~CWorklistDlg()
{
    // The panel is a child window: it goes before the dialog's window does.
    if (m_panel)
        m_panel->DestroyWindow();
    m_panel.reset();
}

int CWorklistDlg::DoModal()
{
    CManageDllResourceState resources(PatientModule());
    return CCustomDialog::DoModal();
}

void CWorklistDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kListId, m_list);
}

BOOL CWorklistDlg::OnInitDialog()
{
    m_title = L"WORKLIST SEARCH";
    CCustomDialog::OnInitDialog();
    m_list.SetCustomizer(new CWorklistCustomizer);
    m_list.SetProvider(GetWorklistProvider());
    RefreshWorklist();
    m_panel.reset(CreateWorklistSearchDlg());
    if (m_panel)
        PlacePanel();
    m_resizer.Init(GetSafeHwnd(), nullptr, kWorklistDialogLayout.data(),
                   static_cast<int>(kWorklistDialogLayout.size()), 0);
    const CRect area = utilsOrvena::CalculateDialogRect();
    MoveWindow(area.left - 1, area.top - 1, area.Width() + 2, area.Height() + 2);
    return 0;
}

void CWorklistDlg::PlacePanel()
{
    m_panel->Create(this);
    CWnd* placeholder = GetDlgItem(kPanelId);
    if (!placeholder || !m_panel->GetSafeHwnd())
        return;
    const CRect slot = placeholder->GetWindowPlacementRect();
    const int height = m_panel->GetWindowPlacementRect().Height();
    m_panel->SetDlgCtrlID(kPanelId);
    m_panel->SetWindowPos(placeholder, slot.left, slot.top, slot.Width(), height, SWP_NOACTIVATE);
    placeholder->DestroyWindow();
    m_panel->ShowWindow(SW_SHOW);

    const int difference = height - slot.Height();
    if (CWnd* group = GetDlgItem(kGroupBoxId)) {
        const CRect box = group->GetWindowPlacementRect();
        group->MoveWindow(box.left, box.top, box.Width(), box.Height() + difference);
    }
    if (m_list.GetSafeHwnd()) {
        const CRect list = m_list.GetWindowPlacementRect();
        m_list.MoveWindow(list.left, list.top + difference, list.Width(), list.Height() - difference);
    }
}

BOOL CWorklistDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && static_cast<int>(header->idFrom) == kListId) {
        if (header->code == NM_CLICK) {
            *result = OnClickWorklist();
            return true;
        }
        if (header->code == NM_DBLCLK) {
            *result = OnDblClkWorklist();
            return true;
        }
    }
    return CCustomDialog::OnNotify(wParam, lParam, result);
}

LRESULT CWorklistDlg::OnClickWorklist()
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_list.GetSelectedItem() >= 0);
    return 0;
}

LRESULT CWorklistDlg::OnDblClkWorklist()
{
    OnOK();
    return 0;
}

void CWorklistDlg::OnOK()
{
    const int row = m_list.GetSelectedItem();
    const std::shared_ptr<IWorklistProvider> source = GetWorklistProvider();
    if (row >= 0 && source)
        source->FillRecords(row, m_patient, m_study, 0);
    CCustomDialog::OnOK();
}

void CWorklistDlg::OnDestroy()
{
    CCustomDialog::OnDestroy();
    if (m_panel) {
        m_panel->DestroyWindow();
        m_panel.reset();
    }
}
