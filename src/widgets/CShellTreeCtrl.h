#pragma once

#include "widgets/CShellPidl.h"
#include "widgets/CWaitingTreeCtrl.h"

#include <string>

// A browser of shell folders: each item is a shell item with its display
// name and system icons; expanding a folder lists its contents (with files
// and hidden items when asked, through a filter) in the shell's order.
class CShellTreeCtrl : public CWaitingTreeCtrl {
public:
    // Non-zero leaves the item out of every listing.
    using FilterCallback = int (*)(const CShellPidl& item);

    // Flags of AddRootItem and AddRootFolderContent. Items found by listing
    // a folder keep only the low four bits.
    static constexpr unsigned kIncludeFiles = 0x01;
    static constexpr unsigned kIncludeHidden = 0x02;
    static constexpr unsigned kFullNames = 0x10;
    static constexpr unsigned kPathAsText = 0x20;

    // Fields of SetCallbackMask: supplied when the tree asks for them.
    static constexpr unsigned kCallbackText = 0x01;
    static constexpr unsigned kCallbackImage = 0x02;
    static constexpr unsigned kCallbackSelectedImage = 0x20;
    static constexpr unsigned kCallbackChildren = 0x40;

    ~CShellTreeCtrl() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void AddRootItem(LPCITEMIDLIST item, unsigned flags);
    // The folder's contents as top-level items; null adds the desktop item.
    void AddRootFolderContent(LPCITEMIDLIST folder, unsigned flags);
    // A path the shell does not know adds nothing.
    void AddRootFolderContent(const wchar_t* path, unsigned flags);
    void SetFilterCallback(FilterCallback filter) { m_pFilterCallback = filter; }
    void SetCallbackMask(unsigned mask);
    unsigned GetCallbackMask() const { return m_dwCallbackMask; }
    // A copy of the item's list; empty for an item without a record.
    CShellPidl GetItemIDList(HTREEITEM item);
    // The item's file-system path (the selected item's for null or the
    // root); empty when there is none.
    CString GetItemPath(HTREEITEM item);

protected:
    int PopulateItem(HTREEITEM item) override;
    BOOL OnNotifyReflect(NMHDR* header, LRESULT* result) override;
    // Gives the tree the system's small icons.
    void PreSubclassWindow() override;

private:
    struct ItemRecord {
        CShellPidl parentFolder;
        CShellPidl pidl;
        unsigned flags = 0;
    };

    void InitializeControl();
    ItemRecord* recordOf(HTREEITEM item) const;
    HTREEITEM InsertSubItem(HTREEITEM parent, LPCITEMIDLIST parentFolder, LPCITEMIDLIST item, unsigned flags);
    void FillItem(TVITEM& item, const ItemRecord& record);
    bool EnumFolderItems(HTREEITEM parent, LPCITEMIDLIST folder, unsigned flags);

    unsigned m_dwCallbackMask = 0;
    FilterCallback m_pFilterCallback = nullptr;
};
