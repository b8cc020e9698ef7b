#pragma once

#include "platform/ItemIdList.h"

#include <cstdint>
#include <string>
#include <string_view>

// Special folders of the shell.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_DRIVES = 0x0011;  // the computer folder
inline constexpr int CSIDL_PROFILE = 0x0028; // the user's home folder

// Kinds of display name a STRRET carries.
inline constexpr std::uint32_t STRRET_WSTR = 0;   // wide text from the shell allocator
inline constexpr std::uint32_t STRRET_OFFSET = 1; // 8-bit text at an offset into the item's list
inline constexpr std::uint32_t STRRET_CSTR = 2;   // 8-bit text inside the record

inline constexpr std::size_t kStrRetTextBytes = 260;

struct STRRET {
    std::uint32_t uType;
    union {
        wchar_t* pOleStr;
        std::uint32_t uOffset;
        char cStr[kStrRetTextBytes];
    };
};

namespace platform {

// What an item id list names.
struct ShellPlace {
    enum class Kind { None, Desktop, Computer, Drive, Folder, File };
    Kind kind = Kind::None;
    // The file-system path; empty for the virtual places (the desktop and
    // the computer folder) and for None. A drive's path is its mount point
    // and ends with '/'.
    std::wstring path;
};

// The shell namespace. Each element of a list carries one name: the empty
// list is the desktop, whose children are the file-system root (the element
// "/") and the computer folder (an element without data, which no file name
// can be); the computer folder's children are the drives of the drive table
// ("E:"), and below the root and below each drive every element is one
// path component in UTF-8.
class ShellNamespace {
public:
    // A new list (shell allocator) for an absolute path, either separator
    // accepted: "/..." below the file-system root, "E:" or "E:\..." below
    // drive E. "." and ".." are resolved first. Null for a relative path, a
    // drive the table does not have, or a place that does not exist.
    static LPITEMIDLIST parseDisplayName(std::wstring_view path);

    // A new list for CSIDL_DESKTOP, CSIDL_DRIVES or CSIDL_PROFILE ($HOME);
    // null for any other folder or when the home folder does not exist.
    static LPITEMIDLIST specialFolderLocation(int csidl);

    // Kind None for null and for lists this namespace did not make (an
    // unknown first element, a drive no longer in the table, a component
    // that is empty, ".", ".." or holds '/').
    static ShellPlace describe(LPCITEMIDLIST list);

    // Ordinal: element by element, the data compared as unsigned bytes (code
    // point order for UTF-8), a list before the longer lists it begins.
    // Null comes before every list. Negative, 0 or positive.
    static int compareIds(LPCITEMIDLIST first, LPCITEMIDLIST second);

    // The name of the list's last element as wide text from the shell
    // allocator (STRRET_WSTR): "Desktop", "Computer", "/" for the root, a
    // drive's mount folder name and letter such as "USBSTICK (E:)", else the
    // file or folder name. False (the record untouched) for kind None.
    static bool displayNameOf(LPCITEMIDLIST list, STRRET& name);
};

} // namespace platform
