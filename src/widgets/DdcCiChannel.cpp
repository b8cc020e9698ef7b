#include "widgets/DdcCiChannel.h"

#include "platform/I2cBus.h"

namespace {
constexpr std::uint8_t kDdcGetVcpOpcode = 0x01;
constexpr std::uint8_t kDdcGetVcpReplyOpcode = 0x02;
constexpr std::uint8_t kDdcSetVcpOpcode = 0x03;
constexpr std::uint8_t kDdcSaveOpcode = 0x0C;
constexpr std::uint8_t kDdcColourPreset = 0x14;
constexpr unsigned kDdcReplyWaitMs = 40;
constexpr unsigned kDdcAfterReplyMs = 30;
constexpr unsigned kDdcAfterSetMs = 50;
constexpr unsigned kDdcAfterSaveMs = 200;

std::vector<std::uint8_t> ddcMessage(std::initializer_list<std::uint8_t> payload)
{
    // Appended byte by byte: GCC 12 takes a range inserted behind the
    // three header bytes for a write past them (-Warray-bounds).
    std::vector<std::uint8_t> message;
    message.reserve(payload.size() + 4);
    message.push_back(DdcCiChannel::kDisplayWrite);
    message.push_back(DdcCiChannel::kHost);
    message.push_back(static_cast<std::uint8_t>(0x80 | payload.size()));
    for (const std::uint8_t byte : payload)
        message.push_back(byte);
    message.push_back(DdcCiChannel::Checksum(message.data(), message.size(), 0));
    return message;
}
} // namespace

std::uint8_t DdcCiChannel::Checksum(const std::uint8_t* bytes, std::size_t count, std::uint8_t start)
{
    std::uint8_t sum = start;
    for (std::size_t i = 0; i < count; ++i)
        sum ^= bytes[i];
    return sum;
}

std::vector<std::uint8_t> DdcCiChannel::GetVcpRequest(std::uint8_t code)
{
    return ddcMessage({kDdcGetVcpOpcode, code});
}

std::vector<std::uint8_t> DdcCiChannel::SetVcpCommand(std::uint8_t code, std::uint8_t value)
{
    return ddcMessage({kDdcSetVcpOpcode, code, 0x00, value});
}

std::vector<std::uint8_t> DdcCiChannel::SaveSettingsCommand()
{
    return ddcMessage({kDdcSaveOpcode});
}

bool DdcCiChannel::ParseVcpReply(const std::uint8_t* reply, std::uint8_t code, unsigned char& minimum,
                                 unsigned char& maximum, unsigned char& current)
{
    const std::uint8_t expected[] = {kDisplayWrite, 0x88, kDdcGetVcpReplyOpcode, 0x00, code, 0x00, 0x00};
    for (std::size_t i = 0; i < sizeof(expected); ++i)
        if (reply[i] != expected[i])
            return false;
    if (reply[8] != 0x00)
        return false;
    maximum = reply[7];
    current = reply[9];
    minimum = (code == kDdcColourPreset && maximum >= 2) ? 2 : 0;
    return true;
}

bool DdcCiChannel::GetVcp(std::uint8_t code, unsigned char& minimum, unsigned char& maximum,
                          unsigned char& current) const
{
    if (!Send(GetVcpRequest(code)))
        return false;
    platform::i2c::sleep(kDdcReplyWaitMs);
    std::uint8_t reply[kReplySize] = {};
    if (!Receive(reply))
        return false;
    platform::i2c::sleep(kDdcAfterReplyMs);
    return ParseVcpReply(reply, code, minimum, maximum, current);
}

bool DdcCiChannel::SetVcp(std::uint8_t code, std::uint8_t value) const
{
    if (!Send(SetVcpCommand(code, value)))
        return false;
    platform::i2c::sleep(kDdcAfterSetMs);
    return true;
}

bool DdcCiChannel::SaveSettings() const
{
    if (!Send(SaveSettingsCommand()))
        return false;
    platform::i2c::sleep(kDdcAfterSaveMs);
    return true;
}
