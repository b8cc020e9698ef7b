#include "simulators/AnalogInputSimulated.h"

#include <atomic>
#include <chrono>

namespace platform {

namespace {

constexpr auto kTransferInterval = std::chrono::milliseconds(1);

} // namespace

SimulatedAnalogBoard::SimulatedAnalogBoard(Pattern volts)
    : m_volts(std::move(volts))
{
}

SimulatedAnalogBoard::~SimulatedAnalogBoard()
{
    stopScan();
}

int SimulatedAnalogBoard::ioStatus(int16_t& status, long& count, long& index)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    status = m_running ? 1 : 0;
    count = m_written;
    index = m_written == 0 || m_ringCount == 0 ? -1 : (m_written - 1) % m_ringCount;
    return AnalogInput::kNoError;
}

int SimulatedAnalogBoard::startScan(int lowChannel, int highChannel, long count, long& rate, int, double* ring,
                                    int options)
{
    if (highChannel >= kChannels || (options & AnalogInput::kBackground) == 0 ||
        (options & AnalogInput::kContinuous) == 0)
        return AnalogInput::kBadArgument;
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_running)
        return AnalogInput::kAlreadyActive;
    if (m_thread.joinable())
        m_thread.join(); // ended by an earlier stop
    m_ring = ring;
    m_ringCount = count;
    m_rate = rate;
    m_low = lowChannel;
    m_high = highChannel;
    m_written = 0;
    m_stop = false;
    m_running = true;
    ++m_scans;
    m_thread = std::thread([this] { run(); });
    return AnalogInput::kNoError;
}

int SimulatedAnalogBoard::stopScan()
{
    std::thread ending;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_stop = true;
        m_running = false;
        ending = std::move(m_thread);
    }
    m_wake.notify_all();
    if (ending.joinable())
        ending.join();
    return AnalogInput::kNoError;
}

int SimulatedAnalogBoard::scansStarted() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_scans;
}

long SimulatedAnalogBoard::lastRate() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_rate;
}

int SimulatedAnalogBoard::lastLowChannel() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_low;
}

void SimulatedAnalogBoard::run()
{
    const auto started = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        m_wake.wait_for(lock, kTransferInterval, [this] { return m_stop; });
        if (m_stop)
            break;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const long channels = m_high - m_low + 1;
        writeDue(static_cast<long>(seconds * static_cast<double>(m_rate)) * channels);
    }
}

// Called with m_mutex held, so a status read sees every sample it counts.
void SimulatedAnalogBoard::writeDue(long due)
{
    const long channels = m_high - m_low + 1;
    for (; m_written < due; ++m_written) {
        const int channel = m_low + static_cast<int>(m_written % channels);
        // The caller reads slots the board is not writing while the board
        // goes on, as it would read the memory a real board transfers into.
        std::atomic_ref<double>(m_ring[m_written % m_ringCount])
            .store(m_volts(channel, m_written / channels), std::memory_order_relaxed);
    }
}

} // namespace platform
