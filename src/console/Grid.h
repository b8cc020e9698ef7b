#pragma once

#include "platform/CPoint.h"
#include "platform/CRect.h"

struct GridInfo;
class kvzXMLNode;

// The fixed button grid of a touch panel: rows and columns of equal cells
// in the panel's client area, each holding a button of one size, centred
// in its cell or (tight) packed in a centred block of columns. Turns a
// button's cell into its rectangle, mirrored in left-handed layouts when
// asked.
class Grid {
public:
    Grid() = default;
    Grid(const Grid&) = default;
    Grid& operator=(const Grid&) = default;
    virtual ~Grid() = default;

    // Rows, columns and the button size (-1 each when absent), the offsets
    // (0), tight and flipButtons (false); the grid's size and the upper and
    // lower offsets stay.
    void Load(const kvzXMLNode& element);

    void SetGrid(int rows, int columns)
    {
        m_rows = rows;
        m_columns = columns;
    }
    void GetGrid(int& rows, int& columns) const
    {
        rows = m_rows;
        columns = m_columns;
    }
    void SetRect(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    void SetButtonSize(int width, int height)
    {
        m_buttonWidth = width;
        m_buttonHeight = height;
    }
    void GetButtonSize(int& width, int& height) const
    {
        width = m_buttonWidth;
        height = m_buttonHeight;
    }
    void SetUpperOffset(int offset) { m_upperOffset = offset; }
    int GetUpperOffset() const { return m_upperOffset; }
    void SetLowerOffset(int offset) { m_lowerOffset = offset; }
    void SetOffsetX(int offset) { m_offsetX = offset; }
    void SetOffsetY(int offset) { m_offsetY = offset; }
    void SetTightGrid(bool tight) { m_tight = tight; }
    bool TightGrid() const { return m_tight; }
    void SetFlipButtons(bool flip) { m_flipButtons = flip; }
    bool FlipButtons() const { return m_flipButtons; }

    int GetButtonCount() const { return m_rows * m_columns; }

    // The button's rectangle in the panel's client coordinates. A grid
    // without rows, or without columns when not tight, has no cells: every
    // cell is the empty rectangle there.
    CRect GetPosition(const GridInfo& cell) const;

private:
    // The top-left corner of the button in a cell.
    CPoint GetPos(int row, int column) const;
    int rowPitch() const;
    int columnPitch() const;
    bool hasCells() const;

    int m_rows = -1;
    int m_columns = -1;
    int m_width = -1;
    int m_height = -1;
    int m_buttonWidth = 0;
    int m_buttonHeight = 0;
    int m_upperOffset = 0;
    int m_lowerOffset = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    bool m_tight = false;
    bool m_flipButtons = false;
};
