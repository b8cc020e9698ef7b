/*
 * Runs a feeder thread against the GUI loop to check that samples travel from the connection
 * through the trace into the zone's history complete and in order, and that the trace can be torn
 * down meanwhile. The bytes are sent on whichever thread calls feed(), so each test gives it a
 * thread of its own and joins that before the fixture goes.
 */
#include "EcgZoneFixture.h"

#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>


namespace {

using Bytes = std::vector<unsigned char>;

// The connection's thread delivers 4-byte packets about every millisecond
// (1 kHz) while the GUI loop runs.
class EcgThreadsTest : public zones_test::EcgLiveZoneTest {
protected:
    // The i / 251 term keeps the pattern from repeating every 256 samples: sample 0 is 0 but
    // sample 256 is 1, so a lost or doubled block of 256 would show.
    static Bytes sequence(std::size_t n)
    {
        Bytes bytes(n);
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<unsigned char>((i * 13 + i / 251) % 256);
        return bytes;
    }
    // Without stop it ends after the last whole packet; with stop, packets of 128 follow the bytes
    // until the flag is set.
    void feed(const Bytes& bytes, const std::atomic<bool>* stop = nullptr)
    {
        Bytes packet(4);
        for (std::size_t i = 0; i + 4 <= bytes.size() || (stop && !*stop); i += 4) {
            for (std::size_t k = 0; k < 4; ++k)
                packet[k] = i + k < bytes.size() ? bytes[i + k] : 128;
            connection.deliverHere(packet.data(), 4);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

};

TEST_F(EcgThreadsTest, EveryByteReachesTheHistoryOnceAndInOrderWhileTheSweepIsDrawn)
{
    const Bytes sent = sequence(2000);
    std::atomic<bool> drawing{true};
    std::thread drawer([&] {
        DrawingProbe probe(800, 200);
        while (drawing)
            trace->DrawDisplay(&probe.dc);
    });
    std::thread feeder([&] { feed(sent); });
    const bool arrived = runQtUntil([&] { return zone->GetHistoryPos() == 2000; }, 20000);
    // Both threads are joined before the ASSERT, which may leave the test: destroying a joinable
    // std::thread ends the process.
    feeder.join();
    drawing = false;
    drawer.join();
    ASSERT_TRUE(arrived) << zone->GetHistoryPos();
    settle();
    EXPECT_EQ(zone->GetHistoryPos(), 2000) << "nothing twice";
    int position = 0;
    Bytes history;
    for (int i = 0; i < 2000; ++i)
        history.push_back(*zone->GetHistoryData(i, position));
    EXPECT_EQ(history, sent);
}

TEST_F(EcgThreadsTest, ATraceGoesOnlyAfterTheDeliveryInFlight)
{
    std::atomic<bool> stop{false};
    std::thread feeder([&] { feed({}, &stop); });
    ASSERT_TRUE(runQtUntil([&] { return zone->GetHistoryPos() >= 200; }));
    // Terminating and then destroying the zone while packets keep coming.
    zone->DoAction(11, 0);
    EXPECT_FALSE(connection.callbacksInstalled());
    zones.clear();
    EXPECT_EQ(CECGTrace::m_instance.load(), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    feeder.join();
    settle();
}

} // namespace
