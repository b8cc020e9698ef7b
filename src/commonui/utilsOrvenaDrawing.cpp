#include "commonui/utilsOrvena.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CImageList.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <utility>

namespace {

int blend(int from, int to, int step, int steps)
{
    return from + (to - from) * step / steps;
}

// Row by row from top colour at the top edge towards the bottom colour at
// the bottom edge.
void fillVertical(CDC* dc, const CRect& rect, COLORREF top, COLORREF bottom)
{
    const int rows = rect.Height();
    for (int i = 0; i < rows; ++i) {
        const COLORREF colour = RGB(blend(GetRValue(top), GetRValue(bottom), i, rows),
                                    blend(GetGValue(top), GetGValue(bottom), i, rows),
                                    blend(GetBValue(top), GetBValue(bottom), i, rows));
        dc->FillSolidRect(CRect(rect.left, rect.top + i, rect.right, rect.top + i + 1), colour);
    }
}

// A one-pixel line up to, not including, its end.
void hline(CDC* dc, int y, int from, int to, COLORREF colour)
{
    if (to > from)
        dc->FillSolidRect(CRect(from, y, to, y + 1), colour);
}

constexpr COLORREF kBlack = 0;

} // namespace

void utilsOrvena::DrawBorder(CDC* dc, const CRect& rect, int sides, unsigned long bottomColour,
                             unsigned long topColour)
{
    if (!dc)
        return;
    const auto bottom = static_cast<COLORREF>(bottomColour);
    const auto top = static_cast<COLORREF>(topColour);
    if (sides & 1) {
        dc->FillSolidRect(CRect(rect.left, rect.top, rect.left + 1, rect.bottom), kBlack);
        fillVertical(dc, CRect(rect.left + 1, rect.top, rect.left + 2, rect.bottom), top, bottom);
    }
    if (sides & 4) {
        dc->FillSolidRect(CRect(rect.right - 2, rect.top, rect.right - 1, rect.bottom), kBlack);
        fillVertical(dc, CRect(rect.right - 1, rect.top, rect.right, rect.bottom), top, bottom);
    }
    if (sides & 2) {
        hline(dc, rect.top, rect.left + 1, rect.right, top);
        hline(dc, rect.top + 1, rect.left + 2, rect.right - 1, kBlack);
    }
    if (sides & 8) {
        hline(dc, rect.bottom - 2, rect.left + 1, rect.right - 2, kBlack);
        hline(dc, rect.bottom - 1, rect.left, rect.right - 1, bottom);
    }
}

void utilsOrvena::DrawGradient(CDC* dc, const CRect& rect, unsigned long top, unsigned long bottom)
{
    if (!dc)
        return;
    if (top == bottom)
        dc->FillSolidRect(rect, static_cast<COLORREF>(top));
    else
        fillVertical(dc, rect, static_cast<COLORREF>(top), static_cast<COLORREF>(bottom));
}

void utilsOrvena::DrawDoubleGradient(CDC* dc, const CRect& rect, unsigned long upperTop, unsigned long upperBottom,
                                     unsigned long lowerTop, unsigned long lowerBottom)
{
    if (!dc)
        return;
    if (upperTop == upperBottom && upperTop == lowerTop && upperTop == lowerBottom) {
        dc->FillSolidRect(rect, static_cast<COLORREF>(upperTop));
        return;
    }
    const int mid = rect.top + (rect.bottom - rect.top) / 2;
    fillVertical(dc, CRect(rect.left, rect.top, rect.right, mid), static_cast<COLORREF>(upperTop),
                 static_cast<COLORREF>(upperBottom));
    fillVertical(dc, CRect(rect.left, mid, rect.right, rect.bottom), static_cast<COLORREF>(lowerTop),
                 static_cast<COLORREF>(lowerBottom));
}

void utilsOrvena::BGRtoRGB(unsigned char* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    const long long last = 3LL * width * height - 3;
    for (long long i = 0; i <= last; i += 3)
        std::swap(pixels[i], pixels[i + 2]);
}

CSize utilsOrvena::fitWithAspectRatio(const CSize& size, const CSize& bounds)
{
    if (size.cx <= 0 || size.cy <= 0)
        return size;
    const double ratio = static_cast<double>(size.cx) / size.cy;
    const int height = std::min({sysutil::round(bounds.cx / ratio), bounds.cy, size.cy});
    return {sysutil::round(height * ratio), height};
}

void utilsOrvena::AddImage(CImageList& list, CBitmap& bitmap, const CSize& size, unsigned long mask)
{
    CDC source;
    source.CreateCompatibleDC(nullptr);
    CBitmap* oldSource = source.SelectObject(&bitmap);
    BITMAP info{};
    bitmap.GetBitmap(&info);

    CDC target;
    target.CreateCompatibleDC(nullptr);
    CBitmap scaled;
    scaled.CreateCompatibleBitmap(&source, size.cx, size.cy);
    CBitmap* oldTarget = target.SelectObject(&scaled);
    target.SetStretchBltMode(HALFTONE);
    target.StretchBlt(0, 0, size.cx, size.cy, &source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    target.SelectObject(oldTarget);
    source.SelectObject(oldSource);
    list.Add(&scaled, static_cast<COLORREF>(mask));
}
