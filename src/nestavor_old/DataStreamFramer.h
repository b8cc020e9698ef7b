#pragma once

// Cuts the byte stream of the data connection into messages: a DataHeader,
// then `size` bytes of frame unless frames travel through shared memory.
// A header that cannot be framed stops the stream for good.

#include "nestavor_old/DataHeader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class DataStreamFramer
{
public:
    // The largest message the receive buffer holds.
    static constexpr std::size_t kBufferSize = 5033164;

    using Deliver = std::function<void(const DataHeader&, const std::uint8_t* frame)>;

    // Appends the bytes and delivers every message completed; false once the
    // stream has failed.
    bool feed(const std::uint8_t* bytes, std::size_t count, const Deliver& deliver);

    void setSharedMemory(bool on) { m_sharedMemory = on; }
    bool failed() const { return m_failed; }
    void reset();

private:
    std::vector<std::uint8_t> m_buffer;
    bool m_sharedMemory = false;
    bool m_failed = false;
};
