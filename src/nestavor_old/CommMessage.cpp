#include "nestavor_old/CommMessage.h"

#include "nestavor_old/WireCodec.h"

#include <cstring>

using namespace nestavorwire;

void CommMessage::setName(std::string_view value)
{
    putText(reinterpret_cast<std::uint8_t*>(name), sizeof name, value);
}

void CommMessage::setText(std::string_view value)
{
    putText(reinterpret_cast<std::uint8_t*>(text), sizeof text, value);
}

std::int32_t CommMessage::textInt(std::size_t index) const
{
    return getInt32(reinterpret_cast<const std::uint8_t*>(text) + 4 * index);
}

void CommMessage::setTextInt(std::size_t index, std::int32_t value)
{
    putInt32(reinterpret_cast<std::uint8_t*>(text) + 4 * index, value);
}

CommMessage::Bytes CommMessage::encode() const
{
    Bytes out{};
    putInt32(&out[0], marker);
    putInt32(&out[4], id);
    std::memcpy(&out[8], name, sizeof name);
    putInt32(&out[88], param1);
    putInt32(&out[92], param2);
    putInt32(&out[96], param3);
    putInt32(&out[100], param4);
    std::memcpy(&out[kTextOffset], text, sizeof text);
    return out;
}

CommMessage CommMessage::decode(const std::uint8_t* bytes)
{
    CommMessage m;
    m.marker = getInt32(bytes);
    m.id = getInt32(bytes + 4);
    std::memcpy(m.name, bytes + 8, sizeof m.name);
    m.param1 = getInt32(bytes + 88);
    m.param2 = getInt32(bytes + 92);
    m.param3 = getInt32(bytes + 96);
    m.param4 = getInt32(bytes + 100);
    std::memcpy(m.text, bytes + kTextOffset, sizeof m.text);
    return m;
}
