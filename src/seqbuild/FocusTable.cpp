#include "seqbuild/FocusTable.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/DumpFile.h"
#include "sysutil/LittleEndian.h"

#include <algorithm>

FocusTable::FocusTable(const KvzProbe* probe)
    : m_probe(probe)
{
}

FocusTable::~FocusTable() = default;

unsigned FocusTable::createIndex(int a, int b, int c, int d, int e)
{
    unsigned key = static_cast<unsigned>(a);
    for (int next : {b, c, d, e})
        key = key << 4 | static_cast<unsigned>(next);
    return key;
}

bool FocusTable::add(Focus::focusInfo* info, focusType type, int selection)
{
    Focus focus(m_probe);
    switch (type) {
    case ftDynamic: focus.create(info); break;
    case ftCW: focus.createCW(info); break;
    case ftNoFocus: focus.createNoFocus(info); break;
    case ftMuxOnly: focus.createMUXOnly(info); break;
    case ftMuxSelect: focus.createMUXOnly(info, selection); break;
    }
    int32_t address = 0;
    if (!m_items.empty())
        address = m_items.back().address + m_items.back().focus.getSize();
    m_index[focus.getFocusInfo().index] = getFocusCount();
    m_items.push_back(FocusItem{std::move(focus), address});
    return true;
}

int FocusTable::find(int a, int b, int c, int d, int e) const
{
    const auto it = m_index.find(createIndex(a, b, c, d, e));
    return it == m_index.end() ? 0 : it->second;
}

int FocusTable::getSize() const
{
    if (m_items.empty())
        return 0;
    return m_items.back().address + m_items.back().focus.getSize();
}

unsigned FocusTable::getTableCount() const
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver)
        return 0;
    // More than 128 channels would need more than the eight table slots.
    const int channels = std::clamp(driver->getChannelCount(), 0, 16 * kMaxTables);
    return 2u * static_cast<unsigned>(channels / 32);
}

void FocusTable::freeTables()
{
    for (auto& table : m_tables)
        std::vector<uint32_t>().swap(table);
    m_tablePointers.fill(nullptr);
    m_builtCount = 0;
    m_builtSize = 0;
}

void FocusTable::buildDataTableToLoad(int)
{
    const unsigned count = getTableCount();
    const int size = getSize();
    freeTables();
    for (unsigned g = 0; g < count; ++g) {
        m_tables[g].assign(static_cast<size_t>(size), 0);
        m_tablePointers[g] = m_tables[g].data();
    }
    m_builtCount = count;
    m_builtSize = size;
    size_t offset = 0;
    for (const FocusItem& item : m_items) {
        if (item.focus.getSize() <= 0)
            continue;
        for (unsigned g = 0; g < count; ++g) {
            const uint32_t* row = item.focus.getFineDelayData(static_cast<int>(g));
            std::copy(row, row + Focus::kRowWords, m_tables[g].begin() + static_cast<ptrdiff_t>(offset));
        }
        offset += Focus::kRowWords;
    }
}

bool FocusTable::removeLastFocus()
{
    if (m_items.empty())
        return false;
    m_items.pop_back();
    return true;
}

void FocusTable::deleteAll()
{
    m_items.clear();
    m_index.clear();
    freeTables();
}

void FocusTable::dump(const std::wstring& folder) const
{
    const DumpFile::Ptr file =
        DumpFile::open(DumpFile::path(folder, DumpFile::timeStamp() + L"_focustable.tbl"), "wb");
    if (!file)
        return;
    std::vector<unsigned char> bytes(4 * (2 + size_t{m_builtCount} * static_cast<size_t>(m_builtSize)));
    LittleEndian::write32(bytes.data(), m_builtCount);
    LittleEndian::write32(bytes.data() + 4, static_cast<uint32_t>(m_builtSize));
    size_t at = 8;
    for (unsigned g = 0; g < m_builtCount; ++g) {
        for (uint32_t word : m_tables[g]) {
            LittleEndian::write32(bytes.data() + at, word);
            at += 4;
        }
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
}
