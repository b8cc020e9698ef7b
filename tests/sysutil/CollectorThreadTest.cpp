/*
 * Runs a simulated hardware writer, a collector and a consumer as three threads over one block and
 * its cine ring. The writer fills DMA slots in turn, the collector copies each finished slot into
 * the ring, and the consumer rereads the whole ring under the frame lock. A slot counts as
 * finished once the next slot's tag appears, so the collector watches one slot and copies the one
 * before it. The atomic count of copied frames paces the writer and ends the collector and the
 * consumer.
 */
#include "sysutil/CineBlock.h"
#include "sysutil/DataBlock.h"

#include "foundation/CriticalSectionLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kLines = 16;
constexpr unsigned kLineSize = 64;
constexpr unsigned kDmaSlots = 6;
constexpr unsigned kCineSlots = 8;
constexpr int kFrames = 2500;
constexpr uint16_t kCounterLimit = 999; // the driver's: counters run 0 ... 999
constexpr unsigned kFrameBytes = kLines * kLineSize;

// Frames 999 and 1000 get counters 999 and 0; the 2500 frames pass this wrap twice.
uint16_t counterOf(int frame)
{
    return static_cast<uint16_t>(frame % (kCounterLimit + 1));
}

// Frame f carries f in its first four bytes and a pattern of f after them.
unsigned char patternByte(int frame, unsigned i)
{
    // Kept modulo 256: frame 3 has 97 at byte 4. As 31 is odd, two frames less than 256 apart
    // differ at every byte, so a slot half overwritten by a later frame is noticed.
    return static_cast<unsigned char>(frame * 31 + i);
}

// Sets frame even when the pattern fails, so that the consumer can name the frame it found torn.
bool frameIsWhole(const unsigned char* data, int& frame)
{
    int32_t stored = 0;
    std::memcpy(&stored, data, 4);
    frame = stored;
    for (unsigned i = 4; i < kFrameBytes; ++i) {
        if (data[i] != patternByte(stored, i))
            return false;
    }
    return true;
}

// The acquisition memory of one block and the collector around it. The
// hardware is simulated: it publishes each slot's tag with release order,
// and never laps the collector.
class Acquisition {
public:
    // A DMA slot is 4 tag bytes and 1024 data bytes; a cine slot is the data and a 6-byte record.
    Acquisition() : dma(kDmaSlots * (kFrameBytes + 4)), cineMemory(kCineSlots * (kFrameBytes + 6))
    {
        block.SetupFrames().SetLines(kLines).SetLineSize(kLineSize);
        block.Init(static_cast<unsigned>(dma.size()), 0, dma.data(), dma.data() + dma.size());
        block.CreateCineBlock(cineMemory.data(), static_cast<unsigned>(cineMemory.size()));
        block.GetCineBlock()->SetupFrames().SetLines(kLines).SetLineSize(kLineSize).SetLastFrameId(16000);
        block.Erase();
        block.GetCineBlock()->SetNotifyCallback(&Acquisition::notified, this);
    }

    void hardware()
    {
        // One pass beyond the last frame: pass 2500 stores just the tag that completes frame 2499,
        // without which the collector would wait for ever.
        for (int frame = 0; frame <= kFrames; ++frame) {
            // The slot about to be overwritten holds frame - 6, which must be copied first. For
            // frame 6 the wait lasts until copied is 1, when frame 0 has left slot 0.
            while (copied.load() <= frame - static_cast<int>(kDmaSlots))
                std::this_thread::yield();
            unsigned char* slot = block.GetBegin() + (frame % kDmaSlots) * block.GetFrameSize();
            // The tag of slot k + 1 completes frame k.
            const uint32_t tag = counterOf(frame) | uint32_t{static_cast<uint16_t>(frame & 0x7FFF)} << 16;
            // The release makes the previous pass's frame bytes visible to a collector that reads
            // this tag with acquire. This slot's own data follows the tag and is covered by the
            // next one.
            std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(slot)).store(tag, std::memory_order_release);
            if (frame == kFrames)
                break;
            const int32_t id = frame;
            std::memcpy(slot + 4, &id, 4);
            for (unsigned i = 4; i < kFrameBytes; ++i)
                slot[4 + i] = patternByte(frame, i);
        }
    }

    void collector()
    {
        unsigned char** read = block.GetReadBufferPtr();
        *read = block.GetBegin();
        block.Increment(read, 1, true);
        // Erase left the tags zero, so counter 1 in slot 1 means that frame 0 in slot 0 is
        // complete.
        while (counterAt(*read) != 1)
            std::this_thread::yield();
        {
            CriticalSectionLock lock(block.GetCineBlock()->GetCriticalSection());
            block.GetCineBlock()->Erase();
            copySlot(block.GetBegin());
        }
        *read = block.GetBegin();
        block.Increment(read, 2, true);
        block.m_collectorCounter = 2;
        while (copied.load() < kFrames) {
            // A slot not yet reached holds zero from Erase or the counter of six frames before, so
            // equality tells a new tag from an old one.
            if (counterAt(*read) != block.m_collectorCounter) {
                std::this_thread::yield();
                continue;
            }
            const unsigned char* previous = *read;
            block.Decrement(&previous, 1, true);
            {
                CriticalSectionLock lock(block.GetCineBlock()->GetCriticalSection());
                copySlot(previous);
            }
            block.Increment(read, 1, true);
            block.m_collectorCounter = block.m_collectorCounter == kCounterLimit ? 0 : block.m_collectorCounter + 1;
        }
    }

    // Reads the ring under the frame lock until the collector is done;
    // a failure message, or empty.
    std::string consumer()
    {
        CineBlock* cine = block.GetCineBlock();
        while (true) {
            const int seen = copied.load();
            // Taken before the lock: if all frames were counted by then, this read sees the
            // finished ring, and its newest frame must be 2499.
            const bool last = seen >= kFrames;
            {
                CriticalSectionLock lock(cine->GetCriticalSection());
                int previousFrame = -1;
                for (int p = 0; p < cine->GetFrameCount(); ++p) {
                    const CineBlock::Frame frame = cine->GetFrame(static_cast<unsigned>(p));
                    int number = -1;
                    // An early return does not stall the test, as neither of the other threads
                    // waits for the consumer.
                    if (!frameIsWhole(frame.data, number))
                        return "torn frame " + std::to_string(number);
                    if (frame.id != number % 16001)
                        return "frame " + std::to_string(number) + " has id " + std::to_string(frame.id);
                    if (previousFrame >= 0 && number != previousFrame + 1)
                        return "frame " + std::to_string(number) + " follows " + std::to_string(previousFrame);
                    previousFrame = number;
                }
                if (last)
                    return previousFrame == kFrames - 1 ? "" : "ended on frame " + std::to_string(previousFrame);
            }
            // The next read, the lock let go, waits for the collector's
            // next frame: a reader taking the lock back at once can starve
            // the collector of it for minutes, and every frame written
            // still meets a read.
            while (copied.load() == seen)
                std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }

    DataBlock block;
    std::atomic<int> copied{0};
    std::vector<short> notifiedHwids;
    int drops = 0;

private:
    uint16_t counterAt(const unsigned char* slot) const
    {
        const uint32_t tag = std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(const_cast<unsigned char*>(slot)))
                                 .load(std::memory_order_acquire);
        return static_cast<uint16_t>(tag);
    }

    void copySlot(const unsigned char* slot)
    {
        uint32_t tag = 0;
        // A plain read will do, as this tag was stored before the next slot's tag, which the
        // collector has already acquired.
        std::memcpy(&tag, slot, 4);
        const unsigned char* stored =
            block.GetCineBlock()->WriteFrame(slot + DataBlock::GetTagSize(), block.GetFrameSize() - DataBlock::GetTagSize(),
                                             static_cast<short>(tag & 0xFFFF), static_cast<short>(tag >> 16),
                                             block.GetMLA() > 1);
        if (stored)
            copied.fetch_add(1);
    }

    static void notified(void* user, short hwid, bool dropped)
    {
        auto* self = static_cast<Acquisition*>(user);
        self->notifiedHwids.push_back(hwid);
        self->drops += dropped ? 1 : 0;
    }

    std::vector<unsigned char> dma;
    std::vector<unsigned char> cineMemory;
};

} // namespace

TEST(CollectorThreadTest, CollectedFramesArriveWholeAndInOrder)
{
    Acquisition acquisition;
    std::string consumerFailure;
    std::thread consumer([&] { consumerFailure = acquisition.consumer(); });
    std::thread collector([&] { acquisition.collector(); });
    std::thread hardware([&] { acquisition.hardware(); });
    hardware.join();
    collector.join();
    consumer.join();

    EXPECT_EQ(consumerFailure, "");
    ASSERT_EQ(acquisition.notifiedHwids.size(), static_cast<size_t>(kFrames));
    for (int frame = 0; frame < kFrames; ++frame)
        ASSERT_EQ(acquisition.notifiedHwids[static_cast<size_t>(frame)], counterOf(frame)) << frame;
    // Only the ring's own drops: every frame beyond its capacity pushed one out.
    EXPECT_EQ(acquisition.drops, kFrames - static_cast<int>(kCineSlots - 1));
    CineBlock* cine = acquisition.block.GetCineBlock();
    EXPECT_EQ(cine->GetFrameCount(), static_cast<int>(kCineSlots - 1));
    int newest = -1;
    // The seven frames sit at positions 0 to 6, oldest first, so position 6 is the newest.
    ASSERT_TRUE(frameIsWhole(cine->GetFrame(kCineSlots - 2).data, newest));
    EXPECT_EQ(newest, kFrames - 1);
}
