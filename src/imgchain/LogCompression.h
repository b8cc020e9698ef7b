#pragma once

#include "imgchain/prmsLogComp.h"
#include "sysutil/MemoryBlock.h"

#include <cstdint>

// The table that turns a 15-bit echo magnitude into an 8-bit log-compressed
// level, so that the IQ and colour processors need no logarithm per sample.
// Rebuilt by Calculate only after its parameters changed.
class LogCompression {
public:
    LogCompression() = default;
    LogCompression(const LogCompression&) = default;
    LogCompression& operator=(const LogCompression&) = default;

    // Marks the table for rebuilding when any value differs.
    void SetLogCompParams(const prmsLogComp& params);
    void GetLogCompParams(prmsLogComp& params) const;

    void Calculate();
    void ForceAllCalcs() { m_dirty = 1; }

    // Null before the first Calculate, and after a failed allocation.
    const std::uint8_t* GetTable() const { return m_table.Ptr(); }
    static int GetTableSize() { return 0x7fff; }

private:
    bool CalcLogComp();

    std::int32_t m_outputPivot = 0;
    std::int32_t m_dynRange2 = 0;
    std::int32_t m_dynRange1 = 0;
    std::int32_t m_rejectLevel = 0;
    std::int32_t m_dirty = 1;
    MemoryBlock m_table;
};
