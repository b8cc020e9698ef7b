#include "breastscan/DizeMotorDriver.h"

#include "MotorTestSupport.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/SerialPortNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

const std::string kHello = "SWH,IOIBCBWF";

class MotorDriverTest : public ::testing::Test {
protected:
    MotorDriverTest()
    {
        driver->ListenToDizeMotorPortSignal([this] { ++signals; });
    }

    // A controller on a breast-scanner adapter with the given index.
    std::unique_ptr<SimulatedMotorController> controllerOn(int index)
    {
        return std::make_unique<SimulatedMotorController>(devices.path(), adapters.add(index));
    }

    // A driver that has found the controller on its only adapter.
    std::unique_ptr<SimulatedMotorController> foundController()
    {
        auto controller = controllerOn(2);
        EXPECT_TRUE(driver->FindMotorPort());
        signals = 0;
        return controller;
    }

    DeviceFolder devices;
    ScratchFolder tree;
    FakeAdapterTree adapters{tree.path()};
    std::atomic<int> signals{0};
    std::unique_ptr<CBreastscan> driver = std::make_unique<CBreastscan>();
};

} // namespace

TEST_F(MotorDriverTest, NewDriverOpensNothing)
{
    auto controller = controllerOn(2);
    EXPECT_FALSE(driver->IsMotorConnected());
    EXPECT_EQ(driver->GetMotorConnectedPort(), -1);
    EXPECT_EQ(driver->GetFPV(), 200);
    driver->SetFPV(0);
    EXPECT_EQ(driver->GetFPV(), 0);
    driver.reset();
    EXPECT_EQ(controller->bytesReceived(), "");
    EXPECT_EQ(signals, 0);
}

TEST_F(MotorDriverTest, CommandsAreRefusedUnsentUntilTheMotorIsFound)
{
    auto controller = controllerOn(2);
    EXPECT_FALSE(driver->MoveToPosition(1000));
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(driver->GetActualCurrentPosition(), -8000);
    EXPECT_EQ(signals, 2);

    ASSERT_TRUE(driver->ConnectMotorPort(SerialPortNames::kUsbSerialBase + 2));
    EXPECT_TRUE(driver->IsMotorConnected());
    EXPECT_EQ(driver->GetMotorConnectedPort(), SerialPortNames::kUsbSerialBase + 2);
    EXPECT_FALSE(driver->MoveToPosition(1000));
    EXPECT_DOUBLE_EQ(driver->GetActualCurrentPositionAngle(), -360.0);
    EXPECT_EQ(driver->GetMotorVelocity(), -1);
    EXPECT_FALSE(driver->IsMotorHomed());
    EXPECT_EQ(signals, 6);
    EXPECT_EQ(controller->bytesReceived(), "");
}

TEST_F(MotorDriverTest, SearchTriesTheAdaptersInOrderUntilTheControllerAnswers)
{
    auto silent = controllerOn(3);
    silent->answer("SWH", "");
    auto controller = controllerOn(7);
    const int first = SerialPortNames::kUsbSerialBase + 3;
    const int second = SerialPortNames::kUsbSerialBase + 7;

    bool found = false;
    const auto lines = LogLineCapture::during([&] { found = driver->FindMotorPort(); });
    EXPECT_TRUE(found);
    EXPECT_EQ(silent->lines(), (std::vector<std::string>{kHello, kHello}));
    EXPECT_EQ(controller->lines(), (std::vector<std::string>{kHello}));
    EXPECT_EQ(driver->GetMotorConnectedPort(), second);
    EXPECT_EQ(signals, 0);

    const auto search = linesWith(lines, L"Dize motor connection");
    ASSERT_EQ(search.size(), 2u);
    EXPECT_NE(search[0].find(L"Dize motor connection failure at port " + std::to_wstring(first)), std::wstring::npos);
    EXPECT_NE(search[1].find(L"Dize motor connection success at port " + std::to_wstring(second)), std::wstring::npos);
    // The link's own reports reach the log too.
    EXPECT_EQ(linesWith(lines, L"Serial port is not open! Cannot perform Hello test!").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"Wait Timeout! The Trust command was SWH,IOIBCBWF.").size(), 2u);

    // Found again on the open port: one hello, no search.
    const auto again = LogLineCapture::during([&] { found = driver->FindMotorPort(); });
    EXPECT_TRUE(found);
    EXPECT_EQ(controller->lines().size(), 2u);
    ASSERT_EQ(linesWith(again, L"Dize motor connection").size(), 1u);
    EXPECT_NE(linesWith(again, L"Dize motor connection")[0].find(L"Dize motor connection success"), std::wstring::npos);
    EXPECT_TRUE(linesWith(again, L"at port").empty());
}

TEST_F(MotorDriverTest, SearchWithoutAdaptersFails)
{
    EXPECT_FALSE(driver->FindMotorPort());
    EXPECT_EQ(signals, 2);
    EXPECT_FALSE(driver->IsMotorConnected());
}

TEST_F(MotorDriverTest, CommandsSendTheirRequestsAndReadTheReplies)
{
    auto controller = foundController();
    const size_t before = controller->lines().size();

    EXPECT_TRUE(driver->EnableAxis());
    EXPECT_TRUE(driver->DisableAxis());
    EXPECT_TRUE(driver->MoveMotorHome());
    EXPECT_TRUE(driver->SetMotorVelocity(750));
    EXPECT_EQ(driver->GetMotorVelocity(), 750);
    EXPECT_TRUE(driver->MoveToPosition(1000));
    EXPECT_TRUE(driver->IsMotorMoving());
    EXPECT_TRUE(driver->StopMotor());
    EXPECT_TRUE(driver->SetMotorTorque(3, 4));
    int first = 0, second = 0;
    EXPECT_TRUE(driver->GetMotorTorque(first, second));
    EXPECT_EQ(first, 50);
    EXPECT_EQ(second, 60);

    const std::vector<std::string> lines = controller->lines();
    const std::vector<std::string> sent(lines.begin() + static_cast<long>(before), lines.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"ASM,0,1", "ASM,0,0", "AMH,0", "SVL,0,1,750", "GVL,0,1", "AMT,0,1000",
                                              "GAS,0", "AXM,0", "SLT,34", "GLT,0,1"}));

    controller->finishMove();
    EXPECT_FALSE(driver->IsMotorMoving());
    EXPECT_TRUE(driver->IsMotorSettled());
    EXPECT_EQ(driver->GetActualCurrentPosition(), 1000);

    controller->setStatus(0x44);
    EXPECT_TRUE(driver->IsMotorMoving());
    EXPECT_TRUE(driver->IsMotorHomed());
    EXPECT_FALSE(driver->IsMotorSettled());

    for (auto [counts, degrees] : std::vector<std::pair<int, double>>{{1000, 45.0}, {8000, 360.0}, {0, 0.0}}) {
        controller->setPosition(counts);
        EXPECT_EQ(driver->GetActualCurrentPosition(), counts);
        EXPECT_DOUBLE_EQ(driver->GetActualCurrentPositionAngle(), degrees);
    }
    EXPECT_EQ(signals, 0);
}

TEST_F(MotorDriverTest, BusyOrIncompleteRepliesAreNotAccepted)
{
    auto controller = foundController();
    controller->answer("AMT", "System busy\r");
    controller->answer("AXM", "_AXM,System busy\r");
    EXPECT_FALSE(driver->MoveToPosition(500));
    EXPECT_TRUE(driver->StopMotor()) << "the reply word decides, not the text after it";

    struct Case {
        std::string word;
        std::string reply;
    };
    for (const Case& c : std::vector<Case>{{"GAP", "_GAP,0\r"}, {"GVL", "_GVL\r"}, {"GAS", "_GAS,0\r"},
                                           {"GLT", "_GLT,7\r"}})
        controller->answer(c.word, c.reply);
    EXPECT_EQ(driver->GetActualCurrentPosition(), -8000);
    EXPECT_EQ(driver->GetMotorVelocity(), -1);
    EXPECT_FALSE(driver->IsMotorHomed());
    int first = 1, second = 2;
    EXPECT_FALSE(driver->GetMotorTorque(first, second));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(signals, 1) << "only the torque query raises the signal for a reply it cannot use";

    controller->answer("GAP", "_GAP,0,abc\r");
    EXPECT_EQ(driver->GetActualCurrentPosition(), 0);
    controller->answer("GLT", "System busy\r");
    EXPECT_FALSE(driver->GetMotorTorque(first, second));
    EXPECT_EQ(signals, 2);
    EXPECT_TRUE(driver->EnableAxis()) << "a rejected reply leaves the motor found";
}

TEST_F(MotorDriverTest, FailedExchangeLosesTheMotorUntilItIsFoundAgain)
{
    auto controller = foundController();
    const int port = driver->GetMotorConnectedPort();
    ASSERT_TRUE(driver->DisconnectMotorPort());
    EXPECT_FALSE(driver->MoveToPosition(10));
    EXPECT_EQ(signals, 1);

    ASSERT_TRUE(driver->ConnectMotorPort(port));
    const size_t sent = controller->lines().size();
    EXPECT_FALSE(driver->MoveToPosition(10));
    EXPECT_EQ(signals, 2);
    EXPECT_EQ(controller->lines().size(), sent);

    ASSERT_TRUE(driver->FindMotorPort());
    EXPECT_TRUE(driver->MoveToPosition(10));
    EXPECT_EQ(controller->lines().back(), "AMT,0,10");
}

TEST_F(MotorDriverTest, CallsFromSeveralThreadsRunOneAtATime)
{
    auto controller = foundController();
    const size_t before = controller->lines().size();
    constexpr int kThreads = 4;
    constexpr int kCalls = 10;
    std::atomic<int> failures{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                const bool ok = (i % 2) ? driver->MoveToPosition(t * 100 + i) : driver->GetActualCurrentPosition() >= 0;
                failures += ok ? 0 : 1;
            }
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(failures, 0);
    const auto lines = controller->lines();
    ASSERT_EQ(lines.size(), before + kThreads * kCalls);
    for (size_t i = before; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i] == "GAP,0" || lines[i].rfind("AMT,0,", 0) == 0) << lines[i];
}

TEST_F(MotorDriverTest, ListenerCallingBackFailsAtOnce)
{
    auto controller = controllerOn(2);
    std::vector<int> results;
    driver->ListenToDizeMotorPortSignal([&] {
        results.push_back(driver->MoveToPosition(5));
        results.push_back(driver->GetMotorConnectedPort());
        results.push_back(driver->FindMotorPort());
    });
    EXPECT_FALSE(driver->EnableAxis());
    EXPECT_EQ(results, (std::vector<int>{0, -1, 0}));
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(controller->bytesReceived(), "");
}
