#include "SerialEcgSimulator.h"

#include <algorithm>

namespace {

constexpr uint8_t kHello = 0xF0;
constexpr uint8_t kHelloAnswer = 0xF2;
constexpr auto kGreetingInterval = std::chrono::milliseconds(5);

// A data byte below 0xF0 that changes from one byte to the next.
uint8_t dataByte(long n)
{
    return static_cast<uint8_t>(0x20 + n % 0xC0);
}

} // namespace

SerialEcgSimulator::SerialEcgSimulator(Mode mode, int bytesPerSecond)
    : m_mode(mode)
    , m_bytesPerSecond(bytesPerSecond)
{
    m_streaming = mode == Mode::Data;
    m_started = std::chrono::steady_clock::now();
    m_lastGreeting = m_started - kGreetingInterval;
    start();
}

SerialEcgSimulator::~SerialEcgSimulator()
{
    stop();
}

void SerialEcgSimulator::onBytes(const uint8_t* bytes, size_t count)
{
    if (std::find(bytes, bytes + count, kHelloAnswer) != bytes + count)
        m_answered = true;
}

void SerialEcgSimulator::onTick()
{
    const auto now = std::chrono::steady_clock::now();
    if (m_mode == Mode::Greeting && !m_answered) {
        if (now - m_lastGreeting >= kGreetingInterval) {
            m_lastGreeting = now;
            write({kHello});
        }
        return;
    }
    if (!m_streaming) {
        m_started = now;
        m_due = 0;
        return;
    }
    const double seconds = std::chrono::duration<double>(now - m_started).count();
    const long due = static_cast<long>(seconds * m_bytesPerSecond) + 1;
    std::vector<uint8_t> bytes;
    for (; m_due < due; ++m_due)
        bytes.push_back(dataByte(m_sent + static_cast<long>(bytes.size())));
    if (bytes.empty())
        return;
    write(bytes);
    m_sent += static_cast<long>(bytes.size());
}
