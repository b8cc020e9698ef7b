#pragma once

#include "platform/ItemIdList.h"
#include "platform/gui/CImageList.h"

// Flags of a file-information request.
inline constexpr unsigned SHGFI_LARGEICON = 0x0;
inline constexpr unsigned SHGFI_SMALLICON = 0x1;
inline constexpr unsigned SHGFI_OPENICON = 0x2;
inline constexpr unsigned SHGFI_PIDL = 0x8;
inline constexpr unsigned SHGFI_SYSICONINDEX = 0x4000;

namespace platform {

// The system image list: one shared list of small icons, to which each icon
// is added the first time an item shows it (QFileIconProvider's icons for
// the desktop, the computer, drives, folders and files). An index serves
// every size, so the size flags do not change it. GUI thread only, with a
// QApplication.
class ShellIcons {
public:
    static constexpr int kSmallIconSize = 16;

    // Image 0 is the generic file icon. Empty without a QApplication.
    static CImageList& smallImageList();

    // The index of the item's icon in that list; SHGFI_OPENICON gives a
    // folder its open icon. 0 when the item names nothing or there is no
    // QApplication.
    static int iconIndex(LPCITEMIDLIST item, unsigned flags);
    // The index of the network folder's icon; 0 without a QApplication.
    static int networkIconIndex();
};

} // namespace platform
