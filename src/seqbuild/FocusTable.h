#pragma once

#include "seqbuild/Focus.h"
#include "sysutil/KvzStateDumper.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class KvzProbe;

// Every receive focus of one imaging sequence, found by a key of up to five
// small numbers, laid out as the focus data tables of the hardware: one table
// per 16 receive channels, each focus taking 88 words at the same address in
// every table.
class FocusTable : public KvzStateDumper {
public:
    static constexpr int kMaxTables = 8;

    struct FocusItem {
        Focus focus;
        int32_t address;
    };

    explicit FocusTable(const KvzProbe* probe);
    ~FocusTable() override;
    FocusTable(const FocusTable&) = delete;
    FocusTable& operator=(const FocusTable&) = delete;

    // Computes a focus by type (selection only for ftMuxSelect) and appends
    // it; the key leads to the new entry from now on.
    bool add(Focus::focusInfo* info, focusType type, int selection);
    // a << 16 | b << 12 | c << 8 | d << 4 | e.
    static unsigned createIndex(int a, int b, int c, int d, int e);
    // The entry stored under the key; 0 when there is none.
    int find(int a, int b, int c, int d, int e) const;

    const Focus* getFocus(unsigned position) const { return &m_items.at(position).focus; }
    int getAddress(unsigned position) const { return m_items.at(position).address; }
    const std::vector<FocusItem>& getFocus() const { return m_items; }
    int getFocusCount() const { return static_cast<int>(m_items.size()); }
    uint32_t* const* getFocusData() const { return m_tablePointers.data(); }
    // Words of every focus data table.
    int getSize() const;
    // Two tables per 32 receive channels of the driver; 0 without a driver.
    unsigned getTableCount() const;
    // Count and size in words of the tables the last build made.
    unsigned getBuiltTableCount() const { return m_builtCount; }
    int getBuiltTableSize() const { return m_builtSize; }

    void buildDataTableToLoad(int unused);
    // The index map keeps the removed entry's key.
    bool removeLastFocus();
    void deleteAll();

    // "<seconds>_focustable.tbl" in folder: the table count, the table size
    // and the tables, little-endian 32-bit words.
    void dump(const std::wstring& folder) const override;

private:
    void freeTables();

    const KvzProbe* m_probe;
    std::array<std::vector<uint32_t>, kMaxTables> m_tables;
    std::array<uint32_t*, kMaxTables> m_tablePointers{};
    unsigned m_builtCount = 0;
    int m_builtSize = 0;
    std::map<unsigned, int> m_index;
    std::vector<FocusItem> m_items;
};
