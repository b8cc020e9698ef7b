/*
 * Plays the board's side of a serial line from memory. Incoming bytes gather in m_input, are cut
 * into frames and logged, and each request then goes through answer(), reply() and queueReply(),
 * which leaves a finished byte string with a due time in m_outgoing. onTick() later writes what
 * has come due, so a reply is never written from the request path itself. The setters and getters
 * a test calls share their state with these callbacks through m_stateMutex, which is not
 * recursive: the private helpers expect it to be held already and must not call the public
 * accessors.
 */
#include "simulators/SerialSimulatedTechboard.h"

#include "simulators/SerialSimulatedFrames.h"

#include <boost/crc.hpp>

#include <algorithm>
#include <thread>


SerialSimulatedTechboard::SerialSimulatedTechboard(uint8_t bootSection, uint8_t applicationWithoutFpga,
                                                   uint8_t applicationWithFpga)
    : m_boot(bootSection), m_applicationWithoutFpga(applicationWithoutFpga),
      m_applicationWithFpga(applicationWithFpga), m_section(bootSection), m_flash(kFlashBytes, 0xFF)
{
    // Comes last, when the section and the erased (0xFF) flash are in place, since the callbacks
    // work on them.
    start();
}

SerialSimulatedTechboard::~SerialSimulatedTechboard()
{
    // Must happen here and not be left to the base class: by the time its destructor runs, the
    // members and overrides that the callbacks use are gone.
    stop();
}

void SerialSimulatedTechboard::setFault(Fault fault, int command)
{
    auto guard = lock();
    // Setting Fault::None for one code does not exempt it from a fault set for -1, because
    // answer() falls back to the general entry whenever the specific one is None.
    m_faults[command] = fault;
}

void SerialSimulatedTechboard::setReplyDelay(int command, std::chrono::milliseconds delay)
{
    auto guard = lock();
    m_delays[command] = delay;
}

void SerialSimulatedTechboard::setSplitReplies(bool on)
{
    auto guard = lock();
    m_split = on;
}

void SerialSimulatedTechboard::setGarbageBeforeReplies(bool on)
{
    auto guard = lock();
    m_garbage = on;
}

void SerialSimulatedTechboard::setTouchBeforeReplies(bool on)
{
    auto guard = lock();
    m_touch = on;
}

void SerialSimulatedTechboard::setDataReply(const std::vector<uint8_t>& data)
{
    auto guard = lock();
    m_dataReply = data;
}

void SerialSimulatedTechboard::setFpgaStatusLength(uint8_t bytes)
{
    auto guard = lock();
    m_fpgaStatusLength = bytes;
}

uint8_t SerialSimulatedTechboard::section() const
{
    auto guard = lock();
    return m_section;
}

void SerialSimulatedTechboard::setSection(uint8_t section)
{
    auto guard = lock();
    m_section = section;
}

bool SerialSimulatedTechboard::fpgaLoaded() const
{
    auto guard = lock();
    return m_fpgaLoaded;
}

void SerialSimulatedTechboard::setFpgaLoaded(bool loaded)
{
    auto guard = lock();
    m_fpgaLoaded = loaded;
}

uint8_t SerialSimulatedTechboard::eeprom(unsigned address) const
{
    auto guard = lock();
    const auto found = m_eeprom.find(address);
    // An address never written reads as 0xFF, like erased memory. Looking it up with find() keeps
    // the read from adding an entry to the map.
    return found == m_eeprom.end() ? 0xFF : found->second;
}

void SerialSimulatedTechboard::setEeprom(unsigned address, uint8_t value)
{
    auto guard = lock();
    m_eeprom[address] = value;
}

std::vector<uint8_t> SerialSimulatedTechboard::flash(std::size_t first, std::size_t count) const
{
    auto guard = lock();
    // The start is clamped before the count, so the subtraction below cannot wrap. With first =
    // 0x1FFFF and count = 16 one byte comes back; a start past the end gives an empty vector.
    first = std::min(first, m_flash.size());
    count = std::min(count, m_flash.size() - first);
    return std::vector<uint8_t>(m_flash.begin() + static_cast<std::ptrdiff_t>(first),
                                m_flash.begin() + static_cast<std::ptrdiff_t>(first + count));
}

void SerialSimulatedTechboard::setFlash(std::size_t address, const std::vector<uint8_t>& bytes)
{
    auto guard = lock();
    // Bytes that would fall past the end of the flash are dropped; the flash never grows.
    for (std::size_t i = 0; i < bytes.size() && address + i < m_flash.size(); ++i)
        m_flash[address + i] = bytes[i];
}

void SerialSimulatedTechboard::setReportedCrc(int crc)
{
    // A negative value returns to the computed CRC; of any other value the low 16 bits are sent.
    auto guard = lock();
    m_reportedCrc = crc;
}

std::vector<uint8_t> SerialSimulatedTechboard::requests() const
{
    auto guard = lock();
    return m_requests;
}

std::vector<std::vector<uint8_t>> SerialSimulatedTechboard::requestData(uint8_t command) const
{
    auto guard = lock();
    std::vector<std::vector<uint8_t>> found;
    // m_requests and m_requestData run in parallel: onBytes() appends to both under one lock, so
    // an index is valid in both.
    for (std::size_t i = 0; i < m_requests.size(); ++i)
        if (m_requests[i] == command)
            found.push_back(m_requestData[i]);
    return found;
}

std::array<uint8_t, 256> SerialSimulatedTechboard::leds() const
{
    auto guard = lock();
    return m_leds;
}

std::vector<uint8_t> SerialSimulatedTechboard::ledPatterns() const
{
    auto guard = lock();
    return m_ledPatterns;
}

int SerialSimulatedTechboard::count(uint8_t command) const
{
    auto guard = lock();
    return static_cast<int>(std::count(m_requests.begin(), m_requests.end(), command));
}

int SerialSimulatedTechboard::repliesSent() const
{
    auto guard = lock();
    return m_repliesSent;
}

// The bytes lie in the order middle, low, high. With 0x12, 0x34 and 0x01 at addresses 1, 2 and 3,
// eeprom24(1) gives 0x011234. Three unwritten bytes give 0xFFFFFF.
unsigned SerialSimulatedTechboard::eeprom24(unsigned address) const
{
    const auto at = [this](unsigned a) {
        const auto found = m_eeprom.find(a);
        return found == m_eeprom.end() ? 0xFFu : static_cast<unsigned>(found->second);
    };
    return (at(address + 2) << 16) | (at(address) << 8) | at(address + 1);
}

uint16_t SerialSimulatedTechboard::applicationCrc() const
{
    boost::crc_optimal<16, 0x8005, 0, 0, false, false> crc;
    // The ending address is inclusive, hence end + 1 bytes. An unwritten EEPROM gives 0xFFFFFF,
    // which lies beyond the flash, so nothing is processed and the CRC stays 0.
    const unsigned end = eeprom24(1);
    if (end < m_flash.size())
        crc.process_bytes(m_flash.data(), end + 1);
    return crc.checksum();
}

void SerialSimulatedTechboard::onBytes(const uint8_t* bytes, size_t count)
{
    // The frames are held locally so that the lock can be released before answer(), which takes it
    // again for each request. All requests of one batch are therefore logged before the first is
    // answered.
    std::vector<SerialSimulatedFrame> frames;
    {
        auto guard = lock();
        m_input.insert(m_input.end(), bytes, bytes + count);
        frames = cutSerialSimulatedFrames(m_input);
        for (const SerialSimulatedFrame& frame : frames) {
            m_requests.push_back(frame.command);
            m_requestData.push_back(frame.data);
        }
    }
    for (const SerialSimulatedFrame& frame : frames)
        answer(frame.sequence, frame.command, frame.data);
}

void SerialSimulatedTechboard::answer(uint8_t sequence, uint8_t command, const std::vector<uint8_t>& request)
{
    auto guard = lock();
    const auto faultOf = [this](int code) {
        const auto found = m_faults.find(code);
        return found == m_faults.end() ? Fault::None : found->second;
    };
    // A fault for this very code wins over the general one under -1.
    Fault fault = faultOf(command);
    if (fault == Fault::None)
        fault = faultOf(-1);
    // Silent and InvalidCommand return before reply() runs, so a request that meets them is logged
    // but changes neither flash, EEPROM nor section.
    if (fault == Fault::Silent)
        return;
    if (fault == Fault::InvalidCommand) {
        queueReply(sequence, 255, {});
        return;
    }
    std::vector<uint8_t> data = request;
    if (!reply(command, data))
        return;
    if (fault == Fault::WrongLength)
        data.push_back(0x5A);
    // The reply code mirrors the request: 39 is answered with 216. reply() has just set or cleared
    // m_unknown, so it must run before this line.
    queueReply(sequence, m_unknown ? static_cast<uint8_t>(255) : static_cast<uint8_t>(255 - command), std::move(data));
}

// The board's work for one request; data holds the request's bytes and
// becomes the reply's. False for a request without reply.
bool SerialSimulatedTechboard::reply(uint8_t command, std::vector<uint8_t>& data)
{
    // A copy is needed because data is overwritten with the reply while the request's bytes are
    // still being read.
    const std::vector<uint8_t> in = data;
    m_unknown = false;
    // Missing bytes count as 0, so a short request cannot read past its end.
    const auto byteAt = [&in](std::size_t i) { return i < in.size() ? in[i] : static_cast<uint8_t>(0); };
    switch (command) {
    case 39: data = {m_section}; return true;
    case 41: m_section = m_boot; return false;
    case 53: m_section = m_fpgaLoaded ? m_applicationWithFpga : m_applicationWithoutFpga; return false;
    case 55: {
        const bool stored = m_eeprom[4] != 0xFF && eeprom24(11) > 0 && eeprom24(11) != 0xFFFFFF;
        // Loading works in the boot section alone; the same request in another section also clears
        // a flag that was set before. Success is answered with four bytes, failure with one.
        m_fpgaLoaded = m_section == m_boot && stored;
        data = m_fpgaLoaded ? std::vector<uint8_t>{1, 0, 0, 0} : std::vector<uint8_t>{0};
        return true;
    }
    case 35: data.clear(); return true;
    case 52: data.clear(); return true;
    case 51: data = {1}; return true;
    case 50:
        // The page comes low byte first, unlike the address of request 48. It stays in force until
        // the next request 50.
        m_page = byteAt(0) | (byteAt(1) << 8);
        data = {byteAt(0)};
        return true;
    case 48:
        // With page 1 and the bytes 0x20, 0x10 the write address becomes 0x12010.
        m_writeAddress = (m_page << 16) | (byteAt(0) << 8) | byteAt(1);
        data = {0, byteAt(0), byteAt(1)};
        return true;
    case 49:
        // The write address moves on with each byte, so successive requests 49 continue where the
        // last one ended. Bytes past the end of the flash are dropped, and the reply is the same.
        for (uint8_t byte : in)
            if (m_writeAddress < m_flash.size())
                m_flash[m_writeAddress++] = byte;
        data = {1, 0, 0, 0};
        return true;
    case 42: {
        const auto found = m_eeprom.find((byteAt(0) << 8) | byteAt(1));
        data = {found == m_eeprom.end() ? static_cast<uint8_t>(0xFF) : found->second};
        return true;
    }
    case 43:
        m_eeprom[(byteAt(0) << 8) | byteAt(1)] = byteAt(2);
        data = {1};
        return true;
    case 85: {
        const unsigned crc = m_reportedCrc >= 0 ? static_cast<unsigned>(m_reportedCrc) : applicationCrc();
        // Low byte first: 0x1234 goes out as 0x34, 0x12.
        data = {static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)};
        return true;
    }
    case 38: data = std::vector<uint8_t>(8, 0); return true;
    // An odd last byte has no index and is ignored. The index is a single byte, so it always fits
    // the 256 entries.
    case 33:
        // (value, index) pairs into the LED image.
        for (std::size_t i = 0; i + 1 < data.size(); i += 2)
            m_leds[data[i + 1]] = data[i];
        data = {1};
        return true;
    case 112:
        // A request without data is noted as pattern 0, which keeps one entry per request.
        m_ledPatterns.push_back(data.empty() ? 0 : data[0]);
        data = {1};
        return true;
    case 113: data.clear(); return true;
    case 44:
        data.assign(m_fpgaStatusLength, 0);
        if (!data.empty())
            data[0] = m_fpgaLoaded ? 1 : 0;
        return true;
    case 36: data = m_dataReply; return true;
    case 86: {
        // The page travels as the third byte here, so 0x20, 0x10, 1 reads 0x12010. Neither m_page
        // nor m_writeAddress is used or changed.
        const unsigned address = (byteAt(2) << 16) | (byteAt(0) << 8) | byteAt(1);
        data = {address < m_flash.size() ? m_flash[address] : static_cast<uint8_t>(0xFF)};
        return true;
    }
    default:
        // A command the board does not know.
        m_unknown = true;
        data.clear();
        return true;
    }
}

void SerialSimulatedTechboard::queueReply(uint8_t sequence, uint8_t command, std::vector<uint8_t> data)
{
    std::vector<uint8_t> bytes;
    // The noise holds an end mark (0x68) but no start mark (0x18). It shares one byte string with
    // the reply, so delay and splitting apply to both together.
    if (m_garbage)
        bytes.insert(bytes.end(), {0x00, 0x55, 0x68, 0x42});
    // A complete frame with code 0x9B (155) and three data bytes, placed directly ahead of the
    // reply.
    if (m_touch)
        bytes.insert(bytes.end(), {0x18, 0x00, 0x9B, 0x03, 0x01, 0x40, 0x20, 0x68});
    const std::vector<uint8_t> frame = serialSimulatedFrameBytes(sequence, command, data);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    auto due = std::chrono::steady_clock::now();
    // The delays are keyed by request code, so the reply code is turned back first: 216 gives 39.
    const auto delay = m_delays.find(255 - command);
    if (delay != m_delays.end())
        due += delay->second;
    // The split setting is stored with the reply, so a later setSplitReplies() does not alter
    // replies already queued.
    m_outgoing.push_back({due, std::move(bytes), m_split});
}

void SerialSimulatedTechboard::onTick()
{
    // Due replies are moved out under the lock and written without it, so that the sleep between
    // two halves does not block the test's accessors.
    std::vector<Outgoing> due;
    {
        auto guard = lock();
        const auto now = std::chrono::steady_clock::now();
        // Only the front is examined, so a delayed reply also holds back those queued behind it
        // and replies keep the order of their requests.
        while (!m_outgoing.empty() && m_outgoing.front().due <= now) {
            due.push_back(std::move(m_outgoing.front()));
            m_outgoing.pop_front();
        }
    }
    for (const Outgoing& out : due) {
        // A single byte cannot be split. An odd length puts the extra byte in the second part: 7
        // bytes go out as 3 and 4.
        if (out.split && out.bytes.size() > 1) {
            const auto half = static_cast<std::ptrdiff_t>(out.bytes.size() / 2);
            write(std::vector<uint8_t>(out.bytes.begin(), out.bytes.begin() + half));
            // Longer than the host's polling period, so that it reads the halves apart.
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            write(std::vector<uint8_t>(out.bytes.begin() + half, out.bytes.end()));
        } else {
            write(out.bytes);
        }
        // Counted after the write calls, so a reply still waiting between its halves is not yet
        // included.
        auto guard = lock();
        ++m_repliesSent;
    }
}
