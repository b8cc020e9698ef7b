#include "utility/SerialPort.h"
#include "QStringPrinter.h"
#include "Eventually.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <iostream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr unsigned bufferSize = 16;
constexpr int portNumber = 3;

// Collects what the port writes to the standard error stream. Read it only
// after a call that waited for the service thread.
class ErrorCapture
{
public:
    ErrorCapture() : m_previous(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~ErrorCapture() { std::cerr.rdbuf(m_previous); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    std::string text() const { return m_text.str(); }
    std::size_t lines() const
    {
        const std::string all = text();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n'));
    }

private:
    std::ostringstream m_text;
    std::streambuf* m_previous;
};

// A pseudo-terminal pair whose slave is reachable as COM3 in a temporary
// serial device folder.
class SerialPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        char name[256] = {};
        ASSERT_EQ(openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
        const std::string link = m_folder.path().toStdString() + "/COM" + std::to_string(portNumber);
        ASSERT_EQ(symlink(name, link.c_str()), 0);
        setenv("KVZ_SERIAL_DEVICE_DIR", m_folder.path().toLocal8Bit().constData(), 1);
    }

    void TearDown() override
    {
        unsetenv("KVZ_SERIAL_DEVICE_DIR");
        ::close(m_master);
        ::close(m_slave);
    }

    static bool openDefault(kvz::SerialPort& port, unsigned characterSize = 8)
    {
        return port.open(portNumber, 9600, kvz::SerialPort::ParityNone, kvz::SerialPort::FlowControlNone,
                         kvz::SerialPort::StopBitsOne, characterSize);
    }

    void send(const std::string& bytes) const
    {
        ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Everything the port sent, once count bytes have come or the time passed.
    std::string receive(std::size_t count, std::chrono::milliseconds time = kvztest::kPatience) const
    {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + time;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline)
        {
            pollfd entry{m_master, POLLIN, 0};
            if (poll(&entry, 1, 100) <= 0)
                continue;
            char chunk[256];
            const ssize_t n = ::read(m_master, chunk, sizeof chunk);
            if (n > 0)
                bytes.append(chunk, static_cast<std::size_t>(n));
        }
        return bytes;
    }

    static void waitForBytes(const kvz::SerialPort& port, unsigned count)
    {
        const auto deadline = std::chrono::steady_clock::now() + kvztest::kPatience;
        while (port.available() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(port.available(), count);
    }

    QTemporaryDir m_folder;
    int m_master = -1;
    int m_slave = -1;
};

} // namespace

TEST_F(SerialPortTest, PortNumberFollowsOpenAndClose)
{
    ErrorCapture errors;
    kvz::SerialPort port(bufferSize);
    EXPECT_EQ(port.port(), -1);
    EXPECT_FALSE(port.isOpen());
    ASSERT_TRUE(openDefault(port));
    EXPECT_EQ(port.port(), portNumber);
    EXPECT_TRUE(port.isOpen());

    EXPECT_TRUE(port.close());
    EXPECT_EQ(port.port(), -1);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(errors.lines(), 1u) << "the cancelled read reports itself: " << errors.text();
}

TEST_F(SerialPortTest, SecondOpenIsRefusedWithOneLine)
{
    kvz::SerialPort port(bufferSize);
    ASSERT_TRUE(openDefault(port));
    ErrorCapture errors;
    EXPECT_FALSE(openDefault(port));
    EXPECT_EQ(errors.lines(), 1u);
    EXPECT_EQ(errors.text().rfind("open: ", 0), 0u) << errors.text();
    EXPECT_EQ(port.port(), portNumber);
    port.close();
}

TEST_F(SerialPortTest, CharacterSizeNineIsRefusedAndLeavesTheHandleOpen)
{
    ErrorCapture errors;
    kvz::SerialPort port(bufferSize);
    EXPECT_FALSE(openDefault(port, 9));
    EXPECT_EQ(errors.text(), "invalid character_size value\n");
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.port(), -1);
    EXPECT_TRUE(port.close());
    EXPECT_FALSE(port.isOpen());
}

TEST_F(SerialPortTest, MissingDeviceIsRefused)
{
    ErrorCapture errors;
    kvz::SerialPort port(bufferSize);
    EXPECT_FALSE(port.open(portNumber + 1, 9600, kvz::SerialPort::ParityNone, kvz::SerialPort::FlowControlNone,
                           kvz::SerialPort::StopBitsOne, 8));
    EXPECT_EQ(errors.lines(), 1u);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(SerialPortTest, ReadTakesOnlyWhatHasArrived)
{
    ErrorCapture errors;
    kvz::SerialPort port(bufferSize);
    ASSERT_TRUE(openDefault(port));
    char bytes[8] = {};
    EXPECT_EQ(port.read(bytes, sizeof bytes), 0u);

    send("12345");
    waitForBytes(port, 5);
    ASSERT_EQ(port.read(bytes, 3), 3u);
    EXPECT_EQ(std::string(bytes, 3), "123");
    EXPECT_EQ(port.available(), 2u);
}

TEST_F(SerialPortTest, ReadUntilDelimiterTakesTheMessageAndLeavesTheRest)
{
    ErrorCapture errors;
    kvz::SerialPort port(bufferSize);
    ASSERT_TRUE(openDefault(port));
    send("AB\rCD");
    waitForBytes(port, 5);

    char bytes[8] = {};
    ASSERT_EQ(port.readUntil(bytes, sizeof bytes, '\r', 2000), 3u);
    EXPECT_EQ(std::string(bytes, 3), "AB\r");
    EXPECT_EQ(port.available(), 2u);

    EXPECT_EQ(port.readUntil(bytes, sizeof bytes, static_cast<unsigned char>('\r'), 50), 0u);
    EXPECT_EQ(port.available(), 2u) << "a time-out leaves the bytes in place";
}

TEST_F(SerialPortTest, ReadUntilWaitsForTheMessageToArrive)
{
    ErrorCapture errors;
    kvz::SerialPort port(bufferSize);
    ASSERT_TRUE(openDefault(port));
    char bytes[8] = {};
    auto reply = std::async(std::launch::async, [&] { return port.readUntil(bytes, sizeof bytes, '\r', 10000); });
    send("OK");
    send("\rX");
    ASSERT_EQ(reply.get(), 3u);
    EXPECT_EQ(std::string(bytes, 3), "OK\r");
    waitForBytes(port, 1);
}

TEST_F(SerialPortTest, ReadUntilWithoutWaitingOrWithAnOverlongAnswerGivesNothing)
{
    ErrorCapture errors;
    kvz::SerialPort port(bufferSize);
    ASSERT_TRUE(openDefault(port));
    send("AB\r");
    waitForBytes(port, 3);
    char bytes[8] = {};
    const kvz::SerialPort::CompletionFunction tooLong = [](const unsigned char*, unsigned count) {
        return count + 1;
    };
    EXPECT_EQ(port.readUntil(bytes, sizeof bytes, tooLong, 50), 0u);
    EXPECT_EQ(port.available(), 3u);
    // Without waiting, a message is delivered only when the service thread
    // happened to recognise it already; either way nothing is lost.
    const unsigned taken = port.readUntil(bytes, sizeof bytes, '\r', 0);
    EXPECT_TRUE(taken == 0 || taken == 3) << taken;
    EXPECT_EQ(port.available(), 3u - taken);
}

TEST_F(SerialPortTest, WriteSendsEveryByteBeyondOneTransfer)
{
    ErrorCapture errors;
    kvz::SerialPort port(bufferSize);
    ASSERT_TRUE(openDefault(port));
    std::string message;
    for (unsigned i = 0; i < 2 * bufferSize + 5; ++i)
        message.push_back(static_cast<char>('a' + i % 26));
    EXPECT_EQ(port.write(message.data(), static_cast<unsigned>(message.size())), message.size());
    EXPECT_EQ(receive(message.size()), message);
    port.close();
    EXPECT_EQ(errors.text().find("Attempting"), std::string::npos);
}

TEST_F(SerialPortTest, AsyncWriteBeyondTheBufferWarnsAndSendsOneBuffer)
{
    kvz::SerialPort port(bufferSize);
    ASSERT_TRUE(openDefault(port));
    const std::string message(bufferSize + 1, 'x');
    std::promise<bool> done;
    {
        ErrorCapture errors;
        port.asyncWrite(message.data(), static_cast<unsigned>(message.size()),
                        [&done](bool ok) { done.set_value(ok); });
        EXPECT_EQ(errors.text(), "Attempting to write 17 bytes to a buffer of size 16\n");
    }
    EXPECT_TRUE(done.get_future().get());
    EXPECT_EQ(receive(bufferSize), std::string(bufferSize, 'x'));
    // The write has ended: a byte beyond the buffer would have been sent.
    EXPECT_EQ(receive(1, 1s), "");
    ErrorCapture quiet;
    port.close();
}

TEST_F(SerialPortTest, WritingToAClosedPortFails)
{
    ErrorCapture errors;
    kvz::SerialPort port(bufferSize);
    EXPECT_EQ(port.write("abc", 3), 0u);
    EXPECT_EQ(errors.lines(), 1u);
    std::promise<bool> done;
    port.asyncWrite("abc", 3, [&done](bool ok) { done.set_value(ok); });
    EXPECT_FALSE(done.get_future().get());
    port.asyncWrite("abc", 3, {});
}

TEST_F(SerialPortTest, APortNeverOpenedClosesSilently)
{
    ErrorCapture errors;
    {
        kvz::SerialPort port(bufferSize);
        EXPECT_TRUE(port.close());
    }
    EXPECT_EQ(errors.text(), "");
}
