/*
 * Grows a sheet's rows on demand and charges each new place to the room shared by the workbook's
 * sheets. Both row and put ask makeRoom before they resize anything, so a refusal leaves the sheet
 * and the counts unchanged.
 */
#include "Presets/SheetCells.h"

SheetCells::SheetCells(Workbook::Sheet& sheet, Room& room) : m_sheet(sheet), m_room(room)
{
    ++m_room.sheets;
}

bool SheetCells::makeRoom(std::size_t places)
{
    // The cell being placed counts among those held.
    const std::size_t bound = SheetCells::bound(m_room.sheets, m_room.cells + 1);
    // Written as a subtraction so that the sum cannot wrap. For the first cell of the first sheet
    // the bound is 524288 + 4096 + 64 = 528448.
    if (places > bound || m_room.places > bound - places)
        return false;
    m_room.places += places;
    return true;
}

bool SheetCells::row(std::size_t index)
{
    if (index < m_sheet.rows.size())
        return true;
    // The largest index is refused first, because index + 1 would wrap to 0.
    if (index == static_cast<std::size_t>(-1) || !makeRoom(index + 1 - m_sheet.rows.size()))
        return false;
    m_sheet.rows.resize(index + 1);
    return true;
}

bool SheetCells::put(std::size_t row, std::size_t column, Workbook::Cell cell)
{
    constexpr std::size_t kBeyond = static_cast<std::size_t>(-1);
    if (row == kBeyond || column == kBeyond)
        return false;
    auto& rows = m_sheet.rows;
    // The new row and the new places in it are made together or not at all.
    const std::size_t newRows = row < rows.size() ? 0 : row + 1 - rows.size();
    const std::size_t held = row < rows.size() ? rows[row].size() : 0;
    // Cell (9, 4) in an empty sheet needs 10 rows and 5 places, 15 in all; the rows above it stay
    // empty.
    const std::size_t newPlaces = column < held ? 0 : column + 1 - held;
    std::size_t places = 0;
    if (__builtin_add_overflow(newRows, newPlaces, &places) || !makeRoom(places))
        return false;
    if (newRows)
        rows.resize(row + 1);
    if (newPlaces)
        rows[row].resize(column + 1);
    ++m_room.cells;
    rows[row][column] = std::move(cell);
    return true;
}

std::wstring SheetCells::refusal() const
{
    return L"the sheet " + m_sheet.name + L" spans far more cells than the " + std::to_wstring(m_room.cells) +
           L" its workbook holds";
}
