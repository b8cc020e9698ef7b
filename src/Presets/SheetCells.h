#pragma once

#include "Presets/Workbook.h"

#include <cstddef>

// Places the cells a workbook reader finds into a sheet's rows. A sheet is
// held as dense rows, so a cell far down or far to the right makes room for
// every cell before it; the room made is bounded by the cells the file holds
// (a fixed allowance, then a number of places per cell), so memory follows
// the file's size and a file that spans far more than it holds is refused.
// The bound is the workbook's: the sheets of one file share one room, or a
// file of many sheets would take the allowance once for each.
class SheetCells {
public:
    // The places made and the cells held in all the sheets of a workbook.
    struct Room {
        std::size_t places = 0;
        std::size_t cells = 0;
    };

    SheetCells(Workbook::Sheet& sheet, Room& room) : m_sheet(sheet), m_room(room) {}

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
    Room& m_room;
};
