#include "ecg/ECGConnection.h"

#include "ecg/ECGMouseMonitor.h"
#include "ecg/ECGSerial.h"
#include "ecg/ECGUSB.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/Thread.h"
#include "sysutil/sysutil.h"

#include <memory>
#include <mutex>

std::atomic<CECGConnection*> CECGConnection::m_instance{nullptr};
std::atomic<unsigned long> CECGConnection::m_connectThread{0};

namespace {

constexpr int kSearchPasses = 3;
constexpr int kMaxValue = 240;

// Serialises starting and destroying the process-wide connection.
std::mutex& lifecycleLock()
{
    static std::mutex lock;
    return lock;
}

// Guards m_connectThread against the probe clearing it as it ends.
std::mutex& probeStateLock()
{
    static std::mutex lock;
    return lock;
}

// The last probe started; it is joined before the next starts or the
// connection is destroyed, so no probe outlives its owner.
unsigned long g_lastProbe = 0;
std::atomic<bool> g_stopProbe{false};

using Factory = std::unique_ptr<CECGConnection> (*)();

template <typename Source>
std::unique_ptr<CECGConnection> makeSource()
{
    return std::make_unique<Source>();
}

} // namespace

CECGConnection::CECGConnection() = default;

CECGConnection::~CECGConnection() = default;

void CECGConnection::CreateConnection()
{
    std::lock_guard<std::mutex> lifecycle(lifecycleLock());
    std::lock_guard<std::mutex> state(probeStateLock());
    if (m_connectThread != 0)
        return;
    // A probe that cleared its handle is at its very end.
    if (g_lastProbe != 0)
        platform::joinThread(g_lastProbe);
    g_lastProbe = 0;
    const unsigned long handle = platform::startThread(&CECGConnection::ConnectThread, nullptr);
    if (handle == platform::kInvalidThreadHandle)
        return;
    g_lastProbe = handle;
    m_connectThread = handle;
}

void CECGConnection::ConnectThread(void*)
{
    if (!m_instance) {
        std::unique_ptr<CECGConnection> found(CreateInstance());
        CECGConnection* expected = nullptr;
        // A connection destroyed during the search stays destroyed.
        if (found && !g_stopProbe && m_instance.compare_exchange_strong(expected, found.get()))
            found.release();
    }
    std::lock_guard<std::mutex> state(probeStateLock());
    m_connectThread = 0;
}

bool CECGConnection::ProbeCancelled()
{
    return g_stopProbe;
}

CECGConnection* CECGConnection::CreateInstance()
{
    if (sysutil::GetProfileIntW(L"Settings\\Status", L"ScanECGSerialPorts", 1) == 0)
        return nullptr;
    static const Factory candidates[] = {&makeSource<CEcgCorscience>, &makeSource<CEcgLT>,
                                         &makeSource<CECGMouseMonitor>};
    for (int pass = 0; pass < kSearchPasses; ++pass) {
        for (Factory make : candidates) {
            if (g_stopProbe)
                return nullptr;
            std::unique_ptr<CECGConnection> source = make();
            if (source->Connect(-1))
                return source.release();
        }
    }
    return nullptr;
}

CECGConnection* CECGConnection::CreateInstance(ecgVersion version)
{
    switch (version) {
    case ECG_VERSION_SERIAL:
        return new CEcgLT();
    case ECG_VERSION_USB: {
        auto source = std::make_unique<CEcgCorscience>();
        source->SetSampleRateCode(1);
        return source.release();
    }
    case ECG_VERSION_MOUSE_MONITOR: {
        auto source = std::make_unique<CECGMouseMonitor>();
        source->SetSampleRateCode(3);
        return source.release();
    }
    }
    return nullptr;
}

void CECGConnection::DestroyConnection()
{
    std::lock_guard<std::mutex> lifecycle(lifecycleLock());
    g_stopProbe = true;
    unsigned long probe = 0;
    {
        std::lock_guard<std::mutex> state(probeStateLock());
        probe = g_lastProbe;
        g_lastProbe = 0;
    }
    if (probe != 0)
        platform::joinThread(probe);
    g_stopProbe = false;
    delete m_instance.exchange(nullptr);
}

void CECGConnection::DestroyInstance(CECGConnection*& connection)
{
    delete connection;
    connection = nullptr;
}

CECGConnection* CECGConnection::GetInstance()
{
    return m_instance;
}

void CECGConnection::SetWaveformCallback(ecgWaveformCallback callback)
{
    CriticalSectionLock lock(m_lock);
    m_waveformCallback = callback;
}

void CECGConnection::SetMessageCallback(ecgMessageCallback callback)
{
    CriticalSectionLock lock(m_lock);
    m_messageCallback = callback;
}

bool CECGConnection::SetGainLead(ecgGainLevel gain, ecgLead lead)
{
    m_lead = lead;
    m_gain = gain;
    return ApplyGainLead(gain, lead);
}

bool CECGConnection::SetGain(ecgGainLevel gain)
{
    return SetGainLead(gain, m_lead);
}

bool CECGConnection::SetLead(ecgLead lead)
{
    return SetGainLead(m_gain, lead);
}

int CECGConnection::GetMaxValue() const
{
    return kMaxValue;
}

int CECGConnection::ReadRawData(unsigned char* buffer, int length)
{
    if (!IsConnected() || IsStreaming())
        return 0;
    return ReadData(buffer, length);
}

CECGSamplingInfo CECGConnection::GetECGSamplingInfo() const
{
    CriticalSectionLock lock(m_lock);
    return m_samplingInfo;
}

bool CECGConnection::SetECGSamplingInfo(int cinePeriod)
{
    CriticalSectionLock lock(m_lock);
    return m_samplingInfo.SetECGSamplingInfo(cinePeriod);
}

bool CECGConnection::SetECGSamplingInfo(int hwPeriod, int finalPeriod, int cinePeriod)
{
    CriticalSectionLock lock(m_lock);
    return m_samplingInfo.SetECGSamplingInfo(hwPeriod, finalPeriod, cinePeriod);
}

void CECGConnection::DeliverWaveform(unsigned char* samples, uint32_t count)
{
    CriticalSectionLock lock(m_lock);
    if (m_waveformCallback)
        m_waveformCallback(samples, count);
}

void CECGConnection::DeliverMessage(ecgInformation kind, int32_t value)
{
    CriticalSectionLock lock(m_lock);
    if (m_messageCallback)
        m_messageCallback(kind, value);
}

bool CECGConnection::HasCallbacks() const
{
    CriticalSectionLock lock(m_lock);
    return m_waveformCallback != nullptr && m_messageCallback != nullptr;
}
