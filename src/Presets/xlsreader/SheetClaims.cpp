#include "Presets/xlsreader/SheetClaims.h"

#include "Presets/SheetCells.h"

#include <algorithm>
#include <limits>

namespace {

// Record types (BIFF5 and BIFF8).
constexpr std::uint16_t kBeginning = 0x0809;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kSeveralNumbers = 0x00BD;
constexpr std::uint16_t kSeveralBlanks = 0x00BE;
constexpr std::uint16_t kCellRecords[] = {
    0x00FD, // a shared string
    0x0204, // a label
    0x00D6, // rich text
    0x0203, // a number
    0x027E, // an encoded number
    0x0201, // a blank
    0x0205, // a truth value or an error
    0x0006, // a formula
};
constexpr std::uint16_t kWorksheet = 0x0010;

std::uint32_t number(std::string_view bytes, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i > 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i - 1]);
    return value;
}

std::uint64_t saturatedSum(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

} // namespace

SheetClaims::SheetClaims(std::string_view stream)
{
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const auto type = static_cast<std::uint16_t>(number(stream, at, 2));
        const std::size_t size = number(stream, at + 2, 2);
        if (size > stream.size() - at - 4)
            break; // a record cut short ends what any reader can take
        // A reader may take a dimension record as long as its version's,
        // whatever its own length says: the bytes after a short one count.
        take(type, stream.substr(at + 4, type == kDimensions ? std::max<std::size_t>(size, 14) : size));
        at += 4 + size;
    }
}

void SheetClaims::take(std::uint16_t type, std::string_view data)
{
    if (type == kBeginning && data.size() >= 4 && number(data, 2, 2) == kWorksheet) {
        ++m_sheets;
    } else if (type == kDimensions && data.size() >= 10) {
        // BIFF5 gives 16-bit rows at 2, columns at 6; BIFF8 32-bit rows at 4,
        // columns at 10. A damaged record may be read either way: the larger
        // claim counts.
        std::uint64_t claim = std::uint64_t{number(data, 2, 2)} * number(data, 6, 2);
        if (data.size() >= 14)
            claim = std::max(claim, std::uint64_t{number(data, 4, 4)} * number(data, 10, 2));
        m_claimed = saturatedSum(m_claimed, claim);
    } else if (type == kSeveralNumbers && data.size() >= 6) {
        m_cells += (data.size() - 6) / 6;
    } else if (type == kSeveralBlanks && data.size() >= 6) {
        m_cells += (data.size() - 6) / 2;
    } else if (std::find(std::begin(kCellRecords), std::end(kCellRecords), type) != std::end(kCellRecords)) {
        ++m_cells;
    }
}

bool SheetClaims::withinBound() const
{
    return m_claimed <= SheetCells::bound(m_sheets, m_cells);
}
