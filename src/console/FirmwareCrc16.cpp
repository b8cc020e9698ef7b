/*
 * Each call starts a fresh CRC, so a zero length returns 0 with data unread.
 */
#include "console/FirmwareCrc16.h"

#include <boost/crc.hpp>

uint16_t FirmwareCrc16(const uint8_t* data, std::size_t length)
{
    boost::crc_optimal<16, 0x8005, 0, 0, false, false> crc;
    if (length > 0)
        crc.process_bytes(data, length);
    return crc.checksum();
}
