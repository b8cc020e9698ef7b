#include "DriverFixture.h"

#include <numeric>

namespace {

using TableLoadTest = DriverTest;
using Memory = simulators::PciSimulatedBoard::Memory;
using Steps = std::vector<std::string>;

constexpr uint32_t kBank = 0x20000;

std::vector<uint32_t> table(size_t words, uint32_t first = 1)
{
    std::vector<uint32_t> t(words);
    std::iota(t.begin(), t.end(), first);
    return t;
}

size_t memoryWrites(const simulators::PciTrace& trace)
{
    size_t n = 0;
    for (const auto& e : trace)
        if (e.kind == simulators::PciTraceEntry::Kind::MemoryWrite)
            n += e.count;
    return n;
}

TEST_F(TableLoadTest, ShootTableLimitIsPerGeneration)
{
    const auto shoots = table(0x20001);
    KvzDriver& second = open(2);
    EXPECT_FALSE(second.loadShootTable(shoots.data(), 0x20001));
    EXPECT_EQ(memoryWrites(board->trace()), 0u);
    EXPECT_EQ(board->memory(Memory::Transmit, 0, 1), std::vector<uint32_t>{0});
    second.closeHW();
    kit->unplug(board);

    KvzDriver& third = open(3);
    ASSERT_TRUE(third.loadShootTable(shoots.data(), 0x20001));
    EXPECT_EQ(board->memory(Memory::Transmit, 0, shoots.size()), shoots);
    const auto trace = steps(board->trace());
    const Steps expected{"dev 0.0", "dev 0.0", "r1=A", "sel FFFFFFFB", "mem FFFFFFFB@0 n=131073", "sel FFFFFFFF",
                         "dev 0.0", "dev 0.0", "r1=2"};
    EXPECT_EQ(trace, expected);
    EXPECT_FALSE(third.loadShootTable(shoots.data(), 0x40001));
}

TEST_F(TableLoadTest, RaylineTableOfTheFirstGenerationsFillsTwoBanks)
{
    for (int generation : {1, 2}) {
        SCOPED_TRACE(generation);
        KvzDriver& driver = open(generation);
        driver.setSyncSignals(1, 2, 3);
        const auto rays = table(0x30000);
        ASSERT_TRUE(driver.loadRaylineInfoTable(rays.data(), 33, 0x30000));
        EXPECT_EQ(board->memory(Memory::Rayline, 0, kBank), std::vector<uint32_t>(rays.begin(), rays.begin() + kBank));
        EXPECT_EQ(board->memory(Memory::Rayline, kBank, 0x10000),
                  std::vector<uint32_t>(rays.begin() + kBank, rays.end()));
        const Steps expected{"r1=21", "r1=39", "r0=2", "sel FFFFFFFE", "mem FFFFFFFE@0 n=131072", "sel FFFFFFFF",
                             "r0=6", "sel FFFFFFFE", "mem FFFFFFFE@0 n=65536", "sel FFFFFFFF"};
        EXPECT_EQ(steps(board->trace()), expected);

        board->clearTrace();
        const auto tooMany = table(0x40001, 100);
        EXPECT_FALSE(driver.loadRaylineInfoTable(tooMany.data(), 33, 0x40001));
        EXPECT_EQ(memoryWrites(board->trace()), kBank);
        EXPECT_EQ(board->memory(Memory::Rayline, 0, 1), std::vector<uint32_t>{100});
        EXPECT_EQ(board->memory(Memory::Rayline, kBank, 1), std::vector<uint32_t>{rays[kBank]});
        driver.closeHW();
        kit->unplug(board);
    }
}

TEST_F(TableLoadTest, RaylineTableOfTheThirdGenerationUsesFourOrEightBanks)
{
    struct Case {
        int pci;
        uint32_t banks;
    };
    for (const Case& c : {Case{3, 4}, Case{4, 8}}) {
        SCOPED_TRACE(c.pci);
        KvzDriver& driver = open(3, c.pci);
        driver.setSyncSignals(3, 0, 1);
        const auto rays = table(c.banks * kBank);
        ASSERT_TRUE(driver.loadRaylineInfoTable(rays.data(), 33, static_cast<int>(rays.size())));
        EXPECT_EQ(board->memory(Memory::Rayline, 0, rays.size()), rays);
        EXPECT_EQ(board->boardRegister(7, 0, 1), 0x13u);
        EXPECT_EQ(board->boardRegister(2, 0, 0), 33u);

        const auto tooMany = table(c.banks * kBank + 1, 7);
        EXPECT_FALSE(driver.loadRaylineInfoTable(tooMany.data(), 33, static_cast<int>(tooMany.size())));
        EXPECT_EQ(board->memory(Memory::Rayline, 0, rays.size()),
                  std::vector<uint32_t>(tooMany.begin(), tooMany.end() - 1));
        driver.closeHW();
        kit->unplug(board);
    }
}

TEST_F(TableLoadTest, FocusTablesLandAtTheirOffsets)
{
    const auto t0 = table(16, 0x1000);
    const auto t2 = table(16, 0x3000);
    const auto t3 = table(16, 0x4000);
    KvzDriver& third = open(3);
    ASSERT_TRUE(third.loadFocusTables(t0.data(), nullptr, t2.data(), t3.data(), 16, 16, 16, 16));
    EXPECT_EQ(board->memory(Memory::Delay, 0, 16), t0);
    EXPECT_EQ(board->memory(Memory::Delay, 0x40000, 16), std::vector<uint32_t>(16, 0));
    EXPECT_EQ(board->memory(Memory::Delay, 0x80000, 16), t2);
    EXPECT_EQ(board->memory(Memory::Delay, 0xC0000, 16), t3);
    const auto big = table(0x40001);
    EXPECT_FALSE(third.loadFocusTables(t0.data(), big.data(), nullptr, nullptr, 16, 0x40001, 0, 0));
    third.closeHW();
    kit->unplug(board);

    KvzDriver& second = open(2);
    ASSERT_TRUE(second.loadFocusTables(t0.data(), t2.data(), t3.data(), t3.data(), 16, 16, 16, 16));
    EXPECT_EQ(board->memory(Memory::Delay, 0, 16), t0);
    EXPECT_EQ(board->memory(Memory::Delay, 0x20000, 16), t2);
    EXPECT_EQ(board->memory(Memory::Delay, 0x40000, 16), std::vector<uint32_t>(16, 0)); // tables 2, 3 ignored
    EXPECT_FALSE(second.loadFocusTables(t0.data(), big.data(), nullptr, nullptr, 16, 0x20001, 0, 0));
}

TEST_F(TableLoadTest, GainTableReadsBack)
{
    KvzDriver& driver = open(2);
    const auto gains = table(0x30000, 5);
    ASSERT_TRUE(driver.loadGainTable(gains.data(), static_cast<int>(gains.size())));
    EXPECT_EQ(board->memory(Memory::Coefficient, 0, gains.size()), gains);
    EXPECT_EQ(board->selectRegister(), 0xFFFFFFFFu);
}

TEST_F(TableLoadTest, ReceiveGainOfTheFirstGenerationsGoesToRegister14)
{
    const auto first = plug(2);
    KvzDriver& closed = make(2);
    EXPECT_FALSE(closed.loadVCA(9, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(first->trace().empty());
    kit->unplug(first);

    KvzDriver& driver = open(2);
    ASSERT_TRUE(driver.loadVCA(0x5A, 1, 2, 3, 4, 5, 6, 7));
    EXPECT_EQ(steps(board->trace()), (Steps{"r0=A", "r14=5A", "r0=2"}));
}

} // namespace
