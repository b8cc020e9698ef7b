#include "Presets/SheetCells.h"

#include <algorithm>

bool SheetCells::makeRoom(std::size_t places)
{
    const std::size_t bound = std::max(kAllowance, kPlacesPerCell * (m_room.cells + 1));
    if (places > bound || m_room.places > bound - places)
        return false;
    m_room.places += places;
    return true;
}

bool SheetCells::row(std::size_t index)
{
    if (index < m_sheet.rows.size())
        return true;
    if (index == static_cast<std::size_t>(-1) || !makeRoom(index + 1 - m_sheet.rows.size()))
        return false;
    m_sheet.rows.resize(index + 1);
    return true;
}

bool SheetCells::put(std::size_t row, std::size_t column, Workbook::Cell cell)
{
    if (!this->row(row))
        return false;
    auto& cells = m_sheet.rows[row];
    if (column >= cells.size()) {
        if (column == static_cast<std::size_t>(-1) || !makeRoom(column + 1 - cells.size()))
            return false;
        cells.resize(column + 1);
    }
    ++m_room.cells;
    cells[column] = std::move(cell);
    return true;
}

std::wstring SheetCells::refusal() const
{
    return L"the sheet " + m_sheet.name + L" spans far more cells than the " + std::to_wstring(m_room.cells) +
           L" its workbook holds";
}
