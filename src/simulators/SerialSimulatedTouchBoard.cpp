/*
 * Answers framed requests for a display and touch board from memory, within the call that delivers
 * the bytes. onBytes() logs each request, lets reply() do the board's work, applies replacement
 * data and faults, and writes the finished frames once the lock is released. The test's accessors
 * and onBytes() share all state through m_stateMutex; the private helpers rely on the caller
 * holding it.
 */
#include "simulators/SerialSimulatedTouchBoard.h"

#include "simulators/SerialSimulatedFrames.h"

#include <boost/crc.hpp>

#include <algorithm>
#include <utility>

SerialSimulatedTouchBoard::SerialSimulatedTouchBoard(uint8_t state)
    : m_state(state), m_flash(kFlashBytes, 0xFF)
{
    // The state and the erased flash must exist before requests can arrive, so this is the last
    // step.
    start();
}

SerialSimulatedTouchBoard::~SerialSimulatedTouchBoard()
{
    // Ends the exchange while the members that onBytes() uses still exist.
    stop();
}

void SerialSimulatedTouchBoard::setFault(Fault fault, int command)
{
    auto guard = lock();
    // A None entry for one code still lets a fault under -1 apply, since onBytes() then consults
    // the general entry.
    m_faults[command] = fault;
}

void SerialSimulatedTouchBoard::setReplyData(uint8_t command, const std::vector<uint8_t>& data)
{
    auto guard = lock();
    // Replaces the bytes sent, not the work: a request 43 still writes the EEPROM. An empty vector
    // gives an empty reply and does not bring back the board's own.
    m_replyData[command] = data;
}

void SerialSimulatedTouchBoard::setPollReply(const std::vector<uint8_t>& data)
{
    auto guard = lock();
    m_pollReply = data;
}

void SerialSimulatedTouchBoard::sendTouch(uint8_t b0, uint8_t b1, uint8_t b2)
{
    // Goes out with sequence 0 as it answers no request, and whether or not touchReporting() is
    // on. No member of this class is read, so no lock is taken.
    write(serialSimulatedFrameBytes(0, 155, {b0, b1, b2}));
}

uint8_t SerialSimulatedTouchBoard::state() const
{
    auto guard = lock();
    return m_state;
}

void SerialSimulatedTouchBoard::setState(uint8_t state)
{
    auto guard = lock();
    m_state = state;
}

bool SerialSimulatedTouchBoard::fpgaLoaded() const
{
    auto guard = lock();
    return m_fpgaLoaded;
}

bool SerialSimulatedTouchBoard::touchReporting() const
{
    auto guard = lock();
    return m_touchReporting;
}

uint8_t SerialSimulatedTouchBoard::eeprom(unsigned address) const
{
    auto guard = lock();
    return eepromAt(address);
}

void SerialSimulatedTouchBoard::setEeprom(unsigned address, uint8_t value)
{
    auto guard = lock();
    m_eeprom[address] = value;
}

std::vector<uint8_t> SerialSimulatedTouchBoard::flash(std::size_t first, std::size_t count) const
{
    auto guard = lock();
    // Clamping the start first keeps the next subtraction from wrapping; a range past the end is
    // shortened, down to an empty vector.
    first = std::min(first, m_flash.size());
    count = std::min(count, m_flash.size() - first);
    return std::vector<uint8_t>(m_flash.begin() + static_cast<std::ptrdiff_t>(first),
                                m_flash.begin() + static_cast<std::ptrdiff_t>(first + count));
}

void SerialSimulatedTouchBoard::setFlash(std::size_t address, const std::vector<uint8_t>& bytes)
{
    auto guard = lock();
    for (std::size_t i = 0; i < bytes.size() && address + i < m_flash.size(); ++i)
        m_flash[address + i] = bytes[i];
}

void SerialSimulatedTouchBoard::setFpgaBoard(bool on)
{
    auto guard = lock();
    // Selects which EEPROM record applicationCrc() takes the last address from.
    m_fpgaBoard = on;
}

std::vector<SerialSimulatedTouchBoard::RegisterWrite> SerialSimulatedTouchBoard::registerWrites() const
{
    auto guard = lock();
    return m_registerWrites;
}

std::vector<uint8_t> SerialSimulatedTouchBoard::requests() const
{
    auto guard = lock();
    std::vector<uint8_t> codes;
    for (const auto& request : m_requests)
        codes.push_back(request.first);
    return codes;
}

int SerialSimulatedTouchBoard::count(uint8_t command) const
{
    // requests() takes the lock itself. Holding it here as well would deadlock, as the mutex is
    // not recursive.
    const std::vector<uint8_t> codes = requests();
    return static_cast<int>(std::count(codes.begin(), codes.end(), command));
}

std::vector<std::vector<uint8_t>> SerialSimulatedTouchBoard::requestData(uint8_t command) const
{
    auto guard = lock();
    std::vector<std::vector<uint8_t>> found;
    for (const auto& request : m_requests)
        if (request.first == command)
            found.push_back(request.second);
    return found;
}

// The variant of eeprom() for code that already holds the lock. Unwritten addresses read as 0xFF
// without being added to the map.
uint8_t SerialSimulatedTouchBoard::eepromAt(unsigned address) const
{
    const auto found = m_eeprom.find(address);
    return found == m_eeprom.end() ? static_cast<uint8_t>(0xFF) : found->second;
}

// The three addresses are passed singly because the records order their bytes differently: 4, 5, 6
// runs from low to high, while 257, 258, 259 holds middle, low, high.
unsigned SerialSimulatedTouchBoard::eeprom24(unsigned high, unsigned middle, unsigned low) const
{
    return (static_cast<unsigned>(eepromAt(high)) << 16) | (static_cast<unsigned>(eepromAt(middle)) << 8) |
           eepromAt(low);
}

uint16_t SerialSimulatedTouchBoard::applicationCrc() const
{
    boost::crc_optimal<16, 0x8005, 0, 0, false, false> crc;
    // This is the address of the last byte, inclusive. With 0x12, 0x34 and 0x01 at 257, 258 and
    // 259 it is 0x011234, and 0x11235 bytes are summed. Unwritten bytes give 0xFFFFFF, beyond the
    // flash, and the CRC stays 0.
    const unsigned last = m_fpgaBoard ? eeprom24(259, 257, 258) : eeprom24(6, 5, 4);
    if (last < m_flash.size())
        crc.process_bytes(m_flash.data(), last + 1);
    return crc.checksum();
}

bool SerialSimulatedTouchBoard::fpgaStored() const
{
    const unsigned start = eeprom24(263, 261, 262);
    const unsigned size = eeprom24(269, 267, 268);
    // The image may end exactly at the end of the flash: start 0x10000 with size 0x10000 passes,
    // one byte more does not. Both values have 24 bits, so their sum cannot overflow.
    return eepromAt(260) != 0xFF && size > 0 && start + size <= m_flash.size();
}

void SerialSimulatedTouchBoard::onBytes(const uint8_t* bytes, size_t count)
{
    // Replies are collected under the lock and written after it is released, in the order of their
    // requests.
    std::vector<std::vector<uint8_t>> replies;
    {
        auto guard = lock();
        m_input.insert(m_input.end(), bytes, bytes + count);
        for (const SerialSimulatedFrame& frame : cutSerialSimulatedFrames(m_input)) {
            m_requests.emplace_back(frame.command, frame.data);
            const auto faultAt = m_faults.find(frame.command);
            const auto anyFault = m_faults.find(-1);
            Fault fault = faultAt != m_faults.end() ? faultAt->second : Fault::None;
            if (fault == Fault::None && anyFault != m_faults.end())
                fault = anyFault->second;
            std::vector<uint8_t> data;
            // reply() stands first in the condition so that it runs even under Silent: a silenced
            // flash write still changes the flash, and just the answer is lost.
            if (!reply(frame.command, frame.data, data) || fault == Fault::Silent)
                continue;
            // Reached only for requests that have a reply, so replacement data for 41, 53 or 100
            // has no effect.
            const auto replaced = m_replyData.find(frame.command);
            if (replaced != m_replyData.end())
                data = replaced->second;
            // Applied after the replacement, so the extra byte also lengthens data set by the
            // test.
            if (fault == Fault::WrongLength)
                data.push_back(0x5A);
            replies.push_back(serialSimulatedFrameBytes(frame.sequence, static_cast<uint8_t>(255 - frame.command), data));
        }
    }
    for (const std::vector<uint8_t>& bytesOut : replies)
        write(bytesOut);
}

bool SerialSimulatedTouchBoard::reply(uint8_t command, const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    // Bytes missing from a short request are taken as 0.
    const auto byteAt = [&in](std::size_t i) { return i < in.size() ? in[i] : static_cast<uint8_t>(0); };
    switch (command) {
    case 33: out = {1}; return true;
    case 36: out = m_pollReply; return true;
    case 39: out = {m_state}; return true;
    // The two state changes, 41 and 53, send no reply; a host can see their result by asking with
    // 39.
    case 41: m_state = kBootloader; return false;
    case 53: m_state = m_fpgaLoaded ? kApplicationWithFpga : kApplication; return false;
    case 42: out = {eepromAt((byteAt(0) << 8) | byteAt(1))}; return true;
    case 43:
        m_eeprom[(byteAt(0) << 8) | byteAt(1)] = byteAt(2);
        out = {1};
        return true;
    case 48:
        // With page 1, the bytes 0x20, 0x10 set the address to 0x12010; each byte written by 49
        // then advances it.
        m_writeAddress = (m_page << 16) | (byteAt(0) << 8) | byteAt(1);
        out = {0, byteAt(0), byteAt(1)};
        return true;
    case 49:
        for (uint8_t byte : in)
            if (m_writeAddress < m_flash.size())
                m_flash[m_writeAddress++] = byte;
        out = {1, 0, 0, 0};
        return true;
    case 50:
        // The page is the second data byte, so 0, 1 selects page 1 and the reply echoes that byte.
        m_page = byteAt(1);
        out = {byteAt(1)};
        return true;
    case 51: out = {1}; return true;
    // out arrives empty from onBytes(), so leaving it alone makes an empty reply.
    case 52: return true;
    case 55:
        // The flag follows the EEPROM record at each request. The program state stays as it is
        // until a later 53 picks the application by this flag.
        m_fpgaLoaded = fpgaStored();
        out = {static_cast<uint8_t>(m_fpgaLoaded ? 1 : 0), 0, 0, 0};
        return true;
    case 64: out = {0, 0, 0}; return true;
    case 67:
        m_registerWrites.push_back({false, in});
        out = {byteAt(0), 0, 0};
        return true;
    case 74: out = {1}; return true;
    case 85: {
        const uint16_t crc = applicationCrc();
        out = {static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)};
        return true;
    }
    case 96:
    case 97:
    case 98: out = {0}; return true;
    case 101:
        m_touchReporting = false;
        out = {1};
        return true;
    case 99:
    case 103:
    case 105:
    case 112: out = {1}; return true;
    case 100: m_touchReporting = true; return false;
    case 118:
        // The pair is copied from the EEPROM at this moment, so later writes to 432 or 433 do not
        // alter the record. Unwritten bytes are noted as 0xFF.
        m_registerWrites.push_back({true, {eepromAt(432), eepromAt(433)}});
        return true;
    default:
        // 75, 113, 115, 116 and the commands the board does not know: an empty reply.
        return true;
    }
}
