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

} // namespace
