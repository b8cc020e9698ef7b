#include "simulators/PciSimulatedPassSynthesis.h"
#include "simulators/PciSimulatedRaylineTable.h"
#include "simulators/PciSimulatedWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(SynthesisWorkersTest, EveryPartRunsOnceOnItsOwnThreadAndTheWritesAreSeenAfterwards)
{
    simulators::PciSimulatedWorkers workers(2);
    ASSERT_EQ(workers.size(), 3);
    for (int job = 0; job < 50; ++job) {
        std::vector<int> calls(3, 0);
        std::vector<std::thread::id> threads(3);
        workers.run([&](int part) {
            ++calls[size_t(part)];
            threads[size_t(part)] = std::this_thread::get_id();
        });
        EXPECT_EQ(calls, (std::vector<int>{1, 1, 1}));
        EXPECT_EQ(threads[0], std::this_thread::get_id());
        EXPECT_NE(threads[1], threads[0]);
        EXPECT_NE(threads[2], threads[1]);
    }
}

TEST(SynthesisWorkersTest, AFailedPartIsThrownToTheCallerOnceAllHaveEnded)
{
    simulators::PciSimulatedWorkers workers(2);
    std::atomic<int> ended{0};
    EXPECT_THROW(workers.run([&](int part) {
        ++ended;
        if (part == 2)
            throw std::runtime_error("part 2");
    }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 3);
    // The workers go on with the next job.
    std::atomic<int> next{0};
    workers.run([&](int) { ++next; });
    EXPECT_EQ(next.load(), 3);
}

TEST(SynthesisWorkersTest, WithoutHelpersTheCallerDoesTheOnePart)
{
    simulators::PciSimulatedWorkers workers(0);
    int calls = 0;
    workers.run([&](int part) {
        EXPECT_EQ(part, 0);
        ++calls;
    });
    EXPECT_EQ(calls, 1);
}

// Many lines (with headers, each line's noise seeded by its index) on PCI 3,
// module 3, and a gain curve that each line's samples take.
std::shared_ptr<simulators::PciSimulatedTables> noiseLineTables(size_t lines)
{
    // Duration in bits 0-15; data count, header and header id in the second
    // group from bit 24.
    constexpr size_t kEntryWords = 89;
    constexpr uint32_t kGroup1 = 24, kDataCount = 288, kDataBits = 12, kHeader = 601;
    const auto setBits = [](std::vector<uint32_t>& table, size_t at, uint32_t first, uint32_t bits, uint32_t value) {
        for (uint32_t i = 0; i < bits; ++i) {
            const uint32_t bit = first + i;
            table[at + kEntryWords - 1 - bit / 8] |= ((value >> i) & 1u) << bit % 8;
        }
    };
    auto tables = std::make_shared<simulators::PciSimulatedTables>();
    tables->pciVersion = 3;
    tables->moduleVersion = 3;
    tables->rayline.assign(lines * kEntryWords, 0);
    for (size_t line = 0; line < lines; ++line) {
        const size_t at = line * kEntryWords;
        setBits(tables->rayline, at, 0, 16, 2000);
        setBits(tables->rayline, at, kGroup1 + kDataCount, kDataBits, 96 + uint32_t(line % 7));
        setBits(tables->rayline, at, kGroup1 + kHeader, 1, line % 10 == 0 ? 1 : 0);
    }
    tables->coefficient.assign(4096, 0);
    for (size_t k = 0; k < tables->coefficient.size(); ++k)
        tables->coefficient[k] = uint32_t(k * 37 % 4096);
    return tables;
}

// A pass of many lines, the gain curve applied, comes out byte for byte the
// same whether the caller plans and computes every line or shares them with
// helpers.
TEST(SynthesisWorkersTest, ASharedPassHasTheBytesOfOneThread)
{
    constexpr size_t kLines = 40;
    const auto tables = noiseLineTables(kLines);
    auto phantom = std::make_shared<simulators::PciSimulatedPhantom>();

    simulators::PciSimulatedPassSynthesis alone, shared;
    simulators::PciSimulatedWorkers workers(2);
    for (uint64_t pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(testing::Message() << "pass " << pass);
        const simulators::PciSimulatedPass a = alone.run(tables, phantom, pass, {});
        const simulators::PciSimulatedPass b = shared.run(tables, phantom, pass, {}, &workers);
        ASSERT_GT(a.bytes.size(), kLines * 96 * 4);
        EXPECT_EQ(a.bytes, b.bytes);
        EXPECT_EQ(a.clipped, b.clipped);
        EXPECT_EQ(a.frameCounters, b.frameCounters);
        // The beams are decoded on the helpers too: every line without a
        // shoot is told of once, in line order.
        EXPECT_EQ(a.noiseLines.size(), kLines);
        EXPECT_EQ(a.noiseLines, b.noiseLines);
    }
}

// A gain curve written while imaging: tables that fire as those before
// (the board counted no other write) keep the plan, and their passes are
// byte for byte those of a synthesis that planned them afresh.
TEST(SynthesisWorkersTest, ANewGainCurveOverTheSameFiringGivesThePassesOfAFreshPlan)
{
    auto before = noiseLineTables(40);
    before->firingWrites = 7;
    auto after = std::make_shared<simulators::PciSimulatedTables>(*before);
    for (uint32_t& word : after->coefficient)
        word = (word + 2048) % 4096;
    auto phantom = std::make_shared<simulators::PciSimulatedPhantom>();

    simulators::PciSimulatedPassSynthesis running, fresh, unchanged;
    running.run(before, phantom, 0, {});
    const simulators::PciSimulatedPass kept = running.run(after, phantom, 1, {});
    const simulators::PciSimulatedPass planned = fresh.run(after, phantom, 1, {});
    EXPECT_EQ(kept.bytes, planned.bytes);
    EXPECT_EQ(kept.noiseLines, planned.noiseLines);
    EXPECT_NE(kept.bytes, unchanged.run(before, phantom, 1, {}).bytes) << "the new curve is applied";
}

} // namespace
