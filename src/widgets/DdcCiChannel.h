#pragma once

#include <cstdint>
#include <vector>

// The three DDC/CI messages that the vendor drivers send to a monitor
// (host 0x51 to display 0x6E, replies read from 0x6F), with the fixed pauses
// the monitors need. A driver supplies the two transfers in its platform's
// form; there are no retries.
class DdcCiChannel {
public:
    static constexpr std::uint8_t kDisplayWrite = 0x6E;
    static constexpr std::uint8_t kDisplayRead = 0x6F;
    static constexpr std::uint8_t kHost = 0x51;
    static constexpr unsigned kReplySize = 10;

    virtual ~DdcCiChannel() = default;

    bool GetVcp(std::uint8_t code, unsigned char& minimum, unsigned char& maximum, unsigned char& current) const;
    bool SetVcp(std::uint8_t code, std::uint8_t value) const;
    bool SaveSettings() const;

    // The whole messages, address byte and checksum included.
    static std::vector<std::uint8_t> GetVcpRequest(std::uint8_t code);
    static std::vector<std::uint8_t> SetVcpCommand(std::uint8_t code, std::uint8_t value);
    static std::vector<std::uint8_t> SaveSettingsCommand();
    // XOR of the bytes, starting from `start`.
    static std::uint8_t Checksum(const std::uint8_t* bytes, std::size_t count, std::uint8_t start);
    // Checks a Get VCP reply to `code` and takes its values out.
    static bool ParseVcpReply(const std::uint8_t* reply, std::uint8_t code, unsigned char& minimum,
                              unsigned char& maximum, unsigned char& current);

protected:
    // One message to the display: the whole message of the functions above.
    virtual bool Send(const std::vector<std::uint8_t>& message) const = 0;
    // kReplySize bytes read from the display into a zeroed buffer.
    virtual bool Receive(std::uint8_t* reply) const = 0;
};
