#include "sysutil/CSerialConnection.h"

#include "foundation/CriticalSectionLock.h"
#include "sysutil/CCircularBuffer.h"
#include "sysutil/SerialPortNames.h"
#include "sysutil/kvzLogger.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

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

bool speedOf(uint32_t baud, speed_t& speed)
{
    static const struct {
        uint32_t baud;
        speed_t speed;
    } table[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
                 {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
                 {230400, B230400}, {460800, B460800}, {921600, B921600}};
    for (const auto& row : table) {
        if (row.baud == baud) {
            speed = row.speed;
            return true;
        }
    }
    return false;
}

tcflag_t characterSize(uint8_t bits)
{
    switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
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

bool CSerialConnection::applySettings(const DCB& dcb)
{
    termios settings{};
    speed_t speed = 0;
    if (!speedOf(dcb.BaudRate, speed) || tcgetattr(m_handle, &settings) != 0)
        return false;
    cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    settings.c_cflag |= CLOCAL | CREAD | characterSize(dcb.ByteSize);
    if (dcb.Parity != NOPARITY)
        settings.c_cflag |= PARENB | (dcb.Parity == ODDPARITY ? PARODD : 0);
    if (dcb.StopBits == TWOSTOPBITS)
        settings.c_cflag |= CSTOPB;
    // Reads return at once with what is queued.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    return cfsetispeed(&settings, speed) == 0 && cfsetospeed(&settings, speed) == 0 &&
           tcsetattr(m_handle, TCSANOW, &settings) == 0;
}

void CSerialConnection::closeHandle()
{
    if (m_handle >= 0) {
        ioctl(m_handle, TIOCNXCL);
        ::close(m_handle);
    }
    m_handle = -1;
}

bool CSerialConnection::Open(int port, int baudRate)
{
    Close(false);
    const std::string path = SerialPortNames::DevicePath(port);
    if (path.empty())
        return false;
    m_handle = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_handle < 0)
        return false;
    // No sharing: nobody else opens the line while this connection has it.
    ioctl(m_handle, TIOCEXCL);
    tcflush(m_handle, TCIOFLUSH);
    std::this_thread::sleep_for(kSettleTime);

    DCB dcb;
    if (!buildDcb(L"9600,n,8,1", dcb)) {
        closeHandle();
        return false;
    }
    SetupDCB(dcb);
    dcb.BaudRate = static_cast<uint32_t>(baudRate);
    if (!applySettings(dcb)) {
        closeHandle();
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
    tcflush(m_handle, TCIOFLUSH);
    if (log)
        SERIAL_LOG("CSerialConnection::Close", LOG_INFO)(L"Close (port %d) - Closing handle...", port);
    closeHandle();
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
    if (!m_open || m_handle < 0)
        return 0;
    int queued = 0;
    if (ioctl(m_handle, FIONREAD, &queued) != 0 || queued < 0)
        return 0;
    return static_cast<unsigned>(queued);
}

unsigned CSerialConnection::ReadData(unsigned char* buffer, unsigned int capacity)
{
    const unsigned queued = ReadDataWaiting();
    if (queued == 0 || capacity == 0)
        return 0;
    const ssize_t got = ::read(m_handle, buffer, queued < capacity ? queued : capacity);
    if (got < 0) {
        SERIAL_LOG("CSerialConnection::ReadData", LOG_ERROR)(L"ReadData/ReadFile failed with error %d", errno);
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMilliseconds);
    unsigned written = 0;
    int error = 0;
    while (written < count && error == 0) {
        const ssize_t n = ::write(m_handle, data + written, count - written);
        if (n > 0) {
            written += static_cast<unsigned>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            error = errno;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break; // the write time-out: report what went out
        pollfd wait{m_handle, POLLOUT, 0};
        poll(&wait, 1, static_cast<int>(left.count()));
    }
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
