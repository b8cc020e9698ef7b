#include "ecg/ECGUSB.h"

#include "ecg/EcgLog.h"
#include "foundation/CriticalSectionLock.h"
#include "sysutil/CCircularBuffer.h"
#include "sysutil/FTDIPort.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

constexpr int kUsbBaudRate = 230400;
constexpr unsigned char kStartFlag = 0xFC;
constexpr unsigned char kEndFlag = 0xFD;
constexpr unsigned char kEscape = 0xFE;
constexpr unsigned char kEscapeXor = 0x20;
constexpr unsigned kUsbMaxRead = 1024;
constexpr unsigned kMinPacket = 7;
constexpr unsigned kMaxSamples = 204;
constexpr unsigned kEcmPayload = 32;
constexpr int kReplyTimeoutMs = 200;
constexpr int kEcmTimeoutMs = 1000;
constexpr uint32_t kStatusIntervalMs = 250;
constexpr int kZeroLine = 154;
constexpr unsigned kAverageLength = 20;
constexpr uint8_t kAllElectrodes = 0x07;
constexpr int kDefaultThreshold = 20000000;

// Commands and the replies they are answered with.
constexpr uint16_t kInfoReply = 0x0100;
constexpr uint16_t kContactStarted = 0x0200;
constexpr uint16_t kModuleCrcError = 0x0300;
constexpr uint16_t kModuleUnknownCommand = 0x0400;
constexpr uint16_t kConfigReply = 0x0701;
constexpr uint16_t kThresholdEcho = 0x0718;
constexpr uint16_t kWaveformData = 0x0724;
constexpr uint16_t kContactData = 0x0726;
constexpr uint16_t kRWave = 0x0772;
constexpr uint16_t kInfoRequest = 0x0800;
constexpr uint16_t kConfigure = 0x0901;
constexpr uint16_t kWaveformSwitch = 0x0905;
constexpr uint16_t kSetThreshold = 0x0918;
constexpr uint16_t kContactSwitch = 0x0926;

constexpr unsigned char kOn[] = {0x01};
constexpr unsigned char kOff[] = {0x00};
constexpr unsigned char kInfoPayload[] = {0x00, 0x01};
constexpr unsigned char kConfigPayload[] = {0x01, 0x0A};

uint32_t tickMs()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void pause20ms()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

uint16_t littleEndian16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

const std::array<uint16_t, 256>& crcTable()
{
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            uint16_t crc = static_cast<uint16_t>(i << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
            t[i] = crc;
        }
        return t;
    }();
    return table;
}

// A flag at i counts unless an escape byte stands right before it.
int findFlag(const unsigned char* bytes, int from, int to, unsigned char flag)
{
    for (int i = from; i < to; ++i) {
        if (bytes[i] == flag && (i == from || bytes[i - 1] != kEscape))
            return i;
    }
    return -1;
}

// The last flag that counts, or -1.
int findLastFlag(const unsigned char* bytes, int from, int to, unsigned char flag)
{
    for (int i = to - 1; i >= from; --i) {
        if (bytes[i] == flag && (i == from || bytes[i - 1] != kEscape))
            return i;
    }
    return -1;
}

std::vector<unsigned char> unescape(const unsigned char* bytes, int first, int last)
{
    std::vector<unsigned char> out;
    out.reserve(static_cast<size_t>(last - first + 1));
    for (int i = first; i <= last; ++i) {
        if (bytes[i] == kEscape && i < last) {
            out.push_back(static_cast<unsigned char>(bytes[i + 1] ^ kEscapeXor));
            ++i;
        } else {
            out.push_back(bytes[i]);
        }
    }
    return out;
}

// A byte with bit 0 clear is a sample of its own; with bit 0 set it is the
// high half of a two-byte sample.
std::vector<int32_t> decodeSamples(const unsigned char* bytes, unsigned count)
{
    std::vector<int32_t> samples;
    for (unsigned i = 0; i < count; ++i) {
        const int32_t high = static_cast<int8_t>(bytes[i]) >> 1;
        if ((bytes[i] & 0x01) == 0) {
            samples.push_back(high);
            continue;
        }
        const int32_t low = i + 1 < count ? bytes[i + 1] : 0;
        samples.push_back(high * 256 + low);
        ++i;
    }
    return samples;
}

// Some electrodes without contact is a lead error, none with contact a cable error.
ecgInformation missingContact(uint8_t electrodes)
{
    return (electrodes & kAllElectrodes) != 0 ? ECG_INFO_LEAD_ERROR : ECG_INFO_CABLE_ERROR;
}

} // namespace

CEcgCorscience::CEcgCorscience() = default;

CEcgCorscience::~CEcgCorscience()
{
    {
        std::lock_guard<std::mutex> guard(m_workerLock);
        if (m_workerThread.joinable())
            m_workerThread.join();
    }
    // The polling thread calls Tokenize of this object: stop it while it exists.
    Close(false);
}

uint16_t CEcgCorscience::Crc16(const unsigned char* bytes, unsigned length)
{
    const auto& table = crcTable();
    uint16_t crc = 0xFFFF;
    for (unsigned i = 0; i < length; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ table[((crc >> 8) ^ bytes[i]) & 0xFF]);
    return crc;
}

bool CEcgCorscience::Start()
{
    std::lock_guard<std::mutex> guard(m_workerLock);
    if (m_workerRunning)
        return true;
    if (m_workerThread.joinable())
        m_workerThread.join();
    m_workerRunning = true;
    m_workerThread = std::thread([this] {
        RestartSequence();
        m_workerRunning = false;
    });
    return true;
}

std::wstring CEcgCorscience::GetPartNumber()
{
    // The module reports no part number over its protocol.
    return std::wstring();
}

bool CEcgCorscience::IsConnected()
{
    return IsOpen();
}

int CEcgCorscience::GetVersion()
{
    return ECG_VERSION_USB;
}

bool CEcgCorscience::IsStreaming()
{
    return m_streaming;
}

int CEcgCorscience::GetSampleRateCode()
{
    return m_rateCode;
}

int CEcgCorscience::GetSampleRate()
{
    std::lock_guard<std::mutex> guard(m_replyLock);
    return m_configReply[1];
}

int CEcgCorscience::ReadData(unsigned char* buffer, int length)
{
    if (!buffer || length <= 0)
        return 0;
    return static_cast<int>(CSerialConnection::ReadData(buffer, static_cast<unsigned>(length)));
}

bool CEcgCorscience::SetSampleRateCode(int code)
{
    m_rateCode = code;
    m_decimation = 1;
    if (IsOpen() && m_streaming)
        return StartStreaming();
    return true;
}

bool CEcgCorscience::ApplyGainLead(ecgGainLevel gain, ecgLead)
{
    const float x = gain == ECG_GAIN_0 ? 300.0f : gain == ECG_GAIN_1 ? 1000.0f : 2000.0f;
    m_amplitude = static_cast<int>(x * 240.0f / 63.646004f);
    return true;
}

void CEcgCorscience::SetupDCB(DCB& dcb)
{
    dcb.BaudRate = kUsbBaudRate;
    dcb.ByteSize = 8;
    m_sampleIndex = 0;
}

bool CEcgCorscience::SendCommand(uint16_t command, const unsigned char* payload, unsigned length,
                                 uint16_t expectedReply, int timeoutMs)
{
    if (length > kMaxPayload)
        return false;
    std::lock_guard<std::recursive_mutex> guard(m_commandLock);
    std::vector<unsigned char> frame;
    frame.reserve(length + 7);
    frame.push_back(kStartFlag);
    frame.push_back(m_sequence);
    frame.push_back(static_cast<unsigned char>(command & 0xFF));
    frame.push_back(static_cast<unsigned char>(command >> 8));
    frame.insert(frame.end(), payload, payload + length);
    const uint16_t crc = Crc16(frame.data() + 1, length + 3);
    frame.push_back(static_cast<unsigned char>(crc & 0xFF));
    frame.push_back(static_cast<unsigned char>(crc >> 8));
    frame.push_back(kEndFlag);

    m_expectedReply = expectedReply;
    m_ackEvent.reset();
    if (!SendData(frame.data(), static_cast<unsigned>(frame.size()))) {
        ECG_LOG(LOG_ERROR)(L"SendCommand - Could not send command %d", command);
        return false;
    }
    ++m_sequence;
    if (expectedReply == kNoReply)
        return true;
    if (m_ackEvent.wait(timeoutMs))
        return true;
    ECG_LOG(LOG_ERROR)(L"SendCommand - Timeout waiting for acknowledgement %d", expectedReply);
    return false;
}

bool CEcgCorscience::SendStopData()
{
    m_streaming = false;
    return SendCommand(kWaveformSwitch, kOff, 1, kNoReply, 0);
}

bool CEcgCorscience::SendStartData()
{
    m_sampleIndex = 0;
    return SendCommand(kWaveformSwitch, kOn, 1, kNoReply, 0);
}

bool CEcgCorscience::SendStopContact()
{
    return SendCommand(kContactSwitch, kOff, 1, kNoReply, 0);
}

bool CEcgCorscience::StartContactMeasurement()
{
    return SendCommand(kContactSwitch, kOn, 1, kContactStarted, kReplyTimeoutMs);
}

bool CEcgCorscience::StopContactMeasurement()
{
    return SendStopContact();
}

bool CEcgCorscience::SendThreshold()
{
    const auto threshold =
        static_cast<uint32_t>(sysutil::GetProfileIntW(L"System\\HW Options", L"ECGThreshold", kDefaultThreshold));
    const unsigned char bytes[3] = {static_cast<unsigned char>(threshold & 0xFF),
                                    static_cast<unsigned char>((threshold >> 8) & 0xFF),
                                    static_cast<unsigned char>((threshold >> 16) & 0xFF)};
    if (!SendCommand(kSetThreshold, bytes, 3, kThresholdEcho, kReplyTimeoutMs))
        return false;
    std::lock_guard<std::mutex> guard(m_replyLock);
    return std::equal(std::begin(bytes), std::end(bytes), m_thresholdEcho.begin());
}

bool CEcgCorscience::RequestInformation()
{
    if (!SendCommand(kInfoRequest, kInfoPayload, 2, kInfoReply, kReplyTimeoutMs))
        return false;
    std::lock_guard<std::mutex> guard(m_replyLock);
    return (m_versionByte == 6 || m_versionByte == 7) && m_infoValue == 220 && m_infoByte == 20;
}

bool CEcgCorscience::Configure()
{
    m_rateCode = 3;
    SetFilterType(ECG_FILTER_NONE);
    const CECGSamplingInfo info = GetECGSamplingInfo();
    m_decimation = info.GetNumHWSamplesPerECG() * info.GetNumECGSamplesPerCine();
    if (!SendCommand(kConfigure, kConfigPayload, 2, kConfigReply, kReplyTimeoutMs))
        return false;
    std::lock_guard<std::mutex> guard(m_replyLock);
    return m_configReply[0] == kConfigPayload[0] && m_configReply[1] == kConfigPayload[1];
}

bool CEcgCorscience::ContactMeasurement()
{
    // Held throughout, so no other command takes the measurement's replies.
    std::lock_guard<std::recursive_mutex> guard(m_commandLock);
    m_ecmEvent.reset();
    if (!SendCommand(kContactSwitch, kOn, 1, kContactStarted, kReplyTimeoutMs))
        return false;
    if (!m_ecmEvent.wait(kEcmTimeoutMs))
        ECG_LOG(LOG_ERROR)(L"ContactMeasurement - Timeout waiting for acknowledgement ECM data");
    return SendStopContact();
}

bool CEcgCorscience::Connect(int port)
{
    m_lastStatusTick = tickMs();
    const long modulePort = FTDIPort::GetCOMPortNum(FTDIPort::PORT_ECG);
    if (modulePort < 0 || (port >= 0 && port != modulePort))
        return false;
    if (!Open(static_cast<int>(modulePort), kUsbBaudRate))
        return false;
    bool ready = SendStopData();
    if (ready) {
        pause20ms();
        ready = RequestInformation() && SendThreshold() && ContactMeasurement();
    }
    if (ready) {
        pause20ms();
        ready = Configure();
    }
    if (!ready) {
        Close(true);
        return false;
    }
    BuildFilterWeights();
    return true;
}

void CEcgCorscience::BuildFilterWeights()
{
    constexpr double twoPi = 2.0 * std::numbers::pi;
    int64_t hammingSum = 0;
    int64_t blackmanSum = 0;
    for (unsigned i = 0; i < kRingSize; ++i) {
        const double phase = twoPi * i / 999.0;
        m_hamming[i] = static_cast<int32_t>(65536.0 * (0.54 - 0.46 * std::cos(phase)));
        m_blackman[i] = static_cast<int32_t>(65536.0 * (0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase)));
        hammingSum += m_hamming[i];
        blackmanSum += m_blackman[i];
    }
    m_hammingSum = hammingSum > 0 ? hammingSum : 1;
    m_blackmanSum = blackmanSum > 0 ? blackmanSum : 1;
}

void CEcgCorscience::RestartSequence()
{
    // Each step is tried whatever the one before gave.
    SendStopData();
    SendThreshold();
    ContactMeasurement();
    pause20ms();
    SendStopContact();
    pause20ms();
    Configure();
    m_streaming = true;
    SendStartData();
}

bool CEcgCorscience::StartStreaming()
{
    if (m_streaming)
        return false;
    SendStopContact();
    SendStopData();
    pause20ms();
    SendThreshold();
    pause20ms();
    Configure();
    m_streaming = true;
    return SendStartData();
}

bool CEcgCorscience::StopStreaming()
{
    return SendStopData();
}

void CEcgCorscience::Tokenize(CCircularBuffer& ring)
{
    const unsigned count = std::min(ring.GetNumValidBytes(), kUsbMaxRead);
    if (count == 0)
        return;
    unsigned char bytes[kUsbMaxRead];
    if (!ring.Read(bytes, count)) {
        ECG_LOG(LOG_ERROR)(L"Tokenize - Could not read %d valid bytes from circular buffer", count);
        return;
    }
    const int n = static_cast<int>(count);
    int p = 0;
    for (;;) {
        const int end = findFlag(bytes, p, n, kEndFlag);
        if (end < 0)
            break;
        // The module never sends a start flag inside a frame: one after
        // another means the frame before it lost its end, and the frame that
        // counts is the last one begun (the first would swallow it).
        const int start = findLastFlag(bytes, p, end, kStartFlag);
        if (start < 0) {
            ECG_LOG(LOG_ERROR)(L"Packet missing start flag!");
        } else {
            const std::vector<unsigned char> packet = unescape(bytes, start, end);
            ProcessPacket(packet.data(), static_cast<unsigned>(packet.size()));
        }
        p = end + 1;
    }
    // A full read without an end flag holds no frame the module can send
    // (escaped, a frame is at most twice its 227 bytes): it is noise. Keep
    // only what follows its last start flag, or the line would stall on it.
    if (p == 0 && count == kUsbMaxRead) {
        const int start = findLastFlag(bytes, 0, n, kStartFlag);
        p = start > 0 ? start : n;
    }
    if (p > 0 && !ring.Consume(static_cast<unsigned>(p)))
        ECG_LOG(LOG_ERROR)(L"Tokenize - Could not consume %d valid bytes from circular buffer", p);
}

void CEcgCorscience::ProcessPacket(const unsigned char* bytes, unsigned length)
{
    if (length < kMinPacket) {
        ECG_LOG(LOG_ERROR)(L"Packet was too small, only %d bytes!", length);
        return;
    }
    const uint16_t received = littleEndian16(bytes + length - 3);
    const uint16_t computed = Crc16(bytes + 1, length - 4);
    if (received != computed) {
        ECG_LOG(LOG_ERROR)(L"Packet CRC error: got %d, should get %d!", received, computed);
        return;
    }
    const uint16_t command = littleEndian16(bytes + 2);
    const unsigned char* payload = bytes + 4;
    const unsigned payloadLength = length - kMinPacket;
    switch (command) {
    case kInfoReply:
        if (payloadLength == 4) {
            {
                std::lock_guard<std::mutex> guard(m_replyLock);
                m_versionByte = payload[0];
                m_infoValue = littleEndian16(payload + 1);
                m_infoByte = payload[3];
            }
            DeliverMessage(ECG_INFO_MODULE_INFO, payload[0]);
        }
        break;
    case kModuleCrcError:
        ECG_LOG(LOG_ERROR)(L"ECG module returned CRC error!");
        ProcessECGData(payload, payloadLength);
        break;
    case kModuleUnknownCommand:
        ECG_LOG(LOG_ERROR)(L"ECG module returned unknown command!");
        ProcessECGData(payload, payloadLength);
        break;
    case kConfigReply:
        if (payloadLength == 2) {
            std::lock_guard<std::mutex> guard(m_replyLock);
            std::copy(payload, payload + 2, m_configReply.begin());
        }
        break;
    case kThresholdEcho:
        if (payloadLength == 3) {
            std::lock_guard<std::mutex> guard(m_replyLock);
            std::copy(payload, payload + 3, m_thresholdEcho.begin());
        }
        break;
    case kWaveformData:
        ProcessECGData(payload, payloadLength);
        break;
    case kContactData:
        ProcessECMData(payload, payloadLength);
        m_ecmEvent.set();
        break;
    case kRWave:
        DeliverMessage(ECG_INFO_R_WAVE, 0);
        break;
    default:
        break;
    }
    if (command == m_expectedReply)
        m_ackEvent.set();
}

int CEcgCorscience::FilteredSample(unsigned ringIndex) const
{
    const auto at = [this, ringIndex](unsigned back) { return m_ring[(ringIndex + kRingSize - back) % kRingSize]; };
    const auto weighted = [&at](const std::array<int32_t, kRingSize>& weights, int64_t sum) {
        int64_t total = 0;
        for (unsigned k = 0; k < kRingSize; ++k)
            total += static_cast<int64_t>(at(k)) * weights[k];
        return static_cast<int>(total / sum);
    };
    switch (m_filterType.load()) {
    case ECG_FILTER_HAMMING:
        return weighted(m_hamming, m_hammingSum);
    case ECG_FILTER_BLACKMAN:
        return weighted(m_blackman, m_blackmanSum);
    case ECG_FILTER_MOVING_AVERAGE: {
        int64_t total = 0;
        for (unsigned k = 0; k < kAverageLength; ++k)
            total += at(k);
        return static_cast<int>(total / static_cast<int64_t>(kAverageLength));
    }
    default:
        return m_ring[ringIndex];
    }
}

void CEcgCorscience::AppendOutput(std::vector<unsigned char>& out, int value, int decimation) const
{
    const int64_t scaled = kZeroLine - ((static_cast<int64_t>(value) * m_amplitude) >> 15);
    const auto byte = static_cast<unsigned char>(std::clamp<int64_t>(scaled, 0, 255));
    const int64_t copies = decimation < 0 ? -static_cast<int64_t>(decimation) + 1 : 1;
    out.insert(out.end(), static_cast<size_t>(copies), byte);
}

void CEcgCorscience::ProcessECGData(const unsigned char* payload, unsigned length)
{
    CriticalSectionLock lock(m_lock);
    if (!m_waveformCallback || !m_messageCallback || !m_streaming)
        return;
    if (length < 9) {
        ECG_LOG(LOG_ERROR)(L"Waveform data was too small, only %d bytes!", length);
        return;
    }
    const unsigned sampleBytes = std::min(length - 9, kMaxSamples);
    if ((payload[4] & 0x80) == 0 || sampleBytes == 0)
        return;

    const int decimation = m_decimation;
    const int lead = m_lead.load();
    // A decimation of 0 would divide by zero; it means every sample pair.
    const int64_t step = decimation == 0 ? 1 : std::llabs(static_cast<int64_t>(decimation));
    std::vector<unsigned char> out;
    for (const int32_t value : decodeSamples(payload + 5, sampleBytes)) {
        const uint32_t index = m_sampleIndex;
        const unsigned ringIndex = (index / 2) % kRingSize;
        if (index % 2 == 0) {
            m_lastChannelA = value;
            if (lead == ECG_LEAD_1)
                m_ring[ringIndex] = value;
        } else if (lead == ECG_LEAD_2) {
            m_ring[ringIndex] = value;
        } else if (lead == ECG_LEAD_0) {
            m_ring[ringIndex] = m_lastChannelA - value;
        } else if (lead == ECG_LEAD_3) {
            m_ring[ringIndex] = (m_lastChannelA >> 1) - value;
        }
        const int64_t r = static_cast<int64_t>(index) % (2 * step);
        if ((r == 0 && lead == ECG_LEAD_1) || (r == 1 && lead != ECG_LEAD_1))
            AppendOutput(out, FilteredSample(ringIndex), decimation);
        m_sampleIndex = (index + 1) % kRingSize;
    }
    m_waveformCallback(out.data(), static_cast<uint32_t>(out.size()));
    SendStatus(payload[2], payload[3]);
}

void CEcgCorscience::SendStatus(uint8_t heartRate, uint8_t electrodes)
{
    const uint32_t now = tickMs();
    if (now - m_lastStatusTick <= kStatusIntervalMs)
        return;
    if ((electrodes & kAllElectrodes) == kAllElectrodes)
        DeliverMessage(ECG_INFO_HEART_RATE, heartRate);
    else
        DeliverMessage(missingContact(electrodes), 0);
    m_lastStatusTick = now;
}

void CEcgCorscience::ProcessECMData(const unsigned char* payload, unsigned length)
{
    if (length != kEcmPayload) {
        ECG_LOG(LOG_ERROR)(L"ECG electrode contact measurement data packet was the wrong size, %d bytes!", length);
        return;
    }
    if ((payload[0] & kAllElectrodes) == kAllElectrodes)
        DeliverMessage(ECG_INFO_CONTACT_OK, 0);
    else
        DeliverMessage(missingContact(payload[0]), 0);
}
