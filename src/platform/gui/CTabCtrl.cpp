/*
 * Answers the tab control's methods and TCM_ messages from a QTabBar, which holds the tabs, their
 * texts, the selection and, as a two-entry list in each tab's data, the parameter and image index.
 * Tab rectangles come from Qt for a plain top row, and from sideLayout for the bottom, vertical
 * and multi-line styles. GetItemRect, GetRowCount, AdjustRect and HitTest all choose by
 * laysOutItself, so that drawing areas, row counts and hits agree. Inserting, deleting and
 * selecting tabs here run with the bar's signals blocked.
 */
#include "platform/gui/CTabCtrl.h"

#include "platform/gui/TabBarWidget.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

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

// A tab's data: its parameter and its image index.
QVariant tabDataOf(LPARAM param, int image)
{
    return QVariantList{QVariant::fromValue<qlonglong>(static_cast<qlonglong>(param)), image};
}

QVariantList tabFieldsOf(const QTabBar* tabs, int index)
{
    QVariantList fields = tabs ? tabs->tabData(index).toList() : QVariantList();
    // Fills the missing fields in order, parameter 0 and then image -1, so a bad index or a tab
    // without data can be read like any other.
    while (fields.size() < 2)
        fields.push_back(fields.isEmpty() ? QVariant(qlonglong(0)) : QVariant(-1));
    return fields;
}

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
    // The first tab put into an empty bar becomes current, which would emit currentChanged.
    const QSignalBlocker quiet(tabs);
    // Qt appends the tab when the index is out of range, so the index it returns is the one to use
    // from here on.
    const int at = tabs->insertTab(index, QString::fromStdWString(text));
    tabs->setTabData(at, tabDataOf(param, -1));
    return at;
}

BOOL CTabCtrl::DeleteItem(int index)
{
    QTabBar* tabs = tabsOf(this);
    if (!tabs || index < 0 || index >= tabs->count())
        return false;
    // Removing the current tab makes Qt select another one; that change stays silent too.
    const QSignalBlocker quiet(tabs);
    tabs->removeTab(index);
    return true;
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
    // Read before the change; it is -1 when no tab was current.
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
    // Needs no range check, as tabFieldsOf answers 0 for an index without a tab.
    return static_cast<LPARAM>(tabFieldsOf(tabsOf(this), index)[0].toLongLong());
}

int CTabCtrl::GetItemImage(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return -1;
    return tabFieldsOf(tabsOf(this), index)[1].toInt();
}

BOOL CTabCtrl::SetItemImage(int index, int image)
{
    QTabBar* tabs = tabsOf(this);
    if (!tabs || index < 0 || index >= tabs->count())
        return false;
    // The data is replaced as a whole, so the parameter is read back and written along with the
    // new image.
    tabs->setTabData(index, tabDataOf(GetItemData(index), image));
    Invalidate();
    return true;
}

BOOL CTabCtrl::GetItem(int index, TCITEMW* item) const
{
    if (!item || index < 0 || index >= GetItemCount())
        return false;
    if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::wstring text = GetItemText(index);
        // One place is kept for the terminator: cchTextMax 5 and the text "Options" give "Opti".
        const size_t copied = std::min(text.size(), static_cast<size_t>(item->cchTextMax) - 1);
        std::wmemcpy(item->pszText, text.c_str(), copied);
        item->pszText[copied] = L'\0';
    }
    if (item->mask & TCIF_IMAGE)
        item->iImage = GetItemImage(index);
    if (item->mask & TCIF_PARAM)
        item->lParam = GetItemData(index);
    return true;
}

CImageList* CTabCtrl::SetImageList(CImageList* images)
{
    CImageList* previous = m_images;
    // Just the pointer is kept; neither the old list nor the new one is freed here.
    m_images = images;
    Invalidate();
    return previous;
}

bool CTabCtrl::laysOutItself() const
{
    return (GetStyle() & (TCS_BOTTOM | TCS_VERTICAL | TCS_MULTILINE)) != 0;
}

int CTabCtrl::stripThickness() const
{
    QTabBar* tabs = tabsOf(this);
    if (!tabs)
        return 0;
    // The thickness of a horizontal row, as Qt measures a tab.
    const bool vertical = tabs->shape() == QTabBar::RoundedWest || tabs->shape() == QTabBar::RoundedEast;
    auto* bar = dynamic_cast<TabBarWidget*>(tabs);
    // The first tab's size stands for the whole row; an empty bar, or one that is no TabBarWidget,
    // gives its size hint instead.
    const QSize hint = bar && bar->count() > 0 ? bar->tabSize(0) : tabs->sizeHint();
    return vertical ? hint.width() : hint.height();
}

std::vector<RECT> CTabCtrl::sideLayout(int* rows) const
{
    QTabBar* tabs = tabsOf(this);
    std::vector<RECT> rects;
    *rows = 0;
    if (!tabs || tabs->count() == 0)
        return rects;
    const DWORD style = GetStyle();
    const bool vertical = (style & TCS_VERTICAL) != 0;
    const bool farSide = (style & TCS_RIGHT) != 0; // right, or bottom
    const bool wrap = (style & TCS_MULTILINE) != 0;
    CRect client;
    GetClientRect(&client);
    // The length of the side the tabs run along; rows stack across it.
    const int room = vertical ? client.Height() : client.Width();
    const int thickness = stripThickness();
    int along = 0;
    int row = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        auto* bar = dynamic_cast<TabBarWidget*>(tabs);
        const QSize hint = bar ? bar->tabSize(i) : tabs->tabRect(i).size();
        // A tab longer than the side is cut to it.
        const int length = std::min(vertical ? std::max(hint.width(), hint.height()) : hint.width(), room);
        // With room 100 and tabs of 40, 50 and 30, the third would end at 120 and starts row 1 at
        // 0. The test along > 0 keeps a tab as long as the side from leaving an empty row before
        // it.
        if (wrap && along > 0 && along + length > room) {
            ++row;
            along = 0;
        }
        // On the far side rows count inward from the edge: client height 100 and thickness 20 put
        // row 0 at 80 and row 1 at 60.
        const int across = farSide ? (vertical ? client.Width() : client.Height()) - (row + 1) * thickness
                                : row * thickness;
        rects.push_back(vertical ? RECT{across, along, across + thickness, along + length}
                                 : RECT{along, across, along + length, across + thickness});
        along += length;
    }
    *rows = row + 1;
    return rects;
}

BOOL CTabCtrl::GetItemRect(int index, RECT* rect) const
{
    QTabBar* tabs = tabsOf(this);
    if (!tabs || !rect || index < 0 || index >= tabs->count())
        return false;
    if (laysOutItself()) {
        // The layout holds one rectangle per tab, so the index checked above is valid in it.
        int rows = 0;
        *rect = sideLayout(&rows)[static_cast<size_t>(index)];
        return true;
    }
    const QRect r = tabs->tabRect(index);
    *rect = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    return true;
}

int CTabCtrl::GetRowCount() const
{
    QTabBar* tabs = tabsOf(this);
    if (!tabs || tabs->count() == 0)
        return 0;
    if (!laysOutItself())
        return 1;
    int rows = 0;
    sideLayout(&rows);
    return rows;
}

void CTabCtrl::AdjustRect(BOOL larger, RECT* rect) const
{
    QTabBar* tabs = tabsOf(this);
    if (!tabs || !rect)
        return;
    if (laysOutItself()) {
        int rows = 0;
        sideLayout(&rows);
        // An empty bar still takes the space of one row.
        const int strip = std::max(rows, 1) * stripThickness() + kDisplayMargin;
        // Larger goes from the display area out to the control's rectangle, so every edge moves
        // the opposite way.
        const int sign = larger ? -1 : 1;
        rect->left += sign * kDisplayMargin;
        rect->right -= sign * kDisplayMargin;
        rect->top += sign * kDisplayMargin;
        rect->bottom -= sign * kDisplayMargin;
        const DWORD style = GetStyle();
        const bool farSide = (style & TCS_RIGHT) != 0;
        auto& side = (style & TCS_VERTICAL) ? (farSide ? rect->right : rect->left) : (farSide ? rect->bottom : rect->top);
        // This side has already moved by the margin, so just the rows are added. One row of 20 at
        // the bottom turns (0, 0, 200, 100) into (2, 2, 198, 78).
        side += (farSide ? -sign : sign) * (strip - kDisplayMargin);
        return;
    }
    const int rowHeight = tabs->count() > 0 ? tabs->tabRect(0).height() : tabs->sizeHint().height();
    const int sign = larger ? -1 : 1;
    rect->left += sign * kDisplayMargin;
    rect->right -= sign * kDisplayMargin;
    rect->bottom -= sign * kDisplayMargin;
    // One row of 20 on top turns (0, 0, 200, 100) into (2, 22, 198, 98), and larger turns that
    // back.
    rect->top += sign * (rowHeight + kDisplayMargin);
}

int CTabCtrl::HitTest(TCHITTESTINFO* info) const
{
    QTabBar* tabs = tabsOf(this);
    if (!info)
        return -1;
    int tab = -1;
    if (tabs && laysOutItself()) {
        int rows = 0;
        const std::vector<RECT> rects = sideLayout(&rows);
        // Ends at the first tab that holds the point.
        for (size_t i = 0; i < rects.size() && tab < 0; ++i)
            if (CRect(rects[i]).PtInRect(info->pt))
                tab = static_cast<int>(i);
    } else if (tabs) {
        tab = tabs->tabAt(QPoint(info->pt.x, info->pt.y));
    }
    // A hit is reported as on the item as a whole, without telling its image from its text.
    info->flags = tab >= 0 ? TCHT_ONITEM : TCHT_NOWHERE;
    return tab;
}

void CTabCtrl::OnPaint()
{
    // Leaves the drawing to the bar itself; with another kind of widget nothing is drawn here.
    if (auto* tabs = dynamic_cast<TabBarWidget*>(widget()))
        tabs->requestDefaultPaint();
}

LRESULT CTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Goes through the signed type so that an index of -1 sent as wParam arrives as -1 and fails
    // the range checks.
    const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    switch (message) {
    case TCM_GETITEMCOUNT:
        return GetItemCount();
    case TCM_GETCURSEL:
        return GetCurSel();
    case TCM_GETROWCOUNT:
        return GetRowCount();
    case TCM_GETITEMRECT:
        return GetItemRect(index, reinterpret_cast<RECT*>(lParam));
    case TCM_GETITEMW:
        return GetItem(index, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_HITTEST:
        return HitTest(reinterpret_cast<TCHITTESTINFO*>(lParam));
    case TCM_ADJUSTRECT:
        AdjustRect(static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
        return 0;
    case TCM_SETIMAGELIST:
        return reinterpret_cast<LRESULT>(SetImageList(reinterpret_cast<CImageList*>(lParam)));
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
