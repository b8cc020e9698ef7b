/*
 * SetGrid turns a button count and a ratio into whole-pixel cells, and the two getters derive a
 * button's size and place from them. They use what the last SetGrid left, so it has to run first
 * and again whenever the area or the count changes.
 */
#include "console/DynamicGrid.h"

#include "sysutil/sysutil.h"

#include <cmath>

// Zero columns is what GetPosition tests before it divides; the origin and margin stay as set.
void DynamicGrid::clearCells()
{
    m_columns = 0;
    m_cellWidth = 0;
    m_cellHeight = 0;
}

void DynamicGrid::SetGrid(int x0, int y0, int width, int height, int n, float ratio, float margin)
{
    m_x0 = x0;
    m_y0 = y0;
    m_margin = margin;

    // The side counted first is the one the ratio makes the shorter.
    const bool tall = ratio < 1.0f;
    // With n = 12 and ratio 3 the side is 6, giving 6 rows and 2 columns, so a 600 x 600 area has
    // cells of 300 x 100. Ratio 1/3 gives 6 columns and 2 rows.
    const float side = std::sqrt(tall ? static_cast<float>(n) / ratio : static_cast<float>(n) * ratio);
    // A zero ratio divides to infinity and a negative one has no real root.
    if (!std::isfinite(side)) {
        clearCells();
        return;
    }
    const int first = sysutil::round(side);
    const int second = sysutil::CeilDivide(n, first);
    const int columns = tall ? first : second;
    const int rows = tall ? second : first;
    if (columns <= 0 || rows <= 0 || width / columns <= 0) {
        clearCells();
        return;
    }
    m_cellWidth = width / columns;
    m_cellHeight = height / rows;
    // Counted again from the rounded cell width, so leftover pixels can hold another column: width
    // 11 over 4 columns gives cells of 2 and then 5 columns.
    m_columns = width / m_cellWidth;
}

void DynamicGrid::GetButtonSize(int& width, int& height) const
{
    // The margin is a fraction of the cell, taken on both sides: 0.25 leaves half, so a 100 x 60
    // cell holds a 50 x 30 button.
    const float scale = 1.0f - 2.0f * m_margin;
    width = static_cast<int>(scale * static_cast<float>(m_cellWidth));
    height = static_cast<int>(scale * static_cast<float>(m_cellHeight));
}

void DynamicGrid::GetPosition(int index, int& x, int& y) const
{
    if (m_columns <= 0) {
        x = m_x0;
        y = m_y0;
        return;
    }
    const int column = index % m_columns;
    const int row = index / m_columns;
    x = static_cast<int>(static_cast<float>(column * m_cellWidth + m_x0) + static_cast<float>(m_cellWidth) * m_margin);
    y = static_cast<int>(static_cast<float>(row * m_cellHeight + m_y0) + static_cast<float>(m_cellHeight) * m_margin);
}
