/*
 * Checks the descriptor chains that a DMA controller builds for image blocks in locked cine
 * memory, by walking them in a simulated kernel. A test creates the memory, adds blocks and then
 * lines to them, sets the frame count, and lets finishDMA place the blocks at their base offsets.
 * The setup for a transfer then writes the descriptors into kernel buffers, and the walk returns
 * them in link order. The order of these calls matters, since each builds on what the earlier ones
 * recorded. Page plans decide where pages lie on the bus and how many kernel buffers are granted.
 */
#include "LockingFixture.h"
#include "sysutil/DataBlock.h"
#include "sysutil/LogLineCapture.h"

#include <cstdlib>
#include <numeric>

namespace {

constexpr uint32_t kFifo = 0x2000000;
constexpr uint32_t kPage = 4096;

struct FreeAligned {
    void operator()(unsigned char* p) const { std::free(p); }
};

class DmaChainTest : public LockingTest {
protected:
    // Cine memory of the given pages, page-aligned, with its pages at bus
    // addresses from the plan.
    void createCine(uint32_t pages, simulators::PciPagePlan plan = {})
    {
        // The plan must be in place before create, which locks the memory and so fixes the bus
        // address of each page. The size is a whole number of pages, as aligned_alloc expects a
        // multiple of the alignment.
        kernel().setPagePlan(std::move(plan));
        cineBytes = pages * kPage;
        cine.reset(static_cast<unsigned char*>(std::aligned_alloc(kPage, cineBytes)));
        ASSERT_TRUE(controller->create(locker, cine.get(), cineBytes));
    }

    // Every page its own piece, 16 KiB apart, from base.
    static simulators::PciPagePlan scattered(uint32_t pages, uint64_t base)
    {
        // The 16 KiB stride leaves a gap after each 4 KiB page, so neighbouring pages cannot share
        // a descriptor: page 2 from 0x20000000 sits at 0x20008000.
        simulators::PciPagePlan plan;
        for (uint32_t p = 0; p < pages; ++p)
            plan.runs.push_back({base + uint64_t{p} * 0x4000, 1});
        return plan;
    }

    // Each call sets the transfer up anew before following the links, so one finishDMA can serve
    // both a looped and an ended chain.
    std::vector<ChainEntry> chain(bool loop = false)
    {
        controller->setupforTransfer(loop);
        return walkChain(kernel(), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(controller->getFirstDMAAddr())));
    }

    // Fixture members are destroyed after TearDown, so the controller is released by hand here,
    // while the base fixture is still whole and before the cine memory is freed.
    void TearDown() override
    {
        controller.reset();
        LockingTest::TearDown();
    }

    kvz::Released<DmaControllerBase> controller{lockingBuild::createDmaController()};
    std::unique_ptr<unsigned char, FreeAligned> cine;
    uint32_t cineBytes = 0;
    // A line added with true is preceded by a tag of this size, so tests subtract it to fill a
    // round number of bytes.
    const uint32_t tag = DataBlock::GetTagSize();
};

TEST_F(DmaChainTest, LinesFindTheirBlocks)
{
    createCine(4);
    // This resets the controller object; controller.reset() on the pointer would release it.
    controller->reset();
    controller->addBlock(ltRF, 1024, 1);
    EXPECT_TRUE(controller->addLineTransfer(64, ltBlank, true, 0)); // no blank block: nothing recorded
    EXPECT_FALSE(controller->addLineTransfer(64, ltM, true, 0));
    EXPECT_FALSE(controller->addLineTransfer(0, ltRF, true, 0));
    controller->selectBlock(1);
    EXPECT_FALSE(controller->addLineTransfer(64, ltRF, true, 0)); // only one RF block

    // Two RF blocks: the second one takes the lines while it is selected, and
    // lines that meet end to start make one segment, so one descriptor.
    controller->addBlock(ltRF, 1024, 1);
    // Block 1 is still selected from above and now exists. With a 4-byte tag the first line fills
    // 64 bytes and the untagged one follows directly, which gives the single count of 128 at the
    // second base, 0x2000.
    EXPECT_TRUE(controller->addLineTransfer(60, ltRF, true, 0));
    EXPECT_TRUE(controller->addLineTransfer(64, ltRF, false, 0));
    controller->setFrameCount(1);
    ASSERT_TRUE(controller->finishDMA({{ltRF, {0x0, 0x2000}}}));
    const auto entries = chain();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(kernel().hostBytes(entries[0].host, 128), cine.get() + 0x2000);
    EXPECT_EQ(entries[0].count, 128u);
    EXPECT_EQ(entries[0].local, kFifo);
    EXPECT_EQ(entries[0].next & 0xF, 9u | 2u);
}

TEST_F(DmaChainTest, OneSegmentIsOneTransferForAllPassesSplitAtPageBorders)
{
    createCine(100, scattered(100, 0x20000000));
    controller->addBlock(ltRF, kPage, 1);
    ASSERT_TRUE(controller->addLineTransfer(kPage - tag, ltRF, true, 0));
    controller->setFrameCount(100);
    ASSERT_TRUE(controller->finishDMA({{ltRF, {0}}}));
    const auto entries = chain();
    // Passes of 4096 bytes, tag included, meet end to start and form one run of 100 pages. The
    // page borders alone cut it, so descriptor i covers page i.
    ASSERT_EQ(entries.size(), 100u);
    for (uint32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(entries[i].host, 0x20000000u + i * 0x4000) << i;
        EXPECT_EQ(entries[i].count, kPage);
        EXPECT_EQ(entries[i].next & 0xF, i == 99 ? 0xBu : 0x9u);
    }
}

TEST_F(DmaChainTest, SeveralSegmentsGoPassByPass)
{
    createCine(16);
    controller->addBlock(ltRF, 1024, 2);
    controller->addBlock(ltM, 512, 1);
    ASSERT_TRUE(controller->addLineTransfer(1024 - tag, ltRF, true, 0));
    ASSERT_TRUE(controller->addLineTransfer(512 - tag, ltM, true, 0));
    controller->setFrameCount(3);
    ASSERT_TRUE(controller->finishDMA({{ltRF, {0}}, {ltM, {0x8000}}}));
    const auto entries = chain();
    ASSERT_EQ(entries.size(), 6u);
    // Offset and length, pass by pass. An RF pass moves 1024 bytes but advances by 1024 * 2, as
    // its block was added with a 2; an M pass advances by 512. The third pass therefore lands at
    // 4096 and 0x8400.
    const uint32_t expected[][2] = {{0, 1024}, {0x8000, 512}, {2048, 1024}, {0x8200, 512}, {4096, 1024}, {0x8400, 512}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(kernel().hostBytes(entries[i].host, entries[i].count), cine.get() + expected[i][0]) << i;
        EXPECT_EQ(entries[i].count, expected[i][1]) << i;
    }
}

TEST_F(DmaChainTest, LongChainsSpanKernelBuffersAndLoop)
{
    // Every pass adds one descriptor per segment: two segments of 16 bytes.
    const uint32_t perBuffer = 0x100000 / kDescriptorBytes - 1;
    // One descriptor more than the first buffer takes, which forces a second buffer. perBuffer is
    // odd, so the total is even and divides into whole passes of two.
    const uint32_t descriptors = perBuffer + 1;
    createCine(512);
    controller->addBlock(ltRF, 16, 1);
    controller->addBlock(ltM, 16, 1);
    ASSERT_TRUE(controller->addLineTransfer(16 - tag, ltRF, true, 0));
    ASSERT_TRUE(controller->addLineTransfer(16 - tag, ltM, true, 0));
    controller->setFrameCount(static_cast<int32_t>(descriptors / 2));
    ASSERT_TRUE(controller->finishDMA({{ltRF, {0}}, {ltM, {0x100000}}}));

    auto entries = chain(true);
    EXPECT_EQ(kernel().locksHeld(), 3u); // the cine memory and two kernel buffers
    ASSERT_EQ(entries.size(), descriptors);
    EXPECT_NE(entries[perBuffer].at, entries[perBuffer - 1].at + kDescriptorBytes); // the second buffer
    EXPECT_EQ(entries[perBuffer - 1].next & ~0xFu, entries[perBuffer].at);
    EXPECT_EQ(entries.back().next & ~0xFu, entries.front().at); // a ring
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const ChainEntry& e) { return e.next & 2; }));
    // Descriptors alternate between RF and M, and index perBuffer is odd, so the second buffer
    // starts with the M segment of pass perBuffer / 2.
    EXPECT_EQ(kernel().hostBytes(entries[perBuffer].host, 16), cine.get() + 0x100000 + 16 * (perBuffer / 2));

    // The kernel buffers are reused: no new lock, and without loop the end bit.
    entries = chain(false);
    EXPECT_EQ(kernel().locksHeld(), 3u);
    ASSERT_EQ(entries.size(), descriptors);
    EXPECT_EQ(entries.back().next & 0xF, 0xBu);
}

TEST_F(DmaChainTest, HalfAKernelBufferOfWideDescriptorsNeedsTwoBuffers)
{
    createCine(128);
    controller->addBlock(ltRF, 16, 1);
    controller->addBlock(ltM, 16, 1);
    ASSERT_TRUE(controller->addLineTransfer(16 - tag, ltRF, true, 0));
    ASSERT_TRUE(controller->addLineTransfer(16 - tag, ltM, true, 0));
    // 16384 passes of two segments make 32768 descriptors. By the count used above, a buffer takes
    // 65535 descriptors of 16 bytes but 32767 of 32 bytes, one too few. Each type moves 16 * 16384
    // = 0x40000 bytes, so the two areas meet without overlapping and fill the 128 pages.
    controller->setFrameCount(16384);
    ASSERT_TRUE(controller->finishDMA({{ltRF, {0}}, {ltM, {0x40000}}}));
    EXPECT_EQ(chain(true).size(), 32768u);
    EXPECT_EQ(kernel().locksHeld(), kWideBuild ? 3u : 2u);
}

TEST_F(DmaChainTest, CustomTransferIsOneDescriptor)
{
    createCine(1);
    controller->setCustomTransfer(true, 0x3456000, 0x800);
    controller->addBlock(ltRF, 16, 1);
    controller->setFrameCount(1);
    ASSERT_TRUE(controller->finishDMA({}));
    controller->setupforTransfer(false);
    // The low four bits of the first address are flags and must be masked off before the
    // descriptor can be read.
    const unsigned char* copy = kernel().hostBytes(
        reinterpret_cast<uintptr_t>(controller->getFirstDMAAddr()) & ~0xFu, kDescriptorBytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(le32(copy), 0x3456000u);
    EXPECT_EQ(le32(copy + 4), kFifo);
    EXPECT_EQ(le32(copy + 8), 0x800u);
    EXPECT_EQ(le32(copy + 12), 9u | 2u);
    for (uint32_t at = 16; at < kDescriptorBytes; at += 4)
        EXPECT_EQ(le32(copy + at), 0u) << at;
    EXPECT_EQ(controller->getDescriptor(1), nullptr);
}

TEST_F(DmaChainTest, HighPagesFillTheUpperAddressInTheWideBuild)
{
    if (!kWideBuild)
        GTEST_SKIP() << "the 32-bit kernel cannot lock pages above 4 GiB";
    createCine(4, scattered(4, 0x1'8000'0000ull));
    controller->addBlock(ltRF, 4 * kPage, 1);
    ASSERT_TRUE(controller->addLineTransfer(4 * kPage - tag, ltRF, true, 0));
    controller->setFrameCount(1);
    ASSERT_TRUE(controller->finishDMA({{ltRF, {0}}}));
    const auto entries = chain();
    ASSERT_EQ(entries.size(), 4u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.host >> 32, 1u);
        EXPECT_TRUE(e.wideTailZero);
        EXPECT_LT(e.at, 0x100000000ull); // the chain itself stays low
    }
}

TEST_F(DmaChainTest, FailuresAreLoggedWithTheirTexts)
{
    auto lines = LogLineCapture::during([&] {
        EXPECT_FALSE(controller->create(nullptr, nullptr, 0));
        EXPECT_FALSE(controller->finishDMA({}));
    });
    EXPECT_EQ(linesWith(lines, L"Could not create, memory locker is null").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"Could not finish DMA, memory locker is null, with 0 image blocks and 0 frames").size(), 1u);

    createCine(2);
    controller->addBlock(ltRF, 64, 1);
    controller->addBlock(ltSDUVRF, 64, 1);
    controller->setFrameCount(2);
    lines = LogLineCapture::during([&] {
        EXPECT_TRUE(controller->finishDMA({{ltRF, {0}}})); // no segment: nothing to place
        controller->setupforTransfer(true);
        EXPECT_FALSE(controller->finishDMA({{ltRF, {0, 64}}}));
        // A missing base matters once its block has a segment; with none recorded, the first
        // finishDMA succeeded without one.
        ASSERT_TRUE(controller->addLineTransfer(60, ltSDUVRF, true, 0));
        EXPECT_FALSE(controller->finishDMA({{ltRF, {0}}}));
    });
    EXPECT_EQ(linesWith(lines, L"No DMA descriptors for transfer").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"Unexpected block 1 for type RF").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"No base address for block type SDUVRF").size(), 1u);
    EXPECT_EQ(controller->getFirstDMAAddr(), nullptr);

    // Beyond the locked cine memory no descriptor is made.
    controller->reset();
    controller->addBlock(ltRF, 0x2000, 1);
    controller->setFrameCount(2);
    // The cine memory ends at 0x2000. From base 0x1000 the line and its tag already run past that
    // in the first pass.
    ASSERT_TRUE(controller->addLineTransfer(0x1000, ltRF, true, 0));
    lines = LogLineCapture::during([&] { EXPECT_FALSE(controller->finishDMA({{ltRF, {0x1000}}})); });
    EXPECT_EQ(linesWith(lines, L"Unable to retrieve a PhysicialAddressList object").size(), 1u);
}

TEST_F(DmaChainTest, AKernelBufferRefusedAtFirstIsAskedForAgainByTheNextSetup)
{
    createCine(4);
    controller->addBlock(ltRF, 64, 1);
    ASSERT_TRUE(controller->addLineTransfer(64 - tag, ltRF, true, 0));
    controller->setFrameCount(2);
    ASSERT_TRUE(controller->finishDMA({{ltRF, {0}}}));
    // No kernel memory to be had: no chain is offered, and the log says why.
    kernel().setPagePlan({.runs = {}, .maxPieces = 0, .refusal = 0, .kernelBuffers = 0});
    const auto lines = LogLineCapture::during([&] { controller->setupforTransfer(false); });
    EXPECT_EQ(linesWith(lines, L"Could not allocate kernel buffer").size(), 1u);
    EXPECT_EQ(controller->getFirstDMAAddr(), nullptr);
    EXPECT_EQ(controller->getKernelBuffer(), nullptr);
    // Once the kernel grants memory again, the next setup gets the buffer.
    kernel().setPagePlan({});
    // The setup alone is repeated, as the placing done by finishDMA outlasts the refusal. Two
    // passes of 64 bytes meet end to start, hence one descriptor of 128.
    const auto entries = chain();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].count, 128u);
    EXPECT_EQ(kernel().hostBytes(entries[0].host, 128), cine.get());
    EXPECT_NE(controller->getKernelBuffer(), nullptr);
}

TEST_F(DmaChainTest, AChainMissingAKernelBufferIsNotOffered)
{
    createCine(512);
    controller->addBlock(ltRF, 16, 1);
    controller->addBlock(ltM, 16, 1);
    ASSERT_TRUE(controller->addLineTransfer(16 - tag, ltRF, true, 0));
    ASSERT_TRUE(controller->addLineTransfer(16 - tag, ltM, true, 0));
    const uint32_t perBuffer = 0x100000 / kDescriptorBytes - 1;
    controller->setFrameCount(static_cast<int32_t>(perBuffer)); // two buffers' worth of descriptors
    ASSERT_TRUE(controller->finishDMA({{ltRF, {0}}, {ltM, {0x100000}}}));
    // The first kernel buffer is granted, the second refused: the first
    // buffer's chain would end in a descriptor that links nowhere.
    kernel().setPagePlan({.runs = {}, .maxPieces = 0, .refusal = 0, .kernelBuffers = 1});
    const auto lines = LogLineCapture::during([&] { controller->setupforTransfer(true); });
    EXPECT_EQ(linesWith(lines, L"Could not allocate kernel buffer").size(), 1u);
    // The start address is withheld although the granted buffer is kept, so the two getters differ
    // here; both return null when the first buffer is refused.
    EXPECT_EQ(controller->getFirstDMAAddr(), nullptr);
    EXPECT_NE(controller->getKernelBuffer(), nullptr);
}

} // namespace
