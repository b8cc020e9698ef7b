/*
 * Fills a tree with shell items, each carrying in its lParam a heap-allocated record of its lists
 * and flags. InsertSubItem creates that record and hands it to the tree, and the TVN_DELETEITEM
 * notification deletes it. Expanding an item goes through PopulateItem to EnumFolderItems, which
 * gathers the children, filters them, inserts them and then sorts them. FillItem works out text,
 * images and the expand mark both at insertion and when the tree asks for a field left to
 * callbacks, so both ways give the same values.
 */
#include "widgets/CShellTreeCtrl.h"

#include "platform/DriveTable.h"
#include "platform/ItemIdList.h"
#include "platform/ShellAllocator.h"
#include "platform/ShellNamespace.h"
#include "platform/Utf8.h"
#include "platform/gui/ShellIcons.h"
#include "widgets/ShellPlaces.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kAllCallbackFields = CShellTreeCtrl::kCallbackText | CShellTreeCtrl::kCallbackImage |
                                        CShellTreeCtrl::kCallbackSelectedImage | CShellTreeCtrl::kCallbackChildren;
// The text buffer of an inserted item.
constexpr int kTextCapacity = 260;
// A link's overlay image (a shared item's would be 1; no item here is shared).
constexpr UINT kLinkOverlay = 2;

// The absolute lists of a folder's children, in no order.
std::vector<CShellPidl> childrenOf(LPCITEMIDLIST folder, const platform::ShellPlace& place, unsigned flags)
{
    std::vector<CShellPidl> children;
    // Each list handed in belongs to the shell allocator and is freed here once a CShellPidl has
    // been made from it. A null list adds no child, so callers can pass results on untested.
    auto adopt = [&children](LPITEMIDLIST list) {
        if (!list)
            return;
        children.emplace_back(static_cast<LPCITEMIDLIST>(list));
        platform::ShellAllocator::Free(list);
    };
    using Kind = platform::ShellPlace::Kind;
    if (place.kind == Kind::Desktop) {
        adopt(platform::ShellNamespace::parseDisplayName(L"/"));
        adopt(platform::ShellNamespace::specialFolderLocation(CSIDL_DRIVES));
        return children;
    }
    if (place.kind == Kind::Computer) {
        // A drive contributes its letter and a colon, so letter C is parsed as "C:".
        for (const platform::Drive& drive : platform::DriveTable::drives())
            adopt(platform::ShellNamespace::parseDisplayName(std::wstring{drive.letter, L':'}));
        return children;
    }
    const std::string_view head = platform::itemid::bytesOf(folder, platform::itemid::length(folder));
    std::error_code error;
    // Because an error code is passed, a directory that cannot be opened yields the end iterator,
    // and the folder lists as empty instead of throwing.
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(place.path), error)) {
        const std::string name = entry.path().filename().string();
        std::error_code kindError;
        // The query follows links, so a link to a directory counts as a folder. An entry whose
        // kind cannot be read counts as a file and is left out unless files were asked for.
        const bool isFolder = entry.is_directory(kindError);
        if (!isFolder && !(flags & CShellTreeCtrl::kIncludeFiles))
            continue;
        if (name.front() == '.' && !(flags & CShellTreeCtrl::kIncludeHidden))
            continue;
        std::string element;
        if (!platform::itemid::appendElement(element, name))
            continue;
        adopt(platform::itemid::join(head, element));
    }
    return children;
}

} // namespace

CShellTreeCtrl::~CShellTreeCtrl()
{
    // The item records go with the items, which the tree's own destruction
    // could not reach any more.
    DestroyWindow();
}

BOOL CShellTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWaitingTreeCtrl::Create(style, rect, parent, id))
        return false;
    PreSubclassWindow();
    return true;
}

void CShellTreeCtrl::PreSubclassWindow()
{
    InitializeControl();
}

void CShellTreeCtrl::InitializeControl()
{
    SetImageList(&platform::ShellIcons::smallImageList(), TVSIL_NORMAL);
}

void CShellTreeCtrl::SetCallbackMask(unsigned mask)
{
    // Bits outside the four known fields are dropped. A new mask affects items inserted from now
    // on, since InsertSubItem reads it while building each item.
    m_dwCallbackMask = mask & kAllCallbackFields;
}

// Gives null for a null handle and for TVI_ROOT, which stands for the top of the tree and is no
// item of its own. Callers must test the result before using it.
CShellTreeCtrl::ItemRecord* CShellTreeCtrl::recordOf(HTREEITEM item) const
{
    // The record is the item's pointer-wide datum.
    return item && item != TVI_ROOT ? reinterpret_cast<ItemRecord*>(GetItemData(item)) : nullptr;
}

void CShellTreeCtrl::AddRootItem(LPCITEMIDLIST item, unsigned flags)
{
    if (!item)
        return;
    // The cloned parent list is owned here and released after the insertion, which makes its own
    // CShellPidl from it.
    LPITEMIDLIST parent = CShellPidl::ILCloneParent(item);
    InsertSubItem(TVI_ROOT, parent, item, flags);
    platform::ShellAllocator::Free(parent);
}

void CShellTreeCtrl::AddRootFolderContent(LPCITEMIDLIST folder, unsigned flags)
{
    if (!folder) {
        // The desktop: the empty list, whose own parent is itself.
        const CShellPidl desktop(CSIDL_DESKTOP, nullptr);
        InsertSubItem(TVI_ROOT, desktop, desktop, flags);
        return;
    }
    // Redrawing is off while the items go in one by one and get sorted, so the tree need not
    // repaint for each of them.
    SetRedraw(false);
    EnumFolderItems(TVI_ROOT, folder, flags);
    SetRedraw(true);
}

void CShellTreeCtrl::AddRootFolderContent(const wchar_t* path, unsigned flags)
{
    const CShellPidl folder(path, nullptr);
    if (folder.IsValid())
        AddRootFolderContent(static_cast<LPCITEMIDLIST>(folder), flags);
}

CShellPidl CShellTreeCtrl::GetItemIDList(HTREEITEM item)
{
    const ItemRecord* record = recordOf(item);
    return record ? record->pidl : CShellPidl();
}

CString CShellTreeCtrl::GetItemPath(HTREEITEM item)
{
    if (!item || item == TVI_ROOT)
        item = GetSelectedItem();
    const ItemRecord* record = recordOf(item);
    return record ? record->pidl.GetPath() : CString();
}

// Builds the record and the insert structure, lets FillItem compute the fields not left to
// callbacks, and puts callback markers in the others. The unique_ptr keeps the record until
// InsertItem has succeeded; if the tree refuses the item, the record is deleted on return and the
// result is null.
HTREEITEM CShellTreeCtrl::InsertSubItem(HTREEITEM parent, LPCITEMIDLIST parentFolder, LPCITEMIDLIST item,
                                        unsigned flags)
{
    auto record = std::make_unique<ItemRecord>();
    record->parentFolder = CShellPidl(parentFolder);
    record->pidl = CShellPidl(item);
    record->flags = flags | kIncludeFiles;
    std::wstring text(kTextCapacity, L'\0');
    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    TVITEM& fields = insert.item;
    fields.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM | TVIF_STATE;
    // The buffer is a local of this function because it must stay alive until InsertItem has read
    // the text through this pointer.
    fields.pszText = text.data();
    fields.cchTextMax = kTextCapacity;
    fields.lParam = reinterpret_cast<TreeItemData>(record.get());
    // What is not left to the tree's requests is filled now.
    TVITEM now = fields;
    now.mask = (m_dwCallbackMask & kCallbackText ? 0 : TVIF_TEXT) |
               (m_dwCallbackMask & kCallbackImage ? 0 : TVIF_IMAGE) |
               (m_dwCallbackMask & kCallbackSelectedImage ? 0 : TVIF_SELECTEDIMAGE) |
               (m_dwCallbackMask & kCallbackChildren ? 0 : TVIF_CHILDREN);
    FillItem(now, *record);
    fields = now;
    // The structure filled by FillItem carried a reduced mask, so the full one is set again;
    // otherwise the tree would ignore lParam and the callback markers below.
    fields.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM | TVIF_STATE;
    if (m_dwCallbackMask & kCallbackText)
        fields.pszText = const_cast<wchar_t*>(LPSTR_TEXTCALLBACKW);
    if (m_dwCallbackMask & kCallbackImage)
        fields.iImage = I_IMAGECALLBACK;
    if (m_dwCallbackMask & kCallbackSelectedImage)
        fields.iSelectedImage = I_IMAGECALLBACK;
    if (m_dwCallbackMask & kCallbackChildren)
        fields.cChildren = I_CHILDRENCALLBACK;
    HTREEITEM added = InsertItem(&insert);
    if (!added)
        return nullptr;
    record.release(); // the item owns it now
    // A new child starts with its parent's check state. Top-level items have no parent item to
    // take it from.
    if (parent != TVI_ROOT)
        SetCheck(added, GetCheck(parent));
    return added;
}

// Computes just the fields named in item.mask, so callers choose the work by setting bits. A
// request for either image also fills in the state bits for dimmed and link items, and adds
// TVIF_STATE to the mask so that they count.
void CShellTreeCtrl::FillItem(TVITEM& item, const ItemRecord& record)
{
    LPCITEMIDLIST list = record.pidl;
    const platform::ShellPlace place = platform::ShellNamespace::describe(list);
    using Kind = platform::ShellPlace::Kind;
    const bool isFolder = place.kind != Kind::File && place.kind != Kind::None;
    if (item.mask & TVIF_TEXT) {
        std::wstring text;
        if (record.flags & kPathAsText) {
            text = record.pidl.GetPath().str();
            // For "/home/docs" the last separator is at 5, so the text starts at 6 and is "docs".
            // With no separator, npos + 1 wraps to 0 and the whole text stays. A path that ends in
            // a separator leaves nothing, and the display name takes over below.
            if (!(record.flags & kFullNames))
                text = text.substr(std::min(text.size(), text.find_last_of(L"/\\") + 1));
        }
        if (text.empty())
            text = shellDisplayName(list);
        if (item.pszText && item.cchTextMax > 0) {
            // One place is kept for the terminator: a capacity of 260 holds at most 259
            // characters, and longer text is cut.
            const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
            std::copy_n(text.begin(), n, item.pszText);
            item.pszText[n] = L'\0';
        }
    }
    if (item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) {
        std::error_code error;
        const fs::path path(place.path);
        // A path ending in a separator has no file name, so its parent path is tested instead:
        // "/data/link/" becomes "/data/link". Any failure of the query counts as no link.
        const bool link = !place.path.empty() && fs::is_symlink(path.has_filename() ? path : path.parent_path(), error);
        const std::wstring name = path.filename().wstring();
        const bool ghosted = !name.empty() && name.front() == L'.';
        item.mask |= TVIF_STATE;
        item.stateMask |= TVIS_CUT | TVIS_OVERLAYMASK;
        if (ghosted)
            item.state |= TVIS_CUT;
        if (link)
            item.state |= INDEXTOOVERLAYMASK(kLinkOverlay);
        const int image = record.pidl.GetIconIndex(SHGFI_SMALLICON);
        item.iImage = image;
        item.iSelectedImage = isFolder ? record.pidl.GetIconIndex(SHGFI_SMALLICON | SHGFI_OPENICON) : image;
    }
    // A folder is marked as having children without looking inside, which spares a directory read
    // per item; its contents are read when they are listed.
    if (item.mask & TVIF_CHILDREN)
        item.cChildren = isFolder ? 1 : 0;
}

// Lists one folder below parent. Returns false, with nothing inserted, when the list describes a
// file or no known place; an empty folder still returns true.
bool CShellTreeCtrl::EnumFolderItems(HTREEITEM parent, LPCITEMIDLIST folder, unsigned flags)
{
    const platform::ShellPlace place = platform::ShellNamespace::describe(folder);
    if (place.kind == platform::ShellPlace::Kind::None || place.kind == platform::ShellPlace::Kind::File)
        return false;
    SetPopulationCount(0, 0);
    for (const CShellPidl& child : childrenOf(folder, place, flags)) {
        if (m_pFilterCallback && m_pFilterCallback(child))
            continue;
        // The mask drops kFullNames and kPathAsText, so flags 0x23 go on as 0x03 and listed items
        // show their display names.
        InsertSubItem(parent, folder, child, flags & 0x0F);
        IncreasePopulation(1);
    }
    TVSORTCB sort;
    sort.hParent = parent;
    sort.lParam = 0;
    // The tree passes the lParam of both items, which are their record pointers. Sorting comes
    // after the insertions because childrenOf gives no order; an item without a record compares as
    // equal.
    sort.lpfnCompare = [](TreeItemData first, TreeItemData second, TreeItemData) {
        const auto* a = reinterpret_cast<const ItemRecord*>(first);
        const auto* b = reinterpret_cast<const ItemRecord*>(second);
        return a && b ? platform::ShellNamespace::compareIds(a->pidl, b->pidl) : 0;
    };
    SortChildrenCB(&sort);
    SetPopulationCount(1, 1);
    return true;
}

int CShellTreeCtrl::PopulateItem(HTREEITEM item)
{
    if (item == TVI_ROOT)
        return true;
    const ItemRecord* record = recordOf(item);
    if (!record)
        return true;
    if (!EnumFolderItems(item, record->pidl, record->flags))
        return true;
    const std::wstring path = record->pidl.GetPath().str();
    // Removable, optical and network folders may fill later: an empty one
    // can be expanded again.
    platform::Drive drive;
    // The type is read only once driveHolding has found a drive. A path on no listed drive is
    // treated like one on a removable drive, while an item without a file-system path returns
    // true.
    if (!path.empty() && (!driveHolding(platform::DriveTable::drives(), path, drive) || drive.type != DRIVE_FIXED))
        return false;
    return true;
}

BOOL CShellTreeCtrl::OnNotifyReflect(NMHDR* header, LRESULT* result)
{
    if (header->code == TVN_DELETEITEM) {
        const auto* note = reinterpret_cast<const NMTREEVIEW*>(header);
        // This is the counterpart of the release in InsertSubItem. The record is taken from the
        // notification's lParam, which is where the insertion stored it.
        delete reinterpret_cast<ItemRecord*>(note->itemOld.lParam);
        *result = 0;
        return true;
    }
    if (header->code == TVN_GETDISPINFO) {
        auto* info = reinterpret_cast<NMTVDISPINFO*>(header);
        if (const ItemRecord* record = recordOf(info->item.hItem)) {
            // FillItem works on a copy of the request. Both copies point at the tree's text
            // buffer, so text is written straight into it, while the numeric fields have to be
            // copied back afterwards.
            TVITEM asked = info->item;
            asked.mask &= TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
            FillItem(asked, *record);
            info->item.iImage = asked.iImage;
            info->item.iSelectedImage = asked.iSelectedImage;
            info->item.cChildren = asked.cChildren;
        }
        *result = 0;
        return true;
    }
    return CWaitingTreeCtrl::OnNotifyReflect(header, result);
}
