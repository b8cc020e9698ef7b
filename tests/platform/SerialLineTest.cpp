#include "platform/SerialLine.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

namespace {

// A pseudo-terminal pair: the line opens the device side by its path.
class SerialLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[128] = {};
        ASSERT_EQ(0, openpty(&controller, &device, name, nullptr, nullptr));
        path = name;
    }
    void TearDown() override
    {
        line.close();
        ::close(controller);
        ::close(device);
    }

    DCB settings(bool xonXoff) const
    {
        DCB dcb;
        dcb.BaudRate = 115200;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fOutX = xonXoff;
        dcb.fInX = xonXoff;
        return dcb;
    }

    int controller = -1;
    int device = -1;
    std::string path;
    platform::SerialLine line;
};

} // namespace

TEST_F(SerialLineTest, OpensByPathWithTheLineSettingsAsked)
{
    EXPECT_FALSE(line.open(""));
    EXPECT_FALSE(line.open("/nonexistent/tty"));
    ASSERT_TRUE(line.open(path));
    EXPECT_FALSE(line.configure(DCB{})); // no baud rate
    for (bool xonXoff : {true, false}) {
        ASSERT_TRUE(line.configure(settings(xonXoff)));
        termios applied{};
        ASSERT_EQ(0, tcgetattr(device, &applied));
        EXPECT_EQ(B115200, cfgetospeed(&applied));
        EXPECT_EQ(CS8, applied.c_cflag & CSIZE);
        EXPECT_EQ(0u, applied.c_cflag & (PARENB | CSTOPB));
        EXPECT_EQ(xonXoff, (applied.c_iflag & IXON) != 0);
        EXPECT_EQ(xonXoff, (applied.c_iflag & IXOFF) != 0);
        EXPECT_EQ(0x11, applied.c_cc[VSTART]);
        EXPECT_EQ(0x13, applied.c_cc[VSTOP]);
    }
}

TEST_F(SerialLineTest, BytesGoBothWaysAndCancelDropsWhatWaits)
{
    ASSERT_TRUE(line.open(path));
    ASSERT_TRUE(line.configure(settings(false)));
    const unsigned char out[3] = {0xD5, 0x13, 0x00};
    EXPECT_EQ(3, line.write(out, 3, 1000));
    EXPECT_TRUE(line.flush());
    unsigned char got[8] = {};
    ASSERT_EQ(3, ::read(controller, got, sizeof got));
    EXPECT_EQ(0xD5, got[0]);
    EXPECT_EQ(0x13, got[1]);

    unsigned char buffer[8] = {};
    EXPECT_EQ(0, line.read(buffer, sizeof buffer)); // nothing waits
    EXPECT_FALSE(line.waitReadable(0));
    ASSERT_EQ(2, ::write(controller, "\x11\xD8", 2));
    ASSERT_TRUE(line.waitReadable(5000));
    EXPECT_EQ(2u, line.bytesWaiting());
    EXPECT_EQ(2, line.read(buffer, sizeof buffer));
    EXPECT_EQ(0x11, buffer[0]);

    ASSERT_EQ(1, ::write(controller, "\x42", 1));
    ASSERT_TRUE(line.waitReadable(5000));
    line.cancel();
    EXPECT_EQ(0u, line.bytesWaiting());

    line.close();
    EXPECT_FALSE(line.isOpen());
    EXPECT_EQ(-1, line.read(buffer, sizeof buffer));
    EXPECT_EQ(-1, line.write(out, 3, 10));
}
