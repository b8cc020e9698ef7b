#pragma once

#include "console/TouchSerialRequest.h"
#include "foundation/CriticalSection.h"
#include "platform/Message.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CConsoleConnection;
class FirmwareHexRecords;

// The command set of the console's LCD and touch board over its framed link:
// program state and section jumps, EEPROM, the LCD's power, colour and
// backlight registers, touch calibration, the board's LEDs and encoders, and
// the polling thread that turns the board's encoder and key data into window
// messages. One request is outstanding at a time: every request, and every
// register sequence, runs under the recursive board lock.
class CTouchSerial {
public:
    // The outcome of one request.
    class CCmdResult {
    public:
        // Not run, success, not sent, wrong reply length, no reply in time,
        // a reply with an unexpected value.
        enum Status { kNotRun = -1, kSuccess = 0, kNotSent = 1, kWrongSize = 2, kTimedOut = 3, kUnexpected = 4 };

        CCmdResult() = default;
        explicit CCmdResult(int status) : m_status(status) {}
        CCmdResult(const CCmdResult&) = default;
        CCmdResult& operator=(const CCmdResult&) = default;
        virtual ~CCmdResult() = default;

        int GetStatus() const { return m_status; }
        unsigned char GetLength() const { return m_length; }
        const unsigned char* GetData() const { return m_data; }
        bool Succeeded() const { return m_status == kSuccess; }
        bool Failed() const { return m_status != kSuccess; }

        void SetStatus(int status) { m_status = status; }
        void SetData(const unsigned char* data, unsigned char length);

    private:
        int m_status = kNotRun;
        unsigned char m_length = 0;
        unsigned char m_data[255] = {};
    };

    // Bytes as the log lines show them.
    struct MessageDump {
        const wchar_t* label;
        unsigned length;
        const unsigned char* bytes;
        std::wstring Text() const;
    };

    // The board's answers to the program state request.
    enum ProgramState : int {
        kBootloaderSection = 171,
        kFurtherValidState = 187,
        kAppSectionNoFpga = 192,
        kAppSectionWithFpga = 193,
        kNoAnswer = 255,
    };

    // The LCD type of the board with an FPGA.
    static constexpr int kFpgaLcdType = 203;
    // The messages the polling thread posts to its window.
    static constexpr UINT kEncoderMessage = WM_APP + 1001;
    static constexpr UINT kKeyMessage = WM_APP + 1002;
    // The EEPROM cells that stage one LCD register write on a Quarro console.
    static constexpr unsigned kStagedRegister = 432;
    static constexpr unsigned kStagedValue = 433;

    CTouchSerial();
    virtual ~CTouchSerial();
    CTouchSerial(const CTouchSerial&) = delete;
    CTouchSerial& operator=(const CTouchSerial&) = delete;

    bool Open(int port, int baudRate);
    bool Close();
    bool IsOpen() const;
    int GetPort() const;

    CCmdResult Transmit(TXSERIAL request);
    void GetTSCoordinates(unsigned char* out) const;

    int EnableTouchPolling(HWND window);
    int DisableTouchPolling();

    bool LEDCommand(const unsigned short* words, unsigned int count);
    unsigned int ReadEEPROM(unsigned int address);
    bool WriteEEPROM(unsigned long address, unsigned char value);
    bool SetBacklight(unsigned char level);
    bool InitLcd();
    bool BacklightInit();
    bool Calibrate0();
    bool Calibrate1();
    bool Calibrate2();
    bool SetCaliMatrix();
    bool ResetTouch();
    bool UseDefaultTimers();
    bool SpecialLedCmd(const unsigned char* data, unsigned int count);
    int EncoderCmd(const unsigned char* data, unsigned int count);
    bool TurnBacklightOn(bool on);

    bool SetRedContrast(unsigned char value);
    bool SetGreenContrast(unsigned char value);
    bool SetBlueContrast(unsigned char value);
    bool SetRedBrightness(unsigned char value);
    bool SetGreenBrightness(unsigned char value);
    bool SetBlueBrightness(unsigned char value);
    bool SetContrast(unsigned char red, unsigned char green, unsigned char blue);
    bool SetBrightness(unsigned char red, unsigned char green, unsigned char blue);

    // The firmware file of the console type, read whole into a new array one
    // byte longer than the file and zero-filled; its length, or 0 and null.
    // The caller frees the array.
    unsigned LoadFirmwareFromFile(unsigned char** out);
    // The board's CRC of its application code; 0 on failure.
    int ReadCRC();

    int GetMaxBacklight() const;
    int GetMinBacklight() const { return 0; }
    int GetLcdType() const { return m_lcdType; }
    int GetConsoleType() const { return m_consoleType; }

protected:
    int GetProgramState();
    bool JumpToBootloader();
    bool JumpToApplication();
    bool DisableTouchScreen();
    bool ToggleLcdPowerState(bool on);
    void LockPort();
    void UnlockPort();

    bool hasFPGA() const { return m_lcdType == kFpgaLcdType; }
    static bool isValidProgramState(int state);
    static bool IsBootloadSection(int state) { return state == kBootloaderSection; }
    static bool IsAppSectionNoFPGA(int state) { return state == kAppSectionNoFpga; }
    static bool IsAppSectionYesFPGA(int state) { return state == kAppSectionWithFpga; }
    static int GetLocalFirmwareVersion() { return 7; }
    static int GetLocalFPGAVersion() { return 1; }

    // Firmware and FPGA in the board's flash and their EEPROM records.
    std::wstring GetFlashPath(const wchar_t* name) const;
    unsigned LoadFPGAFromFile(unsigned char** out);
    bool UploadFirmware();
    bool UploadFPGA();
    // In the bootloader section, compares the board's CRC with that of the
    // local image. A firmware file that cannot be read as records fails the
    // check and sets aborted.
    bool VerifyFirmware(bool* aborted = nullptr);
    bool LoadFPGAFromFlash();
    // The CRC-16 of the local firmware image; false when the file does not
    // read whole as records.
    bool LocalFirmwareCrc(int& crc);
    bool SendFlashAddress(unsigned long address);
    bool FlashProgData(const unsigned char* data, unsigned char count);
    bool SendFlashExAddress(int extendedAddress);
    bool DisableFlashWrite();
    bool EnableFlashWrite();

    unsigned long ReadFirmwareVersion();
    bool WriteFirmwareVersion(unsigned char version);
    unsigned long ReadAppCodeLastAddr();
    bool WriteAppCodeLastAddr(unsigned long address);
    unsigned long ReadFPGACodeVersion();
    bool WriteFPGACodeVersion(unsigned char version);
    unsigned long ReadFPGACodeStartAddr();
    bool WriteFPGACodeStartAddr(unsigned long address);
    unsigned long ReadFPGACodeLastAddr();
    bool WriteFPGACodeLastAddr(unsigned long address);
    unsigned long ReadFPGACodeSize();
    bool WriteFPGACodeSize(unsigned long size);

    // The board as the driver identified it.
    void SetLcdType(int lcdType) { m_lcdType = lcdType; }
    void SetConsoleType(int consoleType) { m_consoleType = consoleType; }
    CConsoleConnection& Link() { return *m_link; }
    const CriticalSection& BoardLock() const { return m_lock; }

private:
    struct PollingRecord {
        std::atomic<bool> stop{false};
        uint16_t interval = 10;
        HWND window = nullptr;
        CTouchSerial* owner = nullptr;
    };
    // The state the polling thread keeps between polls.
    struct PollState;

    static void TouchThread(PollingRecord* record);
    void Poll(PollState& state, const CCmdResult& reply);
    // Sleeps the interval; false when the thread is told to stop meanwhile.
    bool SleepInterval();
    void StopPollingThread();

    // One request with a reply of one code and length, and the test on
    // reply byte 0: none, must be, must not be.
    enum class ReplyTest { None, Equals, NotEquals };
    CCmdResult Request(unsigned char command, const unsigned char* data, unsigned char count, unsigned char length,
                       unsigned long timeout, ReplyTest test = ReplyTest::None, int expected = 0,
                       const wchar_t* name = nullptr);
    // A section jump: sent without a reply, then a pause for the board.
    bool JumpTo(unsigned char command, const wchar_t* section);
    bool WriteRegister(const unsigned char* data, unsigned char count);
    bool ApplyRegister();
    // One colour register: on a Quarro console staged in the EEPROM and
    // applied, elsewhere written with the values given.
    bool SetColourRegister(unsigned char quarroRegister, unsigned char value, const unsigned char* data,
                           unsigned char count, bool stagingCounts);
    bool IsQuarro() const;
    // A 24-bit EEPROM record: the addresses of its high, middle and low bytes.
    struct EepromField {
        unsigned high, middle, low;
    };
    unsigned long ReadField(const EepromField& field);
    bool WriteField(const EepromField& field, unsigned long value);
    // Sends the records; complete is false when the file did not read whole.
    bool UploadFirmwareRecords(const FirmwareHexRecords& records, bool complete, unsigned long& lastAddress,
                               unsigned& page);

    PollingRecord m_polling;
    std::thread m_pollingThread;
    std::mutex m_pollingMutex;
    std::condition_variable m_pollingWake;
    bool m_pollingDone = true;
    std::unique_ptr<CConsoleConnection> m_link;
    unsigned char m_sequence = 0;
    int m_lcdType = 0;
    int m_consoleType = -1;
    CriticalSection m_lock;
    unsigned char m_powerUpValue = 255;
};
