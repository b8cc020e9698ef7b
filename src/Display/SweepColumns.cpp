/*
 * Does the pixel and drawing work for a spectral sweep image: columns are copied in through a
 * colour table, rows are shifted, and traces, the erase bar and the finished sweep are drawn
 * through device contexts. The column and shift methods work in place on a buffer the object
 * points to but does not own, and return without effect when it is null. The static helpers need
 * no object and include timing, filter values and size checks.
 */
#include "Display/SweepColumns.h"

#include "Display/CDisplay.h"
#include "platform/PerformanceCounter.h"
#include "platform/gui/CPen.h"
#include "sysutil/MemoryBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

void SweepColumns::CopyColumns(const std::uint8_t* image, const std::int32_t* table, int first, int end)
{
    if (!image || !m_pixels)
        return;
    first = std::max(first, 0);
    end = std::min(end, m_w);
    for (int y = 0; y < m_h; ++y) {
        const std::uint8_t* source = image + static_cast<std::ptrdiff_t>(y) * m_w;
        std::int32_t* target = row(y);
        for (int x = first; x < end; ++x)
            target[x] = table[source[x]];
    }
}

void SweepColumns::CopyStagedColumns(const std::int32_t* columns, int first, int end)
{
    if (!columns || !m_pixels)
        return;
    first = std::max(first, 0);
    end = std::min(end, m_w);
    // Pixel (x, y) sits at x * m_h + y, so with a height of 100 column 3, row 7 is element 307.
    for (int y = 0; y < m_h; ++y) {
        std::int32_t* target = row(y);
        for (int x = first; x < end; ++x)
            target[x] = columns[static_cast<std::ptrdiff_t>(x) * m_h + y];
    }
}

void SweepColumns::CopyColumn(const std::uint8_t* image, int imageWidth, int sourceX, const std::int32_t* table,
                              int x)
{
    // The source may be wider or narrower than the pixels, so each column is checked against its
    // own width.
    if (!image || !m_pixels || x < 0 || x >= m_w || sourceX < 0 || sourceX >= imageWidth)
        return;
    for (int y = 0; y < m_h; ++y)
        row(y)[x] = table[image[static_cast<std::ptrdiff_t>(y) * imageWidth + sourceX]];
}

void SweepColumns::FillColumn(int x, std::int32_t value)
{
    if (!m_pixels || x < 0 || x >= m_w)
        return;
    for (int y = 0; y < m_h; ++y)
        row(y)[x] = value;
}

void SweepColumns::ShiftRows(int n)
{
    const int k = std::abs(n);
    // A shift by the whole width or more leaves the image untouched.
    if (!m_pixels || n == 0 || k >= m_w)
        return;
    const std::size_t bytes = static_cast<std::size_t>(m_w - k) * sizeof(std::int32_t);
    for (int y = 0; y < m_h; ++y) {
        std::int32_t* r = row(y);
        // Source and target overlap, hence memmove. With 10 columns and n = 3, columns 3 to 9 land
        // on 0 to 6, and 7 to 9 stay as they were.
        if (n > 0)
            std::memmove(r, r + k, bytes);
        else
            std::memmove(r + k, r, bytes);
    }
}

std::int64_t SweepColumns::MillisecondsSince(std::int64_t stamp)
{
    // Multiplying before dividing keeps the fraction of a second; the floor of 1 prevents a
    // division by zero.
    return (platform::PerformanceCounter() - stamp) * 1000 / std::max<std::int64_t>(1, platform::PerformanceFrequency());
}

int SweepColumns::LostLines(std::int64_t ms, std::int64_t lrp)
{
    if (lrp <= 0 || ms <= 0)
        return 0;
    // Below a millisecond per line the whole-millisecond divisor would be 0.
    return static_cast<int>(lrp >= 1000 ? ms / (lrp / 1000) : ms * 1000 / lrp);
}

int SweepColumns::WallFilter(int setting, int prp, bool nearest)
{
    if (prp <= 0)
        return 0;
    // A setting of 5 at a period of 300 gives 0.5 * 33.3 = 16.7: 16 truncated, 17 to the nearest.
    const double value = setting / 10.0 * (10000.0 / prp);
    return static_cast<int>(nearest ? std::lround(value) : value);
}

void SweepColumns::DrawEraseBar(CDC& image, int p, int height)
{
    image.FillSolidRect(CRect(p, 0, p + kEraseBarWidth, height), RGB(0, 0, 0));
}

// Scrolled with width 800 and p = 300, columns 0 to 299 go to 500 to 799 and columns 301 to 799 go
// to 0 to 498.
void SweepColumns::PutOnScreen(CDisplay& display, CDC* dc, CDC& image, int p, int width, int height, bool scroll)
{
    if (!scroll) {
        display.DrawWithOverlay(dc, &image, 0, 0, 0, 0, 0, 0);
        return;
    }
    // A width of 0 would mean the whole client to the blit: skip empty parts.
    if (p > 0)
        display.DrawWithOverlay(dc, &image, width - p, 0, p, height, 0, 0);
    if (width - p - 1 > 0)
        display.DrawWithOverlay(dc, &image, 0, 0, width - p - 1, height, p + 1, 0);
}

bool SweepColumns::Fits(const MemoryBlock& buffer, int width, int height)
{
    if (width <= 0 || height <= 0 || !buffer.Ptr())
        return false;
    return buffer.GetSize() >= static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

bool SweepColumns::PlotTrace(CDC& dc, const unsigned char* trace, int count, int height, COLORREF color)
{
    constexpr int kBins = 128;
    if (!trace || count <= 0)
        return false;
    CPen pen(PS_SOLID, 1, color);
    CPen* previous = dc.SelectObject(&pen);
    // Bin 0 lies at the top; bin 64 at a height of 256 gives row 128.
    dc.MoveTo(0, trace[0] * height / kBins);
    for (int x = 1; x < count; ++x)
        dc.LineTo(x, trace[x] * height / kBins);
    // The local pen must no longer be selected when it is destroyed on return.
    dc.SelectObject(previous);
    return true;
}

void SweepColumns::BurnTrace(const unsigned char* trace, int count, COLORREF color)
{
    if (!m_pixels || !trace)
        return;
    const std::size_t bytes = static_cast<std::size_t>(m_w) * static_cast<std::size_t>(m_h) * 4;
    CBitmap bitmap;
    // The bitmap holds its own copy of the pixels, so drawing on it does not change m_pixels yet.
    bitmap.CreateBitmap(m_w, m_h, 1, 32, m_pixels);
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        PlotTrace(dc, trace, std::min(count, m_w), m_h, color);
    }
    // Brings the drawn copy back; the inner scope has already destroyed the device context the
    // bitmap was selected into.
    bitmap.GetBitmapBits(bytes, m_pixels);
}
