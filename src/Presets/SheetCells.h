#pragma once

#include "Presets/Workbook.h"

#include <cstddef>

// Places the cells a workbook reader finds into a sheet's rows. A sheet is
// held as dense rows, so a cell far down or far to the right makes room for
// every cell before it; the room made is bounded by the cells the file holds
// (a fixed allowance, then a number of places per cell), so memory follows
// the file's size and a file that spans far more than it holds is refused.
class SheetCells {
public:
    explicit SheetCells(Workbook::Sheet& sheet) : m_sheet(sheet) {}

    // False, with nothing placed, when the room it needs passes the bound.
    bool row(std::size_t index);
    bool put(std::size_t row, std::size_t column, Workbook::Cell cell);

    // The message of a refusal.
    std::wstring refusal() const;

    static constexpr std::size_t kAllowance = std::size_t{1} << 16;
    static constexpr std::size_t kPlacesPerCell = 64;

private:
    bool makeRoom(std::size_t places);

    Workbook::Sheet& m_sheet;
    std::size_t m_places = 0;
    std::size_t m_cells = 0;
};
