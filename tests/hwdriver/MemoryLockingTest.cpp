/*
 * Checks how the memory locker turns a buffer into a kernel lock request, and how it reports the
 * pages the kernel pinned. The fixture supplies a fresh simulated kernel and a locker over it; a
 * page plan decides which physical runs the kernel hands out or whether it refuses. A lock is
 * undone when its object goes away, and the fixture's teardown fails if a lock is still held or
 * was undone twice. Expected codes and options depend on the build's bitness.
 */
#include "LockingFixture.h"
#include "sysutil/LogLineCapture.h"

#include <vector>

namespace {

using MemoryLockingTest = LockingTest;

TEST_F(MemoryLockingTest, CallerBufferRecordsAskForOnePageMoreThanTheLength)
{
    struct Case {
        uint32_t length;
        uint32_t pages;
        size_t recordSize;
    };
    // Pages are the length rounded up to whole pages plus one, which covers a buffer starting
    // inside a page: 4096 bytes from offset 100 touch two pages. The record keeps one size up to
    // 256 pages; page 257 adds 16 bytes, 4128 to 4144.
    const Case cases[] = {{1, 2, 4128}, {4096, 2, 4128}, {255 * 4096, 256, 4128}, {0x100000, 257, 4144}};
    std::vector<unsigned char> buffer(0x100000);
    for (const auto& c : cases) {
        auto lock = locker->lock(buffer.data(), c.length);
        ASSERT_NE(lock, nullptr) << c.length;
        // Taken as a copy while the lock is alive, because releasing it at the end of the pass
        // appends an unlock request, the one examined after the loop.
        const auto request = kernel().requests().back();
        EXPECT_EQ(request.code, kWideBuild ? 0x953836fbu : 0x953826fbu);
        EXPECT_EQ(request.pages, c.pages) << c.length;
        EXPECT_EQ(request.size, c.recordSize) << c.length;
        EXPECT_EQ(request.bytes, c.length);
        EXPECT_EQ(request.options, kWideBuild ? 0x84u : 4u);
        EXPECT_EQ(request.card, kCard);
        const auto pages = lock->pages();
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.back().endOffset, c.length);
        EXPECT_EQ(lock->userAddress(), buffer.data());
    }
    // Each lock was undone once, with the unlock code of the build.
    EXPECT_EQ(kernel().unlocksDone(), 4u);
    EXPECT_EQ(kernel().requests().back().code, kWideBuild ? 0x9538340bu : 0x9538240bu);
}

TEST_F(MemoryLockingTest, KernelBufferIsOneMebibyteOfPinnedMemory)
{
    auto lock = locker->allocateKernelBuffer();
    ASSERT_NE(lock, nullptr);
    const auto request = kernel().requests().back();
    EXPECT_EQ(request.bytes, 0x100000u);
    // No extra page here, unlike a caller's buffer: 0x100000 / 4096 is exactly 256.
    EXPECT_EQ(request.pages, 256u);
    EXPECT_EQ(request.options, 1u);
    EXPECT_EQ(request.size, 4128u);
    ASSERT_NE(lock->userAddress(), nullptr);
    const auto pages = lock->pages();
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.back().endOffset, 0x100000u);
    // The last piece has to end below 4 GiB in both builds.
    EXPECT_LT(pages.back().physicalAddress + pages.back().length, 0x100000000ull);
    // The mapping the kernel returned is the memory behind the bus address.
    EXPECT_EQ(kernel().hostBytes(pages.front().physicalAddress, 16), lock->userAddress());
    EXPECT_EQ(kvz::getKernelBufferSize(), 0x100000u);
}

TEST_F(MemoryLockingTest, PageListIsWhatTheKernelReported)
{
    // Pages 0 and 1 contiguous, then pages 2 and 3 apart, and a kernel that
    // pins only two pieces of the three.
    kernel().setPagePlan({.runs = {{0x20000000, 2}, {0x30000000, 1}, {0x40000000, 1}}, .maxPieces = 2, .refusal = 0, .kernelBuffers = 0xFFFFFFFF});
    alignas(4096) static unsigned char buffer[4 * 4096];
    auto lock = locker->lock(buffer + 100, 3 * 4096);
    ASSERT_NE(lock, nullptr);
    const auto pages = lock->pages();
    // The request needs 12288 bytes, but two pieces hold only 8092 + 4096 = 12188. The list
    // therefore ends 100 bytes short of the length, and endOffset is the running total of the
    // piece lengths. The buffer's page alignment is what makes 100 the offset into the first page.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].physicalAddress, 0x20000000u + 100);
    EXPECT_EQ(pages[0].length, 2 * 4096u - 100);
    EXPECT_EQ(pages[0].endOffset, 2 * 4096u - 100);
    EXPECT_EQ(pages[1].physicalAddress, 0x30000000u);
    EXPECT_EQ(pages[1].length, 4096u);
    EXPECT_EQ(pages[1].endOffset, 3 * 4096u - 100);
}

TEST_F(MemoryLockingTest, PagesAboveFourGibibytesLockOnlyForTheWideKernel)
{
    kernel().setPagePlan({.runs = {{0x1'2000'0000ull, 4}}, .maxPieces = 0, .refusal = 0, .kernelBuffers = 0xFFFFFFFF});
    std::vector<unsigned char> buffer(8192);
    auto lock = locker->lock(buffer.data(), 8192);
    // The narrow build must get null here, hence the guard before the pages are read.
    EXPECT_EQ(lock != nullptr, kWideBuild);
    if (lock) {
        EXPECT_GE(lock->pages().front().physicalAddress, 0x100000000ull);
    }
}

TEST_F(MemoryLockingTest, RefusalsAreLoggedAndNothingIsKept)
{
    std::vector<unsigned char> buffer(4096);
    kernel().setPagePlan({.runs = {}, .maxPieces = 0, .refusal = 0x2000000C, .kernelBuffers = 0xFFFFFFFF});
    auto lines = LogLineCapture::during([&] { EXPECT_EQ(locker->lock(buffer.data(), 4096), nullptr); });
    // The log prints the code in decimal: 0x2000000C is 536870924.
    EXPECT_EQ(linesWith(lines, L"Unable to lock the DMA memory. errorcode = 536870924").size(), 1u);
    EXPECT_EQ(kernel().locksHeld(), 0u);

    kernel().setPagePlan({});
    auto lock = locker->lock(buffer.data(), 4096);
    ASSERT_NE(lock, nullptr);
    kernel().refuseNextUnlock(0x20000006);
    lines = LogLineCapture::during([&] { lock.reset(); });
    EXPECT_EQ(linesWith(lines, L"Unable to unlock the DMA memory. errorcode = 536870918").size(), 1u);
    // The kernel kept its lock; the record is freed all the same (the leak
    // checker would see it). Undo the kernel's side for the accounting.
    EXPECT_EQ(kernel().locksHeld(), 1u);
    EXPECT_EQ(kernel().unlocksDone(), 0u);
    // Teardown counts locks on whichever kit is current, so the kit with the stranded lock is
    // replaced. The handle must be opened again because teardown closes it on the new kit.
    kit = std::make_shared<simulators::PciSimulatedKit>();
    ASSERT_EQ(kit->openKernelDriver(kernelHandle), platform::kUsbSuccess);
}

TEST_F(MemoryLockingTest, NoKernelDriverHandleLocksNothing)
{
    auto orphan = lockingBuild::createMemoryLocker(nullptr, kCard);
    std::vector<unsigned char> buffer(64);
    const auto lines = LogLineCapture::during([&] { EXPECT_EQ(orphan->lock(buffer.data(), 64), nullptr); });
    EXPECT_EQ(linesWith(lines, L"Unable to lock the DMA memory. errorcode = -1").size(), 1u);
    // The failure is decided before any request reaches the kernel.
    EXPECT_TRUE(kernel().requests().empty());
}

} // namespace
