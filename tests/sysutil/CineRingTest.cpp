#include "sysutil/CineBlock.h"

#include "foundation/CriticalSectionLock.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Notice {
    short hwid;
    bool dropped;
};

// A ring over its own external memory with room for a given number of
// slots of lines x lineSize bytes; every notification is recorded.
class Ring {
public:
    Ring(unsigned slots, unsigned lines, unsigned lineSize, int lastFrameId = 16000)
        : memory(slots * (lines * lineSize + 6))
    {
        block.Resize(memory.data(), static_cast<unsigned>(memory.size()));
        block.SetupFrames().SetLines(lines).SetLineSize(lineSize).SetLastFrameId(lastFrameId);
        block.SetNotifyCallback(&Ring::notify, this);
    }

    // Writes a frame whose bytes all hold the low byte of hwid.
    const unsigned char* write(short hwid, short extra = 0)
    {
        std::vector<unsigned char> frame(block.GetDataSize(), static_cast<unsigned char>(hwid));
        CriticalSectionLock lock(block.GetCriticalSection());
        return block.WriteFrame(frame.data(), static_cast<unsigned>(frame.size()), hwid, extra, false);
    }

    std::vector<short> ids()
    {
        std::vector<short> found;
        for (int p = 0; p < block.GetFrameCount(); ++p)
            found.push_back(block.GetFrame(static_cast<unsigned>(p)).id);
        return found;
    }

    static void notify(void* user, short hwid, bool dropped)
    {
        static_cast<Ring*>(user)->notices.push_back({hwid, dropped});
    }

    std::vector<unsigned char> memory;
    CineBlock block;
    std::vector<Notice> notices;
};

} // namespace

TEST(CineRingTest, FourSlotsHoldThreeFramesAndTheFourthDropsTheOldest)
{
    Ring ring(4, 2, 4);
    ASSERT_EQ(ring.block.GetMaxFrames(), 3u);
    for (short hwid = 10; hwid < 13; ++hwid)
        ASSERT_NE(ring.write(hwid), nullptr);
    EXPECT_EQ(ring.ids(), (std::vector<short>{0, 1, 2}));
    EXPECT_EQ(ring.block.GetFrameCount(), 3);
    for (const Notice& notice : ring.notices)
        EXPECT_FALSE(notice.dropped);

    ring.write(13);
    ASSERT_EQ(ring.notices.size(), 4u);
    EXPECT_EQ(ring.notices.back().hwid, 13);
    EXPECT_TRUE(ring.notices.back().dropped);
    EXPECT_EQ(ring.ids(), (std::vector<short>{1, 2, 3}));
    EXPECT_EQ(ring.block.GetFrameCount(), 3);
    EXPECT_EQ(ring.block.GetFrame(0).data[0], 11);
    EXPECT_EQ(ring.block.GetFrame(2).data[7], 13);
}

TEST(CineRingTest, IdsRunFromZeroToTheLastFrameIdAndStartAgain)
{
    Ring ring(5, 1, 1);
    for (int i = 0; i < 16001; ++i)
        ring.write(static_cast<short>(i));
    EXPECT_EQ(ring.ids(), (std::vector<short>{15997, 15998, 15999, 16000}));
    ring.write(1);
    EXPECT_EQ(ring.block.GetFrame(3).id, 0);

    Ring sweep(4, 1, 1, 5);
    for (int i = 0; i < 7; ++i)
        sweep.write(0);
    EXPECT_EQ(sweep.ids(), (std::vector<short>{4, 5, 0}));
}

TEST(CineRingTest, WrongSizeOrNoSlotsStoresNothing)
{
    Ring ring(4, 2, 4);
    ring.write(1);
    std::vector<unsigned char> frame(9);
    for (unsigned size : {7u, 9u}) {
        CriticalSectionLock lock(ring.block.GetCriticalSection());
        EXPECT_EQ(ring.block.WriteFrame(frame.data(), size, 5, 0, false), nullptr);
    }
    EXPECT_EQ(ring.notices.size(), 1u);
    EXPECT_EQ(ring.ids(), (std::vector<short>{0}));

    CineBlock empty;
    EXPECT_EQ(empty.WriteFrame(frame.data(), 0, 1, 0, false), nullptr);
    EXPECT_EQ(empty.GetFrame(0).data, nullptr);
    EXPECT_EQ(empty.GetFrame(0).id, -1);
    EXPECT_EQ(empty.GetFrameCount(), 0);
    EXPECT_EQ(empty.GetMaxFrames(), 0u);
    EXPECT_EQ(empty.Increment(1), 0);
    EXPECT_EQ(empty.GetStartAddr(), nullptr);
}

TEST(CineRingTest, ReadPositionStopsAtTheWriteSlotAndTheOldestFrame)
{
    Ring ring(6, 1, 2);
    for (short hwid = 1; hwid <= 3; ++hwid)
        ring.write(hwid, static_cast<short>(hwid * 10));
    EXPECT_EQ(ring.block.Decrement(1), 0);
    EXPECT_EQ(ring.block.Increment(0), 0);
    EXPECT_EQ(ring.block.Increment(-2), 0);

    ASSERT_TRUE(ring.block.SetFrame(2));
    EXPECT_EQ(ring.block.GetCurrentFrame().id, 2);
    EXPECT_EQ(ring.block.GetCurrentFrame().extra, 30);
    EXPECT_EQ(ring.block.GetCurrentFrameHWID(), 3);
    EXPECT_EQ(ring.block.GetNumValidFrames(), 1);
    EXPECT_EQ(ring.block.Increment(1), 1);
    EXPECT_EQ(ring.block.GetCurrentFrame().id, -1);
    EXPECT_EQ(ring.block.GetCurrentFrameHWID(), 0);
    EXPECT_EQ(ring.block.Increment(1), 0);
    EXPECT_EQ(ring.block.Decrement(10), 3);
    EXPECT_EQ(ring.block.GetIndex(), 0);
    EXPECT_EQ(ring.block.Increment(2), 2);
    EXPECT_EQ(ring.block.GetCurrentData()[0], 3);

    EXPECT_FALSE(ring.block.SetFrame(6));
    EXPECT_FALSE(ring.block.SetFrame(-1));
    EXPECT_EQ(ring.block.GetIndex(), 2);
    EXPECT_EQ(ring.block.GetData(6), nullptr);
}

TEST(CineRingTest, DroppedFrameKeepsTheReadPositionOnItsFrame)
{
    Ring ring(8, 1, 1);
    for (short hwid = 0; hwid < 7; ++hwid)
        ring.write(hwid);
    ASSERT_TRUE(ring.block.SetFrame(5));
    ring.write(7);
    EXPECT_EQ(ring.block.GetIndex(), 4);
    EXPECT_EQ(ring.block.GetCurrentFrame().id, 5);

    ASSERT_TRUE(ring.block.SetFrame(0));
    ring.write(8);
    EXPECT_EQ(ring.block.GetIndex(), 0);
    EXPECT_EQ(ring.block.GetCurrentFrame().id, 2);
}

TEST(CineRingTest, MlaCopySplitsInterleavedSamplePairs)
{
    Ring ring(3, 2, 4);
    const uint16_t source[] = {0x1100, 0x2211, 0x3322, 0x4433}; // s0 s1 s2 s3
    const unsigned char* stored = nullptr;
    {
        CriticalSectionLock lock(ring.block.GetCriticalSection());
        stored = ring.block.WriteFrame(reinterpret_cast<const unsigned char*>(source), 8, 1, 0, true);
    }
    ASSERT_NE(stored, nullptr);
    uint16_t lines[4];
    std::memcpy(lines, stored, 8);
    EXPECT_EQ(lines[0], 0x1100);
    EXPECT_EQ(lines[1], 0x3322);
    EXPECT_EQ(lines[2], 0x2211);
    EXPECT_EQ(lines[3], 0x4433);
}

TEST(CineRingTest, MlaCopyOfWideFramesMatchesThePlainRule)
{
    // 5 lines: two pairs and a last line left as the slot had it.
    constexpr unsigned kLines = 5;
    constexpr unsigned kLineSize = 102;
    Ring ring(3, kLines, kLineSize);
    std::mt19937 random(7);
    std::vector<unsigned char> source(kLines * kLineSize);
    for (auto& byte : source)
        byte = static_cast<unsigned char>(random());
    ring.write(0x55);
    ring.write(0x66);
    ring.write(0x77);
    const unsigned char* stored = nullptr;
    {
        CriticalSectionLock lock(ring.block.GetCriticalSection());
        stored = ring.block.WriteFrame(source.data(), static_cast<unsigned>(source.size()), 1, 0, true);
    }
    ASSERT_NE(stored, nullptr);
    for (unsigned pair = 0; pair < kLines / 2; ++pair) {
        const unsigned char* in = source.data() + 2 * pair * kLineSize;
        const unsigned char* first = stored + 2 * pair * kLineSize;
        const unsigned char* second = first + kLineSize;
        for (unsigned k = 0; k < kLineSize / 2; ++k) {
            ASSERT_EQ(0, std::memcmp(first + 2 * k, in + 4 * k, 2)) << pair << " " << k;
            ASSERT_EQ(0, std::memcmp(second + 2 * k, in + 4 * k + 2, 2)) << pair << " " << k;
        }
    }
    // The slot reused here held the frame of hwid 0x55 before.
    EXPECT_EQ(stored[4 * kLineSize], 0x55);
}

TEST(CineRingTest, RepeatedSetupKeepsFramesAndNewCountEmptiesTheRing)
{
    Ring ring(6, 1, 4);
    ring.write(1);
    ring.write(2);
    ring.block.SetFrame(1);
    ring.block.SetupFrames().SetLines(1).SetLineSize(4).SetLastFrameId(16000);
    EXPECT_EQ(ring.ids(), (std::vector<short>{0, 1}));
    EXPECT_EQ(ring.block.GetIndex(), 1);

    ring.block.SetupFrames().SetLines(1).SetLineSize(4).SetLastFrameId(16000).SetFrameCount(4).SetFramePeriod(99);
    EXPECT_EQ(ring.block.GetFrameCount(), 0);
    EXPECT_EQ(ring.block.GetIndex(), 0);
    EXPECT_EQ(ring.block.GetMaxFrames(), 3u);
    EXPECT_EQ(ring.block.GetFramePeriod(), 99u);
    ring.write(3);
    EXPECT_EQ(ring.ids(), (std::vector<short>{0}));

    ring.block.Erase();
    EXPECT_EQ(ring.block.GetFrameCount(), 0);
    ring.write(4);
    EXPECT_EQ(ring.ids(), (std::vector<short>{0}));
}

TEST(CineRingTest, DuplicateCopiesPositionsFromTheOldestFrame)
{
    Ring ring(5, 1, 2);
    for (short hwid = 0; hwid < 7; ++hwid)
        ring.write(hwid);
    // The ring holds ids 3 ... 6; its oldest frame is not in slot 0.
    auto copy = CineBlock::Duplicate(ring.block, 1, 3);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMaxFrames(), 3u);
    EXPECT_EQ(copy->GetFrameCount(), 3);
    for (unsigned p = 0; p < 3; ++p) {
        EXPECT_EQ(copy->GetFrame(p).id, static_cast<short>(4 + p));
        EXPECT_EQ(copy->GetFrame(p).data[0], 4 + p);
    }
    EXPECT_EQ(copy->GetIndex(), 0);
    EXPECT_EQ(CineBlock::Duplicate(ring.block, 3, 1), nullptr);
    EXPECT_EQ(CineBlock::Duplicate(ring.block, 0, 5), nullptr);
}

TEST(CineRingTest, SaveWritesEveryValidFrameWhateverTheReadPosition)
{
    ScratchFolder folder;
    Ring ring(5, 2, 3);
    for (short hwid = 20; hwid < 26; ++hwid)
        ring.write(hwid, static_cast<short>(-hwid));
    ring.block.SetFrame(2);
    uFileHeader header;
    header.word[uFileHeader::DataType] = 0x2;
    header.word[uFileHeader::Lines] = 2;
    header.word[uFileHeader::Samples] = 3;
    header.word[uFileHeader::BitsPerSample] = 8;
    const std::wstring path = folder.wide(L"/ring.bin");
    ASSERT_TRUE(ring.block.Save(header, path.c_str()));

    auto [type, loaded] = CineBlock::Load(path.c_str(), true);
    EXPECT_EQ(static_cast<uint32_t>(type), 0x2u);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetFrameCount(), 4);
    EXPECT_EQ(loaded->GetIndex(), 0);
    for (unsigned p = 0; p < 4; ++p) {
        const CineBlock::Frame frame = loaded->GetFrame(p);
        EXPECT_EQ(frame.id, static_cast<short>(p));
        EXPECT_EQ(frame.extra, static_cast<short>(-22 - static_cast<int>(p)));
        EXPECT_EQ(frame.data[5], 22 + p);
    }
    EXPECT_EQ(CineBlock::Load(folder.wide(L"/missing.bin").c_str(), true).second, nullptr);
}

TEST(CineRingTest, CallbackMayReadTheRingUnderTheFrameLock)
{
    struct Reader {
        CineBlock* block;
        short newestId = -1;
        static void notify(void* user, short, bool)
        {
            auto* reader = static_cast<Reader*>(user);
            CriticalSectionLock lock(reader->block->GetCriticalSection());
            reader->newestId = reader->block->GetFrame(static_cast<unsigned>(reader->block->GetFrameCount() - 1)).id;
        }
    };
    Ring ring(4, 1, 1);
    Reader reader{&ring.block};
    ring.block.SetNotifyCallback(&Reader::notify, &reader);
    ring.write(1);
    ring.write(2);
    EXPECT_EQ(reader.newestId, 1);
    ring.block.SetNotifyCallback(nullptr, nullptr);
    ring.write(3);
    EXPECT_EQ(reader.newestId, 1);
}

// Counts and frames at every read position, through empty rings, ring wraps
// and drops, against the frames a plain model of the ring still holds.
TEST(CineRingTest, CountsAndFramesAtEveryPositionFollowTheWrittenFrames)
{
    for (unsigned slots : {1u, 2u, 3u, 5u}) {
        Ring ring(slots, 1, 3);
        std::vector<short> held;
        for (short written = 0; written <= static_cast<short>(3 * slots); ++written) {
            if (written > 0) {
                ring.write(static_cast<short>(100 + written), written);
                held.push_back(static_cast<short>(written - 1));
                if (held.size() > slots - 1)
                    held.erase(held.begin());
            }
            for (unsigned p = 0; p < slots; ++p) {
                SCOPED_TRACE(testing::Message() << slots << " slots, " << written << " written, position " << p);
                ASSERT_TRUE(ring.block.SetFrame(static_cast<int>(p)));
                const int expected = p < held.size() ? static_cast<int>(held.size() - p) : 0;
                EXPECT_EQ(ring.block.GetNumValidFrames(), expected);
                const CineBlock::Frame frame = ring.block.GetCurrentFrame();
                ASSERT_NE(frame.data, nullptr);
                EXPECT_EQ(frame.id, p < held.size() ? held[p] : -1);
                if (p < held.size()) {
                    EXPECT_EQ(frame.extra, held[p] + 1);
                    EXPECT_EQ(frame.data[0], static_cast<unsigned char>(100 + held[p] + 1));
                }
                // Steps stop at the newest frame.
                for (int n : {1, static_cast<int>(slots) + 1}) {
                    ASSERT_TRUE(ring.block.SetFrame(static_cast<int>(p)));
                    EXPECT_EQ(ring.block.Increment(n), std::min(n, expected)) << n;
                    EXPECT_EQ(ring.block.GetIndex(), static_cast<int>((p + std::min(n, expected)) % slots)) << n;
                }
            }
            EXPECT_EQ(ring.block.GetFrame(slots).data, nullptr);
        }
        // An emptied ring counts nothing until the next frame.
        ring.block.Erase();
        EXPECT_EQ(ring.block.GetNumValidFrames(), 0);
        EXPECT_EQ(ring.block.GetFrameCount(), 0);
        ring.write(7);
        EXPECT_EQ(ring.block.GetNumValidFrames(), slots > 1 ? 1 : 0);
    }
}

TEST(CineRingTest, FrameIdsPastTheShortRangeEndTheValidRun)
{
    Ring ring(4, 1, 1, 40000);
    for (int n = 0; n < 32770; ++n)
        ring.write(1);
    // The last three frames got 32767, 32768 and 32769, the latter two
    // stored as negative ids and so read as empty slots.
    const int expected[] = {1, 0, 0};
    for (int p = 0; p < 3; ++p) {
        ASSERT_TRUE(ring.block.SetFrame(p));
        EXPECT_EQ(ring.block.GetNumValidFrames(), expected[p]) << p;
    }

    // A copy holds no write history: its count comes from its records.
    Ring source(6, 1, 2);
    for (short hwid = 0; hwid < 8; ++hwid)
        source.write(hwid);
    const auto copy = CineBlock::Duplicate(source.block, 1, 3);
    ASSERT_NE(copy, nullptr);
    for (int p = 0; p < 4; ++p) {
        ASSERT_TRUE(copy->SetFrame(p));
        EXPECT_EQ(copy->GetNumValidFrames(), p < 3 ? 3 - p : 0) << p;
        EXPECT_EQ(copy->GetCurrentFrame().id, p < 3 ? source.block.GetFrame(static_cast<unsigned>(p + 1)).id : -1);
    }
}
