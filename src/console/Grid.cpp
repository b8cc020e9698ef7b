/*
 * Works out button rectangles from the grid settings on each request, so a changed setting counts
 * from the next GetPosition on. GetPosition first makes sure that there are cells, takes the
 * button's corner from GetPos, stretches the size over the spanned cells and mirrors the result
 * last.
 */
#include "console/Grid.h"

#include "commonui/GridInfo.h"
#include "commonui/utilsOrvena.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/sysutil.h"

void Grid::Load(const kvzXMLNode& element)
{
    m_rows = element.getAttributeInt(L"rows", -1);
    m_columns = element.getAttributeInt(L"columns", -1);
    m_buttonWidth = element.getAttributeInt(L"button_width", -1);
    m_buttonHeight = element.getAttributeInt(L"button_height", -1);
    m_offsetX = element.getAttributeInt(L"offsetx", 0);
    m_offsetY = element.getAttributeInt(L"offsety", 0);
    m_tight = element.getAttributeInt(L"tight", 0) != 0;
    m_flipButtons = element.getAttributeInt(L"flipButtons", 0) != 0;
}

// Guards the divisions in the pitch methods. Tight columns are spaced by the button width, so a
// column count of 0 does no harm there.
bool Grid::hasCells() const
{
    return m_rows != 0 && (m_tight || m_columns != 0);
}

int Grid::columnPitch() const
{
    return m_tight ? m_buttonWidth : sysutil::RoundDivide(m_width, m_columns);
}

int Grid::rowPitch() const
{
    return sysutil::RoundDivide(m_height - m_lowerOffset - m_upperOffset, m_rows);
}

// Call only when hasCells() holds. With width 400, 4 columns and 80 wide buttons, column 2 starts
// at 2 * 100 + 10 = 210 before the x offset; tight, at 2 * 80 + 40 = 200.
CPoint Grid::GetPos(int row, int column) const
{
    const int pitch = columnPitch();
    // Tight columns form one centred block; otherwise each button is
    // centred in its own cell. Rows are never tight.
    const int leftMargin = m_tight ? sysutil::RoundDivide(m_width - m_columns * m_buttonWidth, 2)
                                   : sysutil::RoundDivide(pitch - m_buttonWidth, 2);
    const int rows = rowPitch();
    const int topMargin = sysutil::RoundDivide(rows - m_buttonHeight, 2);
    return {column * pitch + m_offsetX + leftMargin, row * rows + m_offsetY + topMargin + m_upperOffset};
}

CRect Grid::GetPosition(const GridInfo& cell) const
{
    if (!hasCells())
        return {};
    const CPoint corner = GetPos(cell.row, cell.column);
    // The cell's offset and displacement are fractions of a button, not of a cell: 0.5 moves an 80
    // wide button by 40.
    const int left = sysutil::round(m_buttonWidth * cell.offset + corner.x);
    const int top = sysutil::round(m_buttonHeight * cell.displacement + corner.y);

    // A button over several cells also covers the gaps between them.
    double width = m_buttonWidth * cell.span;
    // The gaps go by the rounded span. At pitch 100 and button width 80, span 2 is 160 + 20 = 180
    // wide and ends flush with the second column's button; span 1.4 gets no gap.
    const int spannedColumns = sysutil::round(cell.span);
    if (!m_tight && spannedColumns >= 2)
        width += (spannedColumns - 1) * (columnPitch() - m_buttonWidth);
    double height = m_buttonHeight * cell.height;
    const int spannedRows = sysutil::round(cell.height);
    if (spannedRows >= 2)
        height += (spannedRows - 1) * (rowPitch() - m_buttonHeight);

    CRect rect(left, top, sysutil::round(left + width), sysutil::round(top + height));
    if (m_flipButtons && utilsOrvena::IsLayoutLeft()) {
        // Saved first because rect.right is overwritten next. In a width of 400, 10 to 90 becomes
        // 310 to 390, so an x offset then counts from the right edge.
        const int mirroredLeft = m_width - rect.right;
        rect.right = m_width - rect.left;
        rect.left = mirroredLeft;
    }
    return rect;
}
