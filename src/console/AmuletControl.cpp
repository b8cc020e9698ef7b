/*
 * Drives the serial link to the LCD module: commands are encoded as bytes, gathered into packets
 * in m_writeQueue, and sent one packet per flush. A reader thread collects incoming bytes in
 * m_partial; a ready byte releases the next packet, and a touch code is acknowledged and posted to
 * the window. Callers and the reader share the queue, so access to it goes through the
 * process-wide lock. OpenPort creates the window before starting the reader, and ClosePort stops
 * the reader before removing the window and the line.
 */
#include "console/AmuletControl.h"

#include "platform/HexDigit.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleSounds.h"
#include "console/ConsoleTiming.h"
#include "foundation/CriticalSection.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/SystemSounds.h"
#include "platform/Window.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/SerialPortNames.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr unsigned kAmuletReadChunk = 256;
constexpr int kAmuletIoTimeoutMs = 1000;
constexpr uint8_t kAmuletTouchCode = 0xD8;
constexpr uint8_t kAmuletAck = 0xF0;

// Every write queue is guarded by one lock of the process, with the time of
// the last paced flush.
CriticalSection& amuletQueueLock()
{
    static CriticalSection lock;
    return lock;
}

// Atomic because FlushBuffer reads and writes it before taking the queue lock.
std::atomic<long long> g_amuletLastPacedFlush{0};

// A steady clock keeps the pacing correct when the system time is changed.
long long amuletTickCount()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The text bytes of a string command: a character's low byte; a backslash
// before "n" stands for a line feed. (The callback is not named "emit":
// Qt's headers make that word an empty macro.)
template <typename Put>
void amuletTextBytes(const std::wstring& text, Put put)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
            ++i;
            if (!put(static_cast<uint8_t>(0x0A)))
                return;
            continue;
        }
        // The high byte is dropped: the degree sign U+00B0 becomes 0xB0, while U+0141 would come
        // out as 0x41, the letter A.
        if (!put(static_cast<uint8_t>(static_cast<unsigned>(text[i]) & 0xFF)))
            return;
    }
}

} // namespace

CAmuletControl::CAmuletControl()
{
    m_writeQueue.reserve(1024);
    m_partial.reserve(kAmuletReadChunk);
}

// Within a destructor the call resolves to this class's ClosePort, not to an override. It also
// joins the reader, since destroying a joinable std::thread ends the program.
CAmuletControl::~CAmuletControl()
{
    ClosePort();
    RemoveFirmwareCopy();
}

// Just the low four bits count, so callers shift the value right by 4 to get the upper digit.
char CAmuletControl::Hex2Ascii(unsigned value)
{
    return "0123456789ABCDEF"[value & 0x0F];
}

int CAmuletControl::Ascii2Hex(unsigned char digit)
{
    return platform::hexDigitValue(digit);
}

void CAmuletControl::AppendVariable(std::vector<uint8_t>& command, unsigned char index) const
{
    // The number goes out as two hex characters, upper digit first: 0x2C is sent as "2" and "C".
    const uint8_t number = VariableNumber(index);
    command.push_back(static_cast<uint8_t>(Hex2Ascii(number >> 4)));
    command.push_back(static_cast<uint8_t>(Hex2Ascii(number)));
}

int CAmuletControl::AddDataToWriteBuffer(const unsigned char* data, int length)
{
    CriticalSectionLock lock(amuletQueueLock());
    // A command that would reach the limit closes the current packet first, so no command is split
    // between packets. With an empty queue there is nothing to close, and a long command goes in
    // whole.
    if (m_packetLength + static_cast<unsigned>(length) >= kPacketLimit && !m_writeQueue.empty()) {
        // A packet ends with a zero byte and then the end mark; the zero is not doubled if the
        // last command already supplied it.
        if (m_writeQueue.back() != 0x00)
            m_writeQueue.push_back(0x00);
        m_writeQueue.push_back(kPacketEnd);
        m_packetLength = 0;
    }
    m_writeQueue.insert(m_writeQueue.end(), data, data + length);
    m_packetLength += static_cast<unsigned>(length);
    return 1;
}

void CAmuletControl::JumpToPage(int page, int endPacket)
{
    const auto high = static_cast<uint8_t>((page >> 8) & 0xFF);
    const auto low = static_cast<uint8_t>(page & 0xFF);
    // The last byte makes the five bytes sum to 0 modulo 256. For page 33 they are A0, 02, 00, 21
    // and 3D, which add up to 0x100.
    std::vector<uint8_t> command{0xA0, 0x02, high, low, static_cast<uint8_t>(0x5E - high - low)};
    if (endPacket) {
        command.push_back(0x00);
        command.push_back(kPacketEnd);
    }
    // Records the page when the jump is queued, which is before it has been sent.
    m_currentPage = page;
    AddDataToWriteBuffer(command.data(), static_cast<int>(command.size()));
}

void CAmuletControl::SetByteVariable(unsigned char index, unsigned char value, int)
{
    std::vector<uint8_t> command{0xD5};
    AppendVariable(command, index);
    command.push_back(static_cast<uint8_t>(Hex2Ascii(value >> 4)));
    command.push_back(static_cast<uint8_t>(Hex2Ascii(value)));
    AddDataToWriteBuffer(command.data(), static_cast<int>(command.size()));
}

void CAmuletControl::SetStringVariable(unsigned char index, const std::wstring& text, int value)
{
    // The module shows at most 16 positions: text from position 5 while the
    // next free position is 20 or less; a character above 0x7F takes two.
    constexpr std::size_t lastStart = 20;
    std::vector<uint8_t> command{0xD7};
    AppendVariable(command, index);
    command.push_back(0x02);
    command.push_back(static_cast<uint8_t>(value));
    // Five bytes precede the text, so sixteen plain characters fill positions 5 to 20 and the next
    // one is refused.
    amuletTextBytes(text, [&](uint8_t byte) {
        if (command.size() > lastStart)
            return false;
        if (byte & 0x80) {
            // Bytes above 0x7F are sent as 0x10 and the byte less 0x60: the degree sign 0xB0
            // becomes 0x10, 0x50.
            command.push_back(0x10);
            command.push_back(static_cast<uint8_t>(byte - 0x60));
        } else {
            command.push_back(byte);
        }
        return true;
    });
    if (command.size() <= lastStart + 1)
        command.push_back(0x00);
    AddDataToWriteBuffer(command.data(), static_cast<int>(command.size()));
}

void CAmuletControl::SetStringVariable(unsigned char index, const wchar_t* text, int value)
{
    SetStringVariable(index, std::wstring(text ? text : L""), value);
}

// Unlike the limited form, this sends no value bytes, passes bytes above 0x7F unchanged and ends
// with a zero whatever the length. The last parameter is unused.
void CAmuletControl::SetStringVariableNoLimit(unsigned char index, const std::wstring& text, int)
{
    std::vector<uint8_t> command{0xD7};
    AppendVariable(command, index);
    amuletTextBytes(text, [&](uint8_t byte) {
        command.push_back(byte);
        return true;
    });
    command.push_back(0x00);
    AddDataToWriteBuffer(command.data(), static_cast<int>(command.size()));
}

void CAmuletControl::SetStringVariableNoLimit(unsigned char index, const wchar_t* text, int ignored)
{
    SetStringVariableNoLimit(index, std::wstring(text ? text : L""), ignored);
}

void CAmuletControl::SendACK()
{
    // This merely queues the byte; the caller has to flush.
    AddDataToWriteBuffer(&kAmuletAck, 1);
}

// Sends at most one packet and returns 1, or returns 0 if the queue holds no complete one.
// Remaining packets wait for another call, normally made when the module reports ready.
int CAmuletControl::FlushBuffer(int endPacket, int pace)
{
    if (pace) {
        // The wait comes before the lock is taken, so other threads can go on queueing meanwhile.
        if (amuletTickCount() - g_amuletLastPacedFlush < static_cast<long long>(ConsoleTiming::Scaled(200)))
            ConsoleTiming::Sleep(300);
        g_amuletLastPacedFlush = amuletTickCount();
    }
    CriticalSectionLock lock(amuletQueueLock());
    if (m_writeQueue.empty())
        return 0;
    if (endPacket && m_writeQueue.back() != kPacketEnd) {
        if (m_writeQueue.back() != 0x00)
            m_writeQueue.push_back(0x00);
        m_writeQueue.push_back(kPacketEnd);
        m_packetLength = 0;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < m_writeQueue.size(); ++i) {
        if (m_writeQueue[i] == kReady)
            start = i + 1;
        if (m_writeQueue[i] != kPacketEnd)
            continue;
        Write(m_writeQueue.data() + start, static_cast<unsigned>(i + 1 - start));
        if (i + 1 == m_writeQueue.size()) {
            m_writeQueue.clear();
            m_packetLength = 0;
        } else {
            // The end mark of a sent packet is overwritten so that the next scan starts behind it.
            // With a, END, b, END queued, the first call sends "a, END" and leaves a, READY, b,
            // END; the second sends "b, END" and empties the queue.
            m_writeQueue[i] = kReady;
        }
        return 1;
    }
    return 0;
}

void CAmuletControl::ClearBuffer()
{
    CriticalSectionLock lock(amuletQueueLock());
    m_writeQueue.clear();
    m_packetLength = 0;
}

bool CAmuletControl::BufferHasData() const
{
    CriticalSectionLock lock(amuletQueueLock());
    return !m_writeQueue.empty();
}

// Returns a copy taken under the lock. Packets already sent remain in it until the last queued one
// has gone.
std::vector<uint8_t> CAmuletControl::QueuedBytes() const
{
    CriticalSectionLock lock(amuletQueueLock());
    return m_writeQueue;
}

// An error and a write that moved no bytes both return 0; the second also cancels the pending
// output.
long CAmuletControl::Write(const unsigned char* data, unsigned length)
{
    const long written = m_line.write(data, length, kAmuletIoTimeoutMs);
    if (written < 0) {
        CONSOLE_LOG(LOG_ERROR)(L"Failed in call to WriteFile");
        return 0;
    }
    if (written == 0) {
        m_line.cancel();
        return 0;
    }
    m_line.flush();
    return written;
}

long CAmuletControl::Read(unsigned char* buffer, unsigned length)
{
    const long got = m_line.read(buffer, length);
    if (got < 0) {
        CONSOLE_LOG(LOG_ERROR)(L"Failed in call to ReadFile");
        return 0;
    }
    return got;
}

std::vector<uint8_t> CAmuletControl::ReadReply(unsigned expected, unsigned long timeoutMs)
{
    std::vector<uint8_t> reply;
    // One deadline covers the whole reply, so bytes that trickle in do not extend the wait. The
    // result may be shorter than expected after a timeout, or longer, because whole chunks are
    // appended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ConsoleTiming::ScaledReplyTimeout(timeoutMs));
    while (reply.size() < expected) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !m_line.waitReadable(static_cast<int>(left.count())))
            break;
        unsigned char chunk[kAmuletReadChunk];
        const long got = Read(chunk, kAmuletReadChunk);
        if (got <= 0)
            break;
        reply.insert(reply.end(), chunk, chunk + got);
    }
    return reply;
}

int CAmuletControl::OpenPort(int port, int flowControl, int startSuspended)
{
    if (IsOpen())
        ClosePort();
    if (!m_line.open(SerialPortNames::DevicePath(port)))
        return 0;
    // An existing window is reused. If creation fails the port still opens, but touch codes are
    // not posted.
    if (!GetSafeHwnd()) {
        CWnd* main = AfxGetMainWnd();
        if (!CreateEx(0, nullptr, L"LCDWnd", WS_CHILD, CRect(0, 0, 1, 1), main, 0))
            platform::gui::MessageBox(nullptr, L"Window creation failed!", L"", MB_OK);
    }
    DCB line;
    line.BaudRate = 115200;
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    line.fOutX = flowControl != 0;
    line.fInX = flowControl != 0;
    line.XonChar = 0x11;
    line.XoffChar = 0x13;
    if (!m_line.configure(line)) {
        m_line.close();
        return 0;
    }
    m_port = port;
    // While this is set the reader leaves incoming bytes on the line.
    m_suspended = startSuspended != 0;
    // ClosePort leaves the stop event set; without the reset a reopened port's reader would end at
    // once.
    m_stop.reset();
    m_partial.clear();
    m_reader = std::thread([this] { ReadThread(this); });
    return 1;
}

void CAmuletControl::ClosePort()
{
    // The reader uses both the line and the window, so it is stopped and joined before either goes
    // away. For the same reason this must not run on the reader thread, which would be joining
    // itself.
    m_stop.set();
    if (m_reader.joinable())
        m_reader.join();
    if (GetSafeHwnd())
        DestroyWindow();
    m_line.close();
    m_port = -1;
}

unsigned CAmuletControl::ReadThread(void* control)
{
    static_cast<CAmuletControl*>(control)->ReaderLoop();
    return 0;
}

void CAmuletControl::ReaderLoop()
{
    unsigned char chunk[kAmuletReadChunk];
    // The wait is both the polling interval and the way out: setting the stop event ends the loop
    // without waiting for data.
    while (!m_stop.wait(static_cast<int>(ConsoleTiming::Scaled(10)))) {
        if (m_suspended || m_line.bytesWaiting() == 0)
            continue;
        const long got = Read(chunk, sizeof chunk);
        if (got <= 0)
            continue;
        // A read may hold several messages, or part of one.
        m_partial.insert(m_partial.end(), chunk, chunk + got);
        HandleReceived();
    }
}

void CAmuletControl::HandleReceived()
{
    std::size_t at = 0;
    while (at < m_partial.size()) {
        const uint8_t first = m_partial[at];
        if (first == kReady) {
            ++at;
            // The module gets a short pause after its ready byte before the next waiting packet is
            // sent.
            ConsoleTiming::Sleep(100);
            if (BufferHasData())
                FlushBuffer(1, 1);
            continue;
        }
        if (first != kAmuletTouchCode) {
            ++at; // nothing the link acts upon
            continue;
        }
        // An incomplete touch code stays in m_partial until a later read brings the rest.
        if (m_partial.size() - at < 3)
            break;
        MessageHandler(m_partial.data() + at);
        at += 3;
    }
    m_partial.erase(m_partial.begin(), m_partial.begin() + static_cast<std::ptrdiff_t>(at));
}

void CAmuletControl::MessageHandler(const unsigned char* message)
{
    if (message[0] != kAmuletTouchCode)
        return;
    // The code is acknowledged before its digits are checked, so a malformed one is answered too
    // and then dropped.
    SendACK();
    FlushBuffer(1, 0);
    const int high = Ascii2Hex(message[1]);
    const int low = Ascii2Hex(message[2]);
    if (high < 0 || low < 0) {
        CONSOLE_LOG(LOG_ERROR)(L"MessageHandler - Touch code with a character that is no hex digit dropped");
        return;
    }
    if (GetSafeHwnd())
        platform::postMessage(GetSafeHwnd(), kTouchMessage, static_cast<WPARAM>(high * 16 + low), 0);
    PlayTouchSound(kConsoleReleaseClick, platform::SND_RESOURCE | platform::SND_ASYNC);
}
