#include "BoxBench.h"
#include "Eventually.h"

#include <atomic>

namespace daqtest {
namespace {

TEST(BoxRemovalTest, DetachWaitsForTheOperationInProgress)
{
    BoxBench bench;
    daq::DaqDevice device = bench.device();
    bench.box->holdReplies(true);
    std::atomic<bool> finished{false};
    bool result = true;
    std::thread operation([&] {
        uint32_t value = 0;
        result = device.registerRead(0, 0x10, value);
        finished = true;
    });
    ASSERT_TRUE(bench.box->waitForWaitingRead(kvztest::kPatience));

    bench.kit->unplug(bench.box);
    // The detach has taken the box off the list and now waits for the read.
    ASSERT_TRUE(eventually([&] { return bench.driver->count() == 0; }));
    EXPECT_FALSE(finished);
    EXPECT_EQ(bench.kit->detachesDelivered(), 0u);

    bench.box->holdReplies(false);
    operation.join();
    EXPECT_FALSE(result);
    ASSERT_TRUE(bench.kit->waitIdle(kvztest::kPatience));
    EXPECT_EQ(bench.kit->detachesDelivered(), 1u);
}

TEST(BoxRemovalTest, OperationsOnAGoneBoxFailUnsent)
{
    BoxBench bench;
    daq::DaqDevice device = bench.device();
    bench.kit->unplug(bench.box);
    ASSERT_TRUE(bench.kit->waitIdle(kvztest::kPatience));
    bench.box->clearRecord();

    uint32_t value = 0;
    uint8_t byte = 0;
    std::array<bool, 4> flags{};
    uint32_t size = 0;
    const Bytes data = pattern(600);
    EXPECT_FALSE(device.registerWrite(0, 1, 2));
    EXPECT_FALSE(device.registerRead(0, 1, value));
    EXPECT_FALSE(device.statusByte(35, byte));
    EXPECT_FALSE(device.blockWrite(daq::kTargetSequenceMemory, 0, data.data(), data.size()));
    EXPECT_FALSE(device.control(3));
    EXPECT_FALSE(device.buffersFull(flags));
    EXPECT_FALSE(device.drain());
    EXPECT_FALSE(device.startStream(15, 2, size, true));
    EXPECT_EQ(device.name(), "");
    EXPECT_EQ(device.productId(), 0);
    EXPECT_EQ(device.resetPipes(), 0x20000001u);
    EXPECT_TRUE(bench.box->transfers().empty());
}

// The caller and the acquisition monitor talk to one box at once; each must
// get its own replies even when the box is slow to answer.
TEST(BoxRemovalTest, ConcurrentExchangesKeepTheirReplies)
{
    BoxBench bench;
    bench.box->setMainRegister(0x40, 0xA5A5A5A5);
    bench.box->setStatusByte(35, 0x3C);
    bench.box->setReplyDelay(1ms);
    constexpr int kRounds = 60;
    std::atomic<int> failures{0};
    std::thread monitor([&] {
        daq::DaqDevice device = bench.device();
        for (int i = 0; i < kRounds; ++i) {
            uint8_t status = 0;
            if (!device.statusByte(35, status) || status != 0x3C)
                ++failures;
        }
    });
    daq::DaqDevice device = bench.device();
    for (int i = 0; i < kRounds; ++i) {
        uint32_t value = 0;
        if (!device.registerRead(0, 0x40, value) || value != 0xA5A5A5A5)
            ++failures;
    }
    monitor.join();
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace daqtest
