#include "console/ConsoleConnection.h"

#include "console/ConsoleLog.h"
#include "console/ConsolePacketFraming.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/Event.h"
#include "platform/Window.h"
#include "sysutil/CCircularBuffer.h"

#include <algorithm>
#include <cstring>

// One thread in WaitForAcknowledge. A reply wakes the first waiter of its code
// that no earlier reply woke, so that two replies wake two waiters.
struct CConsoleConnection::Waiter {
    platform::Event event{false, false};
    bool woken = false;
};

CConsoleConnection::CConsoleConnection() = default;

CConsoleConnection::~CConsoleConnection()
{
    // The reader thread calls Tokenize until the port is closed.
    Close(false);
}

bool CConsoleConnection::SendCommand(unsigned char command, unsigned char sequence, unsigned char length,
                                     const unsigned char* data)
{
    if (length > 0 && data == nullptr) {
        CONSOLE_LOG(LOG_ERROR)(L"SendCommand - Null pointer given for data (command %d: bytes expected %d)",
                               static_cast<int>(command), static_cast<int>(length));
        return false;
    }
    const std::vector<uint8_t> frame =
        BuildConsolePacket(command, sequence, data, data ? data + length : nullptr, kConsoleStartByte, kConsoleEndByte);
    return SendData(frame.data(), static_cast<unsigned>(frame.size()));
}

bool CConsoleConnection::FindAndRemoveAck(unsigned char command, unsigned char&, unsigned char& length,
                                          unsigned char* data)
{
    const auto found = std::find_if(m_replies.begin(), m_replies.end(),
                                    [command](const AckRecord& record) { return record.command == command; });
    if (found == m_replies.end())
        return false;
    length = found->length;
    if (data)
        std::memcpy(data, found->data, found->length);
    m_replies.erase(found);
    return true;
}

bool CConsoleConnection::WaitForAcknowledge(unsigned char command, unsigned char& sequence, unsigned char& length,
                                            unsigned char* data, unsigned long timeout)
{
    Waiter waiter;
    {
        CriticalSectionLock lock(m_lock);
        if (FindAndRemoveAck(command, sequence, length, data))
            return true;
        m_waiters.emplace(command, &waiter);
    }
    waiter.event.wait(static_cast<int>(std::min<unsigned long>(timeout, 0x7FFFFFFF)));
    CriticalSectionLock lock(m_lock);
    const bool found = FindAndRemoveAck(command, sequence, length, data);
    const auto range = m_waiters.equal_range(command);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == &waiter) {
            m_waiters.erase(it);
            break;
        }
    }
    return found;
}

bool CConsoleConnection::FlushAcknowledgeQueue()
{
    CriticalSectionLock lock(m_lock);
    m_replies.clear();
    for (auto& [code, waiter] : m_waiters) {
        waiter->woken = true;
        waiter->event.set();
    }
    return true;
}

void CConsoleConnection::DropAcknowledgements(unsigned char command)
{
    CriticalSectionLock lock(m_lock);
    m_replies.remove_if([command](const AckRecord& record) { return record.command == command; });
}

void CConsoleConnection::GetTSCoordinates(unsigned char* out) const
{
    CriticalSectionLock lock(m_lock);
    const bool touched = m_lastTouch[0] != 0;
    for (int i = 0; i < 3; ++i)
        out[i] = touched ? m_lastTouch[i] : 0;
}

int CConsoleConnection::WaitingFor(unsigned char command) const
{
    CriticalSectionLock lock(m_lock);
    return static_cast<int>(m_waiters.count(command));
}

int CConsoleConnection::QueuedReplies(unsigned char command) const
{
    CriticalSectionLock lock(m_lock);
    return static_cast<int>(std::count_if(m_replies.begin(), m_replies.end(),
                                          [command](const AckRecord& record) { return record.command == command; }));
}

void CConsoleConnection::SetMessaging(HWND window)
{
    CriticalSectionLock lock(m_lock);
    m_window = window;
}

void CConsoleConnection::Tokenize(CCircularBuffer& received)
{
    for (;;) {
        ConsoleParseOutcome outcome = ExtractConsolePacket(received);
        if (const int* code = boost::get<int>(&outcome)) {
            if (*code == 0)
                return;
            CONSOLE_LOG(LOG_ERROR)(L"Invalid ACK");
            continue;
        }
        HandlePacket(boost::get<ConsolePacket>(outcome));
    }
}

void CConsoleConnection::HandlePacket(const ConsolePacket& packet)
{
    if (packet.command == kTouchReport) {
        HandleTouchReport(packet);
        return;
    }
    if (packet.command == kInvalidCommand) {
        CONSOLE_LOG(LOG_ERROR)(L"Tokenize - Acknowledge returned 'Invalid command'");
        return;
    }
    CriticalSectionLock lock(m_lock);
    AckRecord record;
    record.command = packet.command;
    record.sequence = packet.sequence;
    record.length = static_cast<uint8_t>(packet.data.size());
    std::copy(packet.data.begin(), packet.data.end(), record.data);
    m_replies.push_back(record);
    for (auto it = m_waiters.lower_bound(packet.command); it != m_waiters.upper_bound(packet.command); ++it) {
        if (!it->second->woken) {
            it->second->woken = true;
            it->second->event.set();
            break;
        }
    }
}

void CConsoleConnection::HandleTouchReport(const ConsolePacket& packet)
{
    if (packet.data.size() < 3) {
        CONSOLE_LOG(LOG_ERROR)(L"Tokenize - Touch report with %d data bytes dropped",
                               static_cast<int>(packet.data.size()));
        return;
    }
    HWND window = nullptr;
    {
        CriticalSectionLock lock(m_lock);
        std::copy(packet.data.begin(), packet.data.begin() + 3, m_lastTouch);
        window = m_window;
    }
    if (window)
        platform::postMessage(window, kTouchMessage, packet.data[0],
                              static_cast<LPARAM>((packet.data[2] << 16) | packet.data[1]));
}
