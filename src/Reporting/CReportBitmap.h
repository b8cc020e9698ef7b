#pragma once

#include "platform/CString.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CStatic.h"

// The picture control of a report page: a centred bitmap read from a file,
// which the control owns. GUI thread.
class CReportBitmap : public CStatic {
public:
    // False when the window cannot be made; a file that does not load
    // leaves the control without a picture.
    BOOL Create(const CString& path, const RECT& rect, CWnd* parent, UINT id);
    // Null without a picture.
    CBitmap* GetPicture() { return m_picture.GetSafeHandle() ? &m_picture : nullptr; }

private:
    CBitmap m_picture;
};
