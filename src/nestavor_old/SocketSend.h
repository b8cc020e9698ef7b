#pragma once

#include <cstddef>
#include <cstdint>

// Sends every byte on a non-blocking socket; when the socket takes part of
// them, waits until it is writable again, at most `timeoutMs` per wait.
// 0 when all went, else the errno of the failure (EWOULDBLOCK when a wait
// ran out); `sent` tells how many went.
int sendWhole(int fd, const std::uint8_t* bytes, std::size_t count, int timeoutMs, std::size_t& sent);
