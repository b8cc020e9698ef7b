#include "EcgTestBench.h"
#include "EcgZoneFixture.h"
#include "SerialEcgSimulator.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using zones_test::EcgZoneTest;

namespace {

using Clock = std::chrono::steady_clock;

bool waitForModule(int timeoutMs = kvztest::kPatienceMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while ((CECGConnection::m_connectThread != 0 || !CECGConnection::m_instance) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return CECGConnection::m_instance != nullptr;
}

TEST_F(EcgZoneTest, TheSerialModulesSamplesReachTheZoneEndToEnd)
{
    CECGConnection::m_instance = nullptr;
    EcgTestBench bench;
    SerialEcgSimulator module(SerialEcgSimulator::Mode::Greeting);
    bench.mapPort(1, module.slavePath());

    // Without a module the trace cannot attach; it starts the search.
    CZoneECG* zone = makeEcg();
    ASSERT_NE(zone, nullptr);
    EXPECT_FALSE(zone->IsValid());
    ASSERT_TRUE(waitForModule());
    EXPECT_EQ(CECGConnection::m_instance.load()->GetVersion(), ECG_VERSION_SERIAL);

    // The next update attaches it to the module found.
    zone->Update(true);
    ASSERT_TRUE(zone->IsValid());
    EXPECT_TRUE(zone->GetTrace()->IsRunning());
    module.setStreaming(true);
    ASSERT_TRUE(runQtUntil([&] { return zone->GetHistoryPos() >= 300; }, kGenerousWaitMs));
    // The module counts its data bytes up from 0x20 to 0xDF and round again;
    // the samples are their distances below the data state, so they count down.
    int position = 0;
    int steps = 0;
    for (int i = 1; i < 300; ++i) {
        const int previous = *zone->GetHistoryData(i - 1, position);
        const int current = *zone->GetHistoryData(i, position);
        steps += previous - current == 1 || current - previous == 0xDF - 0x20;
    }
    EXPECT_EQ(steps, 299) << "every byte once and in order";
    zones.clear();
    CECGConnection::DestroyConnection();
}

} // namespace
