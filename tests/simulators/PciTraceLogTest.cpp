#include "simulators/PciTraceLog.h"

#include <gtest/gtest.h>

namespace {

using simulators::PciTraceEntry;

// The record reads back whole and in order across the blocks it is kept in,
// and a cleared record holds only what came after, however much it held.
TEST(PciTraceLogTest, ReadsBackInOrderAcrossBlocksAndAfterAClear)
{
    simulators::PciTraceLog log;
    constexpr uint32_t kMany = 20000;
    for (uint32_t i = 0; i < kMany; ++i)
        log.append({.kind = PciTraceEntry::Kind::RegisterWrite, .address = i, .value = ~i});
    simulators::PciTrace trace = log.entries();
    ASSERT_EQ(trace.size(), kMany);
    ASSERT_EQ(log.size(), kMany);
    for (uint32_t i = 0; i < kMany; ++i) {
        ASSERT_EQ(trace[i].address, i);
        ASSERT_EQ(trace[i].value, ~i);
    }

    log.clear();
    EXPECT_TRUE(log.entries().empty());
    log.append({.kind = PciTraceEntry::Kind::Wait, .value = 7});
    log.append({.kind = PciTraceEntry::Kind::ConfigRead, .address = 3});
    trace = log.entries();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0].kind, PciTraceEntry::Kind::Wait);
    EXPECT_EQ(trace[0].value, 7u);
    EXPECT_EQ(trace[1].kind, PciTraceEntry::Kind::ConfigRead);
    EXPECT_EQ(trace[1].address, 3u);
}

// A limited record keeps the newest entries in order, within a block of
// its limit, however many came; a clear empties it as before.
TEST(PciTraceLogTest, ALimitedRecordKeepsTheNewestEntries)
{
    simulators::PciTraceLog log;
    constexpr uint32_t kLimit = 10000;
    constexpr uint32_t kMany = 100000;
    log.setLimit(kLimit);
    for (uint32_t i = 0; i < kMany; ++i)
        log.append({.kind = PciTraceEntry::Kind::MemoryWrite, .address = i});
    const simulators::PciTrace trace = log.entries();
    ASSERT_GE(trace.size() + 8192, kLimit);
    ASSERT_LE(trace.size(), kLimit + 8192);
    for (std::size_t i = 0; i < trace.size(); ++i)
        ASSERT_EQ(trace[i].address, kMany - trace.size() + i);
    log.clear();
    log.append({.kind = PciTraceEntry::Kind::Wait, .value = 7});
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].value, 7u);
}

} // namespace
