#include "simulators/WaveOutMemorySink.h"

#include <algorithm>
#include <cstring>

using namespace platform;

WaveOutMemorySink::~WaveOutMemorySink() = default;

unsigned WaveOutMemorySink::open(HWAVEOUT* device, const WaveFormat& format, WaveOutCallback callback,
                                 std::uintptr_t instance, bool queryOnly)
{
    if (queryOnly)
        ++m_queries;
    if (!isPlayablePcm(format) || format.samplesPerSec == m_refusedRate)
        return WAVERR_BADFORMAT;
    if (queryOnly)
        return MMSYSERR_NOERROR;
    if (const unsigned result = m_failNextOpen) {
        m_failNextOpen = 0;
        return result;
    }
    *device = new Device(*this, format, callback, instance);
    return MMSYSERR_NOERROR;
}

WaveOutMemorySink::Device* WaveOutMemorySink::device() const
{
    return m_last;
}

WaveOutMemorySink::Device::Device(WaveOutMemorySink& sink, const WaveFormat& format, WaveOutCallback callback,
                                  std::uintptr_t instance)
    : WaveOutDevice(format, callback, instance), m_sink(sink)
{
    m_sink.m_last = this;
}

WaveOutMemorySink::Device::~Device()
{
    if (m_sink.m_last == this)
        m_sink.m_last = nullptr;
}

void WaveOutMemorySink::Device::enqueue(WaveHeader* header)
{
    ++m_written;
    if (!m_sink.m_playAtOnce) {
        m_queue.push_back(header);
        return;
    }
    // Called under the device lock: mark it done here rather than through
    // blockDone, which takes the lock itself.
    playBytes(header->data, header->bufferLength);
    header->flags = (header->flags & ~WHDR_INQUEUE) | WHDR_DONE;
    --m_queued;
}

void WaveOutMemorySink::Device::advanceFrames(std::size_t frames)
{
    std::vector<WaveHeader*> done;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::size_t bytes = frames * format().blockAlign;
        while (bytes > 0 && !m_queue.empty()) {
            WaveHeader* front = m_queue.front();
            const std::size_t n = std::min<std::size_t>(bytes, front->bufferLength - m_offsetInFront);
            playBytes(front->data + m_offsetInFront, n);
            m_offsetInFront += n;
            bytes -= n;
            if (m_offsetInFront >= front->bufferLength) {
                done.push_back(front);
                m_queue.pop_front();
                m_offsetInFront = 0;
            }
        }
    }
    for (WaveHeader* header : done)
        blockDone(header);
}

void WaveOutMemorySink::Device::playAll()
{
    advanceFrames(SIZE_MAX / 8 / std::max<std::size_t>(1, format().blockAlign));
}

void WaveOutMemorySink::Device::flush()
{
    std::vector<WaveHeader*> dropped;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        dropped.assign(m_queue.begin(), m_queue.end());
        m_queue.clear();
        m_offsetInFront = 0;
    }
    for (WaveHeader* header : dropped)
        blockDone(header);
}

void WaveOutMemorySink::Device::playBytes(const char* data, std::size_t bytes)
{
    const WaveFormat& f = format();
    const std::uint32_t volume = volumeLocked();
    const unsigned gains[2] = {volume & 0xFFFFu, volume >> 16};
    m_bytesPlayed += bytes;
    if (!m_sink.m_keepPlayed)
        return;
    const std::size_t start = m_played.size();
    m_played.append(data, bytes);
    if (f.bitsPerSample != 16 || volume == 0xFFFFFFFFu)
        return;
    // Sample positions follow the whole stream, so a block played in parts
    // keeps its channels.
    for (std::size_t at = (start + 1) & ~std::size_t(1); at + 1 < m_played.size(); at += 2) {
        std::int16_t s;
        std::memcpy(&s, &m_played[at], 2);
        s = std::int16_t(std::int32_t(s) * std::int32_t(gains[(at / 2) % f.channels]) / 65535);
        std::memcpy(&m_played[at], &s, 2);
    }
}

std::string WaveOutMemorySink::Device::played() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_played;
}

std::vector<std::int16_t> WaveOutMemorySink::Device::playedSamples() const
{
    const std::string bytes = played();
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

int WaveOutMemorySink::Device::queuedBlocks() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return int(m_queue.size());
}

int WaveOutMemorySink::Device::blocksWritten() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_written;
}

std::size_t WaveOutMemorySink::Device::bytesPlayed() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bytesPlayed;
}
