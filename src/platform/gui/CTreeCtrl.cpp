/*
 * Carries out tree-view operations on a Qt tree widget, with the address of each QTreeWidgetItem
 * serving as its HTREEITEM. What Qt has no place for (parameter, state bits, image indexes,
 * has-children mark) lies in the item's data roles. Fields marked as callbacks are fetched by
 * fillOnRequest, which sends TVN_GETDISPINFO both before drawing and when a getter needs them.
 * Notifications pass through Notify, which offers them to the control itself before its parent.
 * State changes should go through SetItemState, since it keeps the stored bits and Qt's own
 * selection, expansion and colours in step.
 */
#include "platform/gui/CTreeCtrl.h"

#include "platform/gui/CImageList.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/TreeViewWidget.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace {

// What the tree keeps with each item beside its text.
constexpr int kTreeDataRole = Qt::UserRole + 1;
constexpr int kStateRole = Qt::UserRole + 2; // TVIS_ bits other than the check box
constexpr int kTreeImageRole = Qt::UserRole + 3;
constexpr int kTreeSelectedImageRole = Qt::UserRole + 4;
constexpr int kChildrenRole = Qt::UserRole + 5; // the has-children mark
constexpr int kCallbackRole = Qt::UserRole + 6; // TVIF_ fields left to TVN_GETDISPINFO
// The images TVN_GETDISPINFO last gave for fields left to it.
constexpr int kShownImageRole = Qt::UserRole + 7;
// Answers are kept apart from the indexes given by InsertItem and SetItem; the bits in
// kCallbackRole decide which of the two roles is read.
constexpr int kShownSelectedImageRole = Qt::UserRole + 8;

// The mark when the item's own children decide.
constexpr int kChildrenFromItems = -2;
// The longest text asked of TVN_GETDISPINFO.
constexpr int kDisplayTextCapacity = 260;
// The states kept in kStateRole.
constexpr UINT kStoredStates = TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE | TVIS_CUT | TVIS_DROPHILITED |
                               TVIS_OVERLAYMASK;

// An item without the role reads as 0, that is, no state bits.
UINT storedState(const QTreeWidgetItem* item)
{
    return item->data(0, kStateRole).toUInt();
}

void storeState(QTreeWidgetItem* item, UINT state)
{
    item->setData(0, kStateRole, state);
}

// These handles are fixed markers, not addresses. itemOf turns them into null before its cast, so
// no caller follows one as a pointer.
bool isSpecial(HTREEITEM item)
{
    return item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST;
}

} // namespace

QTreeWidgetItem* CTreeCtrl::itemOf(HTREEITEM item)
{
    return item && !isSpecial(item) ? reinterpret_cast<QTreeWidgetItem*>(item) : nullptr;
}

HTREEITEM CTreeCtrl::handleOf(QTreeWidgetItem* item)
{
    return reinterpret_cast<HTREEITEM>(item);
}

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"SysTreeView32", nullptr, style, rect, parent, id);
}

// Null while there is no widget of this type, so callers test the result before they use it.
TreeViewWidget* CTreeCtrl::tree() const
{
    return dynamic_cast<TreeViewWidget*>(widget());
}

// Called after each insertion, but installs the hook once. The hook keeps the window handle
// instead of this and looks the control up at each drawing, so it does nothing when the handle no
// longer leads to a tree control.
void CTreeCtrl::watchDrawing()
{
    TreeViewWidget* view = tree();
    if (!view || view->beforeDrawing)
        return;
    const HWND self = GetSafeHwnd();
    view->beforeDrawing = [self](QTreeWidgetItem* item) {
        if (auto* control = dynamic_cast<CTreeCtrl*>(CWnd::FromHandle(self)))
            control->fillOnRequest(item, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN);
    };
}

LRESULT CTreeCtrl::Notify(NMHDR* header, UINT code)
{
    header->hwndFrom = GetSafeHwnd();
    header->idFrom = GetDlgCtrlID();
    header->code = code;
    LRESULT result = 0;
    // A reflected handler that returns true ends the matter: its result is the answer and the
    // parent never hears of the notification. Without a parent the answer is 0, which Expand takes
    // as consent.
    if (OnNotifyReflect(header, &result))
        return result;
    CWnd* parent = GetParent();
    return parent ? parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(header)) : 0;
}

BOOL CTreeCtrl::OnNotifyReflect(NMHDR*, LRESULT*)
{
    return false;
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* insert)
{
    TreeViewWidget* view = tree();
    if (!view || !insert)
        return nullptr;
    QTreeWidgetItem* parent = itemOf(insert->hParent);
    QTreeWidgetItem* holder = parent ? parent : view->invisibleRootItem();
    // Appending is the default, and TVI_LAST or a null hInsertAfter leaves it so. An item to
    // insert after must be a child of the same parent: after child 2 the new one goes to index 3,
    // while a stranger ends the call before anything is allocated.
    int at = holder->childCount();
    if (insert->hInsertAfter == TVI_FIRST)
        at = 0;
    else if (QTreeWidgetItem* after = itemOf(insert->hInsertAfter)) {
        const int index = holder->indexOfChild(after);
        if (index < 0)
            return nullptr;
        at = index + 1;
    }
    auto* item = new TreeViewItem;
    const TVITEM& fields = insert->item;
    UINT callbacks = 0;
    if (fields.mask & TVIF_TEXT) {
        if (fields.pszText == LPSTR_TEXTCALLBACKW)
            callbacks |= TVIF_TEXT;
        else if (fields.pszText)
            item->setText(0, QString::fromWCharArray(fields.pszText));
    }
    item->setData(0, kTreeDataRole, QVariant::fromValue<qulonglong>(fields.mask & TVIF_PARAM ? fields.lParam : 0));
    // An image field not named in the mask counts as index 0, the first image of the list, and not
    // as "no image".
    const int image = fields.mask & TVIF_IMAGE ? fields.iImage : 0;
    const int selectedImage = fields.mask & TVIF_SELECTEDIMAGE ? fields.iSelectedImage : 0;
    if (image == I_IMAGECALLBACK && (fields.mask & TVIF_IMAGE))
        callbacks |= TVIF_IMAGE;
    if (selectedImage == I_IMAGECALLBACK && (fields.mask & TVIF_SELECTEDIMAGE))
        callbacks |= TVIF_SELECTEDIMAGE;
    item->setData(0, kTreeImageRole, image);
    item->setData(0, kTreeSelectedImageRole, selectedImage);
    // Four values can be kept here: 0 and 1 are the caller's fixed answer, I_CHILDRENCALLBACK asks
    // at need, and kChildrenFromItems goes by the real child count. The last applies when the mask
    // has no TVIF_CHILDREN.
    int children = kChildrenFromItems;
    if (fields.mask & TVIF_CHILDREN) {
        children = fields.cChildren == I_CHILDRENCALLBACK ? I_CHILDRENCALLBACK : (fields.cChildren != 0 ? 1 : 0);
        if (children == I_CHILDRENCALLBACK)
            callbacks |= TVIF_CHILDREN;
    }
    item->setData(0, kChildrenRole, children);
    item->setData(0, kCallbackRole, callbacks);
    // Bits outside stateMask are dropped. The state image is not among the stored bits; the check
    // box below holds it instead.
    storeState(item, fields.mask & TVIF_STATE ? (fields.state & fields.stateMask & kStoredStates) : 0);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (GetStyle() & TVS_CHECKBOXES) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // State image 2 is the checked box and 1 the empty one. The index sits above bit 12, so
        // checked is 2 << 12 = 0x2000; anything else starts unchecked.
        const bool checked = (fields.mask & TVIF_STATE) && (fields.stateMask & TVIS_STATEIMAGEMASK) &&
                             (fields.state & TVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    // Until here the item belongs to no tree, so filling in its fields raised no change signals.
    // From here the tree owns it.
    holder->insertChild(at, item);
    showImages(item);
    showChildMark(item);
    if (parent)
        showChildMark(parent);
    watchDrawing();
    return handleOf(item);
}

// The cast is harmless because the insertion only reads the text. LPSTR_TEXTCALLBACKW may be
// passed as the text too and marks it as a callback.
HTREEITEM CTreeCtrl::InsertItem(const wchar_t* text, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(text);
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(const wchar_t* text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after)
{
    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<wchar_t*>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    return InsertItem(&insert);
}

// Children are reported before their parent: for A with children B and C the order is B, C, A. It
// must run before the items are freed, because handlers receive the handle and the parameter and
// may still query the item. A press remembered on a doomed item is forgotten here, so m_pressed
// cannot outlive it.
void CTreeCtrl::notifyDeletion(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        notifyDeletion(item->child(i));
    if (handleOf(item) == m_pressed) {
        m_pressed = nullptr;
        m_pressPending = false;
    }
    NMTREEVIEW note;
    note.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    note.itemOld.hItem = handleOf(item);
    note.itemOld.lParam = item->data(0, kTreeDataRole).toULongLong();
    Notify(&note.hdr, TVN_DELETEITEM);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    TreeViewWidget* view = tree();
    if (!view)
        return false;
    // TVI_ROOT and null both mean the whole tree, so a caller holding a null handle by mistake
    // empties it. TVI_FIRST and TVI_LAST fail just below.
    if (item == TVI_ROOT || !item)
        return DeleteAllItems();
    QTreeWidgetItem* doomed = itemOf(item);
    if (!doomed)
        return false;
    notifyDeletion(doomed);
    // The drop target may be the doomed item or lie anywhere beneath it, so the walk goes up from
    // the target through its ancestors.
    for (QTreeWidgetItem* up = m_drop; up; up = up->parent())
        if (up == doomed)
            m_drop = nullptr;
    // Taken first, because the destructor unhooks the item from its parent and frees the whole
    // subtree with it.
    QTreeWidgetItem* parent = doomed->parent();
    delete doomed;
    if (parent)
        showChildMark(parent);
    return true;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    TreeViewWidget* view = tree();
    if (!view)
        return false;
    while (view->topLevelItemCount() > 0) {
        QTreeWidgetItem* top = view->topLevelItem(0);
        notifyDeletion(top);
        // The index is looked up again after the notification, since a handler may have changed
        // the order of the top-level items. takeTopLevelItem hands the item over, and the delete
        // frees it with its children.
        delete view->takeTopLevelItem(view->indexOfTopLevelItem(top));
    }
    m_drop = nullptr;
    return true;
}

// Asks for those of the given fields that are marked as callbacks, and returns at once when there
// are none. Text and images are put into the item, while the has-children answer becomes the
// indicator policy, where ItemHasChildren reads it. The marks stay set, so the next call asks
// again.
void CTreeCtrl::fillOnRequest(QTreeWidgetItem* item, UINT fields)
{
    const UINT asked = fields & item->data(0, kCallbackRole).toUInt();
    if (!asked)
        return;
    std::vector<wchar_t> text(kDisplayTextCapacity + 1, L'\0');
    NMTVDISPINFO info;
    info.item.mask = asked | TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    info.item.hItem = handleOf(item);
    info.item.lParam = item->data(0, kTreeDataRole).toULongLong();
    info.item.state = GetItemState(handleOf(item), ~0u);
    info.item.pszText = text.data();
    info.item.cchTextMax = kDisplayTextCapacity;
    Notify(&info.hdr, TVN_GETDISPINFO);
    // Filled while drawing: the view must not hear of it as a change.
    const QSignalBlocker quiet(tree() ? tree()->model() : nullptr);
    if (asked & TVIF_TEXT) {
        // Read through pszText and not from the buffer, because a handler may point the field at a
        // string of its own. A null pointer gives an empty text.
        const wchar_t* given = info.item.pszText ? info.item.pszText : L"";
        item->setText(0, QString::fromWCharArray(given, static_cast<int>(std::wcslen(given))));
    }
    if (asked & TVIF_IMAGE)
        item->setData(0, kShownImageRole, info.item.iImage);
    if (asked & TVIF_SELECTEDIMAGE)
        item->setData(0, kShownSelectedImageRole, info.item.iSelectedImage);
    if (asked & TVIF_CHILDREN)
        item->setChildIndicatorPolicy(info.item.cChildren ? QTreeWidgetItem::ShowIndicator
                                                          : QTreeWidgetItem::DontShowIndicator);
    if (asked & (TVIF_IMAGE | TVIF_SELECTEDIMAGE))
        showImages(item);
}

void CTreeCtrl::showImages(QTreeWidgetItem* item)
{
    if (!m_normalImages)
        return;
    const UINT callbacks = item->data(0, kCallbackRole).toUInt();
    const int index = item->data(0, callbacks & TVIF_IMAGE ? kShownImageRole : kTreeImageRole).toInt();
    const QImage* picture = m_normalImages->image(index);
    // setIcon would otherwise report a change from the middle of a drawing, as fillOnRequest calls
    // this too.
    const QSignalBlocker quiet(tree() ? tree()->model() : nullptr);
    item->setIcon(0, picture ? QIcon(QPixmap::fromImage(*picture)) : QIcon());
}

// Turns the kept mark into Qt's expand indicator. For I_CHILDRENCALLBACK the policy is left alone,
// since fillOnRequest sets it from the handler's answer.
void CTreeCtrl::showChildMark(QTreeWidgetItem* item)
{
    const int mark = item->data(0, kChildrenRole).toInt();
    if (mark == kChildrenFromItems)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    else if (mark != I_CHILDRENCALLBACK)
        item->setChildIndicatorPolicy(mark ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
}

BOOL CTreeCtrl::GetItem(TVITEM* item)
{
    QTreeWidgetItem* found = item ? itemOf(item->hItem) : nullptr;
    if (!found)
        return false;
    // Callback fields must be fetched before the text is read below, or the caller would get the
    // text of an earlier answer.
    fillOnRequest(found, item->mask);
    if (item->mask & TVIF_TEXT) {
        const std::wstring text = found->text(0).toStdWString();
        if (item->pszText && item->cchTextMax > 0) {
            // One place is kept for the terminator: with cchTextMax 5, "Folder" comes back as
            // "Fold". A null buffer or a size of 0 leaves the text uncopied without failing the
            // call.
            const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
            std::copy_n(text.begin(), n, item->pszText);
            item->pszText[n] = L'\0';
        }
    }
    if (item->mask & TVIF_PARAM)
        item->lParam = found->data(0, kTreeDataRole).toULongLong();
    if (item->mask & TVIF_STATE)
        item->state = GetItemState(item->hItem, item->stateMask);
    if (item->mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE))
        GetItemImage(item->hItem, item->iImage, item->iSelectedImage);
    if (item->mask & TVIF_CHILDREN)
        item->cChildren = ItemHasChildren(item->hItem) ? 1 : 0;
    return true;
}

BOOL CTreeCtrl::SetItem(const TVITEM* item)
{
    QTreeWidgetItem* found = item ? itemOf(item->hItem) : nullptr;
    if (!found)
        return false;
    if ((item->mask & TVIF_TEXT) && item->pszText != LPSTR_TEXTCALLBACKW)
        SetItemText(item->hItem, item->pszText ? item->pszText : L"");
    if (item->mask & TVIF_PARAM)
        SetItemData(item->hItem, item->lParam);
    if (item->mask & TVIF_STATE)
        SetItemState(item->hItem, item->state, item->stateMask);
    if (item->mask & TVIF_IMAGE)
        found->setData(0, kTreeImageRole, item->iImage);
    if (item->mask & TVIF_SELECTEDIMAGE)
        found->setData(0, kTreeSelectedImageRole, item->iSelectedImage);
    if (item->mask & TVIF_CHILDREN) {
        found->setData(0, kChildrenRole,
                       item->cChildren == I_CHILDRENCALLBACK ? I_CHILDRENCALLBACK : (item->cChildren ? 1 : 0));
        // The callback bit follows the new mark both ways, so a fixed 0 or 1 stops further
        // requests for this field.
        const UINT callbacks = found->data(0, kCallbackRole).toUInt() & ~TVIF_CHILDREN;
        found->setData(0, kCallbackRole, callbacks | (item->cChildren == I_CHILDRENCALLBACK ? TVIF_CHILDREN : 0));
        showChildMark(found);
    }
    showImages(found);
    return true;
}

std::wstring CTreeCtrl::GetItemText(HTREEITEM item)
{
    QTreeWidgetItem* found = itemOf(item);
    if (!found)
        return {};
    fillOnRequest(found, TVIF_TEXT);
    return found->text(0).toStdWString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const wchar_t* text)
{
    QTreeWidgetItem* found = itemOf(item);
    if (!found)
        return false;
    // A text set outright replaces a callback. With the bit left on, the next drawing would
    // overwrite it with the handler's answer.
    found->setData(0, kCallbackRole, found->data(0, kCallbackRole).toUInt() & ~TVIF_TEXT);
    found->setText(0, QString::fromWCharArray(text ? text : L""));
    return true;
}

TreeItemData CTreeCtrl::GetItemData(HTREEITEM item) const
{
    QTreeWidgetItem* found = itemOf(item);
    return found ? found->data(0, kTreeDataRole).toULongLong() : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, TreeItemData data)
{
    QTreeWidgetItem* found = itemOf(item);
    if (!found)
        return false;
    found->setData(0, kTreeDataRole, QVariant::fromValue<qulonglong>(data));
    return true;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage)
{
    QTreeWidgetItem* found = itemOf(item);
    if (!found)
        return false;
    // The request comes first so that the shown-image roles read below hold the latest answer.
    // Each index is chosen by its own bit, so one may be fixed while the other is a callback.
    fillOnRequest(found, TVIF_IMAGE | TVIF_SELECTEDIMAGE);
    const UINT callbacks = found->data(0, kCallbackRole).toUInt();
    image = found->data(0, callbacks & TVIF_IMAGE ? kShownImageRole : kTreeImageRole).toInt();
    selectedImage = found->data(0, callbacks & TVIF_SELECTEDIMAGE ? kShownSelectedImageRole : kTreeSelectedImageRole).toInt();
    return true;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    TVITEM fields;
    fields.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    fields.hItem = item;
    fields.iImage = image;
    fields.iSelectedImage = selectedImage;
    QTreeWidgetItem* found = itemOf(item);
    // Cleared before SetItem, which ends in showImages: with the bits still on, that would pick
    // the last requested image instead of the new one.
    if (found)
        found->setData(0, kCallbackRole, found->data(0, kCallbackRole).toUInt() & ~(TVIF_IMAGE | TVIF_SELECTEDIMAGE));
    return SetItem(&fields);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    QTreeWidgetItem* found = itemOf(item);
    if (!found)
        return 0;
    // The check box is not in the stored bits but is added from Qt's check state, as image 2 or 1.
    // Items without a check box report no state image at all.
    UINT state = storedState(found);
    if (found->flags() & Qt::ItemIsUserCheckable)
        state |= INDEXTOSTATEIMAGEMASK(found->checkState(0) == Qt::Checked ? 2 : 1);
    return state & mask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    QTreeWidgetItem* found = itemOf(item);
    if (!found)
        return false;
    // Only bits named in mask change. With 0x22 stored (selected and expanded), mask 0x02 and
    // state 0, the result is 0x20: deselected, still expanded.
    const UINT kept = mask & kStoredStates;
    const UINT stored = (storedState(found) & ~kept) | (state & kept);
    storeState(found, stored);
    if (mask & TVIS_SELECTED)
        found->setSelected((stored & TVIS_SELECTED) != 0);
    if (mask & TVIS_EXPANDED)
        found->setExpanded((stored & TVIS_EXPANDED) != 0);
    if (mask & TVIS_DROPHILITED) {
        if (stored & TVIS_DROPHILITED) {
            found->setBackground(0, QApplication::palette().highlight());
            found->setForeground(0, QApplication::palette().highlightedText());
        } else {
            // An empty value removes the role, so the item falls back to the view's normal
            // colours.
            found->setData(0, Qt::BackgroundRole, QVariant());
            found->setData(0, Qt::ForegroundRole, QVariant());
        }
    }
    if (mask & TVIS_CUT)
        found->setForeground(0, stored & TVIS_CUT ? QApplication::palette().mid() : QBrush());
    if ((mask & TVIS_STATEIMAGEMASK) && (found->flags() & Qt::ItemIsUserCheckable)) {
        // The mask leaves the image index in bits 12 and up: 0x2000 gives 2, checked. Any other
        // index, 0 included, unchecks the box.
        const UINT index = (state & TVIS_STATEIMAGEMASK) >> 12;
        found->setCheckState(0, index == 2 ? Qt::Checked : Qt::Unchecked);
    }
    return true;
}

// False also for an item without a check box or a null handle, because the state image then reads
// as 0.
BOOL CTreeCtrl::GetCheck(HTREEITEM item) const
{
    return GetItemState(item, TVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

BOOL CTreeCtrl::SetCheck(HTREEITEM item, BOOL check)
{
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK);
}

// The mark outranks the real children: an item marked 1 counts as having some even while it is
// empty. Expand relies on this to send TVN_ITEMEXPANDING for items whose children are inserted
// only at that moment.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item)
{
    QTreeWidgetItem* found = itemOf(item);
    if (!found)
        return false;
    const int mark = found->data(0, kChildrenRole).toInt();
    if (mark == kChildrenFromItems)
        return found->childCount() > 0;
    if (mark == I_CHILDRENCALLBACK) {
        fillOnRequest(found, TVIF_CHILDREN);
        return found->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
    }
    return mark != 0;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const
{
    TreeViewWidget* view = tree();
    if (!view)
        return nullptr;
    QTreeWidgetItem* from = itemOf(item);
    auto sibling = [view](QTreeWidgetItem* of, int step) -> QTreeWidgetItem* {
        QTreeWidgetItem* holder = of->parent() ? of->parent() : view->invisibleRootItem();
        // The step may lead to -1 or to childCount, one past either end; both give null, which
        // ends a caller's walk over the siblings.
        const int at = holder->indexOfChild(of) + step;
        return at >= 0 && at < holder->childCount() ? holder->child(at) : nullptr;
    };
    switch (code) {
    case TVGN_ROOT: return handleOf(view->topLevelItem(0));
    case TVGN_CHILD:
        // A null handle or TVI_ROOT stands for the invisible root, so its first child is the first
        // top-level item.
        if (!from)
            return handleOf(view->topLevelItem(0));
        return handleOf(from->childCount() > 0 ? from->child(0) : nullptr);
    case TVGN_NEXT: return from ? handleOf(sibling(from, 1)) : nullptr;
    case TVGN_PREVIOUS: return from ? handleOf(sibling(from, -1)) : nullptr;
    case TVGN_PARENT: return from ? handleOf(from->parent()) : nullptr;
    case TVGN_FIRSTVISIBLE: return handleOf(view->itemAt(QPoint(0, 0)) ? view->itemAt(QPoint(0, 0)) : view->topLevelItem(0));
    case TVGN_NEXTVISIBLE: return from ? handleOf(view->itemBelow(from)) : nullptr;
    case TVGN_PREVIOUSVISIBLE: return from ? handleOf(view->itemAbove(from)) : nullptr;
    case TVGN_DROPHILITE: return handleOf(m_drop);
    case TVGN_CARET: return handleOf(view->currentItem());
    default: return nullptr;
    }
}

UINT CTreeCtrl::GetCount() const
{
    TreeViewWidget* view = tree();
    if (!view)
        return 0;
    UINT count = 0;
    // Walks the whole tree, collapsed branches included, so the cost grows with the number of
    // items.
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        ++count;
    return count;
}

UINT CTreeCtrl::GetVisibleCount() const
{
    TreeViewWidget* view = tree();
    if (!view)
        return 0;
    QTreeWidgetItem* any = view->topLevelItem(0);
    // Counts the rows that fit, not the items present: a viewport 200 high with rows of 18 gives
    // 11. The minimum of 1 keeps the division valid when the first item has no visible rectangle;
    // an empty tree estimates the row from the font.
    const int row = any ? std::max(view->visualItemRect(any).height(), 1) : view->fontMetrics().height() + 2;
    return static_cast<UINT>(std::max(view->viewport()->height() / row, 0));
}

BOOL CTreeCtrl::Select(HTREEITEM item, UINT code)
{
    TreeViewWidget* view = tree();
    if (!view)
        return false;
    QTreeWidgetItem* target = itemOf(item);
    switch (code) {
    case TVGN_CARET: {
        QTreeWidgetItem* old = view->currentItem();
        if (old && old != target)
            SetItemState(handleOf(old), 0, TVIS_SELECTED);
        if (target) {
            SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
            // NoUpdate keeps Qt from changing the selection itself. SetItemState has already set
            // it together with the stored bit, and the two must agree.
            view->setCurrentItem(target, 0, QItemSelectionModel::NoUpdate);
            view->scrollToItem(target);
        } else {
            view->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
        }
        return true;
    }
    case TVGN_DROPHILITE:
        // One item at most is the drop target, so the old one loses its highlight before m_drop
        // moves on. A null item just removes the highlight.
        if (m_drop && m_drop != target)
            SetItemState(handleOf(m_drop), 0, TVIS_DROPHILITED);
        m_drop = target;
        if (target)
            SetItemState(item, TVIS_DROPHILITED, TVIS_DROPHILITED);
        return true;
    case TVGN_FIRSTVISIBLE:
        if (!target)
            return false;
        view->scrollToItem(target, QAbstractItemView::PositionAtTop);
        return true;
    default:
        return false;
    }
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    QTreeWidgetItem* found = itemOf(item);
    if (!found)
        return false;
    const bool expanded = (storedState(found) & TVIS_EXPANDED) != 0;
    const UINT action = code == TVE_TOGGLE ? (expanded ? TVE_COLLAPSE : TVE_EXPAND) : code;
    if (action != TVE_EXPAND && action != TVE_COLLAPSE)
        return false;
    // Already in the wanted state: success, without notifications.
    if ((action == TVE_EXPAND) == expanded)
        return true;
    if (action == TVE_EXPAND && !ItemHasChildren(item))
        return false;
    NMTREEVIEW note;
    note.action = action;
    note.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    note.itemNew.hItem = item;
    note.itemNew.lParam = GetItemData(item);
    note.itemNew.state = GetItemState(item, ~0u);
    // A non-zero answer vetoes the change and nothing has been altered yet. A handler may insert
    // the children here, before the item opens.
    if (Notify(&note.hdr, TVN_ITEMEXPANDING) != 0)
        return false;
    // The expanding handler may have deleted the item's subtree, but not
    // the item itself.
    UINT state = storedState(found);
    // TVIS_EXPANDEDONCE survives a collapse: 0x60 becomes 0x40, so the item still shows that it
    // was opened before.
    state = action == TVE_EXPAND ? (state | TVIS_EXPANDED | TVIS_EXPANDEDONCE) : (state & ~TVIS_EXPANDED);
    SetItemState(item, state, TVIS_EXPANDED | TVIS_EXPANDEDONCE);
    note.itemNew.state = GetItemState(item, ~0u);
    Notify(&note.hdr, TVN_ITEMEXPANDED);
    return true;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    QTreeWidgetItem* found = itemOf(item);
    if (!found || !tree())
        return false;
    // A collapsed ancestor at any level would hide the item, so the walk goes up to the top.
    // Expand sends its notifications for each one it opens, and an ancestor whose handler refuses
    // stays closed.
    for (QTreeWidgetItem* up = found->parent(); up; up = up->parent())
        if (!(storedState(up) & TVIS_EXPANDED))
            Expand(handleOf(up), TVE_EXPAND);
    tree()->scrollToItem(found);
    return true;
}

BOOL CTreeCtrl::SortChildrenCB(const TVSORTCB* sort)
{
    TreeViewWidget* view = tree();
    if (!view || !sort || !sort->lpfnCompare)
        return false;
    QTreeWidgetItem* parent = itemOf(sort->hParent);
    QTreeWidgetItem* holder = parent ? parent : view->invisibleRootItem();
    std::vector<QTreeWidgetItem*> order;
    for (int i = 0; i < holder->childCount(); ++i)
        order.push_back(holder->child(i));
    // The compare function gets the items' parameters, not their handles, and just the direct
    // children are compared. Items it calls equal keep their present order.
    std::stable_sort(order.begin(), order.end(), [sort](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return sort->lpfnCompare(a->data(0, kTreeDataRole).toULongLong(), b->data(0, kTreeDataRole).toULongLong(),
                                 sort->lParam) < 0;
    });
    // Ranks carry the result over to the items: parameters 30, 10, 20 sorted ascending get ranks
    // 2, 0, 1. The cast holds because InsertItem creates its items as TreeViewItem.
    for (std::size_t i = 0; i < order.size(); ++i)
        static_cast<TreeViewItem*>(order[i])->rank = static_cast<int>(i);
    // A move within the model keeps the items' selection and expansion.
    holder->sortChildren(0, Qt::AscendingOrder);
    return true;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int which)
{
    // Either list stays the caller's: the pointer is swapped and the previous one returned, with
    // nothing freed.
    CImageList*& slot = which == TVSIL_STATE ? m_stateImages : m_normalImages;
    CImageList* previous = std::exchange(slot, list);
    if (TreeViewWidget* view = tree(); view && which == TVSIL_NORMAL) {
        if (list)
            view->setIconSize(QSize(list->GetImageSize().cx, list->GetImageSize().cy));
        // Icons are pixmaps copied out of the list, so each item's icon must be made again from
        // the new one.
        for (QTreeWidgetItemIterator it(view); *it; ++it)
            showImages(*it);
    }
    return previous;
}

CImageList* CTreeCtrl::GetImageList(int which) const
{
    return which == TVSIL_STATE ? m_stateImages : m_normalImages;
}

// Draws the item's icon and text into a new one-picture list that the caller must delete. Null
// without a normal image list.
CImageList* CTreeCtrl::CreateDragImage(HTREEITEM item)
{
    QTreeWidgetItem* found = itemOf(item);
    TreeViewWidget* view = tree();
    if (!found || !view || !m_normalImages)
        return nullptr;
    int image = 0;
    int selectedImage = 0;
    GetItemImage(item, image, selectedImage);
    const CSize iconSize = m_normalImages->GetImageSize();
    const QString text = found->text(0);
    const QFontMetrics metrics(view->font());
    // Four pixels part icon and text: a 16 wide icon and 50 of text give 70. The height is the
    // larger of the two.
    const int width = iconSize.cx + 4 + metrics.horizontalAdvance(text);
    const int height = std::max<int>(iconSize.cy, metrics.height());
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the picture is handed to the list.
        QPainter painter(&picture);
        if (const QImage* icon = m_normalImages->image(image))
            painter.drawImage(0, 0, *icon);
        painter.setFont(view->font());
        painter.setPen(view->palette().color(QPalette::Text));
        painter.drawText(QRect(iconSize.cx + 4, 0, width - iconSize.cx - 4, height), Qt::AlignVCenter, text);
    }
    auto drag = std::make_unique<CImageList>();
    drag->Create(width, height, 0, 1, 1);
    drag->Add(picture);
    return drag.release();
}

void CTreeCtrl::SetRedraw(BOOL redraw)
{
    QWidget* view = widget();
    if (!view)
        return;
    // Only painting is held back; items can still be changed meanwhile. Turning it on again
    // repaints the view once for all of them.
    view->setUpdatesEnabled(redraw != 0);
    if (redraw)
        view->update();
}

int CTreeCtrl::GetScrollPos(int bar) const
{
    TreeViewWidget* view = tree();
    if (!view)
        return 0;
    // Any value other than SB_HORZ means the vertical bar. The number is in the units of Qt's
    // scroll bar, as is the limit below.
    return (bar == SB_HORZ ? view->horizontalScrollBar() : view->verticalScrollBar())->value();
}

int CTreeCtrl::GetScrollLimit(int bar) const
{
    TreeViewWidget* view = tree();
    if (!view)
        return 0;
    return (bar == SB_HORZ ? view->horizontalScrollBar() : view->verticalScrollBar())->maximum();
}

void CTreeCtrl::OnDestroy()
{
    // Comes before the base class, while the widget and the parent link are still in use, so that
    // TVN_DELETEITEM goes out for the remaining items and their owner can release what the
    // parameters refer to.
    DeleteAllItems();
    CWnd::OnDestroy();
}
