#include "Presets/xlsreader/CompoundFile.h"

#include <algorithm>
#include <functional>

namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kHeaderTableSectors = 109;
constexpr std::size_t kEntryBytes = 128;
constexpr unsigned kMiniShift = 6;
constexpr unsigned char kUnusedEntry = 0;
// The size below which a stream lies in the mini stream, fixed by the format.
constexpr std::uint32_t kMiniCutoff = 4096;

std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint32_t word(const std::string& bytes, std::size_t at)
{
    return littleEndian(bytes, at, 4);
}

std::uint32_t half(const std::string& bytes, std::size_t at)
{
    return littleEndian(bytes, at, 2);
}

char lower(std::uint32_t unit)
{
    return static_cast<char>(unit >= 'A' && unit <= 'Z' ? unit - 'A' + 'a' : unit);
}

// A directory entry's name (UTF-16, its length in bytes with the closing
// null) against an ASCII name, in any case.
bool named(const std::string& directory, std::size_t entry, const std::string& name)
{
    if (half(directory, entry + 0x40) != 2 * (name.size() + 1))
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (lower(half(directory, entry + 2 * i)) != lower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Fetches each sector of the chain from start through table; a chain that
// leaves the table or comes back on itself is refused.
bool follow(const std::vector<std::uint32_t>& table, std::uint32_t start,
            const std::function<bool(std::uint32_t)>& fetch, std::string& reason)
{
    std::size_t steps = 0;
    for (std::uint32_t sector = start; sector != kEndOfChain; sector = table[sector]) {
        if (sector >= table.size()) {
            reason = "a chain of sectors leaves the allocation table";
            return false;
        }
        if (++steps > table.size()) {
            reason = "a chain of sectors runs in a loop";
            return false;
        }
        if (!fetch(sector)) {
            reason = "a sector lies outside the file";
            return false;
        }
    }
    return true;
}

} // namespace

CompoundFile::CompoundFile(const char* path) : m_file(std::fopen(path, "rb"))
{
    if (m_file && fseeko(m_file, 0, SEEK_END) == 0) {
        const off_t end = ftello(m_file);
        m_size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
}

CompoundFile::~CompoundFile()
{
    if (m_file)
        std::fclose(m_file);
}

bool CompoundFile::read(std::uint64_t offset, std::size_t size, std::string& out)
{
    if (!m_file || offset >= m_size)
        return false;
    // A last sector cut short by the file's end holds what is there.
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_size - offset));
    const std::size_t at = out.size();
    out.resize(at + size);
    return fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) == 0
           && std::fread(out.data() + at, 1, size, m_file) == size;
}

std::vector<std::uint32_t> CompoundFile::words(const std::string& bytes)
{
    std::vector<std::uint32_t> out(bytes.size() / 4);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = word(bytes, 4 * i);
    return out;
}

bool CompoundFile::open(std::string& reason)
{
    std::string header;
    if (!read(0, kHeaderBytes, header) || header.size() < kHeaderBytes) {
        reason = "the file is too short for a compound file";
        return false;
    }
    m_sectorShift = half(header, 0x1E);
    if ((m_sectorShift != 9 && m_sectorShift != 12) || half(header, 0x20) != kMiniShift
        || word(header, 0x38) != kMiniCutoff) {
        reason = "its header gives sizes no compound file has";
        return false;
    }
    m_miniFatStart = word(header, 0x3C);
    const std::size_t sectorBytes = std::size_t{1} << m_sectorShift;
    const std::uint64_t sectors = m_size >> m_sectorShift;
    const std::uint32_t tableSectors = word(header, 0x2C);
    if (tableSectors > sectors) {
        reason = "its allocation table claims more sectors than the file holds";
        return false;
    }
    std::vector<std::uint32_t> table;
    for (std::size_t i = 0; i < kHeaderTableSectors && table.size() < tableSectors; ++i)
        table.push_back(word(header, 0x4C + 4 * i));
    // Further table sectors are listed in sectors of their own, each ending
    // with the next one's number.
    std::uint32_t next = word(header, 0x44);
    for (std::uint64_t listed = 0; table.size() < tableSectors && listed < sectors && next != kEndOfChain; ++listed) {
        std::string list;
        if (!read((std::uint64_t{next} + 1) << m_sectorShift, sectorBytes, list) || list.size() < sectorBytes) {
            reason = "a list of its allocation table's sectors lies outside the file";
            return false;
        }
        for (std::size_t i = 0; i + 1 < sectorBytes / 4 && table.size() < tableSectors; ++i)
            table.push_back(word(list, 4 * i));
        next = word(list, sectorBytes - 4);
    }
    std::string entries;
    for (const std::uint32_t sector : table) {
        if (!read((std::uint64_t{sector} + 1) << m_sectorShift, sectorBytes, entries)) {
            reason = "a sector of its allocation table lies outside the file";
            return false;
        }
    }
    m_fat = words(entries);
    return chain(word(header, 0x30), m_directory, reason);
}

bool CompoundFile::chain(std::uint32_t start, std::string& out, std::string& reason)
{
    const std::size_t sectorBytes = std::size_t{1} << m_sectorShift;
    return follow(m_fat, start, [&](std::uint32_t sector) {
        return read((std::uint64_t{sector} + 1) << m_sectorShift, sectorBytes, out);
    }, reason);
}

bool CompoundFile::miniChain(std::uint32_t start, std::string& out, std::string& reason)
{
    // The mini stream's chain starts at the root entry, the directory's first.
    if (!m_miniRead) {
        std::string table;
        if (!chain(word(m_directory, 0x74), m_mini, reason) || !chain(m_miniFatStart, table, reason))
            return false;
        m_miniTable = words(table);
        m_miniRead = true;
    }
    return follow(m_miniTable, start, [&](std::uint32_t sector) {
        const std::size_t at = std::size_t{sector} << kMiniShift;
        if (at >= m_mini.size())
            return false;
        out.append(m_mini, at, std::size_t{1} << kMiniShift);
        return true;
    }, reason);
}

bool CompoundFile::streams(const std::vector<std::string>& names, std::vector<std::string>& out, std::string& reason)
{
    for (std::size_t entry = 0; entry + kEntryBytes <= m_directory.size(); entry += kEntryBytes) {
        if (static_cast<unsigned char>(m_directory[entry + 0x42]) == kUnusedEntry
            || std::none_of(names.begin(), names.end(),
                            [&](const std::string& name) { return named(m_directory, entry, name); }))
            continue;
        const std::uint32_t start = word(m_directory, entry + 0x74);
        // Sizes are 64 bits, of which a version 3 file keeps the low 32 only
        // (the high word may hold anything). As a reader may take either, a
        // stream the high word alone makes large is read from sectors of its
        // own as well, when they read.
        const std::uint64_t low = word(m_directory, entry + 0x78);
        const std::uint64_t full = low | std::uint64_t{word(m_directory, entry + 0x7C)} << 32;
        const bool small = low < kMiniCutoff;
        if (small && low > 0) {
            std::string bytes;
            if (!miniChain(start, bytes, reason))
                return false;
            out.push_back(std::move(bytes));
        }
        if (full >= kMiniCutoff) {
            std::string bytes;
            std::string unread;
            if (chain(start, bytes, small ? unread : reason))
                out.push_back(std::move(bytes));
            else if (!small)
                return false;
        }
    }
    return true;
}
