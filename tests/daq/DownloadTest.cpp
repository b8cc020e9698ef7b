/*
 * Runs whole acquisitions on the simulated box, downloads them to disk, to memory or to both, and
 * compares each enabled channel sample by sample with what the box generates. A test first sets
 * masks, samples and the transfer mode, then calls acquire, daqDownload and checkAll. The three
 * helpers share masks and samples, so these must not change in between. Events arrive through
 * onEvent, partly on the library's monitor thread, and are passed on under the mutex in
 * DownloadTestProgress.
 */
#include "BoxBench.h"

#include "daq/BoardStore.h"
#include "Eventually.h"

#include <bit>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace daqtest {
namespace {

struct DownloadTestProgress {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int32_t> downloaded;
    bool acquired = false;
    bool stopOnFirst = false;
    bool downloadOnAcquired = false;  // as the sequencer does, on the monitor thread
    int32_t downloadResult = -1;
};

void onEvent(void* user, int32_t value, ECallbackSources source)
{
    auto* p = static_cast<DownloadTestProgress*>(user);
    // The value is stored further down, so an empty list marks the first report. The join lets the
    // stop take effect before the download goes on.
    if (source == eCallbackDownload && p->stopOnFirst && p->downloaded.empty())
        std::thread([] { daqStopDownload(0); }).join();
    // Must run before the lock is taken: daqDownload reports through this same function, and a
    // second lock of the mutex would deadlock. The result is stored before acquired is set, so
    // whoever waits for acquired can read it.
    if (source == eCallbackMonitor && p->downloadOnAcquired)
        p->downloadResult = daqDownload("", 0, 0);
    std::lock_guard lock(p->mutex);
    if (source == eCallbackDownload)
        p->downloaded.push_back(value);
    if (source == eCallbackMonitor)
        p->acquired = true;
    p->changed.notify_all();
}

struct File {
    uint32_t index = 0, lines = 0, samples = 0;
    std::vector<int16_t> data;
    size_t size = 0;
};

// Reads three little-endian 32-bit words and then 16-bit samples, so b must hold at least 12
// bytes. It stops after lines * samples values, because a memory buffer is passed with its full
// capacity and may be longer than its content.
File parse(const uint8_t* b, size_t size)
{
    File f;
    auto u32 = [&](size_t at) {
        return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
    };
    f.index = u32(0);
    f.lines = u32(4);
    f.samples = u32(8);
    for (size_t at = 12; at + 1 < size && f.data.size() < size_t{f.lines} * f.samples; at += 2)
        f.data.push_back(static_cast<int16_t>(b[at] | b[at + 1] << 8));
    f.size = size;
    return f;
}

File readDisk(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A missing file reads as empty, so it gives a zeroed File just like one too short for the
    // header.
    return bytes.size() >= 12 ? parse(bytes.data(), bytes.size()) : File{};
}

// Widens a 12-bit code: 0x800 becomes 0xF800, which is -2048, while 0x7FF stays 2047.
int16_t signExtended(uint16_t code)
{
    return static_cast<int16_t>(code & 0x800 ? code | 0xF000 : code);
}

class DownloadTest : public LibraryTest {
protected:
    void SetUp() override
    {
        startLibrary();
        daqSetCallback(&onEvent, &progress, 0);
    }

    // Programs, runs and waits for the acquisition to end.
    void acquire()
    {
        DaqSequenceParams sequence = defaultSequence();
        DaqRaylineParams rayline = defaultRayline(masks);
        rayline.numSamples = samples;
        ASSERT_EQ(daqProgramSequence(&sequence, &rayline, 0), 1) << lastError();
        ASSERT_EQ(daqRun(0), 1) << lastError();
        std::unique_lock lock(progress.mutex);
        ASSERT_TRUE(progress.changed.wait_for(lock, kvztest::kPatience, [&] { return progress.acquired; }));
        // Unlocked before waiting, since the monitor thread takes this mutex in its callbacks and
        // could not finish while it is held.
        lock.unlock();
        slot().monitor->wait();
    }

    // Complete lines per board, as the box interleaves whole records of the
    // boards in use over 257 units each.
    std::array<uint32_t, 4> expectedLines() const
    {
        std::vector<size_t> used;
        for (size_t b = 0; b < 4; ++b) {
            if (masks[b] != 0)
                used.push_back(b);
        }
        // With the default masks three boards are in use: 3 * 257 * 255 / 32 = 6143 records.
        const size_t records = used.size() * 257 * 255 / 32;
        std::array<uint32_t, 4> lines{};
        for (size_t p = 0; p < used.size(); ++p) {
            const size_t b = used[p];
            // The first boards take the remainder: 6143 over three boards gives 2048, 2048 and
            // 2047.
            const size_t mine = records / used.size() + (p < records % used.size() ? 1 : 0);
            // One record per line on top of the samples, which are rounded up to whole records of
            // 32. Board 2 has 32 channels of 3 samples, so 96 samples make 1 + 3 = 4 records and
            // 2048 / 4 = 512 lines. An incomplete last line is not counted.
            const size_t perLine = 1 + (static_cast<size_t>(std::popcount(masks[b])) * samples + 31) / 32;
            lines[b] = static_cast<uint32_t>(mine / perLine);
        }
        return lines;
    }

    void checkFile(const File& f, int b, int c, uint32_t lines) const
    {
        SCOPED_TRACE(testing::Message() << "board " << b << " channel " << c);
        EXPECT_EQ(f.index, static_cast<uint32_t>(32 * b + c));
        EXPECT_EQ(f.lines, lines);
        EXPECT_EQ(f.samples, static_cast<uint32_t>(samples));
        // Has to hold before the loop, which indexes data without a check of its own.
        ASSERT_EQ(f.data.size(), size_t{lines} * samples);
        for (uint32_t line = 0; line < lines; ++line) {
            for (int s = 0; s < samples; ++s) {
                const int16_t want = signExtended(Box::sampleCode(b, c, static_cast<int>(line), s));
                if (f.data[line * static_cast<size_t>(samples) + static_cast<size_t>(s)] != want) {
                    ADD_FAILURE() << "line " << line << " sample " << s;
                    // Stops at the first wrong sample, so a shifted file gives one failure and not
                    // thousands.
                    return;
                }
            }
        }
    }

    // Every enabled channel's file, from disk or from memory.
    void checkAll(bool disk, bool memory, const std::array<uint32_t, 4>& lines)
    {
        for (int b = 0; b < 4; ++b) {
            for (int c = 0; c < 32; ++c) {
                const int index = 32 * b + c;
                const bool enabled = (masks[b] >> c) & 1;
                const auto path = daq::BoardStore::fileName(dir.path().string(), index);
                // Also demands that no file exists for a disabled channel or when only memory is
                // in use.
                EXPECT_EQ(std::filesystem::exists(path), disk && enabled) << index;
                if (disk && enabled)
                    checkFile(readDisk(path), b, c, lines[static_cast<size_t>(b)]);
                if (memory && enabled) {
                    const uint8_t* data = daqGetDataPtr(index, 0);
                    ASSERT_NE(data, nullptr);
                    checkFile(parse(data, slot().channelBuffers->at(static_cast<size_t>(index)).capacity()), b, c,
                              lines[static_cast<size_t>(b)]);
                }
            }
        }
        if (!memory) {
            EXPECT_EQ(daqGetDataPtr(0, 0), nullptr);
        }
    }

    TempDir dir;
    DownloadTestProgress progress;
    // Covers a sparse board, an unused one, a full one, and one with only its first and last
    // channels.
    uint32_t masks[4] = {0x5, 0, 0xFFFFFFFF, 0x80000001};
    int samples = 3;
};

TEST_F(DownloadTest, EveryChannelFileHoldsTheBoxSamples)
{
    // Mode 0 writes files only, mode 1 fills memory only, and mode 2 does both.
    for (const int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        // Files left by the previous mode would fail the existence check, and an acquired flag
        // still set would let acquire return too early.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        progress.acquired = false;
        progress.downloaded.clear();
        daqTransferMode(mode, 0);
        acquire();
        ASSERT_EQ(daqDownload(dir.path().c_str(), 1, 0), 1) << lastError();
        checkAll(mode != 1, mode != 0, expectedLines());
        EXPECT_FALSE(progress.downloaded.empty());
        EXPECT_TRUE(std::is_sorted(progress.downloaded.begin(), progress.downloaded.end()));
        EXPECT_EQ(daqIsDownloading(0), 0);
        EXPECT_EQ(box->mainRegister(0x107), 3u);
        EXPECT_EQ(box->pendingStreamBytes(), 0u);
        EXPECT_EQ(box->statusByte(35), 0xF0);  // every memory read out
    }
    // The last pass has already taken the data and no new run followed.
    EXPECT_EQ(daqDownload(dir.path().c_str(), 1, 0), 0);
    EXPECT_EQ(lastError(), " no data to download");
}

TEST_F(DownloadTest, TheAcquisitionCallbackDownloadsIntoMemory)
{
    progress.downloadOnAcquired = true;
    daqTransferMode(1, 0);
    acquire();
    // Final by now, because acquire has waited for the monitor thread that ran the download.
    EXPECT_EQ(progress.downloadResult, 1) << lastError();
    checkAll(false, true, expectedLines());
}

TEST_F(DownloadTest, LongLinesOfOneBoardFitTheirMemoryFiles)
{
    // One board with one channel: its files need far more than an equal
    // share of all four boards' memory.
    masks[0] = 0;
    masks[1] = 0x00010000;
    masks[2] = 0;
    masks[3] = 0;
    samples = 1024;
    daqTransferMode(2, 0);
    acquire();
    ASSERT_EQ(daqDownload(dir.path().c_str(), 1, 0), 1) << lastError();
    // 257 * 255 / 32 = 2047 records at 1 + 1024 / 32 = 33 per line give 62 lines.
    const auto lines = expectedLines();
    EXPECT_GT(lines[1], 30u);
    checkAll(true, true, lines);
}

TEST_F(DownloadTest, ReadsCutAnywhereLoseNothing)
{
    // 700 is a multiple of neither 512 nor 32, so reads end at uneven places, yet the result must
    // equal that of an uncut download.
    box->setStreamReadLimit(700);
    daqTransferMode(1, 0);
    acquire();
    ASSERT_EQ(daqDownload("", 1, 0), 1) << lastError();
    checkAll(false, true, expectedLines());
}

TEST_F(DownloadTest, StopDownloadKeepsTheLinesSoFar)
{
    progress.stopOnFirst = true;
    daqTransferMode(2, 0);
    acquire();
    // A stopped download still counts as a success; its files are just shorter.
    ASSERT_EQ(daqDownload(dir.path().c_str(), 1, 0), 1) << lastError();
    EXPECT_EQ(progress.downloaded.size(), 1u);
    // Index 64 is channel 0 of board 2, which would have 512 lines if the download ran to its end.
    const File f = readDisk(daq::BoardStore::fileName(dir.path().string(), 64));
    EXPECT_GT(f.lines, 0u);
    EXPECT_LT(f.lines, expectedLines()[2]);
    checkFile(f, 2, 0, f.lines);
    EXPECT_EQ(box->pendingStreamBytes(), 0u);  // the rest was drained
}

TEST_F(DownloadTest, BlockWithoutSyncFailsTheDownload)
{
    daqTransferMode(0, 0);
    acquire();
    box->queueStreamData(Bytes(512, 0x11));
    EXPECT_EQ(daqDownload(dir.path().c_str(), 1, 0), 0);
    EXPECT_EQ(lastError(), " could not store data");
    const File f = readDisk(daq::BoardStore::fileName(dir.path().string(), 0));
    EXPECT_EQ(f.lines, 0u);  // closed all the same
    EXPECT_EQ(daqIsDownloading(0), 0);
}

} // namespace
} // namespace daqtest
