#pragma once

#include "platform/DCB.h"

#include <string>

namespace platform {

// One serial line opened by its device path, raw and without blocking:
// reads return at once with what waits, writes wait for the line up to a
// time-out. The line is held exclusively while it is open, so that no other
// program opens it meanwhile. Used by one thread at a time, except that
// bytesWaiting and cancel may be called while another thread writes.
class SerialLine {
public:
    SerialLine() = default;
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens the device for reading and writing and drops what waited in
    // its buffers; closes a line that was open first. False when it cannot.
    bool open(const std::string& path);
    // Applies the settings (baud rate, data bits, parity, stop bits, XON/XOFF);
    // false for a baud rate the line does not know or when the line refuses.
    bool configure(const DCB& settings);
    bool isOpen() const { return m_handle >= 0; }
    void close();

    // Bytes received and not yet read.
    unsigned bytesWaiting() const;
    // Waits at most timeoutMs for a byte to read; true when one waits.
    bool waitReadable(int timeoutMs) const;
    // Reads at most capacity of the bytes that wait; 0 when none wait, -1
    // when the line failed (errorCode tells why).
    long read(unsigned char* buffer, unsigned capacity);
    // Writes the bytes, waiting for room at most timeoutMs in all; the count
    // written, -1 when the line failed before the first byte went out.
    long write(const unsigned char* data, unsigned count, int timeoutMs);
    // Waits until what was written has left the line.
    bool flush();
    // Drops what waits to be sent and what was received and not read.
    void cancel();

    // The system error of the last failed call.
    int errorCode() const { return m_error; }

private:
    int m_handle = -1;
    int m_error = 0;
};

} // namespace platform
