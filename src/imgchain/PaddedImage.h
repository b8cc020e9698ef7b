#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// An image copied into the middle of a larger one whose border reads as a
// fill value, so that a filter's window may reach past the image's edges.
// The storage is kept between images and only grows.
template <typename T>
class PaddedImage {
public:
    void Load(const T* input, int rows, int rowLength, int padRows, int padColumns, T fill)
    {
        m_rowLength = std::size_t(rowLength) + 2 * std::size_t(padColumns);
        m_padColumns = std::size_t(padColumns);
        const std::size_t size = m_rowLength * (std::size_t(rows) + 2 * std::size_t(padRows));
        if (m_data.size() < size)
            m_data.resize(size);
        std::fill_n(m_data.begin(), size, fill);
        for (int y = 0; y < rows; ++y)
            std::copy_n(input + std::size_t(y) * rowLength, rowLength, RowStart(y + padRows));
    }

    // Runs a filter over the image loaded last: for each pixel the window's
    // row pointers (padded rows y .. y + count - 1, at the pixel's column)
    // are set and pixel() gives the output sample.
    template <typename Pixel>
    void Scan(std::vector<const T*>& rowPointers, T* output, int rows, int rowLength, Pixel pixel)
    {
        for (int y = 0; y < rows; ++y) {
            for (std::size_t i = 0; i < rowPointers.size(); ++i)
                rowPointers[i] = RowStart(y + int(i));
            T* out = output + std::size_t(y) * rowLength;
            for (int x = 0; x < rowLength; ++x) {
                out[x] = pixel();
                for (const T*& p : rowPointers)
                    ++p;
            }
        }
    }

    // Where image column 0 lies in padded row `row`.
    T* RowStart(int row) { return m_data.data() + std::size_t(row) * m_rowLength + m_padColumns; }

private:
    std::vector<T> m_data;
    std::size_t m_rowLength = 0;
    std::size_t m_padColumns = 0;
};
