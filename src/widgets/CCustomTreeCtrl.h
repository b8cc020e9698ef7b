#pragma once

#include "platform/gui/CImageList.h"
#include "platform/gui/CTreeCtrl.h"

#include <cstdint>
#include <memory>
#include <string>

// Sent to the tree's parent before a drop; lParam points to the tree's
// DropInfo. Non-zero: the parent did the drop itself; 0: the tree does it.
inline constexpr UINT WM_TREE_DROP = WM_APP + 800;
// Posted to the parent when a check box is clicked: wParam the check state
// read while the click is handled, lParam the item.
inline constexpr UINT WM_TREE_CHECKCLICK = WM_APP + 801;

// A tree whose items can be dragged onto other items (moved, or copied
// with Ctrl held) with an auto-scrolling drag image, and which tells its
// parent of clicks on check boxes. It also copies and moves items, finds
// them by text and sorts them alphabetically.
class CCustomTreeCtrl : public CTreeCtrl {
public:
    // What the parent gets with WM_TREE_DROP. The item handles are pointer
    // wide here.
    struct DropInfo {
        HTREEITEM hTarget = nullptr;
        HTREEITEM hDragged = nullptr;
        // 1 copy, 2 move.
        std::uint32_t operation = 2;
    };
    static constexpr std::uint32_t kCopy = 1;
    static constexpr std::uint32_t kMove = 2;

    CCustomTreeCtrl();
    ~CCustomTreeCtrl() override;

    // Text, data, check and images of source onto destination, then a copy
    // of each child of source below destination, recursively.
    void CopyItem(HTREEITEM destination, HTREEITEM source);
    // A copy of item placed right after (before) sibling, item deleted, the
    // copy made the caret; null when an argument is null or sibling lies
    // in item's own subtree.
    HTREEITEM MoveAfter(HTREEITEM item, HTREEITEM sibling);
    HTREEITEM MoveBefore(HTREEITEM item, HTREEITEM sibling);
    // The first child of parent (the top level for null) with exactly that
    // text; with deep, then the first such grandchild.
    HTREEITEM FindItem(const std::wstring& text, HTREEITEM parent, BOOL deep);
    // The drag image of the item: the tree's own with a normal image list,
    // else the text on green, green transparent.
    CImageList* CreateDragImageEx(HTREEITEM item, int unused = 0);
    // For SortChildrenCB over items whose data are their handles: the two
    // texts by code unit, ascending; lParamSort is the tree.
    static int TreeCtrlAlphaSort(TreeItemData item1, TreeItemData item2, TreeItemData tree);

    BOOL PreTranslateMessage(MSG* msg) override;

    bool IsDragging() const { return m_bDragging; }

protected:
    virtual void Drop(HTREEITEM target, HTREEITEM dragged, std::uint32_t operation);

    BOOL OnNotifyReflect(NMHDR* header, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnBegindrag(NMHDR* header, LRESULT* result);
    void OnClick(NMHDR* header, LRESULT* result);
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnTimer(std::uintptr_t id) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeatCount, UINT flags);

    bool m_bDragging = false;
    HTREEITEM m_hDragItem = nullptr;
    HTREEITEM m_hDropTarget = nullptr;
    std::unique_ptr<CImageList> m_pDragImage;
    std::uintptr_t m_nTimerID = 0;
    DropInfo m_dropInfo;

private:
    HTREEITEM moveTo(HTREEITEM item, HTREEITEM parent, HTREEITEM after);
    bool inSubtree(HTREEITEM item, HTREEITEM root) const;
    void showDropTarget(HTREEITEM item, bool scroll);
    void scrollWhileDragging(CPoint point);
    void endDrag();
};
