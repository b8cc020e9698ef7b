/*
 * Connects variable changes and the run state on one side with the module's data callbacks on the
 * other. UpdateSequencing gathers changes in a bit mask that picks which settings are sent, and
 * acquisition starts only while m_show and m_running are both set. Data arrives on the
 * connection's threads through the static callbacks, which find the object through the atomic
 * instance pointer and write one frame at a time under the lock of the block concerned.
 * StartAcquiring resets the frame counters and reshapes the blocks before it attaches the
 * callbacks.
 */
#include "seqbuild/SequencerECG.h"

#include "foundation/CriticalSectionLock.h"
#include "seqbuild/ECGMessage.h"
#include "sysutil/CineBlock.h"
#include "sysutil/VariableUtility.h"

namespace {

// Two minutes of waveform at the module's 1 kHz, and as many messages as
// frame ids.
constexpr size_t kWaveformFrames = 120000;
// Ids run from 0 to 16000 inclusive, which makes 16001 frames.
constexpr size_t kMessageFrames = SequencerECG::kLastFrameId + 1;
constexpr uint64_t kWaveformFramePeriod = 5000000;

// The block works on the vector's storage, so the vector must outlive it and must not be resized
// afterwards. For the waveform this is 120000 * (1 + 16) = 2040000 bytes.
std::unique_ptr<CineBlock> blockOver(std::vector<unsigned char>& memory, size_t frames, unsigned frameBytes)
{
    // Each frame is kept with its small record beside it.
    memory.assign(frames * (frameBytes + 16), 0);
    auto block = std::make_unique<CineBlock>();
    block->Resize(memory.data(), static_cast<unsigned>(memory.size()));
    return block;
}

// Wraps after the last id: 15999 gives 16000, and 16000 gives 16001 % 16001 = 0. The ids therefore
// also fit the short that WriteFrame is given.
uint16_t nextId(uint16_t id)
{
    return static_cast<uint16_t>((id + 1) % (SequencerECG::kLastFrameId + 1));
}

} // namespace

// Atomic because the connection's threads read it while another thread may be clearing it.
std::atomic<SequencerECG*> SequencerECG::m_instance{nullptr};

// The memory vectors are declared before the blocks in the class, so they exist when these
// initializers fill them and are destroyed after the blocks.
SequencerECG::SequencerECG()
    : m_waveformBlock(blockOver(m_waveformMemory, kWaveformFrames, 1)),
      m_messageBlock(blockOver(m_messageMemory, kMessageFrames, ECGMessage::kBytes))
{
    ShapeBlocks();
    CECGConnection::CreateConnection();
}

SequencerECG::~SequencerECG()
{
    // Clears the pointer only if it still names this object. After DestroyInstance it is already
    // null, and the exchange then changes nothing.
    SequencerECG* self = this;
    m_instance.compare_exchange_strong(self, nullptr);
    // No delivery may reach this instance once its blocks are gone: both
    // detaches wait for a delivery in progress.
    if (CECGConnection* connection = CECGConnection::m_instance) {
        connection->SetWaveformCallback(nullptr);
        connection->SetMessageCallback(nullptr);
        connection->StopStreaming();
    }
}

SequencerECG* SequencerECG::CreateInstance(unsigned)
{
    // The pointer is set only once the constructor has finished, so a callback arriving earlier
    // finds null and drops its data.
    if (!m_instance)
        m_instance = new SequencerECG();
    return m_instance;
}

void SequencerECG::DestroyInstance()
{
    // The pointer becomes null before the destructor runs, which turns new callbacks away. The
    // connection goes last because the destructor still needs it to detach them.
    delete m_instance.exchange(nullptr);
    CECGConnection::DestroyConnection();
}

void SequencerECG::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    for (const char* name : {"ECG Show", "ECG Amplification", "ECG Lead", "ECG Filter"})
        VariableUtility::AddAssignment(assignments, name, VARTYPE_INTEGER, ACCESS_READ);
}

bool SequencerECG::UpdateSequencing(bool force)
{
    int mask = 0;
    // The bits 1, 2 and 4 match the tests below. Gain and lead share bit 2 because one call sends
    // both.
    GetVariableInt("ECG Show", m_show, mask, 1, 0);
    GetVariableInt("ECG Amplification", m_gain, mask, 2, 0);
    GetVariableInt("ECG Lead", m_lead, mask, 2, 0);
    GetVariableInt("ECG Filter", m_filter, mask, 4, 0);
    if (force)
        mask = -1;
    if (mask & 1)
        UpdateShowHide();
    if (mask & 2)
        UpdateGainLead();
    if (mask & 4)
        UpdateFilter();
    return true;
}

void SequencerECG::UpdateShowHide()
{
    if (m_show)
        StartAcquiring();
    else
        StopAcquiring();
}

// Without a connection this only creates one and sends nothing; StartAcquiring sends the current
// gain and lead later.
void SequencerECG::UpdateGainLead()
{
    CECGConnection* connection = CECGConnection::m_instance;
    if (!connection) {
        CECGConnection::CreateConnection();
        return;
    }
    connection->SetGainLead(static_cast<ecgGainLevel>(m_gain), static_cast<ecgLead>(m_lead));
}

void SequencerECG::UpdateFilter()
{
    CECGConnection* connection = CECGConnection::m_instance;
    // A value outside 0 to 3 is not sent, so the cast only sees numbers in that range.
    if (connection && m_filter >= 0 && m_filter <= 3)
        connection->SetFilterType(static_cast<ecgFilterType>(m_filter));
}

void SequencerECG::StopAcquiring()
{
    if (CECGConnection* connection = CECGConnection::m_instance)
        connection->StopStreaming();
}

void SequencerECG::Run()
{
    // Set first, since StartAcquiring returns at once while the flag is zero.
    m_running = 1;
    StartAcquiring();
}

void SequencerECG::Stop()
{
    m_running = 0;
    StopAcquiring();
}

void SequencerECG::ShapeBlocks()
{
    {
        // The inner scope releases the message lock before the waveform lock is taken, so this
        // method does not hold both.
        CriticalSectionLock lock(m_messageBlock->GetCriticalSection());
        m_messageBlock->SetupFrames().SetLines(1).SetLineSize(ECGMessage::kBytes).SetLastFrameId(kLastFrameId);
        m_messageBlock->Erase();
    }
    CriticalSectionLock lock(m_waveformBlock->GetCriticalSection());
    m_waveformBlock->SetupFrames().SetLines(1).SetLineSize(1).SetLastFrameId(kLastFrameId).SetFramePeriod(
        kWaveformFramePeriod);
    m_waveformBlock->Erase();
}

void SequencerECG::StartAcquiring()
{
    if (!m_show || !m_running)
        return;
    m_messageFrameId = 0;
    m_waveformFrameId = 0;
    CECGConnection* connection = CECGConnection::m_instance;
    if (connection)
        connection->SetECGSamplingInfo(1000, 5000, 5000);
    ShapeBlocks();
    // A missing connection is created here, but the callbacks and the stream are left to a later
    // call.
    if (!connection) {
        CECGConnection::CreateConnection();
        return;
    }
    connection->SetWaveformCallback(&SequencerECG::WaveformDataCallback);
    connection->SetMessageCallback(&SequencerECG::ECGMessageCallback);
    // The chain stops at the first refusal: streaming begins only after the gain and lead were
    // accepted and the module started.
    if (connection->SetGainLead(static_cast<ecgGainLevel>(m_gain), static_cast<ecgLead>(m_lead)) &&
        connection->Start())
        connection->StartStreaming();
}

void SequencerECG::EraseMemory()
{
    for (CineBlock* block : {m_waveformBlock.get(), m_messageBlock.get()}) {
        CriticalSectionLock lock(block->GetCriticalSection());
        block->Erase();
    }
}

CineBlock* SequencerECG::GetCineBlock(int type) const
{
    switch (type) {
    case Waveform: return m_waveformBlock.get();
    case Messages: return m_messageBlock.get();
    default: return nullptr;
    }
}

void SequencerECG::ECGMessageCallback(ecgInformation kind, int32_t value)
{
    if (SequencerECG* instance = m_instance)
        instance->OnECGMessage(kind, value);
}

void SequencerECG::WaveformDataCallback(unsigned char* bytes, uint32_t count)
{
    if (SequencerECG* instance = m_instance)
        instance->OnWaveformData(bytes, count);
}

void SequencerECG::OnECGMessage(ecgInformation kind, int32_t value)
{
    // The module reports the lead in the low 16 bits and the gain in the high 16, so 0x00020001
    // means lead 1, gain 2. If either differs from the wanted setting, both are sent again; the
    // message is stored in any case.
    if (kind == ECG_INFO_GAIN_LEAD && ((value & 0xFFFF) != m_lead || ((value >> 16) & 0xFFFF) != m_gain))
        UpdateGainLead();
    const auto bytes = ECGMessage(kind, value).Bytes();
    CriticalSectionLock lock(m_messageBlock->GetCriticalSection());
    m_messageBlock->WriteFrame(bytes.data(), ECGMessage::kBytes, static_cast<short>(m_messageFrameId), 0, false);
    m_messageFrameId = nextId(m_messageFrameId);
}

void SequencerECG::OnWaveformData(const unsigned char* bytes, uint32_t count)
{
    // One lock covers the whole delivery, and each byte becomes a frame. Three bytes starting at
    // id 15999 take the ids 15999, 16000 and 0.
    CriticalSectionLock lock(m_waveformBlock->GetCriticalSection());
    for (uint32_t i = 0; i < count; ++i) {
        m_waveformBlock->WriteFrame(bytes + i, 1, static_cast<short>(m_waveformFrameId), 0, false);
        m_waveformFrameId = nextId(m_waveformFrameId);
    }
}
