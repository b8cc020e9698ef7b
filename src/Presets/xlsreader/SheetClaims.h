#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What the sheets of an Excel 97-2003 workbook stream claim against what
// its records hold. A sheet's dimension record claims a rectangle of rows by
// columns, and FreeXL allocates and visits every cell of it as it opens the
// file; the cells a file can hold are those its cell records describe, each
// of which takes bytes of the file. A claim far past them is refused before
// FreeXL sees the file, by the bound the workbook's sheets are held to.
class SheetClaims {
public:
    // The records of one workbook stream.
    explicit SheetClaims(std::string_view stream);

    // The cells the dimension records claim, all added up.
    std::uint64_t claimed() const { return m_claimed; }
    // The cells the cell records describe.
    std::size_t cells() const { return m_cells; }
    std::size_t sheets() const { return m_sheets; }

    bool withinBound() const;

private:
    void take(std::uint16_t type, std::string_view data);

    std::uint64_t m_claimed = 0;
    std::size_t m_cells = 0;
    std::size_t m_sheets = 0;
};
