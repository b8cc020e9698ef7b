#pragma once

#include "simulators/PtyPeer.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

// The console's LCD and touch board on the far end of a pseudo-terminal. It
// answers the framed requests (reply code 255 minus the request's) from its
// program state, its EEPROM, its flash and its FPGA flag, records the LCD
// register writes, returns the poll data the test sets and sends touch
// reports on demand. Faults on demand: silence, replies of a wrong length,
// replies with other data, and a pulled cable (PtyPeer::unplug).
class SerialSimulatedTouchBoard : public PtyPeer {
public:
    enum class Fault { None, Silent, WrongLength };
    // The program states: bootloader, the further valid state, and the
    // application without and with the FPGA loaded.
    static constexpr uint8_t kBootloader = 171;
    static constexpr uint8_t kOtherState = 187;
    static constexpr uint8_t kApplication = 192;
    static constexpr uint8_t kApplicationWithFpga = 193;
    static constexpr std::size_t kFlashBytes = 0x20000;

    // A register write: command 67's data, or the staged register and value
    // that command 118 applied.
    struct RegisterWrite {
        bool staged;
        std::vector<uint8_t> data;
    };

    explicit SerialSimulatedTouchBoard(uint8_t state = kApplication);
    ~SerialSimulatedTouchBoard() override;

    // A fault for the replies to one request code, or to all (-1).
    void setFault(Fault fault, int command = -1);
    // The reply data to one request code in place of the board's own.
    void setReplyData(uint8_t command, const std::vector<uint8_t>& data);
    // The data of the poll reply (request 36).
    void setPollReply(const std::vector<uint8_t>& data);
    // Sends one touch report (code 155) with the three bytes.
    void sendTouch(uint8_t b0, uint8_t b1, uint8_t b2);

    uint8_t state() const;
    void setState(uint8_t state);
    bool fpgaLoaded() const;
    bool touchReporting() const;
    uint8_t eeprom(unsigned address) const;
    void setEeprom(unsigned address, uint8_t value);
    std::vector<uint8_t> flash(std::size_t first, std::size_t count) const;
    void setFlash(std::size_t address, const std::vector<uint8_t>& bytes);
    // Whether the board keeps its location records at 256 on (FPGA board).
    void setFpgaBoard(bool on);

    std::vector<RegisterWrite> registerWrites() const;
    // The request codes received, in order, and how many of one code.
    std::vector<uint8_t> requests() const;
    int count(uint8_t command) const;
    // The data of every request of that code, in order.
    std::vector<std::vector<uint8_t>> requestData(uint8_t command) const;

protected:
    void onBytes(const uint8_t* bytes, size_t count) override;

private:
    std::unique_lock<std::mutex> lock() const { return std::unique_lock<std::mutex>(m_stateMutex); }
    // The board's work for one request; false for a request without reply.
    bool reply(uint8_t command, const std::vector<uint8_t>& in, std::vector<uint8_t>& out);
    uint8_t eepromAt(unsigned address) const;
    unsigned eeprom24(unsigned high, unsigned middle, unsigned low) const;
    uint16_t applicationCrc() const;
    bool fpgaStored() const;

    mutable std::mutex m_stateMutex;
    std::vector<uint8_t> m_input;
    std::map<int, Fault> m_faults;
    std::map<int, std::vector<uint8_t>> m_replyData;
    std::vector<uint8_t> m_pollReply;
    uint8_t m_state;
    bool m_fpgaBoard = false;
    bool m_fpgaLoaded = false;
    bool m_touchReporting = false;
    std::map<unsigned, uint8_t> m_eeprom;
    std::vector<uint8_t> m_flash;
    unsigned m_page = 0;
    unsigned m_writeAddress = 0;
    std::vector<RegisterWrite> m_registerWrites;
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> m_requests;
};
