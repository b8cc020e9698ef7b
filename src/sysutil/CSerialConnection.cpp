#include "sysutil/CSerialConnection.h"

#include "foundation/CriticalSectionLock.h"
#include "sysutil/CCircularBuffer.h"
#include "sysutil/SerialPortNames.h"
#include "sysutil/kvzLogger.h"

#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <system_error>

namespace {

constexpr int kPollMilliseconds = 10;
constexpr unsigned kReadChunk = 1024;
constexpr unsigned kRingBytes = 2048;
constexpr int kWriteTimeoutMilliseconds = 5000;
constexpr auto kSettleTime = std::chrono::milliseconds(100);

#define SERIAL_LOG(function, level) kvzLogger::kvzLogHelper(__FILE__, function, __LINE__, kvzLogger::level, 0)

// Reads the settings text of the form "baud,parity,data bits,stop bits".
bool buildDcb(const wchar_t* text, DCB& dcb)
{
    wchar_t parity = L'n';
    unsigned baud = 0;
    unsigned dataBits = 0;
    unsigned stopBits = 0;
    if (std::swscanf(text, L"%u,%lc,%u,%u", &baud, &parity, &dataBits, &stopBits) != 4)
        return false;
    dcb.BaudRate = baud;
    dcb.ByteSize = static_cast<uint8_t>(dataBits);
    dcb.Parity = parity == L'o' ? ODDPARITY : parity == L'e' ? EVENPARITY : NOPARITY;
    dcb.StopBits = stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    return true;
}

} // namespace

CSerialConnection::CSerialConnection() = default;

CSerialConnection::~CSerialConnection()
{
    Close(false);
}

void CSerialConnection::Tokenize(CCircularBuffer&) {}

void CSerialConnection::SetupDCB(DCB& dcb)
{
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
}

bool CSerialConnection::Open(int port, int baudRate)
{
    Close(false);
    const std::string path = SerialPortNames::DevicePath(port);
    if (path.empty())
        return false;
    // No sharing: nobody else opens the line while this connection has it.
    if (!m_line.open(path))
        return false;
    std::this_thread::sleep_for(kSettleTime);

    DCB dcb;
    if (!buildDcb(L"9600,n,8,1", dcb)) {
        m_line.close();
        return false;
    }
    SetupDCB(dcb);
    dcb.BaudRate = static_cast<uint32_t>(baudRate);
    if (!m_line.configure(dcb)) {
        m_line.close();
        return false;
    }

    m_open = true;
    m_port = port;
    try {
        m_thread = std::thread([this] { InvokePortPolling(this); });
    } catch (const std::system_error&) {
        // The port stays open without a reader, as a failed start leaves it.
    }
    return true;
}

bool CSerialConnection::Close(bool log)
{
    if (!m_open)
        return false;
    m_open = false;
    m_stopEvent.set();
    const int port = m_port;
    if (log)
        SERIAL_LOG("CSerialConnection::Close", LOG_INFO)(L"Close (port %d) - Waiting for thread...", port);
    if (m_thread.joinable())
        m_thread.join();
    m_stopEvent.reset();
    if (log)
        SERIAL_LOG("CSerialConnection::Close", LOG_INFO)(L"Close (port %d) - Purging communications...", port);
    {
        // A send running on another thread finishes on the open handle.
        CriticalSectionLock lock(m_sendLock);
        m_line.cancel();
        if (log)
            SERIAL_LOG("CSerialConnection::Close", LOG_INFO)(L"Close (port %d) - Closing handle...", port);
        m_line.close();
    }
    m_port = -1;
    return true;
}

unsigned CSerialConnection::InvokePortPolling(void* connection)
{
    static_cast<CSerialConnection*>(connection)->PortPolling();
    return 0;
}

void CSerialConnection::PortPolling()
{
    CCircularBuffer ring(kRingBytes);
    unsigned char chunk[kReadChunk];
    while (m_open) {
        if (m_stopEvent.wait(kPollMilliseconds))
            break;
        const unsigned received = ReadData(chunk, sizeof chunk);
        if (received == 0 && !m_tokenizeAlways)
            continue;
        ring.Write(chunk, received);
        if (ring.GetNumValidBytes() > 0 || m_tokenizeAlways)
            Tokenize(ring);
    }
}

unsigned CSerialConnection::ReadDataWaiting() const
{
    if (!m_open)
        return 0;
    return m_line.bytesWaiting();
}

unsigned CSerialConnection::ReadData(unsigned char* buffer, unsigned int capacity)
{
    const unsigned queued = ReadDataWaiting();
    if (queued == 0 || capacity == 0)
        return 0;
    const long got = m_line.read(buffer, queued < capacity ? queued : capacity);
    if (got < 0) {
        SERIAL_LOG("CSerialConnection::ReadData", LOG_ERROR)(L"ReadData/ReadFile failed with error %d",
                                                             m_line.errorCode());
        return 0;
    }
    return static_cast<unsigned>(got);
}

bool CSerialConnection::SendData(const unsigned char* data, unsigned int count)
{
    if (!m_open) {
        SERIAL_LOG("CSerialConnection::SendData", LOG_ERROR)(L"SendData called when port is closed");
        return false;
    }
    CriticalSectionLock lock(m_sendLock);
    const long sent = m_line.write(data, count, kWriteTimeoutMilliseconds);
    const int error = sent < 0 ? m_line.errorCode() : 0;
    unsigned written = sent < 0 ? 0 : static_cast<unsigned>(sent);
    if (error != 0) {
        SERIAL_LOG("CSerialConnection::SendData", LOG_ERROR)(L"SendData/WriteFile failed with error %d", error);
        written = 0;
    }
    if (written != count) {
        SERIAL_LOG("CSerialConnection::SendData", LOG_ERROR)(
            L"SendData sent %d bytes instead of the requested %d bytes", written, count);
        return false;
    }
    return true;
}
