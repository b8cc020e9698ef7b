#include "widgets/CCustomTreeCtrl.h"

#include "platform/Window.h"
#include "platform/gui/AsyncKeyState.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"

namespace {

constexpr std::uintptr_t kDragTimer = 1;
constexpr unsigned kDragTimerPeriod = 25;
// How far the pointer must be past the top or bottom before the tree scrolls.
constexpr int kScrollMargin = 10;
// The plain drag image's margin right and below the text.
constexpr int kDragImageMargin = 16;
constexpr COLORREF kDragImageKey = RGB(0, 255, 0);

} // namespace

CCustomTreeCtrl::CCustomTreeCtrl() = default;

CCustomTreeCtrl::~CCustomTreeCtrl() = default;

void CCustomTreeCtrl::CopyItem(HTREEITEM destination, HTREEITEM source)
{
    if (!destination || !source)
        return;
    SetItemText(destination, GetItemText(source).c_str());
    SetItemData(destination, GetItemData(source));
    SetCheck(destination, GetCheck(source));
    int image = 0;
    int selectedImage = 0;
    GetItemImage(source, image, selectedImage);
    SetItemImage(destination, image, selectedImage);
    for (HTREEITEM child = GetChildItem(source); child; child = GetNextSiblingItem(child)) {
        HTREEITEM copy = InsertItem(GetItemText(child).c_str(), destination, TVI_LAST);
        CopyItem(copy, child);
    }
}

bool CCustomTreeCtrl::inSubtree(HTREEITEM item, HTREEITEM root) const
{
    for (HTREEITEM up = item; up; up = GetParentItem(up))
        if (up == root)
            return true;
    return false;
}

HTREEITEM CCustomTreeCtrl::moveTo(HTREEITEM item, HTREEITEM parent, HTREEITEM after)
{
    HTREEITEM copy = InsertItem(GetItemText(item).c_str(), parent ? parent : TVI_ROOT, after);
    if (!copy)
        return nullptr;
    CopyItem(copy, item);
    DeleteItem(item);
    SelectItem(copy);
    return copy;
}

HTREEITEM CCustomTreeCtrl::MoveAfter(HTREEITEM item, HTREEITEM sibling)
{
    // A copy inside the item's own subtree would go with the item.
    if (!item || !sibling || inSubtree(sibling, item))
        return nullptr;
    return moveTo(item, GetParentItem(sibling), sibling);
}

HTREEITEM CCustomTreeCtrl::MoveBefore(HTREEITEM item, HTREEITEM sibling)
{
    if (!item || !sibling || inSubtree(sibling, item))
        return nullptr;
    HTREEITEM previous = GetPrevSiblingItem(sibling);
    return moveTo(item, GetParentItem(sibling), previous ? previous : TVI_FIRST);
}

HTREEITEM CCustomTreeCtrl::FindItem(const std::wstring& text, HTREEITEM parent, BOOL deep)
{
    HTREEITEM first = parent ? GetChildItem(parent) : GetRootItem();
    for (HTREEITEM item = first; item; item = GetNextSiblingItem(item))
        if (GetItemText(item) == text)
            return item;
    if (!deep)
        return nullptr;
    for (HTREEITEM item = first; item; item = GetNextSiblingItem(item))
        if (HTREEITEM found = FindItem(text, item, false))
            return found;
    return nullptr;
}

CImageList* CCustomTreeCtrl::CreateDragImageEx(HTREEITEM item, int)
{
    m_pDragImage.reset();
    if (GetImageList(TVSIL_NORMAL)) {
        m_pDragImage.reset(CreateDragImage(item));
        return m_pDragImage.get();
    }
    CRect text;
    if (!GetItemRect(item, &text, true))
        return nullptr;
    const int width = text.Width() + kDragImageMargin;
    const int height = text.Height() + kDragImageMargin;
    CClientDC treeDC(this);
    CDC memory;
    memory.CreateCompatibleDC(&treeDC);
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(&treeDC, width, height))
        return nullptr;
    CBitmap* previous = memory.SelectObject(&bitmap);
    memory.FillSolidRect(CRect(0, 0, width, height), kDragImageKey);
    memory.SelectObject(GetFont());
    memory.SetTextColor(GetSysColor(COLOR_CAPTIONTEXT));
    memory.SetBkMode(TRANSPARENT);
    memory.TextOut(0, 0, GetItemText(item));
    memory.SelectObject(previous);
    auto images = std::make_unique<CImageList>();
    if (!images->Create(width, height, 0, 0, 1) || images->Add(&bitmap, kDragImageKey) < 0)
        return nullptr;
    m_pDragImage = std::move(images);
    return m_pDragImage.get();
}

int CCustomTreeCtrl::TreeCtrlAlphaSort(TreeItemData item1, TreeItemData item2, TreeItemData tree)
{
    auto* self = reinterpret_cast<CCustomTreeCtrl*>(tree);
    if (!self)
        return 0;
    const std::wstring first = self->GetItemText(reinterpret_cast<HTREEITEM>(item1));
    const std::wstring second = self->GetItemText(reinterpret_cast<HTREEITEM>(item2));
    const int order = first.compare(second);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

BOOL CCustomTreeCtrl::OnNotifyReflect(NMHDR* header, LRESULT* result)
{
    if (header->code == TVN_BEGINDRAG) {
        OnBegindrag(header, result);
        return true;
    }
    if (header->code == NM_CLICK) {
        OnClick(header, result);
        return false; // the parent sees the click too
    }
    if (header->code == TVN_DELETEITEM) {
        // An item deleted during a drag is no longer its source or target.
        HTREEITEM gone = reinterpret_cast<const NMTREEVIEW*>(header)->itemOld.hItem;
        if (gone == m_hDropTarget)
            m_hDropTarget = nullptr;
        if (gone == m_hDragItem) {
            m_hDragItem = nullptr;
            if (m_bDragging)
                endDrag();
        }
        return false;
    }
    return CTreeCtrl::OnNotifyReflect(header, result);
}

void CCustomTreeCtrl::OnBegindrag(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* note = reinterpret_cast<const NMTREEVIEW*>(header);
    HTREEITEM item = note->itemNew.hItem;
    SelectItem(item);
    m_hDragItem = item;
    if (!CreateDragImageEx(item))
        return;
    m_pDragImage->BeginDrag(0, POINT{0, 0});
    CImageList::DragEnter(this, note->ptDrag);
    m_bDragging = true;
    SetCapture();
    m_hDropTarget = nullptr;
    m_nTimerID = SetTimer(kDragTimer, kDragTimerPeriod);
}

void CCustomTreeCtrl::OnClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    const POINT screen = platform::gui::lastCursorPos();
    POINT client = screen;
    ScreenToClient(&client);
    UINT where = 0;
    HTREEITEM item = HitTest(CPoint(client.x, client.y), &where);
    CWnd* parent = GetParent();
    if (item && (where & TVHT_ONITEMSTATEICON) && parent)
        parent->PostMessage(WM_TREE_CHECKCLICK, GetCheck(item), reinterpret_cast<LPARAM>(item));
}

void CCustomTreeCtrl::showDropTarget(HTREEITEM item, bool scroll)
{
    CImageList::DragShowNolock(false);
    if (scroll)
        EnsureVisible(item);
    SelectDropTarget(item);
    CImageList::DragShowNolock(true);
    m_hDropTarget = item;
}

void CCustomTreeCtrl::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_bDragging) {
        CTreeCtrl::OnMouseMove(flags, point);
        return;
    }
    HTREEITEM item = HitTest(point);
    if (item && item != m_hDropTarget)
        showDropTarget(item, false);
    CImageList::DragMove(point);
}

void CCustomTreeCtrl::scrollWhileDragging(CPoint point)
{
    CRect client;
    GetClientRect(&client);
    auto scrolled = [](auto scroll) {
        CImageList::DragShowNolock(false);
        scroll();
        CImageList::DragShowNolock(true);
    };
    if (point.y < client.top - kScrollMargin && GetScrollPos(SB_VERT) != 0) {
        if (HTREEITEM above = GetPrevVisibleItem(GetFirstVisibleItem()))
            scrolled([&] { EnsureVisible(above); });
    } else if (point.y > client.bottom + kScrollMargin && GetScrollPos(SB_VERT) < GetScrollLimit(SB_VERT)) {
        const UINT shown = GetVisibleCount();
        HTREEITEM below = GetFirstVisibleItem();
        for (UINT i = 0; shown > 0 && below && i < shown; ++i)
            below = GetNextVisibleItem(below);
        if (shown > 0 && below)
            scrolled([&] { EnsureVisible(below); });
    }
    if (point.x < client.left && GetScrollPos(SB_HORZ) != 0)
        scrolled([&] { SendMessage(WM_HSCROLL, SB_LINELEFT); });
    else if (point.x > client.right && GetScrollPos(SB_HORZ) < GetScrollLimit(SB_HORZ))
        scrolled([&] { SendMessage(WM_HSCROLL, SB_LINERIGHT); });
}

void CCustomTreeCtrl::OnTimer(std::uintptr_t id)
{
    if (!m_bDragging || id != m_nTimerID) {
        CTreeCtrl::OnTimer(id);
        return;
    }
    const CPoint point = GetCursorClientPos();
    HTREEITEM item = HitTest(point);
    if (item && item != m_hDropTarget)
        showDropTarget(item, true);
    else if (!item)
        scrollWhileDragging(point);
    CImageList::DragMove(point);
}

void CCustomTreeCtrl::endDrag()
{
    m_bDragging = false;
    CImageList::DragLeave(this);
    CImageList::EndDrag();
    KillTimer(m_nTimerID);
    ReleaseCapture();
    SelectDropTarget(nullptr);
    m_pDragImage.reset();
}

void CCustomTreeCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_bDragging) {
        CTreeCtrl::OnLButtonUp(flags, point);
        return;
    }
    const bool copy = GetAsyncKeyState(static_cast<int>(VK_CONTROL)) < 0;
    endDrag();
    SelectItem(m_hDragItem);
    // Released over no item, the drag drops nothing, even after passing
    // over other items.
    HTREEITEM under = HitTest(point);
    if (under && m_hDropTarget && m_hDropTarget != m_hDragItem)
        Drop(m_hDropTarget, m_hDragItem, copy ? kCopy : kMove);
}

void CCustomTreeCtrl::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    if (m_bDragging && key == VK_CONTROL)
        SetPointerShape(IDC_CROSS);
    CTreeCtrl::OnKeyDown(key, repeatCount, flags);
}

void CCustomTreeCtrl::OnKeyUp(UINT key, UINT, UINT)
{
    if (m_bDragging && key == VK_CONTROL)
        SetPointerShape(IDC_ARROW);
}

LRESULT CCustomTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYUP) {
        OnKeyUp(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF), static_cast<UINT>(lParam >> 16));
        return 0;
    }
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}

BOOL CCustomTreeCtrl::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && m_bDragging) {
        endDrag();
        return true;
    }
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        SetFocus();
        return true;
    }
    return CTreeCtrl::PreTranslateMessage(msg);
}

void CCustomTreeCtrl::Drop(HTREEITEM target, HTREEITEM dragged, std::uint32_t operation)
{
    if (!target || !dragged || GetParentItem(dragged) == target || inSubtree(target, dragged))
        return;
    CWnd* parent = GetParent();
    if (!parent || !platform::isWindow(parent->GetSafeHwnd()))
        return;
    m_dropInfo = DropInfo{target, dragged, operation};
    if (parent->SendMessage(WM_TREE_DROP, 0, reinterpret_cast<LPARAM>(&m_dropInfo)) != 0)
        return;
    HTREEITEM copy = InsertItem(GetItemText(dragged).c_str(), target, TVI_LAST);
    if (!copy)
        return;
    CopyItem(copy, dragged);
    SelectItem(copy);
    EnsureVisible(copy);
    if (operation == kMove)
        DeleteItem(dragged);
}
