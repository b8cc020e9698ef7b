#include "raxa/Collector.h"

#include "seqbuild/CineMemory.h"
#include "seqbuild/Sequencer.h"
#include "sysutil/DataBlock.h"
#include "sysutil/MemoryBlock.h"


namespace raxa {

Collector::Collector() : m_dmaMemory(std::make_unique<CineMemory>()), m_cineMemory(std::make_unique<MemoryBlock>()) {}

Collector::~Collector()
{
    stop();
    m_cineMemory->Free();
    m_dmaMemory.reset();
}

bool Collector::initMemory(void* deviceHandle, std::uint32_t deviceNumber, unsigned dmaBytes, unsigned cineBytes)
{
    if (dmaBytes != 0) {
        if (!m_dmaMemory->create(dmaBytes, deviceHandle, deviceNumber))
            return false;
        m_dmaMemory->erase();
    }
    if (cineBytes != 0) {
        m_cineMemory->Free();
        if (!m_cineMemory->Alloc(cineBytes, 0))
            return false;
    }
    return true;
}

void Collector::reset()
{
    m_dmaMemory->erase();
    m_cineMemory->Clear(0);
    forgetReadPositions();
}

bool Collector::attach(Sequencer* sequencer)
{
    m_sequencer = sequencer;
    if (!sequencer || sequencer->GetDatablocks().empty())
        return false;
    forgetReadPositions();
    return true;
}

void Collector::forgetReadPositions()
{
    if (m_sequencer)
        FrameCollection::ForgetReadPositions(m_sequencer->GetDatablocks());
}

void Collector::start()
{
    if (m_running)
        return;
    // A run that ended by itself (its sequencer lost its blocks) is joined first.
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_thread = std::thread([this] { run(); });
}

void Collector::stop()
{
    m_running = false;
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void Collector::run()
{
    std::this_thread::yield();
    while (m_running) {
        if (!m_sequencer || m_sequencer->GetDatablocks().empty())
            break;
        collect();
        std::this_thread::yield();
    }
    m_running = false;
}

void Collector::collect()
{
    if (!m_sequencer)
        return;
    const int maxFrameIndex = m_sequencer->GetMaxFrameIndex();
    const auto tell = [this](const unsigned char* copy, std::uint32_t tag) {
        notify(reinterpret_cast<const char*>(copy), static_cast<short>(tag & 0xFFFF));
    };
    // A block with no memory laid out (a sequence being rebuilt) has no
    // slots to look at.
    for (const auto& [type, blocks] : m_sequencer->GetDatablocks())
        for (const auto& block : blocks)
            if (block && block->IsValid())
                FrameCollection::CollectBlock(*block, maxFrameIndex, m_slot, tell);
}

void Collector::setCallback(raxaNewFrameCallback callback, void* user)
{
    const std::lock_guard lock(m_callbackMutex);
    m_callback = callback;
    m_callbackUser = user;
}

void Collector::notify(const char* data, int frameId)
{
    raxaNewFrameCallback callback = nullptr;
    void* user = nullptr;
    {
        const std::lock_guard lock(m_callbackMutex);
        callback = m_callback;
        user = m_callbackUser;
    }
    if (callback)
        callback(user, data, frameId);
}

} // namespace raxa
