#include "platform/SerialLine.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

bool serialLineSpeed(uint32_t baud, speed_t& speed)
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

tcflag_t serialLineCharacterSize(uint8_t bits)
{
    switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

} // namespace

SerialLine::~SerialLine()
{
    close();
}

bool SerialLine::open(const std::string& path)
{
    close();
    if (path.empty()) {
        m_error = ENOENT;
        return false;
    }
    m_handle = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_handle < 0) {
        m_error = errno;
        return false;
    }
    ioctl(m_handle, TIOCEXCL);
    tcflush(m_handle, TCIOFLUSH);
    return true;
}

bool SerialLine::configure(const DCB& dcb)
{
    termios settings{};
    speed_t speed = 0;
    if (m_handle < 0 || !serialLineSpeed(dcb.BaudRate, speed)) {
        m_error = EINVAL;
        return false;
    }
    if (tcgetattr(m_handle, &settings) != 0) {
        m_error = errno;
        return false;
    }
    cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    settings.c_cflag |= CLOCAL | CREAD | serialLineCharacterSize(dcb.ByteSize);
    if (dcb.Parity != NOPARITY)
        settings.c_cflag |= PARENB | (dcb.Parity == ODDPARITY ? PARODD : 0);
    if (dcb.StopBits == TWOSTOPBITS)
        settings.c_cflag |= CSTOPB;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (dcb.fOutX)
        settings.c_iflag |= IXON;
    if (dcb.fInX)
        settings.c_iflag |= IXOFF;
    settings.c_cc[VSTART] = dcb.XonChar;
    settings.c_cc[VSTOP] = dcb.XoffChar;
    // Reads return at once with what is queued.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (cfsetispeed(&settings, speed) != 0 || cfsetospeed(&settings, speed) != 0 ||
        tcsetattr(m_handle, TCSANOW, &settings) != 0) {
        m_error = errno;
        return false;
    }
    return true;
}

void SerialLine::close()
{
    if (m_handle < 0)
        return;
    ioctl(m_handle, TIOCNXCL);
    ::close(m_handle);
    m_handle = -1;
}

unsigned SerialLine::bytesWaiting() const
{
    int queued = 0;
    if (m_handle < 0 || ioctl(m_handle, FIONREAD, &queued) != 0 || queued < 0)
        return 0;
    return static_cast<unsigned>(queued);
}

bool SerialLine::waitReadable(int timeoutMs) const
{
    if (m_handle < 0)
        return false;
    pollfd wait{m_handle, POLLIN, 0};
    return poll(&wait, 1, timeoutMs) > 0 && (wait.revents & POLLIN) != 0;
}

long SerialLine::read(unsigned char* buffer, unsigned capacity)
{
    if (m_handle < 0) {
        m_error = EBADF;
        return -1;
    }
    if (capacity == 0)
        return 0;
    const ssize_t got = ::read(m_handle, buffer, capacity);
    if (got >= 0)
        return static_cast<long>(got);
    if (errno == EAGAIN || errno == EINTR)
        return 0;
    m_error = errno;
    return -1;
}

long SerialLine::write(const unsigned char* data, unsigned count, int timeoutMs)
{
    if (m_handle < 0) {
        m_error = EBADF;
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned written = 0;
    while (written < count) {
        const ssize_t n = ::write(m_handle, data + written, count - written);
        if (n > 0) {
            written += static_cast<unsigned>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            m_error = errno;
            return written == 0 ? -1 : static_cast<long>(written);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break; // the time-out: report what went out
        pollfd wait{m_handle, POLLOUT, 0};
        poll(&wait, 1, static_cast<int>(left.count()));
    }
    return static_cast<long>(written);
}

bool SerialLine::flush()
{
    if (m_handle < 0)
        return false;
    if (tcdrain(m_handle) != 0) {
        m_error = errno;
        return false;
    }
    return true;
}

void SerialLine::cancel()
{
    if (m_handle >= 0)
        tcflush(m_handle, TCIOFLUSH);
}

} // namespace platform
