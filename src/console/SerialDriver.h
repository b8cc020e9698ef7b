#pragma once

#include "console/ConsoleConnection.h"

#include <atomic>
#include <mutex>
#include <cstdint>
#include <string>

class FirmwareHexRecords;

// The device layer of the techboard, the serial board of the main console
// with its keys, encoders, sliders and LEDs: finds and opens its port, sends
// single requests and waits for their replies, reads and writes its EEPROM,
// checks and uploads its firmware and FPGA, and walks it between its program
// sections until the application runs with the FPGA loaded. The console
// driver derives from it and supplies the four board-specific operations.
//
// No lock of its own: a request and the wait for its reply must not meet
// another request of the same driver.
class CSerialDriver {
public:
    // EEPROM addresses (each field is read and written a byte at a time).
    enum EepromField : unsigned {
        kFirmwareVersion = 0,
        kApplicationEnd = 1, // 24 bits
        kFpgaVersion = 4,
        kFpgaStart = 5,  // 24 bits
        kFpgaEnd = 8,    // 24 bits
        kFpgaLength = 11, // 24 bits
        kProductId = 14,
        kSerialId = 15, // 16 bits
        kHardwareId = 17,
        kModeSelection = 18,
    };
    static constexpr unsigned kHistoryLength = 10;
    // The value written to the mode selection before every FPGA load from flash.
    static constexpr unsigned char kLoadFpgaMode = 117;
    // The code that tells the host's main window to restart the console.
    static constexpr WPARAM kRestartConsole = 512;
    static constexpr int kMaxAckFailures = 300;

    // Failed acknowledgements of every driver of the process.
    static std::atomic<int> ackFailureCount;

    CSerialDriver();
    virtual ~CSerialDriver();
    CSerialDriver(const CSerialDriver&) = delete;
    CSerialDriver& operator=(const CSerialDriver&) = delete;

    // 1 when the board reports its FPGA loaded.
    virtual int ReadFPGAStatus() = 0;
    // 1 when one data reply was copied into buffer.
    virtual int RequestTBData(unsigned char* buffer) = 0;
    // The FPGA bitstream (new[]), its length; 0 when there is none.
    virtual unsigned LoadFPGAFromDisk(unsigned char** bytes) = 0;
    // The firmware HEX text (new[], zero-terminated), its length; 0 when there is none.
    virtual unsigned LoadFirmwareFromDisk(char** text) = 0;

    int OpenPort(int port, int force);
    void Close();
    bool IsOpen() const { return m_link.IsOpen(); }
    int GetPort() const { return m_link.GetPort(); }
    int Initialize(int forceReload);

    int VerifyFirmware();
    int UploadFirmware();
    int UploadFPGA();

    // Requests: 1 for success, 0 for failure unless said otherwise.
    // The section code; 255 when no fitting reply came.
    int ReadSection();
    int ReturnToBootSection();
    int JumpToApplication();
    int LoadFPGAFromFlash();
    int ResetTechboardInput();
    int BeginProgramming();
    int EndProgramming();
    int SetAddressPage(unsigned page);
    // The address's bits 16-23 select the page first.
    int SetWriteAddress(unsigned address);
    int WriteBlock(const unsigned char* block, unsigned length);
    // The byte; 254 when no fitting reply came.
    int ReadEEPROM(unsigned address);
    int WriteEEPROM(unsigned address, unsigned char value);
    // The board's CRC; -1 when it could not be read.
    int ReadConsoleCRC();
    int ReadErrorLog(unsigned char* log8);
    // pairs of (new value, LED image index); sent 124 pairs a request.
    int SendLEDChanges(const unsigned char* pairs, unsigned pairCount);
    int SendSpecialLEDPattern(unsigned char pattern);
    int ResetEncoders(unsigned char encoders);
    // The byte at the flash address; -1 when it could not be read.
    int ReadFlashByte(unsigned address);
    // Writes the application flash into a file in the log folder.
    int DumpFirmware();

    // EEPROM fields of one, two or three bytes in the board's byte order; a
    // read gives -1 when a byte could not be read, a write stops at the
    // first byte that fails.
    long ReadEEPROMField(unsigned address, unsigned width);
    int WriteEEPROMField(unsigned address, unsigned width, unsigned long value);

    int SendCommand(uint8_t command, const uint8_t* data, uint8_t length);
    int WaitForAcknowledgement(uint8_t replyCode, uint8_t* data, uint8_t expectedLength, int timeoutMs);

    // The texts of the last ten requests, index 0 the newest.
    const std::wstring& History(unsigned index) const { return m_history[index]; }
    int ConsoleCrc() const { return m_consoleCrc; }

    void SetSectionIds(uint8_t boot, uint8_t applicationWithoutFpga, uint8_t applicationWithFpga);
    void SetExpectedVersions(uint8_t firmware, uint8_t fpga);

protected:
    // Drops stale replies of the code, sends, and waits for the reply.
    int Request(uint8_t command, const uint8_t* data, uint8_t length, uint8_t replyCode, uint8_t replyLength,
                int timeoutMs, uint8_t* reply);
    bool InBootSection() { return ReadSection() == m_bootSection; }

    CConsoleConnection m_link;
    std::wstring m_history[kHistoryLength];
    uint8_t m_bootSection = 0;
    uint8_t m_applicationWithoutFpga = 0;
    uint8_t m_applicationWithFpga = 0;
    uint8_t m_expectedFpgaVersion = 255;
    uint8_t m_expectedFirmwareVersion = 255;
    // Requests go out from the polling thread and from the GUI thread.
    std::atomic<uint8_t> m_sequence{0};
    // One request and its reply at a time on the link, whichever thread asks.
    std::recursive_mutex m_requestLock;
    int m_consoleCrc = 0;

private:
    void RecordRequest(uint8_t command, const uint8_t* data, uint8_t length, bool sent);
    void CountAckFailure();
    // Sends a request without reply, then polls the section until accepted or too late.
    template <typename Accept>
    int WaitForSection(uint8_t command, unsigned long limitMs, Accept accept);
    // VerifyFirmware; aborted tells of a firmware file that cannot be read,
    // which ends the bring-up.
    int CheckFirmware(bool& aborted);
    int UploadFirmwareRecords(const FirmwareHexRecords& records);
    int UploadFpgaBlocks(const unsigned char* bytes, unsigned length);
    int InitializeSteps(int forceReload);
    int LoadFpgaSteps(bool forced);
};
