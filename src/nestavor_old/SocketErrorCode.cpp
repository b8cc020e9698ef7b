#include "nestavor_old/SocketErrorCode.h"

#include <cerrno>

int wsaErrorCode(int error)
{
    switch (error)
    {
    case ECONNRESET: return 10054;
    case ECONNREFUSED: return 10061;
    case ETIMEDOUT: return 10060;
    case EWOULDBLOCK: return 10035;
    default: return error;
    }
}
