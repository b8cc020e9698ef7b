#pragma once

#include "platform/CString.h"
#include "platform/Message.h"
#include "platform/WinGeometry.h"

// A finished thumbnail load, posted to the collection's hidden window:
// wParam the ThumbnailRequest, lParam the GdiThumbnail made (null when
// none was). The receiver owns both.
inline constexpr UINT WM_THUMBNAIL_READY = WM_APP + 10000;

// One thumbnail load. Made on the GUI thread; the worker owns it while it
// runs, then the hidden window with the result message.
struct ThumbnailRequest {
    // The hidden window when the load started.
    HWND target = nullptr;
    CString path;
    // Where the item stood when the load started; it may have moved since.
    int indexHint = 0;
    // The thumbnail's size; (0, 0) makes it at the picture's own size.
    SIZE size{0, 0};
};
