#pragma once

#include "console/AckRecord.h"
#include "foundation/CriticalSection.h"
#include "platform/Message.h"
#include "sysutil/CSerialConnection.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>

class CCircularBuffer;
struct ConsolePacket;

namespace platform {
class Event;
}

// The command and acknowledge link to one console board. Requests are framed
// and written by the calling thread; the reader thread cuts the replies out
// of the received bytes and queues them by command code for the threads that
// wait for them. The touch board's touch reports go to a window instead.
class CConsoleConnection : public CSerialConnection {
public:
    // The touch board's unsolicited touch report and the board's answer to
    // a command it does not know.
    static constexpr uint8_t kTouchReport = 155;
    static constexpr uint8_t kInvalidCommand = 255;
    // The message that carries a touch report to the notification window.
    static constexpr UINT kTouchMessage = WM_APP + 1000;

    CConsoleConnection();
    ~CConsoleConnection() override;

    // Frames and writes one request; false when it did not go out whole.
    bool SendCommand(unsigned char command, unsigned char sequence, unsigned char length, const unsigned char* data);
    // Waits at most timeout ms for a reply with that code and takes the
    // oldest: its length and data (room for 255 bytes). sequence is not written.
    bool WaitForAcknowledge(unsigned char command, unsigned char& sequence, unsigned char& length,
                            unsigned char* data, unsigned long timeout);
    // Empties the reply queue and wakes every waiter.
    bool FlushAcknowledgeQueue();
    // Drops the queued replies of one code, so that a reply that came too
    // late for its request cannot answer the next one.
    void DropAcknowledgements(unsigned char command);
    // The last touch report (3 bytes), or zeros when none has a non-zero first byte.
    void GetTSCoordinates(unsigned char* out) const;
    void SetMessaging(HWND window);
    // How many threads wait for a reply of that code.
    int WaitingFor(unsigned char command) const;
    // How many replies of that code wait in the queue.
    int QueuedReplies(unsigned char command) const;

protected:
    void Tokenize(CCircularBuffer& received) override;
    // The caller holds the lock.
    bool FindAndRemoveAck(unsigned char command, unsigned char& sequence, unsigned char& length,
                          unsigned char* data);

private:
    struct Waiter;

    void HandlePacket(const ConsolePacket& packet);
    void HandleTouchReport(const ConsolePacket& packet);

    CriticalSection m_lock;
    HWND m_window = nullptr;
    std::list<AckRecord> m_replies;
    std::multimap<unsigned char, Waiter*> m_waiters;
    unsigned char m_lastTouch[3] = {0, 0, 0};
};
