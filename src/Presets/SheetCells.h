#pragma once

#include "Presets/Workbook.h"

#include <cstddef>
#include <limits>

// Places the cells a workbook reader finds into a sheet's rows. A sheet is
// held as dense rows, so a cell far down or far to the right makes room for
// every cell before it; the room made is bounded by what the file holds, so
// memory follows the file's size and a file that spans far more than it
// holds is refused. The bound is the workbook's, shared by its sheets: a
// fixed allowance (half a million places, some megabytes, for notes far
// from the tables on a few sheets), a share for each sheet (a sheet takes
// bytes of its own in the file) and a number of places for each cell.
// Sparse sheets read beside one another, while many sheets each spanning
// far more than their share are refused a few sheets in.
class SheetCells {
public:
    // The places made, the cells held and the sheets begun in a workbook.
    struct Room {
        std::size_t places = 0;
        std::size_t cells = 0;
        std::size_t sheets = 0;
    };

    // The sheet begins in the room: it adds its share to the bound.
    SheetCells(Workbook::Sheet& sheet, Room& room);

    // False, with nothing placed, when the room it needs passes the bound.
    bool row(std::size_t index);
    bool put(std::size_t row, std::size_t column, Workbook::Cell cell);

    // The message of a refusal.
    std::wstring refusal() const;

    // The places a workbook of these sheets and cells may make (the reader
    // child holds a claimed sheet to it too, so it is defined here).
    static constexpr std::size_t bound(std::size_t sheets, std::size_t cells)
    {
        std::size_t perSheet = 0;
        std::size_t perCell = 0;
        std::size_t sum = 0;
        if (__builtin_mul_overflow(kPlacesPerSheet, sheets, &perSheet)
            || __builtin_mul_overflow(kPlacesPerCell, cells, &perCell)
            || __builtin_add_overflow(kAllowance, perSheet, &sum) || __builtin_add_overflow(sum, perCell, &sum))
            return std::numeric_limits<std::size_t>::max();
        return sum;
    }

    static constexpr std::size_t kAllowance = std::size_t{1} << 19;
    static constexpr std::size_t kPlacesPerSheet = 4096;
    static constexpr std::size_t kPlacesPerCell = 64;

private:
    bool makeRoom(std::size_t places);

    Workbook::Sheet& m_sheet;
    Room& m_room;
};
