#pragma once

#include "console/TouchSerial.h"

#include <string>
#include <vector>

// The process-wide driver of the LCD and touch board: finds the board on the
// COM ports, tells its LCD panel and console model from its EEPROM, brings
// its firmware and FPGA up to date and into the application section, writes
// its EEPROM configuration and programs the LCD registers from the profile.
class CTouchSerialDriver : public CTouchSerial {
public:
    using TouchScreenDisplayType = int;
    // The progress text of a firmware or FPGA upload, sent to the host window.
    static constexpr UINT kProgressMessage = WM_APP + 81;
    // Where the register block starts, and the first firmware location record
    // of the FPGA board, which the block must never reach.
    static constexpr unsigned kRegisterBlock = 49;
    static constexpr unsigned kLocationRecords = 256;

    static CTouchSerialDriver* GetInstance();
    static void DestroyInstance();

    CTouchSerialDriver();
    ~CTouchSerialDriver() override;

    int FindTouchscreen();
    int InitRegisters();
    int InitEEPROM();
    bool SetDisplayType(TouchScreenDisplayType type);
    TouchScreenDisplayType GetDisplayType() const { return m_displayType; }
    void RestoreDefaults();
    int CheckFirmwareCRC();

    unsigned char ReadRedBrightness() const;
    void WriteRedBrightness(unsigned char value);
    unsigned char ReadGreenBrightness() const;
    void WriteGreenBrightness(unsigned char value);
    unsigned char ReadBlueBrightness() const;
    void WriteBlueBrightness(unsigned char value);
    unsigned char ReadRedContrast() const;
    void WriteRedContrast(unsigned char value);
    unsigned char ReadGreenContrast() const;
    void WriteGreenContrast(unsigned char value);
    unsigned char ReadBlueContrast() const;
    void WriteBlueContrast(unsigned char value);
    unsigned char ReadBacklight() const;
    void WriteBacklight(unsigned char value);

protected:
    using CTouchSerial::WriteEEPROM;
    int Initialize(int force);
    int CheckEEPROM();
    // Writes count bytes from the address up, one command per byte; 0 at the
    // first failure, 1 when all were written.
    int WriteEEPROM(unsigned address, unsigned count, const unsigned char* bytes);

private:
    // The COM ports to try, in order.
    std::vector<int> Candidates(int start, int saved, int last, int repeat) const;
    // Whether the device on the open port is the board; identifies it.
    bool Identify(int port);
    // Brings the board into the bootloader section; false when it cannot.
    bool ReachBootloader();
    // The three FPGA steps of the bring-up; false on a failure.
    bool FlashAndLoadFpga();
    bool InitializeFpgaBoard(bool force, bool uploaded);
    void SendProgress(const char* textId) const;
    unsigned char ReadRegisterValue(const wchar_t* name, int fpgaDefault, int otherDefault) const;

    TouchScreenDisplayType m_displayType = 0;
    static CTouchSerialDriver* m_instance;
};
