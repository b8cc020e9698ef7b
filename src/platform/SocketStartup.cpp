#include "platform/SocketStartup.h"

#include <atomic>
#include <mutex>

namespace platform::sockets {
namespace {

std::mutex startupMutex;
int startups = 0;
std::atomic<std::uint16_t> granted{0x0202};
thread_local int lastError = 0;

} // namespace

int WSAStartup(std::uint16_t, WSADATA* data)
{
    std::lock_guard lock(startupMutex);
    ++startups;
    if (data) {
        data->wVersion = granted.load();
        data->wHighVersion = 0x0202;
    }
    return 0;
}

int WSACleanup()
{
    std::lock_guard lock(startupMutex);
    if (startups == 0) {
        lastError = WSANOTINITIALISED;
        return SOCKET_ERROR;
    }
    --startups;
    return 0;
}

int WSAGetLastError()
{
    return lastError;
}

int startupCount()
{
    std::lock_guard lock(startupMutex);
    return startups;
}

void setGrantedVersion(std::uint16_t version)
{
    granted = version;
}

} // namespace platform::sockets
