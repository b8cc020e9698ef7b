#include "LumboFixture.h"
#include "PointTarget.h"

#include "seqbuild/BModeRig.h"

#include "lumbo/Collector.h"
#include "seqbuild/SequencerB.h"
#include "sysutil/DataBlock.h"
#include "Eventually.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using lumbo::Collector;

// What one raw-data callback saw.
struct RawFrame {
    int index;
    unsigned tag;
    const unsigned char* data;
    bool lockedAgainstOthers;
};

// The collector over a B sequencer that the test builds on the collector's
// own two memories, on the simulated board; the board runs its passes only
// when the test asks.
class FrameCollectionTest : public seqbuild_test::BModeRig {
protected:
    static constexpr unsigned kDmaSize = 0x3000000;
    static constexpr unsigned kCineSize = 0x1000000;

    void SetUp() override
    {
        seqbuild_test::BModeRig::SetUp();
        collector = std::make_unique<Collector>();
        ASSERT_TRUE(collector->Setup(nullptr, driver->getWinDriverHandle(),
                                     static_cast<std::uint32_t>(driver->getCardHandle()), kDmaSize, kCineSize));
        ASSERT_TRUE(seq.Create(&collector->GetDmaMemory(), &collector->GetCineMemory(), &probe));
        ASSERT_TRUE(seq.UpdateSequencing(true));
        collector->SetSequencer(&seq);
        collector->ResetAcquisition();
        collector->SetRawDataCallback(&FrameCollectionTest::record, this);
    }
    void TearDown() override
    {
        if (running) {
            EXPECT_TRUE(driver->stop());
        }
        collector.reset();
        seqbuild_test::BModeRig::TearDown();
    }

    void run()
    {
        seq.SetupForTransfer(true);
        driver->setAcquisitionDisabled(false);
        ASSERT_TRUE(driver->run(static_cast<std::uint32_t>(reinterpret_cast<uintptr_t>(seq.GetFirstDMAAddr())), false));
        running = true;
    }

    static void record(void* user, void* data, int index, unsigned tag)
    {
        auto* self = static_cast<FrameCollectionTest*>(user);
        // The ring's lock is held: another thread cannot take it.
        CineBlock* cine = self->rf().GetCineBlock();
        bool othersLocked = false;
        std::thread([&] {
            othersLocked = !cine->GetCriticalSection().native()->tryEnter();
            if (!othersLocked)
                cine->GetCriticalSection().native()->leave();
        }).join();
        std::lock_guard lock(self->seenMutex);
        self->seen.push_back({index, tag, static_cast<const unsigned char*>(data), othersLocked});
    }

    DataBlock& rf() const { return *seq.DataBlockByType(udtRF, 0); }
    unsigned char* slot(int n) const { return rf().GetBegin() + n * rf().GetFrameSize(); }
    // A hand-written slot: its tag and a first data byte.
    void writeSlot(int n, std::uint16_t counter, std::uint16_t extra = 0)
    {
        const std::uint32_t tag = counter | std::uint32_t{extra} << 16;
        std::memcpy(slot(n), &tag, 4);
        slot(n)[4] = static_cast<unsigned char>(counter);
    }
    std::vector<unsigned> counters()
    {
        std::lock_guard lock(seenMutex);
        std::vector<unsigned> out;
        for (const RawFrame& f : seen)
            out.push_back(f.tag & 0xFFFF);
        return out;
    }
    std::vector<unsigned> cineIds() const
    {
        CineBlock& cine = *rf().GetCineBlock();
        std::vector<unsigned> out;
        for (int i = 0; i < cine.GetFrameCount(); ++i)
            out.push_back(static_cast<std::uint16_t>(cine.GetFrame(static_cast<unsigned>(i)).id));
        return out;
    }
    static std::vector<unsigned> upTo(unsigned n)
    {
        std::vector<unsigned> out(n);
        for (unsigned i = 0; i < n; ++i)
            out[i] = i;
        return out;
    }

    std::unique_ptr<Collector> collector;
    bool running = false;
    std::mutex seenMutex;
    std::vector<RawFrame> seen;
};

TEST_F(FrameCollectionTest, BoardFramesReachTheRingInCounterOrderOnceTheNextSlotBegins)
{
    run();
    ASSERT_EQ(board->runPasses(1), 1u);
    collector->Collect();
    EXPECT_TRUE(seen.empty()) << "frame 0 is not complete before slot 1 shows counter 1";
    EXPECT_EQ(rf().GetReadBuffer(), nullptr);

    for (unsigned passes = 2; passes <= 6; ++passes) {
        ASSERT_EQ(board->runPasses(1), 1u);
        collector->Collect();
        EXPECT_EQ(counters(), upTo(passes - 1));
    }
    EXPECT_EQ(cineIds(), upTo(5));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].index, 0);
        EXPECT_TRUE(seen[i].lockedAgainstOthers);
        // The data after the tag, as the ring keeps it.
        EXPECT_EQ(seen[i].data, rf().GetCineBlock()->GetFrame(static_cast<unsigned>(i)).data);
        EXPECT_EQ(std::memcmp(seen[i].data, slot(static_cast<int>(i)) + 4, rf().GetFrameSize() - 4), 0);
    }
}

TEST_F(FrameCollectionTest, CollectorThreadTakesEveryFrameAndRestartsAfterAStop)
{
    run();
    const auto waitFor = [&](std::size_t frames) {
        kvztest::eventually([&] { return counters().size() >= frames; });
        return counters().size();
    };
    collector->Start();
    ASSERT_EQ(board->runPasses(4), 4u);
    EXPECT_EQ(waitFor(3), 3u);

    // A slow pass so that the first run is still leaving its loop when the
    // second start comes: that start must not be lost.
    collector->SetSleepDelay(100);
    collector->Stop();
    collector->Start();
    collector->SetSleepDelay(1);
    ASSERT_EQ(board->runPasses(2), 2u);
    EXPECT_EQ(waitFor(5), 5u);
    EXPECT_EQ(counters(), upTo(5));
    collector->Stop();
}

TEST_F(FrameCollectionTest, HandWrittenTags)
{
    const int slotCount = rf().GetMaxFrames();
    ASSERT_GE(slotCount, 4);
    ASSERT_EQ(seq.GetMaxFrameIndex(), 16000);

    // First frame: taken from the block start once slot 1 shows 1.
    writeSlot(0, 15998, 7);
    writeSlot(1, 0);
    collector->Collect();
    EXPECT_TRUE(seen.empty());
    writeSlot(1, 1);
    collector->Collect();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tag, 15998u | 7u << 16);
    EXPECT_EQ(rf().m_collectorCounter, 2);
    EXPECT_EQ(rf().GetReadBuffer(), slot(2));

    // The expected counter wraps from 16000 to 0.
    rf().m_collectorCounter = 16000;
    writeSlot(2, 16000);
    writeSlot(3, 0);
    collector->Collect();
    EXPECT_EQ(counters(), (std::vector<unsigned>{15998, 1, 16000}));
    EXPECT_EQ(rf().m_collectorCounter, 1);

    // A slot that still shows the lap before, or 0, is waited for.
    const unsigned char* waitingAt = rf().GetReadBuffer();
    ASSERT_EQ(waitingAt, slot(4));
    writeSlot(4, static_cast<std::uint16_t>((1 - slotCount + 16001) % 16001));
    collector->Collect();
    writeSlot(4, 0);
    collector->Collect();
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(rf().GetReadBuffer(), waitingAt);

    // The hardware a lap ahead (the collector held up): the slot shows a
    // newer counter, and the frames are taken up from there.
    writeSlot(3, 1 + slotCount - 1, 4);
    writeSlot(4, static_cast<std::uint16_t>(1 + slotCount));
    writeSlot(5, static_cast<std::uint16_t>(2 + slotCount));
    collector->Collect();
    EXPECT_EQ(counters(), (std::vector<unsigned>{15998, 1, 16000, static_cast<unsigned>(slotCount),
                                                 static_cast<unsigned>(1 + slotCount)}));
    EXPECT_EQ(seen[3].tag >> 16, 4u);
    EXPECT_EQ(rf().GetReadBuffer(), slot(6));
    EXPECT_EQ(rf().m_collectorCounter, 3 + slotCount);

    // With the read pointer back at the block start, the frame comes from
    // the frame area's last slot.
    rf().SetReadBuffer(slot(0));
    rf().m_collectorCounter = 9;
    writeSlot(slotCount - 1, 8, 3);
    writeSlot(0, 9);
    writeSlot(1, 0);
    collector->Collect();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[5].tag, 8u | 3u << 16);
    EXPECT_EQ(seen[5].data[0], 8);
}

TEST_F(FrameCollectionTest, ABlockWithoutCineRingSkipsTheFrameAndAdvances)
{
    rf().CreateCineBlock(nullptr, 0);
    writeSlot(0, 0);
    writeSlot(1, 1);
    writeSlot(2, 2);
    collector->Collect(); // the first frame
    collector->Collect(); // and the next
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(rf().GetReadBuffer(), slot(3));
    EXPECT_EQ(rf().m_collectorCounter, 3);
}

} // namespace

#include "lumbo/LumboState.h"
#include "lumbo/lumbo.h"
#include "sysutil/MemoryBlock.h"

namespace {

class CineExportTest : public FrameCollectionTest {
protected:
    void TearDown() override
    {
        if (running) {
            EXPECT_TRUE(driver->stop());
            running = false;
        }
        lumbo::LumboState::Get().Reset();
        FrameCollectionTest::TearDown();
    }
    // The RF block's index over all blocks: types in ascending order.
    int rfIndex() const
    {
        int index = 0;
        for (const auto& [type, blocks] : seq.GetDatablocks()) {
            if (type == udtRF)
                return index;
            index += static_cast<int>(blocks.size());
        }
        return -1;
    }
};

TEST_F(CineExportTest, FailWithoutCollectorOrSequencer)
{
    collector->SetRawDataCallback(nullptr, nullptr);
    lumboSetRawDataCallback(&FrameCollectionTest::record, this); // before start-up: no collector to keep it
    EXPECT_EQ(lumboGetFrameRate(), -1.0);
    EXPECT_EQ(lumboGetDataFrameRate(), -1);
    EXPECT_EQ(lumboGetFrameCount(0), 0);
    EXPECT_EQ(lumboGetFrameAddress(0, 0), nullptr);
    EXPECT_EQ(lumboGetFrameSize(0), 0);
    EXPECT_EQ(lumboGetCineStart(0), nullptr);
    EXPECT_EQ(lumboClearCine(), 0);
    EXPECT_EQ(lumboGetDisplayFrameCount(0), 0);
    EXPECT_EQ(lumboProcessCineImage(0, 0), 0);

    lumbo::LumboState::Get().collector = std::move(collector);
    writeSlot(0, 0);
    writeSlot(1, 1);
    lumbo::LumboState::Get().collector->Collect();
    EXPECT_TRUE(seen.empty());
    lumbo::LumboState::Get().collector->SetSequencer(nullptr);
    EXPECT_EQ(lumboGetFrameRate(), -1.0);
    EXPECT_EQ(lumboGetFrameSize(rfIndex()), 0);
}

TEST_F(CineExportTest, FramesByBlockIndexOverAllTypes)
{
    collector->SetRawDataCallback(nullptr, nullptr);
    Collector& installed = *collector;
    lumbo::LumboState::Get().collector = std::move(collector);
    lumboSetRawDataCallback(&FrameCollectionTest::record, this);
    lumboSetSleepDelay(1);
    run();
    ASSERT_EQ(board->runPasses(4), 4u);
    installed.Collect(); // the first frame
    installed.Collect(); // the frames behind it
    ASSERT_EQ(counters(), upTo(3));
    const int block = rfIndex();
    EXPECT_EQ(seen[0].index, 0) << "the callback counts within the type";

    EXPECT_EQ(lumboGetFrameRate(), seq.GetFR(false));
    EXPECT_EQ(lumboGetDataFrameRate(), static_cast<int>(seq.GetFR(true)));
    EXPECT_EQ(lumboGetFrameCount(block), 3);
    EXPECT_EQ(lumboGetFrameAddress(block, 3), nullptr);
    EXPECT_EQ(lumboGetFrameAddress(block, -1), nullptr);
    const auto* newest = static_cast<const unsigned char*>(lumboGetFrameAddress(block, 2));
    ASSERT_EQ(newest, seen[2].data);
    EXPECT_EQ(std::memcmp(newest, slot(2) + 4, rf().GetFrameSize() - 4), 0);
    EXPECT_EQ(lumboGetFrameSize(block), static_cast<int>(rf().GetCineBlock()->GetDataSize() + 4));
    EXPECT_EQ(lumboGetCineStart(block), rf().GetCineBlock()->GetStartAddr());
    EXPECT_EQ(lumboGetFrameCount(-1), 0);
    EXPECT_EQ(lumboGetFrameCount(1000), 0);

    ASSERT_EQ(lumboClearCine(), 1);
    const MemoryBlock& cine = installed.GetCineMemory();
    EXPECT_TRUE(std::all_of(cine.Ptr(), cine.Ptr() + cine.GetSize(), [](unsigned char c) { return c == 0; }));
    EXPECT_EQ(lumboGetCineStart(block), rf().GetCineBlock()->GetStartAddr());
}

} // namespace

#include "lumbo/CDisplay.h"
#include "lumbo/Displays.h"
#include "sysutil/kvzPath.h"

namespace {

// A B display over the RF ring, processed by the collector's processor.
class ProcessorHandOffTest : public FrameCollectionTest {
protected:
    void SetUp() override
    {
        FrameCollectionTest::SetUp();
        settings.write("displays.xml", R"(<displays><display id="b" name="b" type="B"><variables>
<variable id="Exists" type="boolean" value="true"/></variables></display></displays>)");
        kvzPath::setPath(kvzPath::Settings, settings.path().wstring());
        displays.Load();
        ASSERT_TRUE(displays.Create(0, &probe));
        displays.At(0)->AddCineBlock(rf().GetCineBlock());
        collector->Setup(&displays, nullptr, 0, 0, 0);
    }
    void TearDown() override
    {
        collector.reset(); // joins both threads before the displays go
        kvzPath::setPath(kvzPath::Settings, L"");
        FrameCollectionTest::TearDown();
    }
    int unprocessed()
    {
        CriticalSectionLock lock(rf().GetCineBlock()->GetCriticalSection());
        return rf().GetCineBlock()->GetNumValidFrames();
    }
    template <typename Condition>
    static bool waitUntil(Condition condition)
    {
        return kvztest::eventually(condition);
    }

    ScratchFolder settings;
    lumbo::Displays displays;
};

// While a processing pass holds the display set, frames still reach the
// ring and the raw-data callback; the next pass takes up all of them at once.
TEST_F(ProcessorHandOffTest, ABusyProcessorMissesNoFrameAndThenTakesThemAll)
{
    run();
    ASSERT_TRUE(displays.Lock(true)); // a pass in progress
    collector->Start();
    ASSERT_EQ(board->runPasses(6), 6u);
    EXPECT_TRUE(waitUntil([&] { return counters().size() == 5; }));
    EXPECT_EQ(counters(), upTo(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(unprocessed(), 5) << "nothing processed while the set is held";

    displays.Unlock();
    EXPECT_TRUE(waitUntil([&] { return unprocessed() < 5; }));
    collector->Stop();
    collector->Wait();
    EXPECT_LE(unprocessed(), 1);
}

// A display callback that blocks holds the processor for several passes:
// frames keep reaching the ring and the raw-data callback, and once it
// returns the display takes up the frames present in one pass.
TEST_F(ProcessorHandOffTest, ABlockingDisplayCallbackMissesNoFrame)
{
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        std::vector<int> counters;
    } gate;
    // The display reads the sequencer's RF frames through the point target's
    // settings, which take less than a frame holds.
    lumbo_test::PointTarget target;
    lumbo::CDisplay& display = *displays.At(0);
    display.Initialize(DisplayInfo(), &target.probe, &target.vars.assigned);
    ASSERT_TRUE(display.SetDimensions(64, 64));
    ASSERT_LE(static_cast<unsigned>(target.lines() * target.rfLength() * 2), rf().GetFrameSize() - 4);
    display.SetCallback(
        [](void* user, int counter, int) {
            auto& g = *static_cast<Gate*>(user);
            std::unique_lock lock(g.mutex);
            g.counters.push_back(counter);
            g.changed.notify_all();
            g.changed.wait_for(lock, kvztest::kPatience, [&] { return g.open; });
        },
        &gate);
    const auto imagesFor = [&](std::size_t n) {
        std::unique_lock lock(gate.mutex);
        gate.changed.wait_for(lock, kvztest::kPatience, [&] { return gate.counters.size() >= n; });
        return gate.counters;
    };

    run();
    collector->Start();
    ASSERT_EQ(board->runPasses(2), 2u);
    ASSERT_EQ(imagesFor(1), std::vector<int>{0}) << "the first frame's image, its callback now blocking";

    ASSERT_EQ(board->runPasses(5), 5u);
    EXPECT_TRUE(waitUntil([&] { return counters().size() == 6; }));
    EXPECT_EQ(counters(), upTo(6));
    EXPECT_EQ(cineIds(), upTo(6));
    EXPECT_EQ(unprocessed(), 6);

    {
        std::lock_guard lock(gate.mutex);
        gate.open = true;
        gate.changed.notify_all();
    }
    EXPECT_EQ(imagesFor(2), (std::vector<int>{0, 1})) << "one image for the five frames behind the first";
    EXPECT_TRUE(waitUntil([&] { return unprocessed() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    collector->Stop();
    collector->Wait();
    std::lock_guard lock(gate.mutex);
    EXPECT_EQ(gate.counters.size(), 2u);
}

// Destroying a running collector ends both threads first.
TEST_F(ProcessorHandOffTest, DestructionJoinsBothThreads)
{
    run();
    collector->Start();
    ASSERT_EQ(board->runPasses(3), 3u);
    EXPECT_TRUE(waitUntil([&] { return counters().size() == 2; }));
    const lumbo::Processor& processor = collector->GetProcessor();
    EXPECT_TRUE(processor.IsRunning());
    collector.reset();
    EXPECT_TRUE(displays.Lock(false)) << "no pass left holding the set";
    displays.Unlock();
}

} // namespace
