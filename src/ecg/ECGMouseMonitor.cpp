#include "ecg/ECGMouseMonitor.h"

namespace {

constexpr int kBlockMs = 50;

// The monitor that exists; the reader's plain callback reaches it through this.
std::atomic<CECGMouseMonitor*> g_monitor{nullptr};

} // namespace

CECGMouseMonitor::CECGMouseMonitor()
    : m_reader(std::make_unique<CEcgDaqReader>())
    , m_rate(static_cast<int>(m_reader->GetRate()))
{
    g_monitor = this;
}

CECGMouseMonitor::~CECGMouseMonitor()
{
    m_reader->Stop();
    m_reader->Release();
    m_reader.reset();
    CECGMouseMonitor* self = this;
    g_monitor.compare_exchange_strong(self, nullptr);
}

void CECGMouseMonitor::ForwardWaveform(unsigned char* samples, int count)
{
    CECGMouseMonitor* monitor = g_monitor;
    if (monitor && count >= 0)
        monitor->DeliverWaveform(samples, static_cast<uint32_t>(count));
}

bool CECGMouseMonitor::Start()
{
    return m_reader->Start(kBlockMs);
}

bool CECGMouseMonitor::StartStreaming()
{
    return m_reader->Start(kBlockMs);
}

bool CECGMouseMonitor::StartContactMeasurement()
{
    return m_reader->Start(kBlockMs);
}

bool CECGMouseMonitor::StopStreaming()
{
    return m_reader->Stop();
}

bool CECGMouseMonitor::StopContactMeasurement()
{
    return m_reader->Stop();
}

std::wstring CECGMouseMonitor::GetPartNumber()
{
    return L"No Part Number";
}

bool CECGMouseMonitor::Connect(int)
{
    if (!m_reader || !m_reader->IsPresent())
        return false;
    m_reader->SetCallback(&CECGMouseMonitor::ForwardWaveform);
    return true;
}

bool CECGMouseMonitor::IsConnected()
{
    return m_reader->IsPresent();
}

int CECGMouseMonitor::GetVersion()
{
    return ECG_VERSION_MOUSE_MONITOR;
}

bool CECGMouseMonitor::IsStreaming()
{
    return m_reader->IsRunning();
}

bool CECGMouseMonitor::SetSampleRateCode(int code)
{
    m_rateCode = code;
    switch (code) {
    case 0: m_rate = 500; break;
    case 1: m_rate = 1000; break;
    case 2: m_rate = 2000; break;
    default: m_rate = 4000; break;
    }
    m_reader->SetRate(m_rate);
    return true;
}

int CECGMouseMonitor::GetSampleRateCode()
{
    return m_rateCode;
}

int CECGMouseMonitor::GetSampleRate()
{
    return m_rate;
}

int CECGMouseMonitor::ReadData(unsigned char*, int)
{
    return 0;
}

bool CECGMouseMonitor::ApplyGainLead(ecgGainLevel gain, ecgLead lead)
{
    // The reader keeps one gain per channel 0 to 3; other leads name none.
    if (lead < ECG_LEAD_0 || lead > ECG_LEAD_3)
        return false;
    static const double factors[] = {0.5, 1.0, 1.5, 2.0, 2.5};
    const double factor = gain >= ECG_GAIN_0 && gain <= ECG_GAIN_4 ? factors[gain] : 1.0;
    m_reader->SetChannel(lead);
    m_reader->SetChannelGain(factor);
    return true;
}
