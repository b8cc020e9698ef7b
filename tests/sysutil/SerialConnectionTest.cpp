#include "sysutil/CSerialConnection.h"

#include "LogLineCapture.h"
#include "sysutil/CCircularBuffer.h"
#include "sysutil/SerialPortNames.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPort = 41;
constexpr auto kPatience = kvztest::kPatience;

// A pseudo-terminal pair whose device side is serial port kPort.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        char name[128] = {};
        if (openpty(&m_controller, &m_device, name, nullptr, nullptr) == 0)
            SerialPortNames::SetDevicePath(kPort, name);
    }
    ~PseudoTerminal()
    {
        SerialPortNames::ResetDevicePaths();
        ::close(m_controller);
        ::close(m_device);
    }
    bool valid() const { return m_controller >= 0; }

    void send(const std::vector<unsigned char>& bytes) const
    {
        ASSERT_EQ(::write(m_controller, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::vector<unsigned char> receive(size_t count) const
    {
        std::vector<unsigned char> bytes(count);
        size_t got = 0;
        while (got < count) {
            const ssize_t n = ::read(m_controller, bytes.data() + got, count - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }
    termios settings() const
    {
        termios current{};
        tcgetattr(m_device, &current);
        return current;
    }

private:
    int m_controller = -1;
    int m_device = -1;
};

// Collects what Tokenize is handed; can hold the reader inside Tokenize.
class RecordingConnection : public CSerialConnection {
public:
    explicit RecordingConnection(bool always = false) { m_tokenizeAlways = always; }
    ~RecordingConnection() override
    {
        releaseReader();
        Close(false);
    }

    // Waits until the reader has taken at least count bytes and made calls calls.
    bool waitFor(size_t count, int calls = 1)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, kPatience,
                                  [&] { return m_bytes.size() >= count && m_calls >= calls; });
    }
    std::vector<unsigned char> bytes()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_bytes;
    }
    int emptyCalls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_emptyCalls;
    }
    void holdReader()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_hold = true;
    }
    void releaseReader()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_hold = false;
        m_changed.notify_all();
    }

    DCB lastDcb{};
    uint32_t dcbBaud = 0;

protected:
    void Tokenize(CCircularBuffer& ring) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        const unsigned n = ring.GetNumValidBytes();
        std::vector<unsigned char> chunk(n);
        if (n > 0 && ring.Read(chunk.data(), n))
            ring.Consume(n);
        m_bytes.insert(m_bytes.end(), chunk.begin(), chunk.end());
        ++m_calls;
        m_emptyCalls += n == 0 ? 1 : 0;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_hold; });
    }
    void SetupDCB(DCB& dcb) override
    {
        CSerialConnection::SetupDCB(dcb);
        dcbBaud = dcb.BaudRate;
        dcb.BaudRate = 115200;
        dcb.StopBits = TWOSTOPBITS;
        lastDcb = dcb;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<unsigned char> m_bytes;
    int m_calls = 0;
    int m_emptyCalls = 0;
    bool m_hold = false;
};

} // namespace

TEST(SerialConnectionTest, PortThatDoesNotExistStaysClosed)
{
    SerialPortNames::SetDevicePath(kPort, "/nonexistent/serial");
    CSerialConnection connection;
    EXPECT_FALSE(connection.Open(kPort, 9600));
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_EQ(connection.GetPort(), -1);
    EXPECT_FALSE(connection.Open(0, 9600));
    SerialPortNames::ResetDevicePaths();
    EXPECT_EQ(SerialPortNames::DevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(SerialPortNames::DevicePath(SerialPortNames::kUsbSerialBase + 3), "/dev/ttyUSB3");
}

TEST(SerialConnectionTest, ReaderHandsReceivedBytesToTokenize)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.valid());
    RecordingConnection connection;
    ASSERT_TRUE(connection.Open(kPort, 19200));
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_EQ(connection.GetPort(), kPort);
    // No byte yet: the reader must not call Tokenize with an empty ring.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<unsigned char> message(3000);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<unsigned char>(i * 13);
    pty.send(message);
    ASSERT_TRUE(connection.waitFor(message.size()));
    EXPECT_EQ(connection.bytes(), message);
    EXPECT_EQ(connection.emptyCalls(), 0);
    EXPECT_TRUE(connection.Close(false));
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_EQ(connection.GetPort(), -1);
}

TEST(SerialConnectionTest, TokenizeAlwaysRunsOnEveryPoll)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.valid());
    RecordingConnection connection(true);
    ASSERT_TRUE(connection.Open(kPort, 9600));
    EXPECT_TRUE(connection.waitFor(0, 3));
    EXPECT_GE(connection.emptyCalls(), 3);
}

TEST(SerialConnectionTest, OpenArgumentWinsOverSetupDcb)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.valid());
    RecordingConnection connection;
    ASSERT_TRUE(connection.Open(kPort, 19200));
    EXPECT_EQ(connection.dcbBaud, 9600u);
    EXPECT_EQ(connection.lastDcb.ByteSize, 8);
    EXPECT_EQ(connection.lastDcb.Parity, NOPARITY);
    const termios settings = pty.settings();
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B19200));
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // What the derived class set apart from the rate reaches the line.
    EXPECT_NE(settings.c_cflag & CSTOPB, 0u);

    connection.Close(false);

    CSerialConnection plain;
    ASSERT_TRUE(plain.Open(kPort, 9600));
    const termios standard = pty.settings();
    EXPECT_EQ(cfgetospeed(&standard), static_cast<speed_t>(B9600));
    EXPECT_EQ(standard.c_cflag & CSTOPB, 0u);
    EXPECT_FALSE(plain.Open(kPort, 12345)) << "a rate the line cannot take";
    EXPECT_EQ(plain.GetPort(), -1);
}

TEST(SerialConnectionTest, SendDataWritesEveryByte)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.valid());
    CSerialConnection connection;
    ASSERT_TRUE(connection.Open(kPort, 115200));
    const std::vector<unsigned char> message{'P', 'I', 'N', 'G', 0, 0xFF};
    EXPECT_TRUE(connection.SendData(message.data(), static_cast<unsigned>(message.size())));
    EXPECT_EQ(pty.receive(message.size()), message);
}

TEST(SerialConnectionTest, ClosedConnectionLogsAndRefuses)
{
    CSerialConnection connection;
    const unsigned char byte = 1;
    bool sent = true;
    bool closed = true;
    unsigned char buffer[4];
    const auto lines = LogLineCapture::during([&] {
        sent = connection.SendData(&byte, 1);
        closed = connection.Close(true);
    });
    EXPECT_FALSE(sent);
    EXPECT_FALSE(closed);
    // One line from the connection, none of them from Close.
    ASSERT_EQ(linesWith(lines, L"cserialconnection").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"SendData called when port is closed").size(), 1u);
    EXPECT_EQ(connection.ReadData(buffer, sizeof buffer), 0u);
    EXPECT_EQ(connection.ReadDataWaiting(), 0u);
}

TEST(SerialConnectionTest, CloseLogsItsThreeSteps)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.valid());
    CSerialConnection connection;
    ASSERT_TRUE(connection.Open(kPort, 9600));
    bool closed = false;
    const auto lines = LogLineCapture::during([&] { closed = connection.Close(true); });
    EXPECT_TRUE(closed);
    const auto steps = linesWith(lines, L"Close (port 41) - ");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_NE(steps[0].find(L"Waiting for thread..."), std::wstring::npos);
    EXPECT_NE(steps[1].find(L"Purging communications..."), std::wstring::npos);
    EXPECT_NE(steps[2].find(L"Closing handle..."), std::wstring::npos);
    EXPECT_NE(steps[0].find(L"INFO"), std::wstring::npos);
}

TEST(SerialConnectionTest, ReadDataTakesNoMoreThanItsCapacity)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.valid());
    RecordingConnection connection;
    ASSERT_TRUE(connection.Open(kPort, 9600));
    // Park the reader inside Tokenize so that the bytes stay queued.
    connection.holdReader();
    pty.send({0x55});
    ASSERT_TRUE(connection.waitFor(1));
    std::vector<unsigned char> burst(25);
    for (size_t i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<unsigned char>(i);
    pty.send(burst);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (connection.ReadDataWaiting() < 25 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    unsigned char buffer[10] = {};
    EXPECT_EQ(connection.ReadData(buffer, sizeof buffer), 10u);
    EXPECT_EQ(buffer[9], 9);
    EXPECT_EQ(connection.ReadDataWaiting(), 15u);
    connection.releaseReader();
}
