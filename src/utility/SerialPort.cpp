#include "utility/SerialPort.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/serial_port.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvz {

namespace asio = boost::asio;

namespace {

void reportError(const std::string& text)
{
    std::cerr << text << std::endl;
}

std::string devicePath(std::int32_t port)
{
    const char* folder = std::getenv("KVZ_SERIAL_DEVICE_DIR");
    std::string path = (folder && *folder) ? folder : "/dev";
    return path + "/COM" + std::to_string(port);
}

unsigned delimitedLength(const unsigned char* bytes, unsigned count, unsigned char delimiter)
{
    const auto* end = bytes + count;
    const auto* hit = std::find(bytes, end, delimiter);
    return hit == end ? 0 : static_cast<unsigned>(hit - bytes) + 1;
}

// What one waiting readUntil shares with its checks on the service thread.
// Once the waiter gives up, no check may take a message any more, so a
// message that completes just after the time-out stays in the buffer.
struct PendingMessage
{
    std::mutex mutex;
    bool abandoned = false;
    unsigned hits = 0;
    std::promise<std::vector<unsigned char>> promise;
};

} // namespace

struct SerialPort::Private
{
    explicit Private(std::uint32_t bufferSize)
        : serialPort(io), work(asio::make_work_guard(io)), received(2 * bufferSize), chunk(bufferSize),
          writeBuffer(bufferSize)
    {
        thread = std::thread([this] { io.run(); });
    }

    // Runs f on the service thread and waits for its result.
    template <typename F>
    auto call(F f)
    {
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto result = task.get_future();
        asio::post(io, [&task] { task(); });
        return result.get();
    }

    void startReceive()
    {
        serialPort.async_read_some(asio::buffer(chunk),
                                   [this](const boost::system::error_code& error, std::size_t count) {
                                       onReceive(error, count);
                                   });
    }

    void onReceive(const boost::system::error_code& error, std::size_t count)
    {
        if (error)
        {
            reportError(error.message());
            return;
        }
        if (!received.write(chunk.data(), static_cast<unsigned>(count)))
            reportError("Circular buffer write failed");
        dataSignal(received);
        startReceive();
    }

    void check(CircularBuffer& ring, const std::weak_ptr<PendingMessage>& weak,
               const CompletionFunction& isComplete, unsigned size)
    {
        const unsigned count = std::min(size, ring.numValidBytes());
        if (count == 0)
            return;
        std::vector<unsigned char> bytes(count);
        if (!ring.read(bytes.data(), count))
            return;
        const unsigned length = isComplete(bytes.data(), count);
        const auto pending = weak.lock();
        if (!pending || length == 0 || length > count)
            return;
        std::lock_guard lock(pending->mutex);
        if (pending->abandoned)
            return;
        if (pending->hits++ == 0)
        {
            bytes.resize(length);
            pending->promise.set_value(std::move(bytes));
            ring.consume(length);
        }
    }

    asio::io_context io;
    asio::serial_port serialPort;
    std::atomic<std::int32_t> portNumber{-1};
    std::atomic<bool> handleOpen{false};
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::thread thread;
    CircularBuffer received;
    std::vector<unsigned char> chunk;
    std::vector<unsigned char> writeBuffer;
    DataSignal dataSignal;
};

SerialPort::SerialPort(std::uint32_t bufferSize) : d(std::make_unique<Private>(bufferSize))
{
}

SerialPort::~SerialPort()
{
    close();
    d->work.reset();
    d->thread.join();
}

bool SerialPort::open(std::int32_t port, unsigned baudRate, Parity parity, FlowControl flowControl,
                      StopBits stopBits, unsigned characterSize)
{
    using Port = asio::serial_port;
    try
    {
        d->serialPort.open(devicePath(port));
        d->handleOpen = true;
        d->serialPort.set_option(Port::baud_rate(baudRate));
        d->serialPort.set_option(Port::parity(parity == ParityOdd    ? Port::parity::odd
                                              : parity == ParityEven ? Port::parity::even
                                                                     : Port::parity::none));
        d->serialPort.set_option(Port::flow_control(flowControl == FlowControlSoftware ? Port::flow_control::software
                                                    : flowControl == FlowControlHardware
                                                        ? Port::flow_control::hardware
                                                        : Port::flow_control::none));
        d->serialPort.set_option(Port::stop_bits(stopBits == StopBitsOnePointFive ? Port::stop_bits::onepointfive
                                                 : stopBits == StopBitsTwo       ? Port::stop_bits::two
                                                                                 : Port::stop_bits::one));
        d->serialPort.set_option(Port::character_size(characterSize));
    }
    catch (const std::exception& error)
    {
        reportError(error.what());
        return false;
    }
    d->portNumber = port;
    asio::post(d->io, [this] { d->startReceive(); });
    return true;
}

bool SerialPort::close()
{
    const boost::system::error_code error = d->call([this] {
        boost::system::error_code ignored;
        boost::system::error_code closeError;
        d->serialPort.cancel(ignored);
        d->serialPort.close(closeError);
        d->handleOpen = false;
        d->portNumber = -1;
        d->received.consume(d->received.numValidBytes());
        return closeError;
    });
    // The cancelled read completes after the close; let it finish so that
    // its message is out before close returns.
    d->call([] { return 0; });
    if (error)
    {
        reportError(error.message());
        return false;
    }
    return true;
}

bool SerialPort::isOpen() const
{
    return d->handleOpen;
}

std::int32_t SerialPort::port() const
{
    return d->portNumber;
}

unsigned SerialPort::read(void* destination, unsigned size) const
{
    return d->call([this, destination, size]() -> unsigned {
        const unsigned count = std::min(size, d->received.numValidBytes());
        if (count == 0 || !d->received.read(destination, count) || !d->received.consume(count))
            return 0;
        return count;
    });
}

unsigned SerialPort::available() const
{
    return d->call([this] { return d->received.numValidBytes(); });
}

unsigned SerialPort::readUntil(void* destination, unsigned size, const CompletionFunction& isComplete,
                               std::int32_t timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    auto pending = std::make_shared<PendingMessage>();
    auto message = pending->promise.get_future();
    const std::weak_ptr<PendingMessage> weak = pending;
    Private* state = d.get();
    const boost::signals2::scoped_connection connection = getSignal().connect(
        [state, weak, isComplete, size](CircularBuffer& ring) { state->check(ring, weak, isComplete, size); });
    asio::post(d->io, [state, weak, isComplete, size] { state->check(state->received, weak, isComplete, size); });

    message.wait_until(deadline);
    {
        std::lock_guard lock(pending->mutex);
        pending->abandoned = true;
    }
    if (message.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return 0;
    const std::vector<unsigned char> bytes = message.get();
    const auto count = static_cast<unsigned>(std::min<std::size_t>(size, bytes.size()));
    std::memcpy(destination, bytes.data(), count);
    return count;
}

unsigned SerialPort::readUntil(void* destination, unsigned size, char delimiter, std::int32_t timeoutMs) const
{
    return readUntil(destination, size, static_cast<unsigned char>(delimiter), timeoutMs);
}

unsigned SerialPort::readUntil(void* destination, unsigned size, unsigned char delimiter,
                               std::int32_t timeoutMs) const
{
    const CompletionFunction isComplete = [delimiter](const unsigned char* bytes, unsigned count) {
        return delimitedLength(bytes, count, delimiter);
    };
    return readUntil(destination, size, isComplete, timeoutMs);
}

void SerialPort::asyncWrite(const void* source, unsigned size, const WriteHandler& handler) const
{
    const auto capacity = static_cast<unsigned>(d->writeBuffer.size());
    if (size > capacity)
    {
        reportError("Attempting to write " + std::to_string(size) + " bytes to a buffer of size " +
                    std::to_string(capacity));
        size = capacity;
    }
    std::memcpy(d->writeBuffer.data(), source, size);
    // Started on the service thread: the port object is not shared between
    // threads while the receive cycle uses it.
    asio::post(d->io, [this, size, handler] {
        asio::async_write(d->serialPort, asio::buffer(d->writeBuffer.data(), size),
                          [handler](const boost::system::error_code& error, std::size_t) {
                              if (error)
                                  reportError(error.message());
                              if (handler)
                                  handler(!error);
                          });
    });
}

bool SerialPort::writeTransfer(const unsigned char* source, unsigned size) const
{
    std::promise<bool> done;
    auto result = done.get_future();
    asyncWrite(source, size, [&done](bool ok) { done.set_value(ok); });
    return result.get();
}

unsigned SerialPort::write(const void* source, unsigned size) const
{
    const auto* bytes = static_cast<const unsigned char*>(source);
    const auto transferSize = static_cast<unsigned>(d->writeBuffer.size());
    unsigned sent = 0;
    while (sent < size)
    {
        const unsigned count = std::min(size - sent, transferSize);
        if (count == 0 || !writeTransfer(bytes + sent, count))
            break;
        sent += count;
    }
    return sent;
}

SerialPort::DataSignal& SerialPort::getSignal() const
{
    return d->dataSignal;
}

} // namespace kvz
