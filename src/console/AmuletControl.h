#pragma once

#include "platform/Event.h"
#include "platform/SerialLine.h"
#include "platform/gui/CWnd.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// The serial link to the Amulet LCD module of the JXB console: finds the
// module on the COM ports, queues module commands and sends them in packets
// paced by the module's ready bytes, reads the module's touch codes on a
// reader thread and posts them to its own window (WM_USER + 1, the code),
// and keeps the module's firmware current through the module's programmer.
class CAmuletControl : public CWnd {
public:
    static constexpr UINT kTouchMessage = WM_USER + 1;
    // The largest packet the queue builds of whole commands.
    static constexpr unsigned kPacketLimit = 246;
    static constexpr uint8_t kReady = 0x11;
    static constexpr uint8_t kPacketEnd = 0x13;

    CAmuletControl();
    ~CAmuletControl() override;

    virtual void ClosePort();
    int IsOpen() const { return m_line.isOpen() ? 1 : 0; }
    // The port of the module, with its firmware brought up to date; -1
    // when no module answered.
    int AutoDetectLCD();

    void JumpToPage(int page, int endPacket);
    void SetByteVariable(unsigned char index, unsigned char value, int ignored);
    void SetStringVariable(unsigned char index, const std::wstring& text, int value);
    void SetStringVariable(unsigned char index, const wchar_t* text, int value);
    void SetStringVariableNoLimit(unsigned char index, const std::wstring& text, int ignored);
    void SetStringVariableNoLimit(unsigned char index, const wchar_t* text, int ignored);
    int CurrentPage() const { return m_currentPage; }

protected:
    virtual int OpenPort(int port, int flowControl, int startSuspended);
    int FlushBuffer(int endPacket, int pace);
    void ClearBuffer();
    bool BufferHasData() const;
    // Lets a reader that was started suspended run.
    void ResumeReader() { m_suspended = false; }
    std::vector<uint8_t> QueuedBytes() const;
    static unsigned ReadThread(void* control);

private:
    int AddDataToWriteBuffer(const unsigned char* data, int length);
    void ReaderLoop();
    // Takes the whole messages from the front of the bytes received so far.
    void HandleReceived();
    void MessageHandler(const unsigned char* message);
    void SendACK();
    long Read(unsigned char* buffer, unsigned length);
    long Write(const unsigned char* data, unsigned length);
    // What the module says within the time, read directly (reader suspended):
    // at least the bytes expected, unless the time ran out first.
    std::vector<uint8_t> ReadReply(unsigned expected, unsigned long timeoutMs);
    bool Probe();
    int FlashLCD(int force);
    int NeedsFlashing(int localVersion);
    int GetAmuletFirmwareVersion();
    int GetLocalFirmwareVersion() const;
    std::wstring GetFirmwarePath(const std::wstring& pattern) const;
    std::wstring SaveFirmwareToDisk();
    bool RewriteProgrammerSettings(int port) const;
    bool StartProgrammer(int port, const std::wstring& firmware) const;
    bool ReopenAfterFlashing(int port);
    void RemoveFirmwareCopy();
    static char Hex2Ascii(unsigned value);
    static int Ascii2Hex(unsigned char digit);
    static uint8_t VariableNumber(unsigned char index) { return static_cast<uint8_t>(0xC6 - index); }
    void AppendVariable(std::vector<uint8_t>& command, unsigned char index) const;

    platform::SerialLine m_line;
    int m_port = -1;
    int m_currentPage = -1;
    std::thread m_reader;
    platform::Event m_stop{true, false};
    std::atomic<bool> m_suspended{false};
    std::vector<uint8_t> m_writeQueue;
    unsigned m_packetLength = 0;
    std::vector<uint8_t> m_partial;
    std::wstring m_firmwareCopyFolder;
};
