#pragma once

#include "sysutil/KvzStateDumper.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class KvzProbe;

// The multiplexer tables of the breast scanner's transducer, one per line
// position, read from abusmuxtable.bin in the Settings folder.
class DizeMuxTable : public KvzStateDumper {
public:
    static constexpr unsigned kMaxTables = 384;
    static constexpr int kTableValues = 384;
    static constexpr int kFileValuesPerTable = 32;

    explicit DizeMuxTable(const KvzProbe* probe);
    ~DizeMuxTable() override;
    DizeMuxTable(const DizeMuxTable&) = delete;
    DizeMuxTable& operator=(const DizeMuxTable&) = delete;

    // The table keeps no state worth a file.
    void dump(const std::wstring& folder) const override;

    void buildDataTableToLoad(int lineDensity, int focusCount, int identicalLines);
    void deleteAll();

    int getDizeMuxAddress(unsigned) const { return 0; }
    const int32_t* const* getDizeMuxData() const { return m_muxData.data(); }
    int getFocusCount();
    int getTableColumns() const { return 12; }
    int getTableRows() const { return 32; }
    int getTableSize() const { return kTableValues; }
    unsigned getTableCount() const { return m_tableCount; }
    int getbwLineDensity() const { return m_bwLineDensity; }
    void setNumTables(unsigned count) { m_tableCount = count; }

private:
    std::array<std::unique_ptr<int32_t[]>, kMaxTables> m_tables;
    std::array<const int32_t*, kMaxTables> m_muxData{};
    unsigned m_tableCount = kMaxTables;
    int32_t m_focusCount = 1;
    // 0 until the first build.
    int32_t m_bwLineDensity = 0;
    int32_t m_identicalLines = 1;
};
