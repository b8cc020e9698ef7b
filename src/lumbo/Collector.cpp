#include "lumbo/Collector.h"

#include "foundation/CriticalSectionLock.h"
#include "lumbo/Displays.h"
#include "platform/ThreadCpuClocks.h"
#include "seqbuild/CineMemory.h"
#include "seqbuild/Sequencer.h"
#include "sysutil/CineBlock.h"
#include "sysutil/DataBlock.h"
#include "sysutil/MemoryBlock.h"

#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

namespace lumbo {

namespace {

std::uint32_t tagAt(const unsigned char* slot)
{
    std::uint32_t tag = 0;
    std::memcpy(&tag, slot, sizeof tag);
    return tag;
}

// The hardware writes a slot's tag after the whole slot before it: reading
// the tag with acquire makes those bytes visible before they are copied, and
// keeps the poll a real read of memory that changes under the program.
int counterAt(const unsigned char* slot)
{
    const auto* word = reinterpret_cast<const std::uint32_t*>(slot);
    return static_cast<int>(__atomic_load_n(word, __ATOMIC_ACQUIRE) & 0xFFFF);
}

// Once the collector falls a whole ring behind, the hardware writes a slot
// again while it is copied; a real card does the same, and a torn frame is
// the cost. The thread checker sees the simulated board's stores into the
// acquisition memory, so a checked build reads the slot word by word as the
// board writes it (a race of the device, not of the program); other builds
// keep the one copy straight into the cine ring, four times faster.
#if defined(__SANITIZE_THREAD__)
constexpr bool kReadSlotsByWord = true;
#else
constexpr bool kReadSlotsByWord = false;
#endif

void readSlot(const unsigned char* slot, std::size_t length, std::vector<unsigned char>& out)
{
    out.resize(length);
    std::size_t i = 0;
    for (; i < length && reinterpret_cast<std::uintptr_t>(slot + i) % 4 != 0; ++i)
        out[i] = __atomic_load_n(slot + i, __ATOMIC_RELAXED);
    for (; i + 4 <= length; i += 4) {
        const std::uint32_t word = __atomic_load_n(reinterpret_cast<const std::uint32_t*>(slot + i), __ATOMIC_RELAXED);
        std::memcpy(out.data() + i, &word, 4);
    }
    for (; i < length; ++i)
        out[i] = __atomic_load_n(slot + i, __ATOMIC_RELAXED);
}

} // namespace

Collector::Collector() : m_dmaMemory(std::make_unique<CineMemory>()), m_cineMemory(std::make_unique<MemoryBlock>())
{
    m_processor.Start();
}

Collector::~Collector()
{
    // Both threads end before the memories they read go.
    m_processor.Finish();
    m_running = false;
    Wait();
    m_cineMemory.reset();
    m_dmaMemory.reset();
}

bool Collector::Setup(Displays* displays, void* kernelHandle, std::uint32_t cardHandle, unsigned dmaSize,
                      unsigned cineSize)
{
    m_displays = displays;
    m_processor.SetDisplays(displays);
    bool ok = true;
    if (dmaSize != 0)
        ok = m_dmaMemory->create(dmaSize, kernelHandle, cardHandle) && ok;
    if (cineSize != 0)
        ok = m_cineMemory->Alloc(cineSize, 0) != nullptr && ok;
    return ok;
}

void Collector::ResetAcquisition()
{
    m_dmaMemory->erase();
    if (Sequencer* sequencer = m_sequencer.load())
        for (const auto& [type, blocks] : sequencer->GetDatablocks())
            for (const auto& block : blocks)
                if (block)
                    block->Clear();
}

void Collector::Start()
{
    // Already collecting: a second run would wait on the first forever.
    if (m_running)
        return;
    Wait();
    // A raw-data callback that stopped and starts again from the collecting
    // thread itself cannot join it: the run goes on there.
    if (m_thread.joinable()) {
        m_running = true;
        return;
    }
    // Set here, not in the thread, so that a stop right after is not lost.
    m_running = true;
    m_thread = std::thread([this] {
        const platform::ThreadCpuClocks::Enrolment cpu("collector");
        run();
    });
}

void Collector::Wait()
{
    // From the collecting thread itself (a raw-data callback) there is
    // nothing to wait for: the run ends when the callback returns.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void Collector::SetRawDataCallback(RawDataCallback callback, void* user)
{
    m_rawDataUser = user;
    m_rawDataCallback = callback;
}

void Collector::run()
{
    Sequencer* sequencer = m_sequencer.load();
    while (m_running) {
        if (!sequencer) {
            std::this_thread::yield();
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(m_sleepDelay.load()));
        if (sequencer->GetDatablocks().empty())
            break;
        Collect();
        Displays* displays = m_displays.load();
        if (displays && displays->Lock(false)) {
            displays->Unlock();
            m_processor.Wake();
        }
    }
    // A run that ended by itself (no blocks to collect) lets the next start
    // begin anew.
    m_running = false;
}

void Collector::Collect()
{
    Sequencer* sequencer = m_sequencer.load();
    if (!sequencer)
        return;
    const int maxFrameIndex = sequencer->GetMaxFrameIndex();
    for (const auto& [type, blocks] : sequencer->GetDatablocks())
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i] && blocks[i]->IsValid())
                CollectBlock(*blocks[i], static_cast<int>(i), maxFrameIndex);
}

void Collector::CollectBlock(DataBlock& block, int index, int maxFrameIndex)
{
    unsigned char** read = block.GetReadBufferPtr();
    if (!*read) {
        // The first slot is complete once the hardware has begun the second.
        unsigned char* second = block.GetBegin() + (block.GetFrameSize() & ~3u);
        if (counterAt(second) != 1)
            return;
        *read = second;
        block.Increment(read, 1, true);
        block.m_collectorCounter = 2;
        CopyFrame(block, true, index);
        return;
    }
    while (counterAt(*read) == block.m_collectorCounter) {
        if (++block.m_collectorCounter > maxFrameIndex)
            block.m_collectorCounter = 0;
        CopyFrame(block, false, index);
        block.Increment(read, 1, true);
    }
}

bool Collector::CopyFrame(DataBlock& block, bool first, int index)
{
    CineBlock* cine = block.GetCineBlock();
    if (!cine)
        return false;
    CriticalSectionLock lock(cine->GetCriticalSection());
    const unsigned char* source = block.GetBegin();
    if (first) {
        cine->Erase();
    } else {
        source = block.GetReadBuffer();
        block.Decrement(&source, 1, true);
    }
    if (kReadSlotsByWord) {
        readSlot(source, block.GetFrameSize(), m_slot);
        source = m_slot.data();
    }
    const std::uint32_t tag = tagAt(source);
    const unsigned tagSize = DataBlock::GetTagSize();
    const unsigned char* written =
        cine->WriteFrame(source + tagSize, block.GetFrameSize() - tagSize, static_cast<short>(tag & 0xFFFF),
                         static_cast<short>(tag >> 16), block.GetMLA() > 1);
    if (!written)
        return false;
    if (RawDataCallback callback = m_rawDataCallback.load())
        callback(m_rawDataUser.load(), const_cast<unsigned char*>(written), index, tag);
    return true;
}

} // namespace lumbo
