#include "nestavor_old/DataHeader.h"

#include "nestavor_old/WireCodec.h"

DataHeader DataHeader::decode(const std::uint8_t* bytes)
{
    using nestavorwire::getInt32;
    DataHeader h;
    h.marker = getInt32(bytes);
    h.type = getInt32(bytes + 4);
    h.size = getInt32(bytes + 8);
    h.cine = getInt32(bytes + 12);
    h.frame = getInt32(bytes + 16);
    return h;
}
