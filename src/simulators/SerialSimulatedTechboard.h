#pragma once

#include "simulators/PtyPeer.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

// The console's techboard on the far end of a pseudo-terminal: it answers
// the board's framed requests (0x18, sequence, command, n, data, 0x68; the
// reply's code is 255 minus the request's) from its program section, its
// EEPROM and its flash, and reports the CRC-16 of its application flash.
// Faults on demand: silence, replies of a wrong length, the answer 255,
// replies split in two writes, garbage or a touch report before each reply,
// late replies, and a pulled cable (PtyPeer::unplug).
class SerialSimulatedTechboard : public PtyPeer {
public:
    enum class Fault { None, Silent, WrongLength, InvalidCommand };
    static constexpr std::size_t kFlashBytes = 0x20000;

    SerialSimulatedTechboard(uint8_t bootSection, uint8_t applicationWithoutFpga, uint8_t applicationWithFpga);
    ~SerialSimulatedTechboard() override;

    // A fault for the replies to one request code, or to all (-1).
    void setFault(Fault fault, int command = -1);
    // Replies to the request code come this late.
    void setReplyDelay(int command, std::chrono::milliseconds delay);
    void setSplitReplies(bool on);
    void setGarbageBeforeReplies(bool on);
    void setTouchBeforeReplies(bool on);
    // The data of the data reply (request 36) and the length of the FPGA
    // status reply (request 44).
    void setDataReply(const std::vector<uint8_t>& data);
    void setFpgaStatusLength(uint8_t bytes);

    uint8_t section() const;
    void setSection(uint8_t section);
    bool fpgaLoaded() const;
    void setFpgaLoaded(bool loaded);
    uint8_t eeprom(unsigned address) const;
    void setEeprom(unsigned address, uint8_t value);
    std::vector<uint8_t> flash(std::size_t first, std::size_t count) const;
    void setFlash(std::size_t address, const std::vector<uint8_t>& bytes);
    // The CRC the board reports; by default that of its flash from 0 to
    // the application code ending address.
    void setReportedCrc(int crc);

    // The request codes received, in order, and how many of one code.
    std::vector<uint8_t> requests() const;
    int count(uint8_t command) const;
    // The data of every request of that code, in order.
    std::vector<std::vector<uint8_t>> requestData(uint8_t command) const;
    // The LED bytes that LED change requests (33) set, and the special
    // patterns (112) received, in order.
    std::array<uint8_t, 256> leds() const;
    std::vector<uint8_t> ledPatterns() const;
    // Replies written so far.
    int repliesSent() const;

protected:
    void onBytes(const uint8_t* bytes, size_t count) override;
    void onTick() override;

private:
    struct Outgoing {
        std::chrono::steady_clock::time_point due;
        std::vector<uint8_t> bytes;
        bool split;
    };
    std::unique_lock<std::mutex> lock() const { return std::unique_lock<std::mutex>(m_stateMutex); }
    void answer(uint8_t sequence, uint8_t command, const std::vector<uint8_t>& data);
    bool reply(uint8_t command, std::vector<uint8_t>& data);
    void queueReply(uint8_t sequence, uint8_t command, std::vector<uint8_t> data);
    uint16_t applicationCrc() const;
    unsigned eeprom24(unsigned address) const;

    const uint8_t m_boot;
    const uint8_t m_applicationWithoutFpga;
    const uint8_t m_applicationWithFpga;
    mutable std::mutex m_stateMutex;
    std::vector<uint8_t> m_input;
    std::map<int, Fault> m_faults;
    std::map<int, std::chrono::milliseconds> m_delays;
    bool m_split = false;
    bool m_garbage = false;
    bool m_touch = false;
    uint8_t m_section;
    bool m_fpgaLoaded = false;
    std::map<unsigned, uint8_t> m_eeprom;
    std::vector<uint8_t> m_flash;
    unsigned m_page = 0;
    unsigned m_writeAddress = 0;
    int m_reportedCrc = -1;
    std::vector<uint8_t> m_dataReply;
    uint8_t m_fpgaStatusLength = 1;
    std::vector<uint8_t> m_requests;
    std::vector<std::vector<uint8_t>> m_requestData;
    std::array<uint8_t, 256> m_leds{};
    std::vector<uint8_t> m_ledPatterns;
    std::deque<Outgoing> m_outgoing;
    int m_repliesSent = 0;
    bool m_unknown = false;
};
