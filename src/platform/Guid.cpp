/*
 * Makes random identifiers by packing 16 bytes from libuuid into the GUID fields. The null test
 * doubles as the success check of CoCreateGuid.
 */
#include "platform/Guid.h"

#include <uuid/uuid.h>

bool GUID::isNull() const
{
    if (Data1 || Data2 || Data3)
        return false;
    for (const std::uint8_t byte : Data4) {
        if (byte)
            return false;
    }
    return true;
}

bool CoCreateGuid(GUID* guid)
{
    if (!guid)
        return false;
    uuid_t bytes;
    uuid_generate_random(bytes);
    // libuuid gives the bytes in network order, the fields' textual order.
    guid->Data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
                  bytes[3];
    // Shifting makes the result independent of the host's byte order: 0x12, 0x34 give 0x1234.
    guid->Data2 = std::uint16_t((bytes[4] << 8) | bytes[5]);
    guid->Data3 = std::uint16_t((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        guid->Data4[i] = bytes[8 + i];
    return !guid->isNull();
}
