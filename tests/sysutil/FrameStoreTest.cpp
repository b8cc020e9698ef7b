#include "sysutil/FrameHolder.h"

#include "HeapHooks.h"
#include "LogLineCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// 47-byte lines, 2 per frame: 94-byte frames, 100 bytes with their record.
constexpr unsigned kStoreLineSize = 47;
constexpr unsigned kStoreLines = 2;

} // namespace

TEST(FrameStoreTest, ExternalSegmentHoldsWhatFitsWithRecords)
{
    std::vector<unsigned char> memory(1000);
    FrameHolder store;
    store.SetBlock(memory.data(), 1000);
    EXPECT_EQ(store.GetCount(), 0u);
    bool changed = false;
    store.SetupFrames(kStoreLineSize, kStoreLines, UINT32_MAX, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(store.GetCount(), 10u);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(store.GetInfo(0)), memory.data() + 940);

    store.SetupFrames(kStoreLineSize, kStoreLines, 4, &changed);
    EXPECT_EQ(store.GetCount(), 4u);
    EXPECT_EQ(store.GetFrame(3), memory.data() + 3 * 94);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(store.GetInfo(0)), memory.data() + 4 * 94);
    EXPECT_EQ(store.GetInfo(0)->id, -1);
    EXPECT_EQ(store.GetInfo(4), nullptr);
    EXPECT_EQ(store.GetFrame(4), nullptr);
    EXPECT_EQ(store.GetStartAddr(), memory.data());
    EXPECT_EQ(FrameHolder::GetInfoSize(), 6u);
    EXPECT_EQ(store.CalcFitFrames(kStoreLineSize, kStoreLines, 2), 5u);
}

TEST(FrameStoreTest, RepeatedLayoutKeepsRecordsAndNewCountClearsThem)
{
    std::vector<unsigned char> memory(1000);
    FrameHolder store;
    store.SetBlock(memory.data(), 1000);
    store.SetupFrames(kStoreLineSize, kStoreLines, 6, nullptr);
    store.GetInfo(2)->id = 42;

    bool changed = false;
    store.SetupFrames(kStoreLineSize, kStoreLines, 6, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(store.GetInfo(2)->id, 42);

    store.SetupFrames(kStoreLineSize, kStoreLines, 5, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(store.GetInfo(2)->id, -1);

    // The same segment handed over again is no change at all.
    store.SetBlock(memory.data(), 1000);
    EXPECT_EQ(store.GetCount(), 5u);
    store.Erase();
    EXPECT_EQ(store.GetInfo(0)->hwid, -1);
}

TEST(FrameStoreTest, SetupWithoutSegmentOrFrameSizeOnlyReportsChange)
{
    FrameHolder store;
    bool changed = false;
    store.SetupFrames(kStoreLineSize, kStoreLines, 4, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(store.GetCount(), 0u);
    EXPECT_EQ(store.GetStartAddr(), nullptr);
}

TEST(FrameStoreTest, AddFramesHalvesIntoSeveralSegments)
{
    std::vector<std::wstring> lines;
    std::unique_ptr<FrameHolder> store;
    lines = LogLineCapture::during([&] {
        // 10 frames (1000 bytes) and 5 (500) fail; pieces of 3 (300) succeed.
        HeapHooks heap(400);
        store = std::make_unique<FrameHolder>(kStoreLineSize, kStoreLines, 10);
    });
    EXPECT_EQ(linesWith(lines, L"Failed to allocate").size(), 2u);
    ASSERT_EQ(store->GetCount(), 12u);
    std::set<unsigned char*> frames;
    for (unsigned slot = 0; slot < 12; ++slot) {
        unsigned char* frame = store->GetFrame(slot);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(store->GetInfo(slot), nullptr);
        EXPECT_EQ(store->GetInfo(slot)->id, -1);
        frames.insert(frame);
        std::fill(frame, frame + store->GetDataSize(), static_cast<unsigned char>(slot));
        store->GetInfo(slot)->id = static_cast<int16_t>(slot);
    }
    EXPECT_EQ(frames.size(), 12u);
    // Slots run across the segments in order.
    EXPECT_EQ(store->GetFrame(1), store->GetFrame(0) + 94);
    for (unsigned slot = 0; slot < 12; ++slot) {
        EXPECT_EQ(store->GetFrame(slot)[93], slot);
        EXPECT_EQ(store->GetInfo(slot)->id, static_cast<int16_t>(slot));
    }
}

TEST(FrameStoreTest, AddFramesKeepsNothingWhenSingleFramesFail)
{
    std::unique_ptr<FrameHolder> store;
    LogLineCapture::during([&] {
        HeapHooks heap(50);
        store = std::make_unique<FrameHolder>(kStoreLineSize, kStoreLines, 4);
    });
    EXPECT_EQ(store->GetCount(), 0u);
    EXPECT_EQ(store->GetFrame(0), nullptr);
}

TEST(FrameStoreTest, DuplicateCopiesRangeAroundTheEnd)
{
    FrameHolder source(4, 2, 5);
    for (unsigned slot = 0; slot < 5; ++slot) {
        std::fill(source.GetFrame(slot), source.GetFrame(slot) + 8, static_cast<unsigned char>(10 + slot));
        *source.GetInfo(slot) = {static_cast<int16_t>(slot), static_cast<int16_t>(100 + slot), 7};
    }
    // Offset 3: source slots 4, 0, 1.
    auto copy = FrameHolder::Duplicate(source, 1, 3, 3);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCount(), 4u);
    const unsigned expected[] = {4, 0, 1};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(copy->GetFrame(i)[7], 10 + expected[i]);
        EXPECT_EQ(copy->GetInfo(i)->id, static_cast<int16_t>(expected[i]));
        EXPECT_EQ(copy->GetInfo(i)->hwid, static_cast<int16_t>(100 + expected[i]));
    }
    EXPECT_EQ(copy->GetInfo(3)->id, -1);

    EXPECT_EQ(FrameHolder::Duplicate(source, 3, 2, 0), nullptr);
    EXPECT_EQ(FrameHolder::Duplicate(source, 0, 5, 0), nullptr);
    FrameHolder empty;
    EXPECT_EQ(FrameHolder::Duplicate(empty, 0, 0, 0), nullptr);
}
