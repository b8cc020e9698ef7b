#include "lumbo/Collector.h"

#include "lumbo/Displays.h"
#include "lumbo/ExportGuard.h"
#include "platform/ThreadCpuClocks.h"
#include "seqbuild/CineMemory.h"
#include "seqbuild/FrameCollection.h"
#include "seqbuild/Sequencer.h"
#include "sysutil/DataBlock.h"
#include "sysutil/MemoryBlock.h"

#include <chrono>
#include <cstddef>
#include <vector>

namespace lumbo {

namespace {

// The collector whose thread the calling thread is.
thread_local const Collector* collectingFor = nullptr;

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
        FrameCollection::ForgetReadPositions(sequencer->GetDatablocks());
}

void Collector::Start()
{
    // Already collecting: a second run would wait on the first forever.
    if (m_running)
        return;
    Wait();
    // The frames from now on are of the layout as it stands.
    m_rawHeld = false;
    // A raw-data callback that stopped and starts again from the collecting
    // thread itself cannot join it: the run goes on there.
    if (m_thread.joinable()) {
        m_running = true;
        return;
    }
    // Set here, not in the thread, so that a stop right after is not lost.
    m_running = true;
    m_ran = 0;
    m_thread = std::thread([this] {
        collectingFor = this;
        {
            const platform::ThreadCpuClocks::Enrolment cpu("collector");
            const ExportGuard::SdkThread sdkThread;
            run();
        }
        m_ran = 1;
        m_ran.notify_all();
    });
}

bool Collector::OnCollectingThread() const
{
    return collectingFor == this;
}

void Collector::Wait()
{
    // From the collecting thread itself (a raw-data callback) there is
    // nothing to wait for: the run ends when the callback returns.
    if (OnCollectingThread())
        return;
    // The exit's halt may be let in beside this wait, to join the thread
    // too.
    const std::lock_guard joining(m_joining);
    if (m_thread.joinable()) {
        const ExportGuard::AwaitingSdkThreads awaiting;
        m_ran.wait(0);
        m_thread.join();
    }
}

void Collector::AwaitRest()
{
    m_ran.wait(0);
    const std::unique_lock joining(m_joining, std::try_to_lock);
    if (joining.owns_lock() && m_thread.joinable())
        m_thread.join();
}

void Collector::SetRawDataCallback(RawDataCallback callback, void* user)
{
    m_rawDataUser = user;
    m_rawDataCallback = callback;
}

void Collector::HoldRawFrames()
{
    m_rawHeld = true;
    // A callback's calls run while this waits for it to return.
    const ExportGuard::AwaitingSdkThreads awaiting;
    const std::lock_guard telling(m_rawDataTelling);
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
        collect(&m_running);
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
    collect(nullptr);
}

void Collector::collect(const std::atomic<bool>* going)
{
    Sequencer* sequencer = m_sequencer.load();
    if (!sequencer)
        return;
    const int maxFrameIndex = sequencer->GetMaxFrameIndex();
    for (const auto& [type, blocks] : sequencer->GetDatablocks())
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i] && blocks[i]->IsValid())
                CollectBlock(*blocks[i], static_cast<int>(i), maxFrameIndex, going);
}

void Collector::CollectBlock(DataBlock& block, int index, int maxFrameIndex, const std::atomic<bool>* going)
{
    const auto tell = [this, index](const unsigned char* copy, std::uint32_t tag) {
        const std::lock_guard telling(m_rawDataTelling);
        if (m_rawHeld)
            return;
        if (RawDataCallback callback = m_rawDataCallback.load()) {
            const ExportGuard::InCallback inCallback;
            callback(m_rawDataUser.load(), const_cast<unsigned char*>(copy), index, tag);
        }
    };
    FrameCollection::CollectBlock(block, maxFrameIndex, m_slot, tell, going);
    for (std::size_t i = 0; i < m_onceRingsAreFree.size(); ++i)
        m_onceRingsAreFree[i]();
    m_onceRingsAreFree.clear();
}

} // namespace lumbo
