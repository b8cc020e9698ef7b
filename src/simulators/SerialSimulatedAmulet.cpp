#include "simulators/SerialSimulatedAmulet.h"

#include "platform/HexDigit.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

int simAmuletByte(const std::vector<uint8_t>& bytes, std::size_t at)
{
    const int high = platform::hexDigitValue(bytes[at]);
    const int low = platform::hexDigitValue(bytes[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

uint8_t simAmuletDigit(int value)
{
    return static_cast<uint8_t>("0123456789ABCDEF"[value & 0x0F]);
}

} // namespace

SerialSimulatedAmulet::SerialSimulatedAmulet(int version)
    : m_version(version)
{
    start();
}

SerialSimulatedAmulet::~SerialSimulatedAmulet()
{
    stop();
}

void SerialSimulatedAmulet::setSilent(bool silent)
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    m_silent = silent;
}

void SerialSimulatedAmulet::setVersion(int version)
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    m_version = version;
}

void SerialSimulatedAmulet::sendTouch(uint8_t code, bool split)
{
    const std::vector<uint8_t> message{0xD8, simAmuletDigit(code >> 4), simAmuletDigit(code)};
    if (!split) {
        write(message);
        return;
    }
    write({message[0]});
    // Longer than the host's polling period, so that it reads the pieces apart.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    write({message[1], message[2]});
}

int SerialSimulatedAmulet::byteVariable(uint8_t number) const
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    const auto found = m_bytes.find(number);
    return found == m_bytes.end() ? -1 : found->second;
}

std::string SerialSimulatedAmulet::stringVariable(uint8_t number) const
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    const auto found = m_strings.find(number);
    return found == m_strings.end() ? std::string() : found->second;
}

int SerialSimulatedAmulet::page() const
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    return m_page;
}

std::vector<std::vector<uint8_t>> SerialSimulatedAmulet::packets() const
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    return m_packets;
}

int SerialSimulatedAmulet::acknowledgements() const
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    return m_acks;
}

int SerialSimulatedAmulet::versionQueries() const
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    return m_versionQueries;
}

void SerialSimulatedAmulet::onBytes(const uint8_t* bytes, size_t count)
{
    std::vector<std::vector<uint8_t>> answers;
    {
        std::lock_guard<std::mutex> guard(m_stateMutex);
        m_input.insert(m_input.end(), bytes, bytes + count);
        for (;;) {
            // The version query travels outside the packets.
            if (m_input.size() >= 3 && m_input[0] == 0xD0 && m_input[1] == 'E' && m_input[2] == 'E') {
                m_input.erase(m_input.begin(), m_input.begin() + 3);
                ++m_versionQueries;
                if (!m_silent && m_version >= 0)
                    answers.push_back({0xE0, 'E', 'E', static_cast<uint8_t>('0' + m_version / 10 % 10),
                                       static_cast<uint8_t>('0' + m_version % 10)});
                continue;
            }
            const auto end = std::find(m_input.begin(), m_input.end(), 0x13);
            if (end == m_input.end())
                break;
            std::vector<uint8_t> packet(m_input.begin(), end + 1);
            m_input.erase(m_input.begin(), end + 1);
            handlePacket(packet);
            m_packets.push_back(std::move(packet));
            if (!m_silent)
                answers.push_back({0x11});
        }
    }
    for (const auto& answer : answers)
        write(answer);
}

void SerialSimulatedAmulet::handlePacket(const std::vector<uint8_t>& packet)
{
    std::size_t at = 0;
    while (at + 1 < packet.size()) {
        const std::size_t used = handleCommand(packet, at);
        at += used == 0 ? 1 : used;
    }
}

std::size_t SerialSimulatedAmulet::handleCommand(const std::vector<uint8_t>& packet, std::size_t at)
{
    const std::size_t left = packet.size() - at;
    switch (packet[at]) {
    case 0xD5: {
        if (left < 5)
            return 0;
        const int number = simAmuletByte(packet, at + 1);
        const int value = simAmuletByte(packet, at + 3);
        if (number >= 0 && value >= 0)
            m_bytes[static_cast<uint8_t>(number)] = value;
        return 5;
    }
    case 0xD7: {
        if (left < 4)
            return 0;
        const int number = simAmuletByte(packet, at + 1);
        const auto end = std::find(packet.begin() + static_cast<std::ptrdiff_t>(at + 3), packet.end() - 1, 0x00);
        if (number >= 0)
            m_strings[static_cast<uint8_t>(number)] =
                std::string(packet.begin() + static_cast<std::ptrdiff_t>(at + 3), end);
        return static_cast<std::size_t>(end - packet.begin()) - at + 1;
    }
    case 0xA0:
        if (left < 5)
            return 0;
        m_page = (packet[at + 2] << 8) | packet[at + 3];
        return 5;
    case 0xF0: ++m_acks; return 1;
    default: return 1;
    }
}
