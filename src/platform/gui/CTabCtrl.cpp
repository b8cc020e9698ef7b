#include "platform/gui/CTabCtrl.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <QVariant>

namespace {

QTabBar* tabsOf(const CWnd* window)
{
    return qobject_cast<QTabBar*>(window->widget());
}

// The display area's margin below the tabs and around its sides.
constexpr int kDisplayMargin = 2;

} // namespace

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"SysTabControl32", nullptr, style, rect, parent, id);
}

int CTabCtrl::InsertItem(int index, const std::wstring& text, LPARAM param)
{
    QTabBar* tabs = tabsOf(this);
    if (!tabs)
        return -1;
    const QSignalBlocker quiet(tabs);
    const int at = tabs->insertTab(index, QString::fromStdWString(text));
    tabs->setTabData(at, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(param)));
    return at;
}

int CTabCtrl::GetItemCount() const
{
    QTabBar* tabs = tabsOf(this);
    return tabs ? tabs->count() : 0;
}

int CTabCtrl::GetCurSel() const
{
    QTabBar* tabs = tabsOf(this);
    return tabs ? tabs->currentIndex() : -1;
}

int CTabCtrl::SetCurSel(int index)
{
    QTabBar* tabs = tabsOf(this);
    if (!tabs || index < 0 || index >= tabs->count())
        return -1;
    const QSignalBlocker quiet(tabs);
    const int previous = tabs->currentIndex();
    tabs->setCurrentIndex(index);
    return previous;
}

std::wstring CTabCtrl::GetItemText(int index) const
{
    QTabBar* tabs = tabsOf(this);
    return tabs ? tabs->tabText(index).toStdWString() : std::wstring();
}

BOOL CTabCtrl::SetItemText(int index, const std::wstring& text)
{
    QTabBar* tabs = tabsOf(this);
    if (!tabs || index < 0 || index >= tabs->count())
        return false;
    tabs->setTabText(index, QString::fromStdWString(text));
    return true;
}

LPARAM CTabCtrl::GetItemData(int index) const
{
    QTabBar* tabs = tabsOf(this);
    return tabs ? static_cast<LPARAM>(tabs->tabData(index).toLongLong()) : 0;
}

BOOL CTabCtrl::GetItemRect(int index, RECT* rect) const
{
    QTabBar* tabs = tabsOf(this);
    if (!tabs || !rect || index < 0 || index >= tabs->count())
        return false;
    const QRect r = tabs->tabRect(index);
    *rect = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    return true;
}

void CTabCtrl::AdjustRect(BOOL larger, RECT* rect) const
{
    QTabBar* tabs = tabsOf(this);
    if (!tabs || !rect)
        return;
    const int rowHeight = tabs->count() > 0 ? tabs->tabRect(0).height() : tabs->sizeHint().height();
    const int sign = larger ? -1 : 1;
    rect->left += sign * kDisplayMargin;
    rect->right -= sign * kDisplayMargin;
    rect->bottom -= sign * kDisplayMargin;
    rect->top += sign * (rowHeight + kDisplayMargin);
}

int CTabCtrl::HitTest(TCHITTESTINFO* info) const
{
    QTabBar* tabs = tabsOf(this);
    if (!info)
        return -1;
    const int tab = tabs ? tabs->tabAt(QPoint(info->pt.x, info->pt.y)) : -1;
    info->flags = tab >= 0 ? TCHT_ONITEM : TCHT_NOWHERE;
    return tab;
}
