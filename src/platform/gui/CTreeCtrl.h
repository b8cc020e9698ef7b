#pragma once

#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/TreeViewTypes.h"

#include <memory>
#include <string>

class CImageList;
class QTreeWidgetItem;
class TreeViewWidget;

// The tree-view control over Qt's tree widget. Items carry a text, a
// pointer-wide item data, a normal and a selected image, a state (selected,
// drop-highlighted, expanded, expanded once, cut, overlay and state image:
// the check box with TVS_CHECKBOXES) and a has-children mark. Text, images
// and the mark may be left to TVN_GETDISPINFO. The control's clicks, drags
// and keys are its default handlers below, which derived controls call as
// the default processing; its notifications go first to the control itself
// (OnNotifyReflect) and then, unless it kept them, to the parent.
class CTreeCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    HTREEITEM InsertItem(const TVINSERTSTRUCT* insert);
    HTREEITEM InsertItem(const wchar_t* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(const wchar_t* text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    // TVN_DELETEITEM for the item and each item below it, then removes them.
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();

    // Asks TVN_GETDISPINFO for the fields left to it.
    BOOL GetItem(TVITEM* item);
    BOOL SetItem(const TVITEM* item);
    std::wstring GetItemText(HTREEITEM item);
    BOOL SetItemText(HTREEITEM item, const wchar_t* text);
    TreeItemData GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, TreeItemData data);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage);
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    BOOL GetCheck(HTREEITEM item) const;
    BOOL SetCheck(HTREEITEM item, BOOL check = true);
    // The has-children mark (asked of the parent when left to it).
    BOOL ItemHasChildren(HTREEITEM item);

    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    UINT GetCount() const;
    // Whole rows that fit in the client area.
    UINT GetVisibleCount() const;

    // TVGN_CARET: the item becomes the caret and the only one of the two
    // (old and new caret) selected; TVGN_DROPHILITE: the drop-highlighted
    // one; TVGN_FIRSTVISIBLE: scrolled to the top. Null clears the first two.
    BOOL Select(HTREEITEM item, UINT code);
    BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
    BOOL SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
    BOOL SelectSetFirstVisible(HTREEITEM item) { return Select(item, TVGN_FIRSTVISIBLE); }
    // TVN_ITEMEXPANDING (non-zero refuses) and TVN_ITEMEXPANDED around it.
    BOOL Expand(HTREEITEM item, UINT code);
    BOOL EnsureVisible(HTREEITEM item);

    HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
    BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;

    // Sorts the children of hParent (the top level for TVI_ROOT or null).
    BOOL SortChildrenCB(const TVSORTCB* sort);

    CImageList* SetImageList(CImageList* list, int which);
    CImageList* GetImageList(int which) const;
    // The item's image and text as one picture, for dragging; the caller
    // owns it. Null without a normal image list.
    CImageList* CreateDragImage(HTREEITEM item);

    // Off, the tree keeps its picture until drawing is on again.
    void SetRedraw(BOOL redraw);
    int GetScrollPos(int bar) const;
    int GetScrollLimit(int bar) const;

    // The item behind a handle, for the layer's own drawing; null for none.
    static QTreeWidgetItem* itemOf(HTREEITEM item);
    static HTREEITEM handleOf(QTreeWidgetItem* item);

protected:
    // A notification handed back to the control before its parent sees it;
    // true keeps it from the parent, with the result set.
    virtual BOOL OnNotifyReflect(NMHDR* header, LRESULT* result);
    // Sends the notification: the code and window are filled in here.
    LRESULT Notify(NMHDR* header, UINT code);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Default handling: a press on a button expands or collapses, on a
    // state icon toggles the check after NM_CLICK, on an item makes it the
    // caret; moving with the button held away from the pressed item begins
    // a drag (TVN_BEGINDRAG); the release without a drag sends NM_CLICK.
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    // Up and Down move the caret, Left and Right collapse and expand, Space
    // toggles the caret's check.
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    // The items go with TVN_DELETEITEM each, as the window goes.
    void OnDestroy() override;
    TreeViewWidget* tree() const;

private:
    void fillOnRequest(QTreeWidgetItem* item, UINT fields);
    void showImages(QTreeWidgetItem* item);
    void showChildMark(QTreeWidgetItem* item);
    void watchDrawing();
    void notifyDeletion(QTreeWidgetItem* item);
    void toggleCheck(HTREEITEM item);
    void scrollLine(UINT code);

    CImageList* m_normalImages = nullptr;
    CImageList* m_stateImages = nullptr;
    QTreeWidgetItem* m_drop = nullptr;
    HTREEITEM m_pressed = nullptr;
    UINT m_pressedOn = 0;
    CPoint m_pressPoint;
    bool m_pressPending = false;
};
