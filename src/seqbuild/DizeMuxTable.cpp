/*
 * Builds the multiplexer tables for a line density from a binary file and settles the focus count
 * that goes with them. m_tables owns the memory and m_muxData mirrors it as raw pointers, so both
 * are cleared and filled together, and a rebuild invalidates pointers read earlier.
 */
#include "seqbuild/DizeMuxTable.h"

#include "seqbuild/DumpFile.h"
#include "sysutil/LittleEndian.h"
#include "sysutil/kvzPath.h"

#include <algorithm>
#include <vector>

DizeMuxTable::DizeMuxTable(const KvzProbe*)
{
}

DizeMuxTable::~DizeMuxTable()
{
    deleteAll();
}

void DizeMuxTable::dump(const std::wstring&) const {}

void DizeMuxTable::deleteAll()
{
    for (auto& table : m_tables)
        table.reset();
    m_muxData.fill(nullptr);
}

int DizeMuxTable::getFocusCount()
{
    if (m_focusCount == 0)
        m_focusCount = 1;
    return m_focusCount;
}

void DizeMuxTable::buildDataTableToLoad(int lineDensity, int focusCount, int identicalLines)
{
    m_focusCount = focusCount;
    m_bwLineDensity = lineDensity;
    m_identicalLines = identicalLines;
    if (lineDensity == 768)
        m_focusCount = 2 * focusCount;
    if (identicalLines > 1)
        m_focusCount *= identicalLines;
    // Density 768 with 3 foci and 2 identical lines gives 6, then 12, which is replaced by 2 * 2 =
    // 4.
    if (m_focusCount >= 10)
        m_focusCount = 2 * identicalLines;
    if (m_focusCount == 0)
        m_focusCount = 1;

    const bool everyLine = lineDensity >= 384;
    m_tableCount = everyLine ? kMaxTables : kMaxTables / 2;
    const unsigned stride = everyLine ? 1 : 2;

    deleteAll();
    for (unsigned i = 0; i < m_tableCount; ++i) {
        // make_unique zeroes the array, so values 32 to 383, which the file does not supply, stay
        // 0.
        m_tables[i] = std::make_unique<int32_t[]>(kTableValues);
        m_muxData[i] = m_tables[i].get();
    }

    constexpr size_t kFileBytes = size_t{kMaxTables} * kFileValuesPerTable * 4;
    std::vector<unsigned char> bytes(kFileBytes, 0);
    if (const DumpFile::Ptr file = DumpFile::open(kvzPath::getPath(kvzPath::Settings, L"abusmuxtable.bin"), "rb"))
    {
        // A value cut short by the end of the file is not a value.
        const size_t read = std::fread(bytes.data(), 1, kFileBytes, file.get());
        // After 130 bytes, 128 are kept and the last two are zeroed.
        std::fill(bytes.begin() + static_cast<ptrdiff_t>(read / 4 * 4), bytes.end(), 0);
    }

    for (unsigned i = 0; i < m_tableCount; ++i) {
        // With stride 2, table 5 comes from file block 10.
        const unsigned char* block = bytes.data() + size_t{i} * stride * kFileValuesPerTable * 4;
        for (int j = 0; j < kFileValuesPerTable; ++j)
            m_tables[i][j] = static_cast<int32_t>(LittleEndian::read32(block + 4 * j));
    }
}
