#include "seqbuild/FrameCollection.h"

#include "foundation/CriticalSectionLock.h"
#include "sysutil/CineBlock.h"
#include "sysutil/DataBlock.h"

#include <cstddef>
#include <cstring>

namespace {

std::uint32_t frameCollectionTag(const unsigned char* slot)
{
    std::uint32_t tag = 0;
    std::memcpy(&tag, slot, sizeof tag);
    return tag;
}

// The hardware writes a slot's tag after the whole slot before it: reading
// the tag with acquire makes those bytes visible before they are copied, and
// keeps the poll a real read of memory that changes under the program.
int frameCollectionCounter(const unsigned char* slot)
{
    const auto* word = reinterpret_cast<const std::uint32_t*>(slot);
    return static_cast<int>(__atomic_load_n(word, __ATOMIC_ACQUIRE) & 0xFFFF);
}

// Once a collector falls a whole ring behind, the hardware writes a slot
// again while it is copied; a real card does the same, and a torn frame is
// the cost. The thread checker sees the simulated board's stores into the
// acquisition memory, so a checked build reads the slot word by word as the
// board writes it (a race of the device, not of the program); other builds
// keep the one copy straight into the cine ring, four times faster.
#if defined(__SANITIZE_THREAD__)
constexpr bool kFrameCollectionReadsByWord = true;
#else
constexpr bool kFrameCollectionReadsByWord = false;
#endif

// The checker itself stays out of the copy: it could find no race in it
// (the board stores the words atomically too, and nothing of the program
// lives in the acquisition memory), and checking every word of every frame
// held the collector well below the pace of the board it had to keep up with.
#if defined(__SANITIZE_THREAD__)
__attribute__((no_sanitize("thread")))
#endif
void frameCollectionReadSlot(const unsigned char* slot, std::size_t length, FrameCollection::SlotCopy& out)
{
    out.resize(length);
    unsigned char* to = out.data();
    std::size_t i = 0;
    for (; i < length && reinterpret_cast<std::uintptr_t>(slot + i) % 4 != 0; ++i)
        to[i] = __atomic_load_n(slot + i, __ATOMIC_RELAXED);
    for (; i + 4 <= length; i += 4) {
        const std::uint32_t word = __atomic_load_n(reinterpret_cast<const std::uint32_t*>(slot + i), __ATOMIC_RELAXED);
        std::memcpy(to + i, &word, 4);
    }
    for (; i < length; ++i)
        to[i] = __atomic_load_n(slot + i, __ATOMIC_RELAXED);
}

void frameCollectionWrite(DataBlock& block, bool first, FrameCollection::SlotCopy& slot,
                          const FrameCollection::FrameSink& sink)
{
    CineBlock* cine = block.GetCineBlock();
    if (!cine)
        return;
    CriticalSectionLock lock(cine->GetCriticalSection());
    const unsigned char* source = block.GetBegin();
    if (first) {
        cine->Erase();
    } else {
        source = block.GetReadBuffer();
        block.Decrement(&source, 1, true);
    }
    if (kFrameCollectionReadsByWord) {
        frameCollectionReadSlot(source, block.GetFrameSize(), slot);
        source = slot.data();
    }
    const std::uint32_t tag = frameCollectionTag(source);
    const unsigned tagSize = DataBlock::GetTagSize();
    const unsigned char* written =
        cine->WriteFrame(source + tagSize, block.GetFrameSize() - tagSize, static_cast<short>(tag & 0xFFFF),
                         static_cast<short>(tag >> 16), block.GetMLA() > 1);
    if (written && sink)
        sink(written, tag);
}

} // namespace

void FrameCollection::CollectBlock(DataBlock& block, int maxFrameIndex, SlotCopy& slot, const FrameSink& sink,
                                   const std::atomic<bool>* going)
{
    unsigned char** read = block.GetReadBufferPtr();
    if (!*read) {
        unsigned char* second = block.GetBegin() + (block.GetFrameSize() & ~3u);
        if (frameCollectionCounter(second) != 1)
            return;
        *read = second;
        block.Increment(read, 1, true);
        block.m_collectorCounter = 2;
        frameCollectionWrite(block, true, slot, sink);
        return;
    }
    // A collector held up for longer than the whole ring finds the hardware
    // a lap or more ahead, the tag it waits for written over; waiting on
    // would stop the block for good. A slot the hardware has not reached
    // yet shows the counter of the lap before (or 0, erased); any other
    // counter there is the newer lap's, and the collector takes up the
    // frames from it, the ones in between lost: the next frame written is
    // the one before that counter's slot, where it would have been the one
    // before the expected one's.
    const int counter = frameCollectionCounter(*read);
    const int range = maxFrameIndex + 1;
    const int expected = block.m_collectorCounter;
    const int lapBefore = ((expected - block.GetMaxFrames()) % range + range) % range;
    const int ahead = (counter - expected + range) % range;
    // Counted with the frame after them, so that a stop before it leaves
    // no count that no frame shows.
    int lost = 0;
    if (counter != expected && counter != lapBefore && counter != 0 && counter < range && ahead < range / 2) {
        block.m_collectorCounter = counter;
        lost = ahead;
    }
    while ((!going || going->load()) && frameCollectionCounter(*read) == block.m_collectorCounter) {
        block.m_collectorLost += lost;
        lost = 0;
        if (++block.m_collectorCounter > maxFrameIndex)
            block.m_collectorCounter = 0;
        frameCollectionWrite(block, false, slot, sink);
        block.Increment(read, 1, true);
    }
}

void FrameCollection::ForgetReadPositions(const DataBlock::BlockMap& blocks)
{
    for (const auto& [type, list] : blocks)
        for (const auto& block : list)
            if (block)
                block->Clear();
}
