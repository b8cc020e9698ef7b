#include "nestavor_old/SocketSend.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

int sendWhole(int fd, const std::uint8_t* bytes, std::size_t count, int timeoutMs, std::size_t& sent)
{
    sent = 0;
    if (fd < 0)
        return EBADF;
    while (count > 0)
    {
        const ssize_t n = ::send(fd, bytes, count, MSG_NOSIGNAL);
        if (n > 0)
        {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return errno;
        pollfd writable{fd, POLLOUT, 0};
        const int ready = ::poll(&writable, 1, timeoutMs);
        if (ready == 0)
            return EWOULDBLOCK;
        if (ready < 0 && errno != EINTR)
            return errno;
    }
    return 0;
}
