#include "ecg/ECGSerial.h"

#include "ecg/EcgLog.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/PerformanceCounter.h"
#include "sysutil/CCircularBuffer.h"
#include "sysutil/FTDIPort.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int kBaudRate = 9600;
constexpr int kDetectTimeoutMs = 1000;
constexpr unsigned kMaxRead = 1024;
constexpr unsigned kBytesToFind = 100;
constexpr float kMinBytesPerSecond = 150.0f;
constexpr float kMinSeconds = 0.01f;

constexpr unsigned char kHello = 0xF0;
constexpr unsigned char kEcho = 0xF1;
constexpr unsigned char kHelloAnswer = 0xF2;
constexpr unsigned char kHeartRateLow = 0xF2;
constexpr unsigned char kHeartRateHigh = 0xF3;
constexpr unsigned char kArrhythmiaLow = 0xF4;
constexpr unsigned char kArrhythmiaHigh = 0xF5;
constexpr unsigned char kModuleInfo = 0xF6;
constexpr unsigned char kGainLead = 0xFB;
constexpr unsigned char kElectrodes = 0xFD;
constexpr unsigned char kDataState = 0xFF;
constexpr unsigned char kFirstCommand = 0xF0;
constexpr unsigned char kElectrodeMarker = 0x80;

constexpr unsigned char kLeadCodes[] = {0, 2, 4, 8};

const wchar_t kHwOptions[] = L"System\\HW Options";
const wchar_t kPortValue[] = L"ECGSerialPort";

bool isHandshake(unsigned char b)
{
    return b == 0x00 || b == 0x80 || b == kHello || b == kEcho;
}

// The lead whose code the low four bits carry, 4 for none of them.
int32_t leadOfCode(unsigned char code)
{
    const auto* found = std::find(std::begin(kLeadCodes), std::end(kLeadCodes), code);
    return static_cast<int32_t>(found - std::begin(kLeadCodes));
}

} // namespace

CEcgLT::CEcgLT()
{
    // Detection measures time on every poll, also when nothing arrives.
    m_tokenizeAlways = true;
}

CEcgLT::~CEcgLT()
{
    // The polling thread calls Tokenize of this object: stop it while it exists.
    Close(false);
}

bool CEcgLT::Start()
{
    return StartStreaming();
}

std::wstring CEcgLT::GetPartNumber()
{
    // The module reports no part number over its protocol.
    return std::wstring();
}

bool CEcgLT::IsConnected()
{
    return IsOpen();
}

int CEcgLT::GetVersion()
{
    return ECG_VERSION_SERIAL;
}

bool CEcgLT::StartStreaming()
{
    m_streaming = true;
    return true;
}

bool CEcgLT::StopStreaming()
{
    m_streaming = false;
    return true;
}

bool CEcgLT::StartContactMeasurement()
{
    return false;
}

bool CEcgLT::StopContactMeasurement()
{
    return false;
}

bool CEcgLT::IsStreaming()
{
    return m_streaming;
}

bool CEcgLT::SetSampleRateCode(int)
{
    return false;
}

int CEcgLT::GetSampleRateCode()
{
    return 1;
}

int CEcgLT::GetSampleRate()
{
    return -1;
}

int CEcgLT::ReadData(unsigned char* buffer, int length)
{
    if (!buffer || length <= 0)
        return 0;
    return static_cast<int>(CSerialConnection::ReadData(buffer, static_cast<unsigned>(length)));
}

bool CEcgLT::ApplyGainLead(ecgGainLevel gain, ecgLead lead)
{
    if (lead < ECG_LEAD_0 || lead > ECG_LEAD_3)
        return false;
    const unsigned char bytes[2] = {kElectrodes, static_cast<unsigned char>(gain * 16 + kLeadCodes[lead])};
    return SendData(bytes, 2);
}

void CEcgLT::SetupDCB(DCB& dcb)
{
    dcb.BaudRate = kBaudRate;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    m_command = 0;
    m_byteA = 0;
    m_byteB = 0;
    m_bytesReceived = 0;
    m_foundEvent.reset();
    m_rejectEvent.reset();
    m_probing = true;
    m_counterFrequency = platform::PerformanceFrequency();
    m_openCounter = platform::PerformanceCounter();
}

bool CEcgLT::Connect(int port)
{
    const long usbPort = FTDIPort::GetCOMPortNum(FTDIPort::PORT_ECG);
    const std::set<long> scannerPorts = FTDIPort::GetDIZEPortNumbers();
    for (int i = 0; i <= kLastPort; ++i) {
        if (port >= 0 && port != i)
            continue;
        if (ProbeCancelled())
            return false;
        const int candidate = i == 0 ? sysutil::GetProfileIntW(kHwOptions, kPortValue, 1) : i;
        if (candidate == usbPort || scannerPorts.count(candidate) != 0)
            continue;
        if (TryPort(candidate))
            return true;
    }
    return false;
}

bool CEcgLT::TryPort(int port)
{
    if (!Open(port, kBaudRate))
        return false;
    if (WaitForDetection(kDetectTimeoutMs) == Detection::Found && IsOpen()) {
        ECG_LOG(LOG_INFO)(L"ECG located on port %d", port);
        sysutil::WriteProfileInt(kHwOptions, kPortValue, port);
        return true;
    }
    Close(true);
    return false;
}

CEcgLT::Detection CEcgLT::WaitForDetection(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (m_foundEvent.wait(1))
            return Detection::Found;
        if (m_rejectEvent.wait(0))
            return Detection::Rejected;
    }
    return m_foundEvent.wait(0) ? Detection::Found : Detection::Pending;
}

bool CEcgLT::Detect(const unsigned char* bytes, unsigned count)
{
    if (m_probing && !std::all_of(bytes, bytes + count, isHandshake))
        m_probing = false;
    m_bytesReceived += count;
    const float seconds =
        static_cast<float>(platform::PerformanceCounter() - m_openCounter) / static_cast<float>(m_counterFrequency);
    if (seconds >= kMinSeconds && !m_probing && static_cast<float>(m_bytesReceived) / seconds < kMinBytesPerSecond) {
        m_rejectEvent.set();
        return false;
    }
    if (m_bytesReceived >= kBytesToFind)
        m_foundEvent.set();
    return true;
}

void CEcgLT::Tokenize(CCircularBuffer& ring)
{
    const unsigned count = std::min(ring.GetNumValidBytes(), kMaxRead);
    unsigned char bytes[kMaxRead];
    if (count > 0 && !ring.Read(bytes, count)) {
        ECG_LOG(LOG_ERROR)(L"Tokenize - Could not read %d valid bytes from circular buffer", count);
        return;
    }
    if (count > 0 && !ring.Consume(count))
        ECG_LOG(LOG_ERROR)(L"Tokenize - Could not consume %d valid bytes from circular buffer", count);

    const bool detecting = !m_foundEvent.wait(0) && !m_rejectEvent.wait(0);
    if (detecting && !Detect(bytes, count))
        return;
    if (m_rejectEvent.wait(0))
        return;
    if (!m_streaming) {
        // Until the module is found its handshake must be answered, so the
        // commands go through the state machine; the samples are dropped.
        if (detecting)
            Decode(bytes, count, nullptr);
        return;
    }
    std::vector<unsigned char> samples;
    samples.reserve(count);
    Decode(bytes, count, &samples);
    if (!samples.empty())
        DeliverWaveform(samples.data(), static_cast<uint32_t>(samples.size()));
}

void CEcgLT::Decode(const unsigned char* bytes, unsigned count, std::vector<unsigned char>* samples)
{
    const auto emit = [samples](unsigned char value) {
        if (samples && samples->size() < kMaxRead)
            samples->push_back(value);
    };
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        if (m_command == kHello || m_command == kEcho) {
            if (b != m_command) {
                m_command = b;
                ProcessNewCommand();
            }
        } else if (m_command == kDataState) {
            if (b >= kFirstCommand && b != kDataState) {
                m_command = b;
                ProcessNewCommand();
            } else if (b < kFirstCommand) {
                emit(static_cast<unsigned char>(kDataState - b));
            }
        } else {
            if (m_command == kElectrodes) {
                emit(kElectrodeMarker);
                emit(kElectrodeMarker);
            }
            ProcessCommandData(b);
            m_command = kDataState;
        }
    }
}

void CEcgLT::ProcessNewCommand()
{
    if (m_command == kEcho) {
        Answer(kEcho);
    } else if (m_command == kHello) {
        Answer(kHelloAnswer);
        if (m_probing) {
            Answer(kModuleInfo);
            m_foundEvent.set();
        }
    }
}

void CEcgLT::Answer(unsigned char reply)
{
    if (!SendData(&reply, 1))
        ECG_LOG(LOG_ERROR)(L"Tokenize - Could not send command %02X in response to %02X", reply, m_command);
}

void CEcgLT::ProcessCommandData(unsigned char data)
{
    CriticalSectionLock lock(m_lock);
    switch (m_command) {
    case kHeartRateLow:
        m_byteA = data;
        break;
    case kHeartRateHigh:
        DeliverMessage(ECG_INFO_HEART_RATE, m_byteA + data);
        break;
    case kArrhythmiaLow:
        m_byteB = data;
        break;
    case kArrhythmiaHigh:
        DeliverMessage(ECG_INFO_ARRHYTHMIA, data * 256 + m_byteB);
        break;
    case kModuleInfo:
        DeliverMessage(ECG_INFO_MODULE_INFO, data);
        break;
    case kGainLead:
        DeliverMessage(ECG_INFO_GAIN_LEAD, ((data >> 4) & 0x03) * 65536 + leadOfCode(data & 0x0F));
        break;
    case kElectrodes:
        if (data & 0x40)
            DeliverMessage(ECG_INFO_CABLE_ERROR, 0);
        else if (data & 0x80)
            DeliverMessage(ECG_INFO_LEAD_ERROR, 0);
        break;
    default:
        break;
    }
}
