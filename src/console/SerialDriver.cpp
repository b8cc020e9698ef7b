/*
 * Turns the techboard's single requests into blocking calls. They go through Request, which holds
 * the request lock, drops old replies, sends through SendCommand and blocks in
 * WaitForAcknowledgement until a reply of the right code and length comes or time runs out. The
 * two section changes have no reply of their own and are confirmed by polling ReadSection. Failed
 * waits raise a count shared by all drivers, which can end in a restart message to the main
 * window. SetSectionIds has to run before OpenPort and the section changes, since they compare
 * against its ids.
 */
#include "console/SerialDriver.h"

#include "console/ConsoleLog.h"
#include "console/ConsoleProfile.h"
#include "console/ConsoleTiming.h"
#include "platform/SystemTime.h"
#include "platform/WideFormat.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Request and reply codes of the techboard.
constexpr uint8_t kTbReadSection = 39, kTbSectionReply = 216;
// No reply codes here: WaitForSection sends these two and learns the outcome from the section the
// board reports.
constexpr uint8_t kTbReturnToBoot = 41, kTbJumpToApplication = 53;
// A request code and its reply code add up to 255, here 55 + 200; a new pair that breaks this is
// probably a typing error.
constexpr uint8_t kTbLoadFpga = 55, kTbLoadFpgaReply = 200;
constexpr uint8_t kTbResetInput = 35, kTbResetInputReply = 220;
constexpr uint8_t kTbBeginProgramming = 52, kTbBeginProgrammingReply = 203;
constexpr uint8_t kTbEndProgramming = 51, kTbEndProgrammingReply = 204;
constexpr uint8_t kTbSetPage = 50, kTbSetPageReply = 205;
constexpr uint8_t kTbSetAddress = 48, kTbSetAddressReply = 207;
constexpr uint8_t kTbWriteBlock = 49, kTbWriteBlockReply = 206;
constexpr uint8_t kTbReadEeprom = 42, kTbReadEepromReply = 213;
constexpr uint8_t kTbWriteEeprom = 43, kTbWriteEepromReply = 212;
constexpr uint8_t kTbReadCrc = 85, kTbReadCrcReply = 170;
constexpr uint8_t kTbReadErrorLog = 38, kTbReadErrorLogReply = 217;
constexpr uint8_t kTbLedChanges = 33, kTbLedChangesReply = 222;
constexpr uint8_t kTbLedPattern = 112, kTbLedPatternReply = 143;
constexpr uint8_t kTbResetEncoders = 113, kTbResetEncodersReply = 142;
constexpr uint8_t kTbReadFlash = 86, kTbReadFlashReply = 169;
// 124 pairs make 248 bytes, which still fits the one-byte length of a request.
constexpr unsigned kTbLedPairsPerRequest = 124;
constexpr unsigned kTbMaxBlock = 254;
constexpr int kTechboardBaud = 38400;

std::wstring techboardPortName(int port)
{
    return platform::wformat(L"COM%d", port);
}

} // namespace

std::atomic<int> CSerialDriver::ackFailureCount{0};

CSerialDriver::CSerialDriver() = default;

CSerialDriver::~CSerialDriver()
{
    Close();
}

void CSerialDriver::SetSectionIds(uint8_t boot, uint8_t applicationWithoutFpga, uint8_t applicationWithFpga)
{
    m_bootSection = boot;
    m_applicationWithoutFpga = applicationWithoutFpga;
    m_applicationWithFpga = applicationWithFpga;
}

void CSerialDriver::SetExpectedVersions(uint8_t firmware, uint8_t fpga)
{
    m_expectedFirmwareVersion = firmware;
    m_expectedFpgaVersion = fpga;
}

// Gives 1 with the link left open, or 0. A link that was already open also gives 0 and stays as it
// is.
int CSerialDriver::OpenPort(int port, int force)
{
    const std::wstring name = techboardPortName(port);
    CONSOLE_LOG(LOG_TRACE)(L"Attempting to open %s as a serial console device.", name.c_str());
    const int lcdPort = ConsoleGetProfileInt(L"System\\HW Options", L"AmuletLCD_Port", 255);
    // 255 stands for no LCD port set; a port that is set belongs to the LCD and is not probed.
    if ((lcdPort != 255 && lcdPort == port) || m_link.IsOpen())
        return 0;
    if (!m_link.Open(port, kTechboardBaud)) {
        CONSOLE_LOG(LOG_WARN)(L"Could not configure %s.  GetLastError() returned: %d", name.c_str(), errno);
        m_link.Close(false);
        return 0;
    }
    // A silent device costs one reply timeout and yields 255, which then has to differ from all
    // three section ids for the detection to fail.
    const int section = ReadSection();
    if (section == m_applicationWithFpga || section == m_bootSection || section == m_applicationWithoutFpga) {
        CONSOLE_LOG(LOG_INFO)(L"Detected serial console on %s", name.c_str());
        return 1;
    }
    CONSOLE_LOG(LOG_INFO)(L"The device on %s does not seem to be a serial console", name.c_str());
    // With force the port stays open even when nothing answered, so a 1 from here does not prove
    // that a board is there.
    if (!force) {
        m_link.Close(false);
        return 0;
    }
    CONSOLE_LOG(LOG_INFO)(L"Forcing detection of serial console on %s", name.c_str());
    return 1;
}

void CSerialDriver::Close()
{
    // A closed link is skipped, so the destructor can run this again after an explicit Close.
    if (m_link.IsOpen() && !m_link.Close(false))
        CONSOLE_LOG(LOG_ERROR)(L"Close - could not close port %d", m_link.GetPort());
}

int CSerialDriver::SendCommand(uint8_t command, const uint8_t* data, uint8_t length)
{
    // Request already holds this lock when it calls here, so the mutex has to be recursive; a
    // plain one would deadlock.
    const std::lock_guard<std::recursive_mutex> guard(m_requestLock);
    // The number wraps from 255 to 0, and a request that fails to go out uses one up too.
    const uint8_t sequence = ++m_sequence;
    const bool sent = m_link.SendCommand(command, sequence, length, data);
    RecordRequest(command, data, length, sent);
    return sent ? 1 : 0;
}

void CSerialDriver::RecordRequest(uint8_t command, const uint8_t* data, uint8_t length, bool sent)
{
    const SYSTEMTIME now = platform::GetLocalTime();
    const std::wstring time = platform::wformat(L"%02d:%02d:%02d.%03d", now.wHour, now.wMinute, now.wSecond,
                                                now.wMilliseconds);
    std::wstring text = platform::wformat(L"\n\t[%s]\n\tType: Request\n\tResult: %s\n\tReason: %s\n\tCommand: %#x\n\tData: ",
                                          time.c_str(), sent ? L"Success" : L"Failed",
                                          sent ? L"n/a" : L"Not all data could be sent.", command);
    // A request without data passes null, and the line then ends after its label.
    for (uint8_t i = 0; data && i < length; ++i)
        text += platform::wformat(L"%#x ", data[i]);
    // Entries 0 to 8 move to 1 to 9, last one first, so that none is overwritten before it has
    // moved. The oldest text drops out and slot 0 is free for the new one.
    std::move_backward(m_history, m_history + kHistoryLength - 1, m_history + kHistoryLength);
    m_history[0] = std::move(text);
}

void CSerialDriver::CountAckFailure()
{
    ++ackFailureCount;
}

// An expected length of 255 accepts a reply of any length, so data then needs room for 255 bytes;
// otherwise expectedLength bytes are enough. Data may be null when only the arrival counts, and it
// is left untouched on failure.
int CSerialDriver::WaitForAcknowledgement(uint8_t replyCode, uint8_t* data, uint8_t expectedLength, int timeoutMs)
{
    uint8_t sequence = 0;
    uint8_t length = 0;
    uint8_t reply[255];
    int result = 0;
    // A negative timeout becomes 0 first; converted to unsigned as it is, it would turn into a
    // huge wait.
    if (!m_link.WaitForAcknowledge(replyCode, sequence, length, reply,
                                   ConsoleTiming::ScaledReplyTimeout(static_cast<unsigned long>(std::max(timeoutMs, 0))))) {
        CONSOLE_LOG(LOG_ERROR)(L"Read operation timed out - Time: %d", timeoutMs);
        CountAckFailure();
    } else if (expectedLength != 255 && length != expectedLength) {
        std::wstring dump;
        for (uint8_t i = 0; i < length; ++i)
            dump += platform::wformat(L"%#x,", reply[i]);
        CONSOLE_LOG(LOG_WARN)(L"Expected packet not received");
        CONSOLE_LOG(LOG_WARN)(L"Failed response buffer dump (length = %d): %s", length, dump.c_str());
        CountAckFailure();
    } else {
        if (data)
            std::memcpy(data, reply, expectedLength == 255 ? length : expectedLength);
        result = 1;
    }
    int failures = ackFailureCount.load();
    // Only one thread may turn a full count into a restart. The 301st failure passes the limit of
    // 300 and the thread whose exchange succeeds keeps 301 in failures and posts. A thread that
    // loses the race gets the fresh value, normally near 0, and leaves the loop below the limit.
    // Successful replies do not lower the count here.
    while (failures > kMaxAckFailures && !ackFailureCount.compare_exchange_weak(failures, 0)) {
    }
    if (failures > kMaxAckFailures) {
        CONSOLE_LOG(LOG_ERROR)(L"Restarting console");
        // Posting returns at once, so the waiting thread does not depend on the GUI thread, which
        // may itself want the request lock.
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_APP + 2, kRestartConsole, 0);
    }
    return result;
}

int CSerialDriver::Request(uint8_t command, const uint8_t* data, uint8_t length, uint8_t replyCode,
                           uint8_t replyLength, int timeoutMs, uint8_t* reply)
{
    // Held from the drop to the reply, so no other thread's request can slip between this one and
    // its answer.
    const std::lock_guard<std::recursive_mutex> guard(m_requestLock);
    // A reply that came after its request gave up must not answer this one.
    m_link.DropAcknowledgements(replyCode);
    // A failed send returns without waiting and does not count as a failed acknowledgement.
    if (!SendCommand(command, data, length))
        return 0;
    return WaitForAcknowledgement(replyCode, reply, replyLength, timeoutMs);
}

// The caller cannot tell a timeout from a board that answers 255, so no section id should be 255.
int CSerialDriver::ReadSection()
{
    uint8_t section = 255;
    if (!Request(kTbReadSection, nullptr, 0, kTbSectionReply, 1, 200, &section))
        return 255;
    return section;
}

// Sleeps before each poll and checks the limit after it, so the section is read at least once,
// even with a tiny limit. With unscaled times and quick replies, a limit of 15000 polls at 2, 4
// and so on up to 16 seconds, because at 14 the limit is not yet reached. The request lock is not
// held between polls, and each unanswered poll counts as a failed acknowledgement.
template <typename Accept>
int CSerialDriver::WaitForSection(uint8_t command, unsigned long limitMs, Accept accept)
{
    if (!SendCommand(command, nullptr, 0))
        return 0;
    const auto started = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(ConsoleTiming::Scaled(limitMs));
    for (;;) {
        ConsoleTiming::Sleep(2000);
        if (accept(ReadSection()))
            return 1;
        if (std::chrono::steady_clock::now() - started >= limit)
            return 0;
    }
}

int CSerialDriver::ReturnToBootSection()
{
    return WaitForSection(kTbReturnToBoot, 15000, [this](int section) { return section == m_bootSection; });
}

int CSerialDriver::JumpToApplication()
{
    // Either application section counts as arrival, so a 1 does not say that the FPGA is loaded;
    // the caller has to read the section again for that.
    return WaitForSection(kTbJumpToApplication, 17000, [this](int section) {
        return section == m_applicationWithFpga || section == m_applicationWithoutFpga;
    });
}

int CSerialDriver::LoadFPGAFromFlash()
{
    // The four reply bytes are not looked at: success means only that a reply of that length came
    // within the scaled ten seconds.
    return Request(kTbLoadFpga, nullptr, 0, kTbLoadFpgaReply, 4, 10000, nullptr);
}

int CSerialDriver::ResetTechboardInput()
{
    return Request(kTbResetInput, nullptr, 0, kTbResetInputReply, 0, 100, nullptr);
}

int CSerialDriver::BeginProgramming()
{
    return Request(kTbBeginProgramming, nullptr, 0, kTbBeginProgrammingReply, 0, 200, nullptr);
}

int CSerialDriver::EndProgramming()
{
    // The reply byte is not examined; its arrival is the success.
    return Request(kTbEndProgramming, nullptr, 0, kTbEndProgrammingReply, 1, 200, nullptr);
}

int CSerialDriver::SetAddressPage(unsigned page)
{
    // The page goes low byte first, while the addresses below go high byte first. The board echoes
    // one byte, so a page above 255 can never compare equal and gives 0.
    const uint8_t data[2] = {static_cast<uint8_t>(page & 0xFF), static_cast<uint8_t>((page >> 8) & 0xFF)};
    uint8_t reply = 0;
    return Request(kTbSetPage, data, 2, kTbSetPageReply, 1, 200, &reply) && reply == page ? 1 : 0;
}

// Address 0x012345 selects page 1 and then sends 0x23, 0x45. The board has to echo these two in
// the last two reply bytes; the first reply byte is not checked.
int CSerialDriver::SetWriteAddress(unsigned address)
{
    if (!SetAddressPage((address >> 16) & 0xFF))
        return 0;
    const uint8_t data[2] = {static_cast<uint8_t>((address >> 8) & 0xFF), static_cast<uint8_t>(address & 0xFF)};
    uint8_t reply[3] = {};
    return Request(kTbSetAddress, data, 2, kTbSetAddressReply, 3, 200, reply) && reply[1] == data[0] &&
                   reply[2] == data[1]
               ? 1
               : 0;
}

int CSerialDriver::WriteBlock(const unsigned char* block, unsigned length)
{
    // Has to come before the cast to one byte, which would turn a length of 256 into 0.
    if (length > kTbMaxBlock)
        return 0;
    return Request(kTbWriteBlock, block, static_cast<uint8_t>(length), kTbWriteBlockReply, 4, 1000, nullptr);
}

// A stored 254 looks the same as a failed read; ReadEEPROMField keeps the two apart.
int CSerialDriver::ReadEEPROM(unsigned address)
{
    const uint8_t data[2] = {static_cast<uint8_t>((address >> 8) & 0xFF), static_cast<uint8_t>(address & 0xFF)};
    uint8_t value = 254;
    if (!Request(kTbReadEeprom, data, 2, kTbReadEepromReply, 1, 200, &value))
        return 254;
    return value;
}

int CSerialDriver::WriteEEPROM(unsigned address, unsigned char value)
{
    const uint8_t data[3] = {static_cast<uint8_t>((address >> 8) & 0xFF), static_cast<uint8_t>(address & 0xFF), value};
    uint8_t reply = 0;
    // A reply alone is not enough: the board has to answer 1 for the byte to count as written.
    return Request(kTbWriteEeprom, data, 3, kTbWriteEepromReply, 1, 200, &reply) && reply == 1 ? 1 : 0;
}

int CSerialDriver::ReadConsoleCRC()
{
    uint8_t reply[2] = {};
    if (!Request(kTbReadCrc, nullptr, 0, kTbReadCrcReply, 2, 5000, reply))
        return -1;
    // Low byte first: a reply of 0x34, 0x12 gives 0x1234. The result is never negative, which
    // leaves -1 free for failure.
    return reply[0] | (reply[1] << 8);
}

int CSerialDriver::ReadErrorLog(unsigned char* log8)
{
    // The buffer needs room for eight bytes and keeps its old content when the read fails.
    return Request(kTbReadErrorLog, nullptr, 0, kTbReadErrorLogReply, 8, 100, log8);
}

int CSerialDriver::SendLEDChanges(const unsigned char* pairs, unsigned pairCount)
{
    // 300 pairs go out as 124, 124 and 52, and the wait grows with the batch: 1042 ms for 124
    // pairs, 466 ms for 52. When a batch fails, the earlier ones have already been sent. No pairs
    // at all gives 1 without a request.
    for (unsigned first = 0; first < pairCount; first += kTbLedPairsPerRequest) {
        const unsigned count = std::min(kTbLedPairsPerRequest, pairCount - first);
        uint8_t reply = 0;
        if (!Request(kTbLedChanges, pairs + 2 * first, static_cast<uint8_t>(2 * count), kTbLedChangesReply, 1,
                     static_cast<int>(8 * count + 50), &reply) ||
            reply != 1)
            return 0;
    }
    return 1;
}

int CSerialDriver::SendSpecialLEDPattern(unsigned char pattern)
{
    uint8_t reply = 0;
    return Request(kTbLedPattern, &pattern, 1, kTbLedPatternReply, 1, 100, &reply) && reply == 1 ? 1 : 0;
}

int CSerialDriver::ResetEncoders(unsigned char encoders)
{
    // Bit 7 is set in every request, so encoders 0x03 goes out as 0x83.
    const uint8_t data = static_cast<uint8_t>(encoders | 0x80);
    return Request(kTbResetEncoders, &data, 1, kTbResetEncodersReply, 0, 100, nullptr);
}

int CSerialDriver::ReadFlashByte(unsigned address)
{
    // The high byte comes last: 0x012345 is sent as 0x23, 0x45, 0x01, the same order that
    // three-byte EEPROM fields use.
    const uint8_t data[3] = {static_cast<uint8_t>((address >> 8) & 0xFF), static_cast<uint8_t>(address & 0xFF),
                             static_cast<uint8_t>((address >> 16) & 0xFF)};
    uint8_t value = 0;
    if (!Request(kTbReadFlash, data, 3, kTbReadFlashReply, 1, 500, &value))
        return -1;
    return value;
}

// Asks for the bytes through Request instead of ReadEEPROM, so that a stored 254 is a value and
// not a failure. A width other than 1, 2 or 3 gives -1.
long CSerialDriver::ReadEEPROMField(unsigned address, unsigned width)
{
    uint8_t bytes[3] = {};
    for (unsigned i = 0; i < width && i < 3; ++i) {
        const uint8_t data[2] = {static_cast<uint8_t>(((address + i) >> 8) & 0xFF),
                                 static_cast<uint8_t>((address + i) & 0xFF)};
        if (!Request(kTbReadEeprom, data, 2, kTbReadEepromReply, 1, 200, &bytes[i]))
            return -1;
    }
    switch (width) {
    case 1: return bytes[0];
    case 2: return (bytes[0] << 8) | bytes[1];
    // The top byte is stored last: 0x23, 0x45, 0x01 reads as 0x012345. WriteEEPROMField must keep
    // the same order.
    case 3: return (static_cast<long>(bytes[2]) << 16) | (bytes[0] << 8) | bytes[1];
    default: return -1;
    }
}

// Bits of the value above the width are dropped, and a wrong width returns before anything is
// written.
int CSerialDriver::WriteEEPROMField(unsigned address, unsigned width, unsigned long value)
{
    uint8_t bytes[3] = {};
    switch (width) {
    case 1: bytes[0] = static_cast<uint8_t>(value & 0xFF); break;
    case 2:
        bytes[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
        bytes[1] = static_cast<uint8_t>(value & 0xFF);
        break;
    case 3:
        bytes[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
        bytes[1] = static_cast<uint8_t>(value & 0xFF);
        bytes[2] = static_cast<uint8_t>((value >> 16) & 0xFF);
        break;
    default: return 0;
    }
    // A failure part way leaves the earlier bytes written, so the field can then hold a mix of old
    // and new.
    for (unsigned i = 0; i < width; ++i)
        if (!WriteEEPROM(address + i, bytes[i]))
            return 0;
    return 1;
}
