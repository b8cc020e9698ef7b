#pragma once

#include "utility/CircularBuffer.h"

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <functional>
#include <memory>

namespace kvz {

// An asynchronous serial port. Each port runs one service thread of its own
// that reads continuously into a receive ring buffer of twice the buffer
// size; the blocking calls run on that thread and wait for it, so none of
// them may be called from a data-signal slot or a write completion function.
//
// Port number n opens the device "COM<n>" in the serial device folder: the
// folder named by the environment variable KVZ_SERIAL_DEVICE_DIR, or /dev
// (where the installation links COM<n> to the real tty).
class SerialPort
{
public:
    enum Parity { ParityNone = 0, ParityOdd = 1, ParityEven = 2 };
    enum FlowControl { FlowControlNone = 0, FlowControlSoftware = 1, FlowControlHardware = 2 };
    enum StopBits { StopBitsOne = 0, StopBitsOnePointFive = 1, StopBitsTwo = 2 };

    // Given the received bytes and their count, answers the length of the
    // complete message at their start, or 0 for none.
    using CompletionFunction = std::function<unsigned(const unsigned char*, unsigned)>;
    using WriteHandler = std::function<void(bool)>;
    using DataSignal = boost::signals2::signal<void(CircularBuffer&)>;

    explicit SerialPort(std::uint32_t bufferSize);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    bool open(std::int32_t port, unsigned baudRate, Parity parity, FlowControl flowControl, StopBits stopBits,
              unsigned characterSize);
    bool close();
    bool isOpen() const;
    std::int32_t port() const;

    // Takes up to size bytes that have already arrived; never waits.
    unsigned read(void* destination, unsigned size) const;
    // Waits up to timeoutMs for a complete message; 0 on time-out.
    unsigned readUntil(void* destination, unsigned size, const CompletionFunction& isComplete,
                       std::int32_t timeoutMs) const;
    // A message ends with the first delimiter byte, which it includes.
    unsigned readUntil(void* destination, unsigned size, char delimiter, std::int32_t timeoutMs) const;
    unsigned readUntil(void* destination, unsigned size, unsigned char delimiter, std::int32_t timeoutMs) const;

    // Sends every byte, in transfers of at most the buffer size, and waits.
    // Answers the number of bytes sent: size on success, fewer when a
    // transfer failed.
    unsigned write(const void* source, unsigned size) const;
    // Sends at most the buffer size in one transfer; the handler (may be
    // empty) gets the success flag on the service thread.
    void asyncWrite(const void* source, unsigned size, const WriteHandler& handler) const;
    unsigned available() const;

private:
    DataSignal& getSignal() const;
    bool writeTransfer(const unsigned char* source, unsigned size) const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kvz
