#include "ecg/EcgDaqReader.h"

#include "foundation/CriticalSectionLock.h"
#include "platform/AnalogInput.h"
#include "platform/PerformanceCounter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <new>

using platform::AnalogInput;

namespace {

constexpr int kMinWindowMs = 10;
constexpr int kMaxWindowMs = 59999;
constexpr int kBlockGranule = 64;
constexpr double kBytesPerVolt = 12.7;

void pauseOneMs()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

CEcgDaqReader::CEcgDaqReader()
{
    for (auto& gain : m_channelGain)
        gain = 1.0;
    m_ticksPerMs = static_cast<double>(platform::PerformanceFrequency()) / 1000.0;
    AnalogInput::declareRevision(m_revision);
    int16_t status = 0;
    long count = 0;
    long index = 0;
    m_present = AnalogInput::getIOStatus(m_board, &status, &count, &index, AnalogInput::kAnalogInput) == 0;
    AnalogInput::setErrorHandling(0, 0);
}

CEcgDaqReader::~CEcgDaqReader()
{
    Release();
}

void CEcgDaqReader::SetChannel(int channel)
{
    if (channel >= 0 && channel < kChannels)
        m_channel = channel;
}

void CEcgDaqReader::SetChannelGain(double gain)
{
    m_channelGain[static_cast<size_t>(m_channel.load())] = std::fabs(gain);
}

double CEcgDaqReader::GetChannelGain(int channel) const
{
    return channel >= 0 && channel < kChannels ? m_channelGain[static_cast<size_t>(channel)].load() : 0.0;
}

void CEcgDaqReader::SetRate(long rate)
{
    m_rate = rate;
    if (IsRunning())
        Start(0);
}

bool CEcgDaqReader::SetWindow(int ms)
{
    if (!m_present)
        return false;
    // The board writes into the ring until its scan stops.
    Stop();
    if (ms >= kMinWindowMs && ms <= kMaxWindowMs)
        m_windowMs = ms;
    const float samples = std::trunc(static_cast<float>(m_windowMs) * static_cast<float>(m_rate) / 1000.0f);
    m_count = kBlockGranule * (1 + static_cast<int>(std::trunc(samples / kBlockGranule)));
    m_samples.reset(new (std::nothrow) double[static_cast<size_t>(m_count)]());
    m_output.reset(new (std::nothrow) unsigned char[static_cast<size_t>(m_count)]());
    return m_output != nullptr;
}

bool CEcgDaqReader::Start(int ms)
{
    if (!m_present)
        return false;
    Stop();
    SetWindow(ms);
    {
        CriticalSectionLock lock(m_lock);
        m_stop = false;
    }
    // The scan starts before the reader, so the reader never sees the
    // previous scan's status and count, nor the freshly zeroed ring.
    m_error = AnalogInput::scan(m_board, m_channel, m_channel, m_count, &m_rate, m_range, m_samples.get(),
                                AnalogInput::kContinuousDoubleScan);
    if (m_error != 0)
        return false;
    ReadCount();
    m_thread = std::thread([this] { Run(); });
    return true;
}

bool CEcgDaqReader::Stop()
{
    if (!m_present)
        return false;
    int16_t status = 0;
    long count = 0;
    long index = 0;
    m_error = AnalogInput::getIOStatus(m_board, &status, &count, &index, AnalogInput::kAnalogInput);
    m_status = status;
    if (status == kRunning) {
        m_error = AnalogInput::stopBackground(m_board, AnalogInput::kAnalogInput);
        // A stopped scan must not read as running until the next status read.
        if (m_error == 0)
            m_status = 0;
    }
    {
        CriticalSectionLock lock(m_lock);
        m_stop = true;
    }
    if (m_thread.joinable())
        m_thread.join();
    return m_error == 0;
}

void CEcgDaqReader::Release()
{
    if (!m_present)
        return;
    Stop();
    m_callback = nullptr;
    m_samples.reset();
    m_output.reset();
}

bool CEcgDaqReader::StopRequested()
{
    CriticalSectionLock lock(m_lock);
    return m_stop;
}

long CEcgDaqReader::ReadCount()
{
    int16_t status = 0;
    long count = 0;
    long index = 0;
    if (AnalogInput::getIOStatus(m_board, &status, &count, &index, AnalogInput::kAnalogInput) != 0) {
        status = 0;
        count = 0;
    }
    m_status = status;
    return count;
}

long CEcgDaqReader::WaitForSamples(long seen)
{
    for (;;) {
        const long count = ReadCount();
        if (count != seen || m_status != kRunning || StopRequested())
            return count;
        pauseOneMs();
    }
}

// The board writes sample n of the scan into ring slot n mod m_count and then
// counts it, so slot n is overwritten once the count passes n + m_count. A lap
// is converted piece by piece as the board finishes writing it; a piece counts
// only when the count read after converting it shows that the board has not
// come round to it again, as in double-buffered acquisition. A lap the board
// overtakes is dropped, and the reader picks up at the lap being written.
void CEcgDaqReader::Run()
{
    long seen = 0;
    long lapStart = 0;
    long converted = 0;
    // Drops the lap unless its next sample is still in the ring; whether it was kept.
    const auto keepOrSkip = [&] {
        if (Intact(lapStart + converted, seen))
            return true;
        lapStart = seen / m_count * m_count;
        converted = 0;
        return false;
    };
    for (bool last = false; !last;) {
        last = StopRequested();
        const Callback callback = m_callback;
        if (callback && m_count > 0) {
            seen = WaitForSamples(seen);
            keepOrSkip();
            const long end = std::min(seen, lapStart + m_count);
            if (end > lapStart + converted) {
                Convert(lapStart + converted, end);
                seen = ReadCount();
                if (keepOrSkip())
                    converted = end - lapStart;
            }
            if (converted == m_count) {
                // A block reaches the callback only while the scan reads as running.
                if (m_status == kRunning)
                    callback(m_output.get(), m_count);
                lapStart += m_count;
                converted = 0;
            }
        }
        pauseOneMs();
    }
}

bool CEcgDaqReader::Intact(long first, long written) const
{
    return written - m_count <= first;
}

void CEcgDaqReader::Convert(long first, long end)
{
    const double gain = m_channelGain[static_cast<size_t>(m_channel.load())];
    for (long n = first; n < end; ++n) {
        const auto slot = static_cast<size_t>(n % m_count);
        // The board may be writing other slots meanwhile; acquire keeps every
        // read before the count that is read next to check them.
        const double sample = std::atomic_ref<double>(m_samples[slot]).load(std::memory_order_acquire);
        const double value = (m_fullScale - gain * sample) * kBytesPerVolt;
        m_output[slot] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
    }
}
