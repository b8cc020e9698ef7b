#pragma once

#include "foundation/CriticalSection.h"
#include "platform/Event.h"
#include "platform/DCB.h"
#include "platform/SerialLine.h"

#include <atomic>
#include <thread>

class CCircularBuffer;

// The common base of the system's serial device links. One reader thread per
// open port polls it every 10 ms, collects the bytes in a ring and hands the
// ring to Tokenize, which cuts the device's messages out of it. Writing is
// synchronous and serialised.
//
// A derived class that overrides Tokenize must call Close in its own
// destructor: the reader thread calls Tokenize until Close returns, and by
// the time this base destructor runs the derived part is gone.
class CSerialConnection {
public:
    CSerialConnection();
    virtual ~CSerialConnection();
    CSerialConnection(const CSerialConnection&) = delete;
    CSerialConnection& operator=(const CSerialConnection&) = delete;

    // Opens the port (see SerialPortNames) at the baud rate and starts the reader.
    bool Open(int port, int baudRate);
    // Stops the reader and closes the port; false when it was not open. Not
    // to be called from Tokenize.
    bool Close(bool log);
    bool IsOpen() const { return m_open; }
    int GetPort() const { return m_port; }

    bool SendData(const unsigned char* data, unsigned int count);
    unsigned ReadData(unsigned char* buffer, unsigned int capacity);
    unsigned ReadDataWaiting() const;

protected:
    virtual void Tokenize(CCircularBuffer& ring);
    // Adjusts the settings before they are applied; the baud rate given to
    // Open is set afterwards and always wins.
    virtual void SetupDCB(DCB& dcb);

    bool m_tokenizeAlways = false;

private:
    static unsigned InvokePortPolling(void* connection);
    void PortPolling();

    std::atomic<bool> m_open{false};
    std::atomic<int> m_port{-1};
    platform::SerialLine m_line;
    std::thread m_thread;
    CriticalSection m_sendLock;
    platform::Event m_stopEvent{true, false};
};
