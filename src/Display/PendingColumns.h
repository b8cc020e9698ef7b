#pragma once

#include <cstdint>

class SweepColumns;

// The columns of a sweep that the processor has finished but that are not
// in the pixels yet: one run along the ring of columns, as a live sweep
// makes them. Writing a lone column touches every row of the image, one
// pixel each, and with rows a page apart that costs far more than the
// pixels themselves; a run written row by row when the pixels are needed
// costs a few contiguous pixels a row.
class PendingColumns {
public:
    // Column x of a ring of width columns is due. False when x neither
    // continues the run nor lies in it: write the run first, then add x.
    bool Add(int x, int width)
    {
        // A full ring holds every column, and a live sweep's next column
        // continues the run: no division, and inline, for it comes once a
        // frame.
        if (m_count > 0 && width == m_width) {
            if (m_count >= width)
                return true;
            const int next = m_first + m_count < width ? m_first + m_count : m_first + m_count - width;
            if (x == next) {
                ++m_count;
                return true;
            }
        }
        return AddOther(x, width);
    }
    bool Empty() const { return m_count == 0; }
    // Whether any of the n columns from x on, round the ring, is pending.
    bool Meets(int x, int n) const;
    // The pending columns of image (8-bit, the pixels' width and height)
    // through table into the pixels; none pending after.
    void Write(SweepColumns& pixels, const std::uint8_t* image, const std::int32_t* table);
    // The same from XRGB columns kept one after another (see
    // SweepColumns::CopyStagedColumns).
    void Write(SweepColumns& pixels, const std::int32_t* staged);
    // Forgets the run, for pixels cleared or made anew.
    void Drop() { m_count = 0; }

private:
    bool AddOther(int x, int width);
    // copy(first, end) for each piece of the run, then none pending.
    template <typename Copy>
    void WriteRun(Copy copy);

    int m_first = 0;
    int m_count = 0;
    int m_width = 0;
};
