#pragma once

#include "simulators/PtyPeer.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The Amulet LCD module on the far end of a pseudo-terminal. It keeps the
// byte and string variables and the page that the host's commands set,
// answers each packet (ended by 0x13) with the ready byte 0x11 and the
// version query (0xD0 "EE") with 0xE0 "EE" and two digits, and sends touch
// codes (0xD8 and two hex digits) when told. It can go silent, leave the
// version unanswered, split or join what it sends, and be unplugged.
class SerialSimulatedAmulet : public PtyPeer {
public:
    // version < 0: the version query goes unanswered.
    explicit SerialSimulatedAmulet(int version = 23);
    ~SerialSimulatedAmulet() override;

    void setSilent(bool silent);
    void setVersion(int version);

    // The touch code as the module sends it; split sends its first byte
    // alone and the rest a moment later.
    void sendTouch(uint8_t code, bool split = false);
    // Bytes of the host's choosing, as they stand.
    void sendRaw(const std::vector<uint8_t>& bytes) { write(bytes); }

    int byteVariable(uint8_t number) const;
    std::string stringVariable(uint8_t number) const;
    int page() const;
    // The packets received, each up to and with its 0x13.
    std::vector<std::vector<uint8_t>> packets() const;
    int acknowledgements() const;
    int versionQueries() const;

protected:
    void onBytes(const uint8_t* bytes, size_t count) override;

private:
    void handlePacket(const std::vector<uint8_t>& packet);
    // The command at packet[at]; its length, 0 when it is cut short.
    std::size_t handleCommand(const std::vector<uint8_t>& packet, std::size_t at);

    mutable std::mutex m_stateMutex;
    bool m_silent = false;
    int m_version;
    std::vector<uint8_t> m_input;
    std::map<uint8_t, int> m_bytes;
    std::map<uint8_t, std::string> m_strings;
    int m_page = -1;
    std::vector<std::vector<uint8_t>> m_packets;
    int m_acks = 0;
    int m_versionQueries = 0;
};
