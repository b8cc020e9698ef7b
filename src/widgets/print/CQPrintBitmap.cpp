#include "widgets/print/CQPrint.h"

#include "platform/ResourceModules.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiBitmap.h"

#include <QImage>

#include <algorithm>

int CQPrint::placeBitmap(CBitmap& bitmap, int justify, CSize* size, int indent, bool paginate, int advance)
{
    const int caps = GetDeviceCaps(RASTERCAPS);
    if (!(caps & RC_STRETCHDIB)) {
        m_error = kNoStretchDib;
        return -1;
    }
    if (!(caps & RC_BITBLT)) {
        m_error = kNoBitBlt;
        return -1;
    }
    CDC memory;
    if (!memory.CreateCompatibleDC(this)) {
        m_error = kNoMemoryDC;
        return -1;
    }
    if (!bitmap.GetSafeHandle()) {
        m_error = kBitmapNotSelected;
        return -1;
    }
    memory.SelectObject(&bitmap);
    BITMAP info{};
    if (!bitmap.GetBitmap(&info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
        m_error = kNoBitmapInfo;
        return -1;
    }
    int width = size ? Point2PixelX(size->cx) : info.bmWidth;
    int height = size ? Point2PixelY(size->cy) : info.bmHeight;
    if (width <= 0 || height <= 0) {
        m_error = kNoBitmapInfo;
        return -1;
    }
    int x = m_marginsPx.left;
    if (justify == 1)
        x = m_marginsPx.left + (m_pageWidth - m_marginsPx.left - m_marginsPx.right - width) / 2;
    else if (justify == 4)
        x = m_pageWidth - m_marginsPx.right - width;
    x += Point2PixelX(indent);

    const auto remaining = [&] { return m_pageHeight - m_marginsPx.bottom - m_pos; };
    if (paginate && !m_inHeaderFooter && height > remaining()) {
        if (m_pos > m_marginsPx.top && !m_freshPage)
            NewPage();
        // Taller than what a page leaves: cut to the rest, keeping the
        // picture's proportions.
        if (height > remaining() && remaining() > 0) {
            width = static_cast<int>(static_cast<long long>(width) * remaining() / height);
            height = remaining();
        }
    }
    if (width <= 0 || height <= 0)
        return 0;
    SetStretchBltMode(HALFTONE);
    StretchBlt(x, m_pos, width, height, &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    m_freshPage = false;
    m_error = kNoError;
    if (advance)
        m_pos += height + 20;
    return 0;
}

int CQPrint::InsertBitmap(CBitmap* bitmap, int justify, CSize* size, int indent, int advance)
{
    if (!bitmap) {
        m_error = kBitmapNotSelected;
        return -1;
    }
    return placeBitmap(*bitmap, justify, size, indent, true, advance);
}

int CQPrint::InsertBitmap(int resourceId, int justify, CSize* size, int indent)
{
    // Bitmap resources lie in the current module's pictures as
    // "BITMAP/<id>".
    const std::wstring root = platform::resources::resourceRoot(platform::resources::currentModule());
    const QImage picture(QString::fromStdWString(root + L"BITMAP/" + std::to_wstring(resourceId)));
    CBitmap bitmap;
    if (root.empty() || picture.isNull() || !bitmap.Attach(GdiBitmap::fromImage(picture))) {
        m_error = kNoBitmapResource;
        return -1;
    }
    return placeBitmap(bitmap, justify, size, indent, false, 0);
}
