#pragma once

// The 20-byte header that opens every message of the data connection.

#include <cstdint>

struct DataHeader
{
    static constexpr std::size_t kSize = 20;

    std::int32_t marker = 1;
    std::int32_t type = 0;
    std::int32_t size = 0;
    std::int32_t cine = 0;
    std::int32_t frame = 0;

    // The host sets only the lowest byte of the cine flag.
    bool fromCine() const { return (cine & 0xff) != 0; }
    bool valid() const { return marker == 1 && size > 0; }

    static DataHeader decode(const std::uint8_t* bytes);
};

static_assert(sizeof(DataHeader) == DataHeader::kSize);
