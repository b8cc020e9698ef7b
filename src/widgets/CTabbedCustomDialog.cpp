#include "widgets/CTabbedCustomDialog.h"

#include "commonui/LocalizedText.h"
#include "platform/gui/TabPages.h"

CTabbedCustomDialog::CTabbedCustomDialog(UINT templateId, UINT tabCtrlId, CWnd* parent)
    : CCustomDialog(templateId, parent), m_tabCtrlId(tabCtrlId)
{
}

CTabbedCustomDialog::~CTabbedCustomDialog()
{
    DestroyWindow();
}

void CTabbedCustomDialog::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Control(exchange, static_cast<int>(m_tabCtrlId), m_tabCtrl);
}

CCustomTabPageDialog* CTabbedCustomDialog::pageAt(int index) const
{
    return static_cast<CCustomTabPageDialog*>(TabPages(m_tabCtrl).pageAt(index));
}

void CTabbedCustomDialog::AddTab(const char* textKey, CCustomTabPageDialog* page)
{
    if (!page)
        return;
    page->Create(this);
    m_tabCtrl.InsertItem(m_tabCtrl.GetItemCount(), GetStr(textKey).str(), reinterpret_cast<LPARAM>(static_cast<CWnd*>(page)));
}

BOOL CTabbedCustomDialog::OnInitDialog()
{
    CCustomDialog::OnInitDialog();
    m_tabCtrl.ModifyStyle(0, TCS_MULTILINE);
    InitTabs();

    const int selected = m_tabCtrl.GetCurSel();
    const int count = m_tabCtrl.GetItemCount();
    CRect area;
    m_tabCtrl.GetClientRect(&area);
    CRect item;
    m_tabCtrl.GetItemRect(selected >= 0 ? selected : count - 1, &item);
    area.left += 2;
    area.right -= 4;
    area.bottom -= 4;
    area.top = item.bottom + 3;
    CRect tabsPlace;
    m_tabCtrl.GetWindowRect(&tabsPlace);
    ScreenToClient(&tabsPlace);
    area.OffsetRect(tabsPlace.left, tabsPlace.top);
    const TabPages pages(m_tabCtrl);
    pages.placeAll(area, false);
    pages.showSelected();
    return true;
}

BOOL CTabbedCustomDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == m_tabCtrlId && header->code == TCN_SELCHANGE)
        TabPages(m_tabCtrl).showSelected();
    return CCustomDialog::OnNotify(wParam, lParam, result);
}

void CTabbedCustomDialog::OnOK()
{
    for (CWnd* page : TabPages(m_tabCtrl).livePages())
        static_cast<CCustomTabPageDialog*>(page)->Save();
    CCustomDialog::OnOK();
}

BOOL CTabbedCustomDialog::DestroyWindow()
{
    for (CWnd* page : TabPages(m_tabCtrl).livePages()) {
        page->DestroyWindow();
        delete static_cast<CCustomTabPageDialog*>(page);
    }
    return CCustomDialog::DestroyWindow();
}
