/*
 * Draws a ruler in megabytes with bars for used, excess and completed bytes and a dotted line at
 * the free space. The marks are kept in bytes, and a negative mark is treated as not known. Each
 * change goes through SetMark, which asks for a repaint; OnPaint then picks a scale with ScaleStep
 * and places ticks, labels and bars by that one step, so they agree with each other.
 */
#include "widgets/CFreeSpaceBar.h"

#include "platform/gui/CBrush.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/SysColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Pixels between two ticks; ScaleStep answers the megabytes that one such distance stands for.
constexpr int kFreeBarTick = 25;
constexpr COLORREF kFreeBarShadow = RGB(150, 150, 150);
constexpr COLORREF kFreeBarUsed = RGB(0, 0, 200);
constexpr COLORREF kFreeBarOver = RGB(200, 0, 0);
constexpr COLORREF kFreeBarComplete = RGB(200, 200, 0);

// Whole megabytes without decimals when asked, else two of them.
std::wstring freeBarMegabytes(double mb, bool whole)
{
    char text[64];
    if (whole)
        std::snprintf(text, sizeof text, "%.0fMB", mb);
    else
        std::snprintf(text, sizeof text, "%.2fMB", mb);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

std::wstring freeBarTooltipValue(double mb)
{
    // Zero reads as unknown too, not only a negative value.
    return mb > 0 ? freeBarMegabytes(mb, false) : std::wstring(L"unknown");
}

}  // namespace

void CFreeSpaceBar::SetMark(std::int64_t& mark, std::int64_t bytes)
{
    mark = bytes;
    Invalidate();
}

void CFreeSpaceBar::SetFreeMark(std::int64_t bytes) { SetMark(m_freeMark, bytes); }
void CFreeSpaceBar::SetUsedMark(std::int64_t bytes) { SetMark(m_usedMark, bytes); }
void CFreeSpaceBar::SetCompleteMark(std::int64_t bytes) { SetMark(m_completeMark, bytes); }

// A mark of -1 counts as 0 here; otherwise adding 1000 to it would give 999.
void CFreeSpaceBar::AddUsed(std::int64_t bytes) { SetMark(m_usedMark, std::max<std::int64_t>(m_usedMark, 0) + bytes); }

void CFreeSpaceBar::AddComplete(std::int64_t bytes)
{
    SetMark(m_completeMark, std::max<std::int64_t>(m_completeMark, 0) + bytes);
}

BOOL CFreeSpaceBar::IsOver() const
{
    if (m_freeMark == -1)
        return false;
    // Used space equal to the free space still fits.
    return m_usedMark > m_freeMark;
}

std::wstring CFreeSpaceBar::GetTooltip() const
{
    return L"Free Space: " + freeBarTooltipValue(GetFreeMB()) + L"\nUsed Space: " +
           freeBarTooltipValue(GetUsedMB()) + L"\n";
}

double CFreeSpaceBar::ScaleStep(double capacityMB, int width)
{
    // Keeps the divisions below from dividing by zero.
    if (width <= 0)
        width = 1;
    const double w = width;
    // Each constant is 25 pixels times the range shown: 41.25 / 25 is 1.65 MB, and the others give
    // 27.5, 110, 770 and 2200 MB. For 600 MB on 500 pixels, 19250 / 500 = 38.5 is rounded up to 39
    // MB per tick, so 20 ticks cover 780 MB. The smallest range is not rounded up, as its steps
    // are fractions of a megabyte.
    if (capacityMB <= 1.5)
        return 41.25 / w;
    if (capacityMB <= 25)
        return std::ceil(687.5 / w);
    if (capacityMB <= 100)
        return std::ceil(2750 / w);
    if (capacityMB <= 700)
        return std::ceil(19250 / w);
    return std::ceil(55000 / w);
}

std::wstring CFreeSpaceBar::ScaleLabel(int n, double q)
{
    // Cut, not rounded, to two decimals: n 3 and q 0.0825 give 0.2475 and "0.24MB", while q 39
    // gives "117MB".
    const double v = std::trunc(n * q * 100) / 100;
    return freeBarMegabytes(v, v == std::trunc(v));
}

void CFreeSpaceBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    // The ruler and bars take the upper half of the window, the labels the lower.
    const int h = client.Height() / 2;
    const double capacity = GetFreeMB() >= 0 ? GetFreeMB() : GetUsedMB();
    const double q = ScaleStep(capacity, w);
    // At 39 MB per tick, 600 MB lies at 600 / 39 * 25, which is cut to pixel 384.
    const auto xOf = [q](double mb) { return int(mb / q * kFreeBarTick); };

    CFont font;
    font.CreatePointFont(80, L"Arial");
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);

    COLORREF background = GetSysColor(COLOR_BTNFACE);
    if (CWnd* parent = GetParent()) {
        CClientDC parentDc(parent);
        background = parentDc.GetBkColor();
    }
    dc.FillSolidRect(client, background);

    dc.MoveTo(0, 0);
    dc.LineTo(w, 0);
    const int minorBottom = int(double(h) / 3 * 2);
    for (int n = 0; kFreeBarTick * n < w; ++n) {
        const int x = kFreeBarTick * n;
        dc.MoveTo(x, 0);
        // Every third tick, at 0, 75, 150 and so on, is longer and labelled.
        if (n % 3 != 0) {
            dc.LineTo(x, minorBottom);
            continue;
        }
        dc.LineTo(x, h);
        dc.TextOut(x, h, ScaleLabel(n, q));
    }

    const int barTop = h / 3;
    const int barBottom = h / 3 * 2;
    const auto shadowedBar = [&](int left, int right, COLORREF color) {
        // The shadow goes first, so that the bar covers all but its offset edge.
        dc.FillSolidRect(CRect(left + 2, barTop + 2, right + 2, barBottom + 2), kFreeBarShadow);
        dc.FillSolidRect(CRect(left, barTop, right, barBottom), color);
    };
    if (GetUsedMB() >= 0)
        shadowedBar(0, xOf(GetUsedMB()), kFreeBarUsed);
    if (GetFreeMB() >= 0) {
        const int freeX = xOf(GetFreeMB());
        CPen dotted(PS_DOT, 1, RGB(255, 0, 0));
        CPen* old = dc.SelectObject(&dotted);
        dc.MoveTo(freeX, 0);
        dc.LineTo(freeX, minorBottom + h);
        // The old pen returns before dotted is destroyed at the end of this block.
        dc.SelectObject(old);
        // Repaints in red only the part of the used bar beyond the free mark.
        if (m_freeMark != -1 && m_usedMark > m_freeMark)
            shadowedBar(freeX, xOf(GetUsedMB()), kFreeBarOver);
    }
    // Drawn last, so the completed part lies over the used bar.
    if (GetCompleteMB() >= 0)
        dc.FillSolidRect(CRect(0, barTop, xOf(GetCompleteMB()), barBottom), kFreeBarComplete);
    // font is destroyed before dc, so dc must let go of it first.
    dc.SelectObject(static_cast<CFont*>(nullptr));
}
