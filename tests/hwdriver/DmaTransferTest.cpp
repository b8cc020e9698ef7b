/*
 * Moves data from a simulated board through a descriptor chain into cine memory and checks every
 * byte of that memory, guards included. planRing places three frame slots in scattered pages,
 * builds the chain and starts the driver's run on it. Passes then come either as bytes handed to
 * the board by the test, or from the board itself, which follows a rayline table loaded before the
 * start, on request or on its own thread. The slots are compared with the expected pass counters
 * and a line-and-sample pattern. Teardown releases the controller and then the locker, and expects
 * no lock to remain.
 */
#include "DriverFixture.h"
#include "LockingFixture.h"
#include "sysutil/DataBlock.h"
#include "Eventually.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr uint32_t kDmaTransferTestPage = 4096;
constexpr uint32_t kLineWords = 300;
constexpr uint32_t kLineBytes = kLineWords * 4;
// The block starts 100 bytes in and takes 3 * 2404 = 7212 bytes, which leaves 880 of the 8192 as
// guard behind it. The second slot runs from 2504 to 4908 and so crosses the page border at 4096.
constexpr uint32_t kGuard = 100; // bytes before the block, and after it
constexpr unsigned char kGuardByte = 0xA5;
constexpr uint32_t kSlots = 3;
constexpr uint16_t kFrameTag = 0x7E01;

uint32_t sample(uint32_t line, uint32_t s)
{
    return line << 16 | s;
}

// What the acquisition FIFO delivers in one pass: a tag (pass counter,
// frame tag), then two lines of line-and-sample pattern.
std::vector<unsigned char> passBytes(uint32_t pass)
{
    // The counter takes the low 16 bits and the frame tag the high ones: pass 2 gives 0x7E010002,
    // sent low byte first as 02 00 01 7E. With two lines of 300 words a pass is 601 words, or 2404
    // bytes.
    std::vector<uint32_t> words{pass | uint32_t{kFrameTag} << 16};
    for (uint32_t line = 0; line < 2; ++line)
        for (uint32_t s = 0; s < kLineWords; ++s)
            words.push_back(sample(line, s));
    std::vector<unsigned char> bytes(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
        for (unsigned b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<unsigned char>(words[i] >> (8 * b));
    return bytes;
}

// A rayline table written by hand for a board of PCI version 3, module 5:
// entries of 94 words holding a byte each, the entry's bit 0 in its last word.
constexpr int kEntryWords = 94;
constexpr uint32_t kGroup1 = 64;
constexpr uint32_t kLineDuration = 100; // ticks, less the hardware's 4

struct TableLine {
    uint32_t samples;
    bool header;
};

// Bytes run backwards through the entry: bit n is bit n % 8 of word 93 - n / 8. For the data words
// at bit 352, the value 300 (0x12C) puts 0x2C in word 49 and 1 in word 48. Neighbouring bits are
// kept, value bits above the width are dropped, and a field must end within the 752 bits of an
// entry.
void setBits(uint32_t* entry, uint32_t firstBit, uint32_t bits, uint32_t value)
{
    for (uint32_t i = 0; i < bits; ++i) {
        const uint32_t bit = firstBit + i;
        uint32_t& word = entry[kEntryWords - 1 - bit / 8];
        word = (word & ~(1u << bit % 8)) | ((value >> i) & 1u) << bit % 8;
    }
}

// Fields not set here stay zero. A line's samples must fit 12 bits and the counter's maximum 14,
// as setBits cuts off the rest.
std::vector<uint32_t> raylineTable(const std::vector<TableLine>& lines, uint32_t maxFrame = 1000)
{
    std::vector<uint32_t> table(lines.size() * kEntryWords);
    for (size_t i = 0; i < lines.size(); ++i) {
        uint32_t* entry = table.data() + i * kEntryWords;
        setBits(entry, 0, 16, kLineDuration);
        setBits(entry, kGroup1 + 288, 12, lines[i].samples);           // data words
        setBits(entry, kGroup1 + 601, 1, lines[i].header ? 1 : 0);     // tag first
        setBits(entry, kGroup1 + 602, 2, 1);                           // counter id
        setBits(entry, kGroup1 + 606, 16, kFrameTag);
        setBits(entry, kGroup1 + 622, 14, maxFrame);                   // counter wraps after
    }
    return table;
}

// Two data lines per frame, the first tagged, and a silent line.
const std::vector<TableLine> kFrameTable = {{kLineWords, true}, {kLineWords, false}, {0, false}};

class DmaTransferTest : public DriverTest {
protected:
    static constexpr uint32_t kFrameBytes = 4 + 2 * kLineBytes;
    static constexpr uint32_t kPages = 2;

    // The lock count is read after the controller and the locker are gone but before the base
    // teardown, while the kit can still be asked.
    void TearDown() override
    {
        controller.reset();
        locker.reset();
        EXPECT_EQ(kit->kernel().locksHeld(), 0u);
        DriverTest::TearDown();
    }

    // A driver on an open card, and a ring over a block of three slots in
    // cine memory whose pages lie apart (above 4 GiB where the build allows).
    void planRing(KvzDriver& driver, bool loop)
    {
        const uint64_t base = kWideBuild ? 0x1'4000'0000ull : 0x6000'0000ull;
        simulators::PciPagePlan plan;
        for (uint32_t p = 0; p < kPages; ++p)
            plan.runs.push_back({base + p * 0x10000ull, 1});
        kit->kernel().setPagePlan(plan);
        cine.reset(static_cast<unsigned char*>(std::aligned_alloc(kDmaTransferTestPage, kPages * kDmaTransferTestPage)));
        std::memset(cine.get(), kGuardByte, kPages * kDmaTransferTestPage);

        // The locker is built from the driver's handles, so the driver must already be open. The
        // controller must be fresh too, as the block and lines are added below without a reset.
        locker = driverBuild::createMemoryLocker(driver.getWinDriverHandle(), static_cast<uint32_t>(driver.getCardHandle()));
        ASSERT_TRUE(controller->create(locker, cine.get(), kPages * kDmaTransferTestPage));
        controller->addBlock(ltRF, kFrameBytes, 1);
        ASSERT_TRUE(controller->addLineTransfer(kLineBytes, ltRF, true, 0));
        ASSERT_TRUE(controller->addLineTransfer(kLineBytes, ltRF, false, 0));
        controller->setFrameCount(kSlots);
        ASSERT_TRUE(controller->finishDMA({{ltRF, {kGuard}}}));
        controller->setupforTransfer(loop);
        driver.setAcquisitionDisabled(false);
        ASSERT_TRUE(driver.run(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(controller->getFirstDMAAddr())), false));
    }

    // The slots hold these counters with intact patterns; nothing around
    // the block was written.
    void expectSlots(const std::array<uint32_t, kSlots>& counters) const
    {
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            const uint32_t at = kGuard + slot * kFrameBytes;
            EXPECT_EQ(wordAt(at), counters[slot] | uint32_t{kFrameTag} << 16) << slot;
            for (uint32_t line = 0; line < 2; ++line)
                for (uint32_t s = 0; s < kLineWords; ++s)
                    ASSERT_EQ(wordAt(at + 4 + (line * kLineWords + s) * 4), sample(line, s))
                        << slot << " " << line << " " << s;
        }
        for (uint32_t at = 0; at < kPages * kDmaTransferTestPage; ++at) {
            if (at < kGuard || at >= kGuard + kSlots * kFrameBytes) {
                ASSERT_EQ(cine.get()[at], kGuardByte) << at;
            }
        }
    }

    uint32_t wordAt(uint32_t offset) const
    {
        const unsigned char* p = cine.get() + offset;
        return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }

    std::shared_ptr<kvz::IMemoryLocker> locker;
    kvz::Released<DmaControllerBase> controller{driverBuild::createDmaController()};
    std::unique_ptr<unsigned char, decltype(&std::free)> cine{nullptr, &std::free};
};

TEST_F(DmaTransferTest, RingFillsTheSlotsAroundAndAroundLeavingTheGuardsAlone)
{
    // kFrameBytes and passBytes both count on a 4-byte tag.
    ASSERT_EQ(DataBlock::GetTagSize(), 4u);
    KvzDriver& driver = open(3);
    planRing(driver, true);
    for (uint32_t pass = 0; pass < 5; ++pass) {
        const auto bytes = passBytes(pass);
        EXPECT_EQ(board->transfer(bytes.data(), bytes.size()), bytes.size()) << pass;
    }
    // Pass p goes to slot p % 3: passes 3 and 4 overwrote 0 and 1, while slot 2 still holds pass
    // 2.
    expectSlots({3, 4, 2});
    EXPECT_EQ(board->unplacedBytes(), 0u);
    EXPECT_EQ(board->dmaFaults(), 0u);
    EXPECT_EQ(board->bridgeRegister(0x80), kWideBuild ? 0x45B03u : 0x5B03u);

    // Stopped, the channel moves nothing more.
    ASSERT_TRUE(driver.stop());
    const auto bytes = passBytes(5);
    EXPECT_EQ(board->transfer(bytes.data(), bytes.size()), 0u);
    // Pass 5 would have gone to slot 2, whose tag still shows pass 2.
    EXPECT_EQ(wordAt(kGuard + 2 * kFrameBytes), 2u | uint32_t{kFrameTag} << 16);
}

TEST_F(DmaTransferTest, ChainWithoutLoopEndsAfterItsPasses)
{
    KvzDriver& driver = open(3);
    planRing(driver, false);
    for (uint32_t pass = 0; pass < kSlots; ++pass) {
        const auto bytes = passBytes(pass);
        EXPECT_EQ(board->transfer(bytes.data(), bytes.size()), bytes.size());
    }
    EXPECT_FALSE(board->dmaRunning());
    EXPECT_TRUE(board->bridgeRegister(0xA8) & 0x10); // done
    const auto bytes = passBytes(kSlots);
    EXPECT_EQ(board->transfer(bytes.data(), bytes.size()), 0u);
    // The fourth pass finds no descriptor left, and its 2404 bytes count as unplaced, not as a
    // fault.
    EXPECT_EQ(board->unplacedBytes(), bytes.size());
    EXPECT_EQ(board->dmaFaults(), 0u);
    EXPECT_TRUE(driver.stop());
}

TEST_F(DmaTransferTest, ChainOutsideLockedMemoryIsAFault)
{
    KvzDriver& driver = open(3);
    driver.setAcquisitionDisabled(false);
    // The run reports success although its chain address leads nowhere. The first byte offered is
    // then not moved, the channel is stopped and one fault is counted.
    ASSERT_TRUE(driver.run(0x1231, false)); // nothing is locked there
    const unsigned char byte = 0;
    EXPECT_EQ(board->transfer(&byte, 1), 0u);
    EXPECT_FALSE(board->dmaRunning());
    EXPECT_EQ(board->dmaFaults(), 1u);
    EXPECT_TRUE(driver.stop());
}

TEST_F(DmaTransferTest, RaylinePassesReachTheSlotsThroughTheChain)
{
    KvzDriver& driver = open({.generation = 3, .testPattern = true});
    const auto table = raylineTable(kFrameTable);
    ASSERT_TRUE(driver.loadRaylineInfoTable(table.data(), kEntryWords, static_cast<int>(table.size())));
    EXPECT_EQ(board->runPasses(1), 0u); // nothing runs before the start
    planRing(driver, true);
    // Three table lines of 100 + 4 ticks at 25 ns each make 7800 ns.
    EXPECT_EQ(board->sequencePeriod(), std::chrono::nanoseconds(3 * (kLineDuration + 4) * 25));

    EXPECT_EQ(board->runPasses(5), 5u);
    expectSlots({3, 4, 2});
    EXPECT_EQ(board->passMismatches(), 0u);
    EXPECT_EQ(board->dmaFaults(), 0u);

    ASSERT_TRUE(driver.stop());
    EXPECT_EQ(board->runPasses(1), 0u);
    expectSlots({3, 4, 2});
}

TEST_F(DmaTransferTest, FrameCounterWrapsAfterItsMaximum)
{
    KvzDriver& driver = open({.generation = 3, .testPattern = true});
    const auto table = raylineTable(kFrameTable, 1);
    ASSERT_TRUE(driver.loadRaylineInfoTable(table.data(), kEntryWords, static_cast<int>(table.size())));
    planRing(driver, true);
    EXPECT_EQ(board->runPasses(5), 5u); // counters 0 1 0 1 0
    // The fourth pass, with counter 1, was the last into slot 0; slots 1 and 2 hold the fifth and
    // third passes, both with counter 0.
    expectSlots({1, 0, 0});
    // A new run starts the counter over.
    ASSERT_TRUE(driver.stop());
    ASSERT_TRUE(driver.run(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(controller->getFirstDMAAddr())), false));
    EXPECT_EQ(board->runPasses(1), 1u);
    // The same chain runs again from its first descriptor, so slot 0 is the one overwritten. Had
    // the counter carried on, it would read 1 there.
    expectSlots({0, 0, 0});
    ASSERT_TRUE(driver.stop());
}

TEST_F(DmaTransferTest, PassesThatDoNotFitTheChainAreCountedAndLogged)
{
    struct Case {
        const char* what;
        int32_t extraWords; // on the second line, against the slot's size
        bool loop;
        uint32_t passes;
        uint32_t mismatches;
    };
    // The ring holds 7212 bytes. One word more makes 2408 per pass, so three need 7224 and the
    // third wraps. One word less makes 2400, so three leave 12 bytes and the fourth wraps.
    const Case cases[] = {
        {"fitting ring", 0, true, 7, 0},
        {"longer pass wraps within the third", 1, true, 3, 1},
        {"shorter pass wraps within the fourth", -1, true, 4, 1},
        {"chain ended before the fourth", 0, false, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvzDriver& driver = open({.generation = 3, .testPattern = true});
        // The sum is unsigned, so adding -1 wraps around to the intended 299.
        const auto table = raylineTable({{kLineWords, true}, {kLineWords + c.extraWords, false}});
        ASSERT_TRUE(driver.loadRaylineInfoTable(table.data(), kEntryWords, static_cast<int>(table.size())));
        planRing(driver, c.loop);
        EXPECT_EQ(board->runPasses(c.passes), c.passes);
        EXPECT_EQ(board->passMismatches(), c.mismatches);
        EXPECT_EQ(board->log().size(), c.mismatches);
        EXPECT_EQ(board->dmaFaults(), 0u);
        ASSERT_TRUE(driver.stop());
        // The next case needs an empty controller for planRing. The old one and the locker are
        // released before the card they were made for is closed.
        controller.reset(driverBuild::createDmaController());
        locker.reset();
        driver.closeHW();
        kit->unplug(board);
    }
}

TEST_F(DmaTransferTest, AutoRunFeedsTheRingUntilStopJoinsTheBoardThread)
{
    KvzDriver& driver = open({.generation = 3, .autoRun = true, .testPattern = true});
    const auto table = raylineTable(kFrameTable);
    ASSERT_TRUE(driver.loadRaylineInfoTable(table.data(), kEntryWords, static_cast<int>(table.size())));
    planRing(driver, true);
    // Seven passes go around the three slots more than twice; the deadline ends the wait if the
    // board thread makes no progress.
    const auto deadline = std::chrono::steady_clock::now() + kvztest::kPatience;
    while (board->passes() < 7 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(driver.stop());
    const uint64_t passes = board->passes();
    ASSERT_GE(passes, 7u);
    EXPECT_FALSE(board->acquiring());

    // The counter of pass p sits in slot p mod 3.
    std::array<uint32_t, kSlots> counters{};
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        // Steps back from the newest pass to the latest one that fell in this slot, at most two
        // steps. With 8 passes the newest is 7, and the slots hold 6, 7 and 5. The check for at
        // least 7 passes above keeps the subtraction from going below zero.
        uint64_t last = passes - 1;
        while (last % kSlots != slot)
            --last;
        counters[slot] = static_cast<uint32_t>(last);
    }
    expectSlots(counters);
    EXPECT_EQ(board->passMismatches(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(board->passes(), passes);
}

TEST_F(DmaTransferTest, UnlockingUnderTheBoardThreadThenClosingTheCardEndsIt)
{
    KvzDriver& driver = open(3, 3, true);
    const auto table = raylineTable(kFrameTable);
    ASSERT_TRUE(driver.loadRaylineInfoTable(table.data(), kEntryWords, static_cast<int>(table.size())));
    planRing(driver, true);
    ASSERT_TRUE(board->acquiring());
    // The chain's memory goes away while passes run: the channel stops at
    // the first descriptor or piece it no longer reaches, writing nothing.
    controller.reset();
    locker.reset();
    EXPECT_EQ(kit->kernel().locksHeld(), 0u);
    // Passes may have written to the slots up to the release, so the memory is filled afresh after
    // it. From here on a changed byte would mean a write through a lock that is gone.
    std::memset(cine.get(), kGuardByte, kPages * kDmaTransferTestPage);
    const auto deadline = std::chrono::steady_clock::now() + kvztest::kPatience;
    while (board->dmaRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(board->dmaRunning());
    EXPECT_EQ(board->dmaFaults(), 1u);
    for (uint32_t at = 0; at < kPages * kDmaTransferTestPage; ++at)
        ASSERT_EQ(cine.get()[at], kGuardByte) << at;

    // The card is closed without a stop, and that alone has to end the acquisition. The pass
    // count, unchanged after 5 ms, confirms that the board thread no longer runs passes.
    driver.closeHW();
    EXPECT_FALSE(board->acquiring());
    const uint64_t passes = board->passes();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(board->passes(), passes);
}

} // namespace
