#pragma once

#include <cstdint>

// The sockets library's start-up and clean-up. Linux sockets need neither;
// the process keeps the count of start-ups that the library would keep, and
// grants version 2.2 unless a test asks for another.
namespace platform::sockets {

inline constexpr int SOCKET_ERROR = -1;
// No start-up is held.
inline constexpr int WSANOTINITIALISED = 10093;

struct WSADATA {
    std::uint16_t wVersion = 0;
    std::uint16_t wHighVersion = 0;
};

// Counts one start-up and tells the granted version; 0 (a start-up is then
// held, whatever the version).
int WSAStartup(std::uint16_t requested, WSADATA* data);
// Drops one start-up; SOCKET_ERROR, with WSANOTINITIALISED as the last error,
// when none is held.
int WSACleanup();
int WSAGetLastError();

// The start-ups held now.
int startupCount();
// The version the next start-ups grant (0x0202 until set).
void setGrantedVersion(std::uint16_t version);

} // namespace platform::sockets
