#pragma once

// The grid of a page whose number of buttons varies: columns and rows for
// n buttons chosen from the area's width-to-height ratio, each button in
// its cell with a margin around it, placed by index row by row.
class DynamicGrid {
public:
    DynamicGrid() = default;
    virtual ~DynamicGrid() = default;

    // No buttons, or an area too narrow to give each column a pixel, make
    // a grid without cells: every button is 0 x 0 at the area's origin.
    void SetGrid(int x0, int y0, int width, int height, int n, float ratio, float margin);
    void GetButtonSize(int& width, int& height) const;
    void GetPosition(int index, int& x, int& y) const;

private:
    void clearCells();

    int m_x0 = 0;
    int m_y0 = 0;
    int m_columns = 1;
    float m_margin = 0.1f;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
};
