#pragma once

#include "platform/WinGeometry.h"

#include <cstdint>
#include <vector>

// Counts the pixels that filled polygons cover: the same pixels as a CRgn
// made from the same figures (even-odd within a figure, figures united), but
// without building the region. Each edge flips the pixels where it crosses a
// row, so the cost grows with the edges' heights, not with the outline's
// complexity, which is what makes a region of a long hand-drawn trace slow.
//
// A pixel (x, y) lies inside a figure when an odd number of its edges cross
// row y at or left of x, where an edge from top to bottom covers the rows
// top <= y < bottom and crosses row y at the smallest whole x at or right of
// the exact crossing; horizontal edges cross nothing.
class PolygonFill {
public:
    // A closed figure: the last point joins the first. Fewer than three
    // points cover nothing.
    void AddFigure(const POINT* points, int count);

    std::int64_t CountPixels() const;

private:
    struct Edge {
        std::int64_t top;    // first row crossed
        std::int64_t bottom; // first row below the edge
        std::int64_t x;      // crossing of the current row
        std::int64_t step;   // whole columns per row, rounded down
        std::int64_t rest;   // the remainder of the slope, in 1/height
        std::int64_t height;
        std::int64_t error; // how far x lies right of the exact crossing, in 1/height
        int figure;

        // Without a branch: the carry is taken on about every other row of a
        // slanted edge, too often for a jump to be predicted.
        void NextRow()
        {
            error -= rest;
            const std::int64_t carry = error >> 63; // all ones when error < 0
            x += step - carry;
            error += height & carry;
        }
    };

    std::int64_t CountOnBitmap(std::int64_t words) const;
    std::int64_t CountRowByRow() const;

    std::vector<Edge> m_edges;
    int m_figures = 0;
    std::int64_t m_left = INT64_MAX;
    std::int64_t m_right = INT64_MIN;
    std::int64_t m_top = INT64_MAX;
    std::int64_t m_bottom = INT64_MIN; // one past the last row covered
};
