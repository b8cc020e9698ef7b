#include "console/TouchSerial.h"

#include "commonui/utilsOrvena.h"
#include "console/ConsoleConnection.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleProfile.h"
#include "console/ConsoleTiming.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/WideFormat.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned long kTouchDefaultTimeout = 1000;
constexpr unsigned kTouchMaxLedBytes = 250;
constexpr int kTouchTries = 3;

} // namespace

void CTouchSerial::CCmdResult::SetData(const unsigned char* data, unsigned char length)
{
    std::memset(m_data, 0, sizeof m_data);
    m_length = length;
    if (data && length)
        std::memcpy(m_data, data, length);
}

std::wstring CTouchSerial::MessageDump::Text() const
{
    const unsigned shown = std::min(length, 255u);
    std::wstring text = platform::wformat(L"\n\t[%s --> sz = %d:", label, static_cast<int>(shown));
    for (unsigned i = 0; bytes && i < shown; ++i)
        text += platform::wformat(L" %02x", static_cast<int>(bytes[i]));
    return text + L"]";
}

CTouchSerial::CTouchSerial()
    : m_link(std::make_unique<CConsoleConnection>())
{
    m_polling.owner = this;
}

CTouchSerial::~CTouchSerial()
{
    // The polling thread uses this object: it ends before anything goes.
    StopPollingThread();
    Close();
}

bool CTouchSerial::Open(int port, int baudRate)
{
    m_powerUpValue =
        static_cast<unsigned char>(ConsoleGetProfileInt(L"System\\HW Options", L"LcdPowerUpCommand", -1) & 0xFF);
    if (m_link->IsOpen())
        return true;
    return m_link->Open(port, baudRate);
}

bool CTouchSerial::Close()
{
    if (!m_link->IsOpen())
        return true;
    CONSOLE_LOG(LOG_INFO)(L"Closing the active COM port.");
    return m_link->Close(true);
}

bool CTouchSerial::IsOpen() const
{
    return m_link->IsOpen();
}

int CTouchSerial::GetPort() const
{
    return m_link->GetPort();
}

void CTouchSerial::LockPort()
{
    m_lock.native()->enter();
}

void CTouchSerial::UnlockPort()
{
    m_lock.native()->leave();
}

void CTouchSerial::GetTSCoordinates(unsigned char* out) const
{
    m_link->GetTSCoordinates(out);
}

bool CTouchSerial::isValidProgramState(int state)
{
    return state == kBootloaderSection || state == kFurtherValidState || state == kAppSectionNoFpga ||
           state == kAppSectionWithFpga;
}

bool CTouchSerial::IsQuarro() const
{
    return m_consoleType == eConsoleQuarro;
}

int CTouchSerial::GetMaxBacklight() const
{
    return IsQuarro() ? 255 : 173;
}

CTouchSerial::CCmdResult CTouchSerial::Transmit(TXSERIAL request)
{
    CriticalSectionLock lock(m_lock);
    const unsigned char sequence = m_sequence++;
    if (!m_link->SendCommand(request.Cmd, sequence, request.NumTxByte, request.TxByte)) {
        CONSOLE_LOG(LOG_ERROR)(L"Transmit/SendCommand failed for message: %s", TxSerialText(request).c_str());
        return CCmdResult(CCmdResult::kNotSent);
    }
    CCmdResult result(CCmdResult::kSuccess);
    if (!request.getdata)
        return result;
    unsigned char replySequence = 0;
    unsigned char length = 0;
    unsigned char data[255] = {};
    if (!m_link->WaitForAcknowledge(request.AckCmd, replySequence, length, data,
                                    ConsoleTiming::ScaledReplyTimeout(request.timeout))) {
        const MessageDump dump{L"Read", 0, nullptr};
        CONSOLE_LOG(LOG_ERROR)(L"Transmit/Acknowledge timed out for message: %s %s", TxSerialText(request).c_str(),
                               dump.Text().c_str());
        return CCmdResult(CCmdResult::kTimedOut);
    }
    if (request.NumRxByte != 255 && length != request.NumRxByte) {
        const MessageDump dump{L"Read", length, data};
        CONSOLE_LOG(LOG_ERROR)(L"Transmit/Received wrong size (%d) for message: %s %s", static_cast<int>(length),
                               TxSerialText(request).c_str(), dump.Text().c_str());
        CCmdResult wrong(CCmdResult::kWrongSize);
        wrong.SetData(data, length);
        return wrong;
    }
    result.SetData(data, length);
    return result;
}

CTouchSerial::CCmdResult CTouchSerial::Request(unsigned char command, const unsigned char* data, unsigned char count,
                                               unsigned char length, unsigned long timeout, ReplyTest test,
                                               int expected, const wchar_t* name)
{
    TXSERIAL request;
    request.Cmd = command;
    request.NumTxByte = count;
    if (data && count)
        std::memcpy(request.TxByte, data, count);
    request.timeout = timeout;
    request.getdata = true;
    request.AckCmd = static_cast<unsigned char>(255 - command);
    request.NumRxByte = length;
    CCmdResult result = Transmit(request);
    if (result.Failed() || test == ReplyTest::None)
        return result;
    const int got = result.GetLength() ? result.GetData()[0] : 0;
    if ((test == ReplyTest::Equals) == (got == expected))
        return result;
    if (test == ReplyTest::Equals)
        CONSOLE_LOG(LOG_ERROR)(L"%s/Expected return value was not recevied, expected %d but got %d instead.", name,
                               expected, got);
    else
        CONSOLE_LOG(LOG_ERROR)(L"%s/Expected return value was not recevied, expected anything but %d but got %d instead.",
                               name, expected, got);
    result.SetStatus(CCmdResult::kUnexpected);
    return result;
}

bool CTouchSerial::LEDCommand(const unsigned short* words, unsigned int count)
{
    unsigned char bytes[kTouchMaxLedBytes] = {};
    const unsigned used = std::min(count * 2, kTouchMaxLedBytes);
    for (unsigned i = 0; words && i < used; ++i)
        bytes[i] = static_cast<unsigned char>(i % 2 ? words[i / 2] >> 8 : words[i / 2] & 0xFF);
    return Request(33, bytes, static_cast<unsigned char>(used), 1, 50 + 4 * count, ReplyTest::Equals, 1,
                   L"LEDCommand")
        .Succeeded();
}

int CTouchSerial::GetProgramState()
{
    const CCmdResult result = Request(39, nullptr, 0, 1, kTouchDefaultTimeout);
    return result.Succeeded() ? result.GetData()[0] : static_cast<int>(kNoAnswer);
}

namespace {

// A request that awaits no reply.
TXSERIAL touchSendOnly(unsigned char command)
{
    TXSERIAL request;
    request.Cmd = command;
    request.timeout = kTouchDefaultTimeout;
    request.AckCmd = static_cast<unsigned char>(255 - command);
    return request;
}

} // namespace

bool CTouchSerial::JumpTo(unsigned char command, const wchar_t* section)
{
    CONSOLE_LOG(LOG_INFO)(L"Jumping to %s Section.", section);
    const bool sent = Transmit(touchSendOnly(command)).Succeeded();
    ConsoleTiming::Sleep(20);
    if (sent)
        CONSOLE_LOG(LOG_INFO)(L"Successfully jumped to %s Section.", section);
    else
        CONSOLE_LOG(LOG_ERROR)(L"Failed to jump to %s Section.", section);
    return sent;
}

bool CTouchSerial::JumpToBootloader()
{
    return JumpTo(41, L"Bootloader");
}

bool CTouchSerial::JumpToApplication()
{
    return JumpTo(53, L"Application");
}

unsigned int CTouchSerial::ReadEEPROM(unsigned int address)
{
    CONSOLE_LOG(LOG_TRACE)(L"Reading from EEPROM at address 0x%x.", address);
    const unsigned char data[2] = {static_cast<unsigned char>((address >> 8) & 0xFF),
                                   static_cast<unsigned char>(address & 0xFF)};
    const CCmdResult result = Request(42, data, 2, 1, kTouchDefaultTimeout);
    if (result.Failed())
        return 0xFFFFFFFFu;
    CONSOLE_LOG(LOG_INFO)(L"Read from EEPROM: byte 0x%x from address 0x%x.", static_cast<unsigned>(result.GetData()[0]),
                          address);
    return result.GetData()[0];
}

bool CTouchSerial::WriteEEPROM(unsigned long address, unsigned char value)
{
    CONSOLE_LOG(LOG_TRACE)(L"Writing to EEPROM: byte 0x%x to address 0x%x.", static_cast<unsigned>(value),
                           static_cast<unsigned>(address));
    const unsigned char data[3] = {static_cast<unsigned char>((address >> 8) & 0xFF),
                                   static_cast<unsigned char>(address & 0xFF), value};
    return Request(43, data, 3, 1, kTouchDefaultTimeout).Succeeded();
}

bool CTouchSerial::SetBacklight(unsigned char level)
{
    CriticalSectionLock lock(m_lock);
    ToggleLcdPowerState(true);
    const unsigned char data[3] = {static_cast<unsigned char>(IsQuarro() ? 255 - level : level), 0, 0};
    bool done = false;
    for (int attempt = 0; attempt < kTouchTries && !done; ++attempt)
        done = Request(64, data, 3, 3, kTouchDefaultTimeout, ReplyTest::Equals, 0, L"SetBacklight").Succeeded();
    ToggleLcdPowerState(false);
    return done;
}

bool CTouchSerial::InitLcd()
{
    if (m_consoleType == eConsoleWQZ)
        return Transmit(touchSendOnly(74)).Succeeded();
    bool done = false;
    for (int attempt = 0; attempt < kTouchTries && !done; ++attempt)
        done = Request(74, nullptr, 0, 1, kTouchDefaultTimeout, ReplyTest::Equals, 1, L"InitLcd").Succeeded();
    return done;
}

bool CTouchSerial::BacklightInit()
{
    if (IsQuarro())
        return false;
    return Request(75, nullptr, 0, 0, 500).Succeeded();
}

bool CTouchSerial::Calibrate0()
{
    return Request(96, nullptr, 0, 1, kTouchDefaultTimeout, ReplyTest::Equals, 0, L"Calibrate0").Succeeded();
}

bool CTouchSerial::Calibrate1()
{
    return Request(97, nullptr, 0, 1, kTouchDefaultTimeout, ReplyTest::Equals, 0, L"Calibrate1").Succeeded();
}

bool CTouchSerial::Calibrate2()
{
    return Request(98, nullptr, 0, 1, kTouchDefaultTimeout, ReplyTest::Equals, 0, L"Calibrate2").Succeeded();
}

bool CTouchSerial::SetCaliMatrix()
{
    return Request(99, nullptr, 0, 1, kTouchDefaultTimeout).Succeeded();
}

bool CTouchSerial::DisableTouchScreen()
{
    return Request(101, nullptr, 0, 1, 200, ReplyTest::Equals, 1, L"DisableTouchScreen").Succeeded();
}

bool CTouchSerial::ResetTouch()
{
    return Request(103, nullptr, 0, 1, kTouchDefaultTimeout, ReplyTest::NotEquals, 0, L"ResetTouch").Succeeded();
}

bool CTouchSerial::UseDefaultTimers()
{
    return Request(105, nullptr, 0, 1, kTouchDefaultTimeout).Succeeded();
}

bool CTouchSerial::SpecialLedCmd(const unsigned char* data, unsigned int count)
{
    const unsigned used = std::min(count, kTouchMaxLedBytes);
    return Request(112, data, static_cast<unsigned char>(used), 1, kTouchDefaultTimeout, ReplyTest::Equals, 1,
                   L"SpecialLedCmd")
        .Succeeded();
}

int CTouchSerial::EncoderCmd(const unsigned char* data, unsigned int count)
{
    return Request(113, data, static_cast<unsigned char>(count), 0, kTouchDefaultTimeout).GetStatus();
}

bool CTouchSerial::TurnBacklightOn(bool on)
{
    if (m_consoleType != eConsoleVelmora)
        return true;
    const unsigned char data = on ? 4 : 0;
    return Request(on ? 115 : 116, &data, 1, 0, 500).Succeeded();
}
