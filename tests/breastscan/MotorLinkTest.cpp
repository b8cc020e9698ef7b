#include "breastscan/TrustMotorInterface.h"

#include "MotorTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <termios.h>
#include <vector>

namespace {

constexpr int kPort = 5;
constexpr unsigned kLong = 2000;
constexpr unsigned kShort = 150;

class MotorLinkTest : public ::testing::Test {
protected:
    MotorLinkTest()
    {
        link.ConnectToMessageSignals([this](const QString& report) { reports.push_back(text(report)); });
    }

    bool reported(const std::string& expected) const
    {
        return reports.size() == 1 && isReport(reports[0], expected, "TrustMotorInterface.cpp");
    }

    DeviceFolder devices;
    SimulatedMotorController controller{devices.path(), kPort};
    TrustMotorInterface link;
    std::vector<std::string> reports;
};

} // namespace

TEST_F(MotorLinkTest, RequestIsTheCommandAndACarriageReturnAtNineSixHundredEightNOne)
{
    ASSERT_TRUE(link.Connect(kPort));
    EXPECT_TRUE(link.IsPortConnected());
    EXPECT_EQ(link.GetSerialPort(), kPort);

    termios settings{};
    ASSERT_EQ(tcgetattr(controller.terminalFd(), &settings), 0);
    EXPECT_EQ(cfgetispeed(&settings), B9600);
    EXPECT_EQ(cfgetospeed(&settings), B9600);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u);

    QString reply;
    ASSERT_TRUE(link.ExecuteCommandBuiltInParcer(QStringLiteral("AMT,0,1000"), reply, kLong));
    EXPECT_EQ(text(reply), "_AMT");
    EXPECT_EQ(controller.bytesReceived(), "AMT,0,1000\r");
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(TrustMotorInterface::m_TimeOutInMilliseconds, 1000u);
}

TEST_F(MotorLinkTest, OperationsWithoutAnOpenPortReportAndSendNothing)
{
    struct Case {
        std::function<bool(TrustMotorInterface&)> call;
        bool result;
        std::string report;
    };
    QString reply;
    const std::vector<Case> cases{
        {[&](TrustMotorInterface& l) { return l.ExecuteCommandBuiltInParcer("GAP,0", reply, kShort); }, false,
         "ERROR: Serial port is not open! Cannot execute command: GAP,0 (Reported in %1 at line %2)"},
        {[&](TrustMotorInterface& l) { return l.ExecuteCommandLocalParser("GVL,0,1", reply, kShort); }, false,
         "ERROR: Serial port is not open! Cannot execute command: GVL,0,1 (Reported in %1 at line %2)"},
        {[](TrustMotorInterface& l) { return l.PerformHelloTest(kShort); }, false,
         "ERROR: Serial port is not open! Cannot perform Hello test! (Reported in %1 at line %2)"},
        {[](TrustMotorInterface& l) { return l.SetBaudRate(19200, kShort); }, false,
         "ERROR: Serial port is not open! Cannot set baud rate! (Reported in %1 at line %2)"},
        {[](TrustMotorInterface& l) { return l.SetBaudRate(240, kShort); }, false,
         "ERROR: Invalid baud rate (240) to set! The value must be one of the following: "
         "[2400,4800,9600,14400,19200,38400,57600,115200,230400,460800]. (Reported in %1 at line %2)"},
        {[](TrustMotorInterface& l) { return l.Disconnect(); }, true,
         "INFO: No serial port is open.  Disconnection is unnecessary. (Reported in %1 at line %2)"},
        {[](TrustMotorInterface& l) { return l.Connect(77); }, false,
         "ERROR: Cannot open the specified serial port COM77 (Reported in %1 at line %2)"},
    };
    for (const Case& c : cases) {
        reports.clear();
        EXPECT_EQ(c.call(link), c.result) << c.report;
        EXPECT_TRUE(reported(c.report)) << c.report << "\n got: " << (reports.empty() ? "" : reports[0]);
    }
    EXPECT_EQ(link.GetSerialPort(), -1);
    EXPECT_EQ(controller.bytesReceived(), "");
}

TEST_F(MotorLinkTest, HelloPassesOnlyOnTheExactAnswer)
{
    ASSERT_TRUE(link.Connect(kPort));
    EXPECT_TRUE(link.PerformHelloTest(kLong));
    EXPECT_TRUE(reports.empty());

    controller.answer("SWH", "System busy\r");
    EXPECT_FALSE(link.PerformHelloTest(kLong));
    EXPECT_TRUE(reported("ERROR: Unmatched String in Hello Test! The sent command was SWH,IOIBCBWF. The motor "
                         "response was System busy. (Reported in %1 at line %2)"))
        << reports.at(0);
    EXPECT_FALSE(link.IsPortConnected());
    EXPECT_EQ(controller.lines(), (std::vector<std::string>{"SWH,IOIBCBWF", "SWH,IOIBCBWF"}));
}

TEST_F(MotorLinkTest, BaudRateCommandAsksTheControllerAndKeepsTheLine)
{
    ASSERT_TRUE(link.Connect(kPort));
    EXPECT_FALSE(link.SetBaudRate(240, kLong));
    EXPECT_EQ(controller.bytesReceived(), "");

    EXPECT_TRUE(link.SetBaudRate(115200, kLong));
    EXPECT_EQ(controller.bytesReceived(), "SCM,115200\r");
    termios settings{};
    ASSERT_EQ(tcgetattr(controller.terminalFd(), &settings), 0);
    EXPECT_EQ(cfgetospeed(&settings), B9600);

    reports.clear();
    controller.answer("SCM", "_SCM,NO\r");
    EXPECT_FALSE(link.SetBaudRate(4800, kLong));
    EXPECT_TRUE(reported("ERROR: Failed to set baud rate! The sent command was SCM,4800. The motor response was "
                         "_SCM,NO. (Reported in %1 at line %2)"));
    EXPECT_FALSE(link.IsPortConnected());
}

TEST_F(MotorLinkTest, LoneCarriageReturnIsAnEmptyReply)
{
    ASSERT_TRUE(link.Connect(kPort));
    controller.answer("GAS", "\r");
    QString reply = "unchanged";
    EXPECT_TRUE(link.ExecuteCommandBuiltInParcer("GAS,0", reply, kLong));
    EXPECT_TRUE(reply.isEmpty());
    reply = "unchanged";
    EXPECT_TRUE(link.ExecuteCommandLocalParser("GAS,0", reply, kLong));
    EXPECT_TRUE(reply.isEmpty());
}

TEST_F(MotorLinkTest, SilenceTimesOutAndALateReplyIsNotTakenForTheNextOne)
{
    ASSERT_TRUE(link.Connect(kPort));
    controller.answer("GVL", "");
    QString reply;
    EXPECT_FALSE(link.ExecuteCommandBuiltInParcer("GVL,0,1", reply, kShort));
    EXPECT_EQ(text(reply), "No or Imcomplete Response");
    EXPECT_TRUE(reported("ERROR: Trust Motor Incomplete Response or Wait Timeout! The Trust command was GVL,0,1. "
                         "(Reported in %1 at line %2)"));

    // A reply that comes after its exchange ended waits in the port, here
    // behind the reply of the status query, which takes only its own line.
    controller.setPosition(1234);
    controller.answer("GAS", "_GAS,0,8\r_GVL,0,750\r");
    for (bool local : {false, true}) {
        ASSERT_TRUE(link.ExecuteCommandBuiltInParcer("GAS,0", reply, kLong));
        EXPECT_EQ(text(reply), "_GAS,0,8");
        if (local)
            EXPECT_TRUE(link.ExecuteCommandLocalParser("GAP,0", reply, kLong));
        else
            EXPECT_TRUE(link.ExecuteCommandBuiltInParcer("GAP,0", reply, kLong));
        EXPECT_EQ(text(reply), "_GAP,0,1234") << local;
    }
}

TEST_F(MotorLinkTest, OverlongReplyWithoutCarriageReturn)
{
    ASSERT_TRUE(link.Connect(kPort));
    const std::string flood(2048, 'x');
    controller.answer("GAP", flood);
    QString reply;
    EXPECT_FALSE(link.ExecuteCommandBuiltInParcer("GAP,0", reply, kShort));
    EXPECT_EQ(text(reply), "No or Imcomplete Response");

    reports.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.ExecuteCommandLocalParser("GAP,0", reply, 5000));
    // The full buffer ends the exchange before the five polls are spent.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
    EXPECT_EQ(text(reply), flood);
    EXPECT_TRUE(reported("ERROR: Trust Motor Incomplete Response or Wait Timeout! The Trust command was GAP,0.  The "
                         "motor response was " + flood + ". (Reported in %1 at line %2)"));
}

TEST_F(MotorLinkTest, LocalParserGivesUpAfterFivePolls)
{
    ASSERT_TRUE(link.Connect(kPort));
    controller.answer("GAS", "_GAS,0");
    QString reply;
    EXPECT_FALSE(link.ExecuteCommandLocalParser("GAS,0", reply, 100));
    EXPECT_EQ(text(reply), "_GAS,0");
    EXPECT_TRUE(reported("ERROR: Trust Motor Incomplete Response or Wait Timeout! The Trust command was GAS,0.  The "
                         "motor response was _GAS,0. (Reported in %1 at line %2)"));

    controller.answerNormally("GAS");
    EXPECT_TRUE(link.ExecuteCommandLocalParser("GAS,0", reply, kLong));
    EXPECT_EQ(text(reply), "_GAS,0,8");
}

TEST_F(MotorLinkTest, ConnectReopensAndDisconnectCloses)
{
    ASSERT_TRUE(link.Connect(kPort));
    ASSERT_TRUE(link.Connect(kPort));
    EXPECT_EQ(link.GetSerialPort(), kPort);
    EXPECT_TRUE(link.PerformHelloTest(kLong));

    SimulatedMotorController other(devices.path(), kPort + 1);
    ASSERT_TRUE(link.Connect(kPort + 1));
    EXPECT_EQ(link.GetSerialPort(), kPort + 1);
    EXPECT_TRUE(link.PerformHelloTest(kLong));
    EXPECT_EQ(other.lines().size(), 1u);
    EXPECT_EQ(controller.lines().size(), 1u);

    EXPECT_TRUE(link.Disconnect());
    EXPECT_FALSE(link.IsPortConnected());
    EXPECT_EQ(link.GetSerialPort(), -1);
    EXPECT_TRUE(reports.empty());
}
