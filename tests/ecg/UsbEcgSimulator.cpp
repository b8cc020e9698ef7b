#include "UsbEcgSimulator.h"

#include <boost/crc.hpp>

#include <algorithm>

namespace {

constexpr uint8_t kStart = 0xFC;
constexpr uint8_t kEnd = 0xFD;
constexpr uint8_t kEscape = 0xFE;

// Payload lengths of the host's commands; the host does not escape, so its
// frames are cut by their known length.
int hostPayloadLength(uint16_t command)
{
    switch (command) {
    case 0x0800: return 2;
    case 0x0918: return 3;
    case 0x0926: return 1;
    case 0x0901: return 2;
    case 0x0905: return 1;
    default: return -1;
    }
}

} // namespace

UsbEcgSimulator::UsbEcgSimulator()
{
    m_lastPacket = std::chrono::steady_clock::now();
    start();
}

UsbEcgSimulator::~UsbEcgSimulator()
{
    stop();
}

uint16_t UsbEcgSimulator::crc(const uint8_t* bytes, size_t count)
{
    boost::crc_optimal<16, 0x1021, 0xFFFF, 0, false, false> ccittFalse;
    ccittFalse.process_bytes(bytes, count);
    return ccittFalse.checksum();
}

std::vector<UsbEcgSimulator::Frame> UsbEcgSimulator::frames() const
{
    std::lock_guard<std::mutex> guard(m_framesMutex);
    return m_frames;
}

int UsbEcgSimulator::sequenceErrors() const
{
    std::lock_guard<std::mutex> guard(m_framesMutex);
    return m_sequenceErrors;
}

int UsbEcgSimulator::frameErrors() const
{
    std::lock_guard<std::mutex> guard(m_framesMutex);
    return m_frameErrors;
}

int UsbEcgSimulator::countOf(uint16_t command, int firstPayloadByte) const
{
    std::lock_guard<std::mutex> guard(m_framesMutex);
    return static_cast<int>(std::count_if(m_frames.begin(), m_frames.end(), [&](const Frame& f) {
        return f.command == command && (firstPayloadByte < 0 || (!f.payload.empty() && f.payload[0] == firstPayloadByte));
    }));
}

bool UsbEcgSimulator::waitForFrame(uint16_t command, int firstPayloadByte, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_framesMutex);
    return m_framesChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return std::any_of(m_frames.begin(), m_frames.end(), [&](const Frame& f) {
            return f.command == command &&
                   (firstPayloadByte < 0 || (!f.payload.empty() && f.payload[0] == firstPayloadByte));
        });
    });
}

std::vector<uint8_t> UsbEcgSimulator::encodeFrame(uint8_t sequence, uint16_t command,
                                                  const std::vector<uint8_t>& payload, bool badCrc)
{
    std::vector<uint8_t> body{sequence, static_cast<uint8_t>(command & 0xFF), static_cast<uint8_t>(command >> 8)};
    body.insert(body.end(), payload.begin(), payload.end());
    uint16_t sum = crc(body.data(), body.size());
    if (badCrc)
        sum ^= 0x0101;
    body.push_back(static_cast<uint8_t>(sum & 0xFF));
    body.push_back(static_cast<uint8_t>(sum >> 8));
    std::vector<uint8_t> frame{kStart};
    for (uint8_t b : body) {
        if (b == kStart || b == kEnd || b == kEscape) {
            frame.push_back(kEscape);
            frame.push_back(static_cast<uint8_t>(b ^ 0x20));
        } else {
            frame.push_back(b);
        }
    }
    frame.push_back(kEnd);
    return frame;
}

std::vector<uint8_t> UsbEcgSimulator::plainFrame(uint16_t command, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> frame{kStart, 0x00, static_cast<uint8_t>(command & 0xFF), static_cast<uint8_t>(command >> 8)};
    // Room made first: GCC 12 misreads an insertion that grows a vector of a few bytes.
    frame.reserve(frame.size() + payload.size() + 3);
    frame.insert(frame.end(), payload.begin(), payload.end());
    const uint16_t sum = crc(frame.data() + 1, frame.size() - 1);
    frame.push_back(static_cast<uint8_t>(sum & 0xFF));
    frame.push_back(static_cast<uint8_t>(sum >> 8));
    frame.push_back(kEnd);
    return frame;
}

void UsbEcgSimulator::sendFrame(uint16_t command, const std::vector<uint8_t>& payload, bool badCrc)
{
    const std::vector<uint8_t> frame = encodeFrame(m_sequence++, command, payload, badCrc);
    if (!splitReplies || frame.size() < 2) {
        write(frame);
        return;
    }
    // Two halves far enough apart to reach the host in separate reads.
    const auto middle = frame.begin() + static_cast<long>(frame.size() / 2);
    write({frame.begin(), middle});
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    write({middle, frame.end()});
}

void UsbEcgSimulator::onBytes(const uint8_t* bytes, size_t count)
{
    m_pending.insert(m_pending.end(), bytes, bytes + count);
    parse();
}

void UsbEcgSimulator::parse()
{
    for (;;) {
        const auto startFlag = std::find(m_pending.begin(), m_pending.end(), kStart);
        if (startFlag != m_pending.begin()) {
            std::lock_guard<std::mutex> guard(m_framesMutex);
            ++m_frameErrors;
        }
        m_pending.erase(m_pending.begin(), startFlag);
        if (m_pending.size() < 4)
            return;
        const uint16_t command = static_cast<uint16_t>(m_pending[2] | (m_pending[3] << 8));
        const int length = hostPayloadLength(command);
        if (length < 0) {
            std::lock_guard<std::mutex> guard(m_framesMutex);
            ++m_frameErrors;
            m_pending.erase(m_pending.begin());
            continue;
        }
        const size_t total = 7 + static_cast<size_t>(length);
        if (m_pending.size() < total)
            return;
        Frame frame;
        frame.sequence = m_pending[1];
        frame.command = command;
        frame.payload.assign(m_pending.begin() + 4, m_pending.begin() + 4 + length);
        const uint16_t sent = static_cast<uint16_t>(m_pending[total - 3] | (m_pending[total - 2] << 8));
        frame.crcOk = sent == crc(m_pending.data() + 1, total - 4);
        frame.endFlagOk = m_pending[total - 1] == kEnd;
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(total));
        {
            std::lock_guard<std::mutex> guard(m_framesMutex);
            if (!m_frames.empty() && frame.sequence != static_cast<uint8_t>(m_frames.back().sequence + 1))
                ++m_sequenceErrors;
            if (!frame.crcOk || !frame.endFlagOk)
                ++m_frameErrors;
            m_frames.push_back(frame);
        }
        m_framesChanged.notify_all();
        if (frame.crcOk && frame.endFlagOk && !silent)
            answer(frame);
    }
}

void UsbEcgSimulator::reply(uint16_t command, const std::vector<uint8_t>& payload)
{
    if (replyDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(replyDelayMs.load()));
    sendFrame(command, payload, corruptReplies);
}

void UsbEcgSimulator::answer(const Frame& frame)
{
    const uint8_t first = frame.payload.empty() ? 0 : frame.payload[0];
    switch (frame.command) {
    case 0x0800:
        reply(0x0100, {versionByte, 220, 0, 20});
        break;
    case 0x0918:
        reply(0x0718, frame.payload);
        break;
    case 0x0926:
        if (first == 1) {
            reply(0x0200, {});
            if (withholdContactData)
                break;
            std::vector<uint8_t> contact(32, 0);
            contact[0] = electrodes;
            reply(0x0726, contact);
        }
        break;
    case 0x0901:
        reply(0x0701, {1, 10});
        break;
    case 0x0905:
        streaming = first == 1;
        break;
    default:
        break;
    }
}

void UsbEcgSimulator::onTick()
{
    const auto now = std::chrono::steady_clock::now();
    if (!streaming || silent || now - m_lastPacket < std::chrono::milliseconds(10))
        return;
    m_lastPacket = now;
    // Twenty one-byte samples (value 8 on both channels), flags in front,
    // four unused bytes behind.
    std::vector<uint8_t> packet{0, 0, heartRate, electrodes, 0x80};
    packet.insert(packet.end(), 20, 0x10);
    packet.insert(packet.end(), 4, 0);
    sendFrame(0x0724, packet);
}
