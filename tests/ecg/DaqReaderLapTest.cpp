#include "ecg/EcgDaqReader.h"
#include "simulators/AnalogInputSimulated.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using platform::AnalogInput;
using platform::SimulatedAnalogBoard;

namespace {

// 10-ms blocks at 20000 samples per second.
constexpr long kRate = 20000;
constexpr int kWindowMs = 10;
constexpr int kLap = 256;

// Scan sample n reads back as a byte holding its place in a group of 64 and
// which of three consecutive laps it belongs to, so a block shows whether it
// is one whole lap in order.
double lapVolts(int, long n)
{
    const long byte = n % 64 + 64 * ((n / kLap) % 3);
    return 10.0 - (static_cast<double>(byte) + 0.5) / 12.7;
}

// Returns why the block is not one lap in order; empty when it is.
std::string lapFault(const std::vector<uint8_t>& block)
{
    if (block.size() != static_cast<size_t>(kLap))
        return "size " + std::to_string(block.size());
    for (size_t i = 0; i < block.size(); ++i) {
        if (block[i] % 64 != i % 64 || block[i] / 64 != block[0] / 64)
            return "sample " + std::to_string(i) + " is " + std::to_string(block[i]) + " after " +
                   std::to_string(block[0]);
    }
    return {};
}

// What the reader's plain callback delivers; the callback may be made slow.
struct Delivered {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> blocks;
    int deliveredWhileStopped = 0;
    const CEcgDaqReader* reader = nullptr;
    std::vector<int> delaysMs{0};

    static Delivered& instance()
    {
        static Delivered d;
        return d;
    }

    static void onBlock(unsigned char* samples, int count)
    {
        Delivered& d = instance();
        int delay = 0;
        {
            std::lock_guard<std::mutex> guard(d.mutex);
            if (!d.reader->IsRunning())
                ++d.deliveredWhileStopped;
            d.blocks.emplace_back(samples, samples + count);
            delay = d.delaysMs[d.blocks.size() % d.delaysMs.size()];
        }
        d.changed.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }

    size_t count()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return blocks.size();
    }

    bool waitForBlocks(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kvztest::kPatience, [&] { return blocks.size() >= n; });
    }

    void reset(const CEcgDaqReader* r, std::vector<int> delays)
    {
        std::lock_guard<std::mutex> guard(mutex);
        blocks.clear();
        deliveredWhileStopped = 0;
        reader = r;
        delaysMs = std::move(delays);
    }
};

class DaqReaderLapTest : public ::testing::Test {
protected:
    DaqReaderLapTest()
    {
        AnalogInput::installBoard(0, board);
        reader = std::make_unique<CEcgDaqReader>();
        reader->SetCallback(&Delivered::onBlock);
        reader->SetRate(kRate);
    }
    ~DaqReaderLapTest() override
    {
        reader.reset();
        AnalogInput::installBoard(0, nullptr);
    }

    void expectWholeLaps()
    {
        Delivered& d = Delivered::instance();
        std::lock_guard<std::mutex> guard(d.mutex);
        for (size_t b = 0; b < d.blocks.size(); ++b)
            EXPECT_EQ(lapFault(d.blocks[b]), "") << "block " << b;
        EXPECT_EQ(d.deliveredWhileStopped, 0);
    }

    std::shared_ptr<SimulatedAnalogBoard> board = std::make_shared<SimulatedAnalogBoard>(&lapVolts);
    std::unique_ptr<CEcgDaqReader> reader;
};

TEST_F(DaqReaderLapTest, EveryBlockIsOneLapWhenTheBoardOutrunsTheReader)
{
    // A slow consumer now and then: the board overtakes the reader by part
    // of a lap or by whole laps while the callback sleeps.
    Delivered::instance().reset(reader.get(), {0, 6, 0, 25, 3});
    ASSERT_TRUE(reader->Start(kWindowMs));
    ASSERT_EQ(reader->GetCount(), kLap);
    EXPECT_TRUE(Delivered::instance().waitForBlocks(12));
    reader->Stop();
    expectWholeLaps();
}

TEST_F(DaqReaderLapTest, ARestartDeliversNothingFromBeforeItsScan)
{
    // The previous scan's count and the freshly zeroed ring must not reach
    // the callback as a block.
    Delivered::instance().reset(reader.get(), {0});
    for (int run = 0; run < 6; ++run) {
        const size_t before = Delivered::instance().count();
        ASSERT_TRUE(reader->Start(kWindowMs));
        EXPECT_TRUE(reader->IsRunning()) << "a started scan reads as running";
        EXPECT_TRUE(Delivered::instance().waitForBlocks(before + 1)) << run;
        EXPECT_TRUE(reader->Stop());
        EXPECT_FALSE(reader->IsRunning());
    }
    expectWholeLaps();
}

} // namespace
