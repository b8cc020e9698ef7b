#include "widgets/CSmartWSA.h"

#include "platform/SocketStartup.h"

namespace {
constexpr std::uint16_t kSocketsVersion = 0x0202;
}

CSmartWSA::CSmartWSA()
{
    Startup();
}

CSmartWSA::~CSmartWSA()
{
    Cleanup();
}

bool CSmartWSA::Startup()
{
    using namespace platform::sockets;
    if (initialized)
        return true;
    WSADATA data;
    if (WSAStartup(kSocketsVersion, &data) != 0)
        return false;
    if (data.wVersion == kSocketsVersion) {
        initialized = true;
        return true;
    }
    WSACleanup();
    return false;
}

bool CSmartWSA::Cleanup()
{
    using namespace platform::sockets;
    if (!initialized)
        return true;
    if (WSACleanup() == SOCKET_ERROR) {
        // The code is fetched so that it does not linger as the thread's
        // last error; the caller learns of the failure from the result.
        (void)WSAGetLastError();
        return false;
    }
    initialized = false;
    return true;
}
