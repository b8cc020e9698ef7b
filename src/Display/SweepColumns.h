#pragma once

#include "platform/gui/GdiTypes.h"

#include <cstdint>

class MemoryBlock;

class CDC;
class CDisplay;

// The pixel work the spectral sweep displays share: an XRGB image of w × h
// pixels, row after row, that receives the processor's 8-bit columns through
// a colour table and slides sideways when a cine step keeps part of it.
class SweepColumns {
public:
    SweepColumns(std::int32_t* pixels, int width, int height) : m_pixels(pixels), m_w(width), m_h(height) {}

    // Columns [first, end) of the 8-bit image (same width, same height)
    // through table; columns outside the image are skipped.
    void CopyColumns(const std::uint8_t* image, const std::int32_t* table, int first, int end);
    // Columns [first, end) of XRGB columns kept one after another, height
    // pixels each; columns outside the image are skipped.
    void CopyStagedColumns(const std::int32_t* columns, int first, int end);
    // One 8-bit column of the image into pixel column x through table.
    void CopyColumn(const std::uint8_t* image, int imageWidth, int sourceX, const std::int32_t* table, int x);
    void FillColumn(int x, std::int32_t value);
    // Every row moves left (positive n) or right (negative n) by |n|
    // columns; the columns that come free keep what they held.
    void ShiftRows(int n);
    // The trace burnt into the pixels (see PlotTrace), for stored cines.
    void BurnTrace(const unsigned char* trace, int count, COLORREF color);

    // Whether buffer holds width x height XRGB pixels.
    static bool Fits(const MemoryBlock& buffer, int width, int height);
    // The polyline through (x, trace[x] * height / 128) for x < count, a
    // spectral trace being a bin of a 128-bin spectrum; false without one.
    static bool PlotTrace(CDC& dc, const unsigned char* trace, int count, int height, COLORREF color);

    // Milliseconds of the performance counter since stamp.
    static std::int64_t MillisecondsSince(std::int64_t stamp);
    // Lines lost in a gap of ms milliseconds at lrp microseconds per line:
    // none for an LRP of 0 or less.
    static int LostLines(std::int64_t ms, std::int64_t lrp);
    // The wall-filter value of a setting of tenths at a repetition period
    // of prp microseconds, truncated or to the nearest integer; 0 for a
    // period of 0 or less (not set yet).
    static int WallFilter(int setting, int prp, bool nearest);
    // The black bar that marks the write column p of a sweep drawn in place.
    static constexpr int kEraseBarWidth = 4;
    static void DrawEraseBar(CDC& image, int p, int height);
    // The sweep through the display's overlay mask: scrolled, columns
    // 0 .. p-1 go to the right end and the columns after p to the left;
    // otherwise the whole image in place.
    static void PutOnScreen(CDisplay& display, CDC* dc, CDC& image, int p, int width, int height, bool scroll);

private:
    std::int32_t* row(int y) const { return m_pixels + static_cast<std::ptrdiff_t>(y) * m_w; }

    std::int32_t* m_pixels;
    int m_w;
    int m_h;
};
