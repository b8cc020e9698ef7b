#pragma once

#include "platform/CString.h"
#include "platform/ItemIdList.h"
#include "platform/Message.h"
#include "platform/WinGeometry.h"
#include "platform/gui/GdiTypes.h"
#include "widgets/TSharedObject.h"

// A shell item id list: a file, folder, drive or virtual place such as the
// desktop or the computer folder. The list belongs to the object and is
// freed through the shell allocator; copies are deep.
class CShellPidl : public TSharedObject<_ITEMIDLIST> {
public:
    CShellPidl() = default;
    CShellPidl(const CShellPidl& other) = default;
    // A special folder (CSIDL_DESKTOP, CSIDL_DRIVES, CSIDL_PROFILE); null
    // when the shell has none.
    CShellPidl(int specialFolder, HWND owner);
    // The parent's elements followed by the child's.
    CShellPidl(LPCITEMIDLIST parent, LPCITEMIDLIST child);
    // A copy of the list.
    explicit CShellPidl(LPCITEMIDLIST list);
    // The item at a path (ILFromPath); null when the shell cannot parse it.
    CShellPidl(const wchar_t* path, HWND owner);
    virtual ~CShellPidl() = default;

    CShellPidl& operator=(const CShellPidl& other) = default;

    // Each holds a new list made from `list` (which may be the list held)
    // in place of the one held before.
    void CloneFirstChild(LPCITEMIDLIST list);  // all but the first element
    void CloneFirstParent(LPCITEMIDLIST list); // the first element alone
    void CloneLastChild(LPCITEMIDLIST list);   // the last element alone
    void CloneLastParent(LPCITEMIDLIST list);  // all but the last element
    void Combine(LPCITEMIDLIST first, LPCITEMIDLIST second);

    // Pointers into the held list, not copies: at its second element (null
    // with fewer than two), at its last element.
    LPCITEMIDLIST GetTopWindow() const;
    LPCITEMIDLIST GetLastChild() const;

    // The desktop: true for the empty list, false for null.
    bool IsRoot() const;
    // The item's file-system path; empty for virtual places and for null.
    CString GetPath() const;
    // The item's icon in the shell's small-icon list (platform::ShellIcons).
    int GetIconIndex(unsigned flags) const;
    // A new bitmap of the item's picture fitted into `size` with its aspect
    // ratio kept, owned by the caller; null when the item has no picture.
    HBITMAP GetThumbnail(const SIZE& size) const;

    friend bool operator==(const CShellPidl& a, const CShellPidl& b) { return Compare(a, b) == 0; }
    friend bool operator!=(const CShellPidl& a, const CShellPidl& b) { return Compare(a, b) != 0; }
    friend bool operator<(const CShellPidl& a, const CShellPidl& b) { return Compare(a, b) < 0; }
    friend bool operator<=(const CShellPidl& a, const CShellPidl& b) { return Compare(a, b) <= 0; }
    friend bool operator>(const CShellPidl& a, const CShellPidl& b) { return Compare(a, b) > 0; }
    friend bool operator>=(const CShellPidl& a, const CShellPidl& b) { return Compare(a, b) >= 0; }

    // List functions. New lists come from the shell allocator and belong to
    // the caller (platform::ShellAllocator::Free).
    // The list after its first element; null for null, empty or one element.
    static LPCITEMIDLIST ILGetNext(LPCITEMIDLIST list);
    // The last element; the list itself when it has one element, is empty or null.
    static LPCITEMIDLIST ILGetLast(LPCITEMIDLIST list);
    // The bytes of all elements, the terminator not counted; 0 for null.
    static unsigned ILGetLength(LPCITEMIDLIST list);
    // The first element alone; null for null.
    static LPITEMIDLIST ILCloneFirst(LPCITEMIDLIST list);
    // All elements before the last one (the empty list for one element);
    // null for null.
    static LPITEMIDLIST ILCloneParent(LPCITEMIDLIST list);
    // The elements of both, in order; null when both are null.
    static LPITEMIDLIST ILCombine(LPCITEMIDLIST first, LPCITEMIDLIST second);
    static LPITEMIDLIST ILClone(LPCITEMIDLIST list);
    // The absolute list of a path, "." and ".." removed; null on failure.
    static LPITEMIDLIST ILFromPath(const wchar_t* path, HWND owner);
    // The desktop folder's order: negative, 0 or positive; null first.
    static int Compare(LPCITEMIDLIST first, LPCITEMIDLIST second);
};
