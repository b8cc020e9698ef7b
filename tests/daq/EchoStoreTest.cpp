/*
 * Feeds hand-built byte streams to an EchoStore and compares the channel files it produces, in
 * memory and on disk, with samples worked out by hand. A test lays out 32-word records, blocks()
 * wraps them into 512-byte blocks, accept() takes the bytes in one or more reads, and close()
 * comes before the files are inspected. Boards with a non-zero mask take turns record by record,
 * and a board's header records alternate with its line records. parseChannelFile() turns a
 * finished file back into numbers.
 */
#include "BoxBench.h"

#include "daq/EchoStore.h"

namespace daqtest {
namespace {

using daq::EchoStore;
using Words = std::vector<uint16_t>;

// Stream blocks: the synchronisation word and 255 payload words each.
Bytes blocks(const Words& payload, uint16_t sync = 0xF0E2)
{
    Bytes bytes;
    // The payload advances by 255 words while the output grows by 512 bytes. A payload of 510
    // words gives exactly two blocks, one of 36 words gives a block whose other 219 words are
    // zero, and an empty payload gives no bytes.
    for (size_t at = 0; at < payload.size(); at += 255) {
        bytes.push_back(static_cast<uint8_t>(sync));
        bytes.push_back(static_cast<uint8_t>(sync >> 8));
        for (size_t k = at; k < at + 255; ++k) {
            const uint16_t w = k < payload.size() ? payload[k] : 0;
            bytes.push_back(static_cast<uint8_t>(w));
            bytes.push_back(static_cast<uint8_t>(w >> 8));
        }
    }
    return bytes;
}

// A channel file: header values and samples.
struct ChannelFile {
    uint32_t index = 0, lines = 0, samples = 0;
    std::vector<int16_t> data;
};

// At least the 12 header bytes must be there, because they are read before size is looked at.
// Samples stop at lines times samples or at the end of the buffer, whichever comes first, so spare
// capacity does not show up in data.
ChannelFile parseChannelFile(const uint8_t* bytes, size_t size)
{
    ChannelFile f;
    auto u32 = [&](size_t at) {
        return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
               uint32_t{bytes[at + 3]} << 24;
    };
    f.index = u32(0);
    f.lines = u32(4);
    f.samples = u32(8);
    for (size_t at = 12; at + 1 < size && f.data.size() < size_t{f.lines} * f.samples; at += 2)
        f.data.push_back(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8));
    return f;
}

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(EchoStoreTest, RecordsRunAcrossBlocksWhateverTheReadSize)
{
    // One board, all channels, one sample a line: every line is one record,
    // and the records alternate header, line, header, line...
    Words payload(510);
    for (size_t k = 0; k < payload.size(); ++k)
        payload[k] = static_cast<uint16_t>(k);
    const Bytes stream = blocks(payload);
    // 1024 hands over both blocks at once, 512 one at a time, 700 and 100 end inside a block, and
    // the odd 7 also cuts 16-bit words in half.
    for (const size_t chunk : {size_t{1024}, size_t{512}, size_t{700}, size_t{100}, size_t{7}}) {
        SCOPED_TRACE(chunk);
        auto files = std::make_unique<EchoStore::ChannelFiles>();
        for (auto& f : *files)
            f.resize(12 + 2 * 16);
        EchoStore store("", {0xFFFFFFFF, 0, 0, 0}, 1, files.get());
        for (size_t at = 0; at < stream.size(); at += chunk)
            ASSERT_TRUE(store.accept(stream.data() + at, std::min(chunk, stream.size() - at)));
        store.close();
        // 510 words: records 0 to 14 complete; lines from records 1, 3, ... 13.
        for (int c = 0; c < 32; ++c) {
            const ChannelFile f = parseChannelFile((*files)[static_cast<size_t>(c)].buffer(), (*files)[0].capacity());
            EXPECT_EQ(f.index, static_cast<uint32_t>(c));
            ASSERT_EQ(f.lines, 7u);
            EXPECT_EQ(f.samples, 1u);
            for (int line = 0; line < 7; ++line)
                EXPECT_EQ(f.data[static_cast<size_t>(line)], 32 * (2 * line + 1) + c) << c << " " << line;
        }
        // Record 7 (words 224 to 255) is the one cut by the block boundary.
        EXPECT_EQ(parseChannelFile((*files)[31].buffer(), (*files)[31].capacity()).data[3], 255);
    }
}

TEST(EchoStoreTest, SamplesOfEnabledChannelsAndTheirSign)
{
    TempDir dir;
    auto files = std::make_unique<EchoStore::ChannelFiles>();
    for (auto& f : *files)
        f.resize(12 + 12);
    // Boards 1 (channels 0 and 2) and 3 (channel 0) in turn, three samples
    // a line; a line's record is padded after its samples.
    const Words line = {0x0800, 0x07FF, 0x1234, 0x0FFF, 0x0001, 0x0802};
    // The fill is non-zero, so padding or a header stored by mistake as samples would be visible
    // in a channel file.
    auto record = [](Words words, uint16_t fill) {
        words.resize(32, fill);
        return words;
    };
    const std::vector<Words> records = {
        record({}, 0x0AAA),              // board 1 header
        record({}, 0x0BBB),              // board 3 header
        record(line, 0x0777),            // board 1 line 0
        record({5, 6, 7}, 0x0777),       // board 3 line 0
        record({}, 0x0AAA),              // board 1 header
        record({}, 0x0BBB),              // board 3 header
        record(Words(line.rbegin(), line.rend()), 0x0777),  // board 1 line 1
    };
    // Seven records take 224 words. The zero fill adds 31, one short of an eighth record, so board
    // 3 gets no second line.
    Words payload;
    for (const Words& r : records)
        payload.insert(payload.end(), r.begin(), r.end());
    EchoStore store(dir.path().string(), {0, 0x5, 0, 0x1}, 3, files.get());
    const Bytes stream = blocks(payload);
    ASSERT_TRUE(store.accept(stream.data(), stream.size()));
    store.close();

    // Words go to (0,0), (2,0), (0,1), (2,1), (0,2), (2,2).
    const std::vector<int16_t> ch0 = {-2048, 0x1234, 1, 2050 - 4096, 0x0FFF - 4096, 0x07FF};
    const std::vector<int16_t> ch2 = {0x07FF, 0x0FFF - 4096, 2050 - 4096, 1, 0x1234, -2048};
    for (const auto& [channel, expected] : {std::pair{0, ch0}, std::pair{2, ch2}}) {
        SCOPED_TRACE(channel);
        // The number in the name is 32 * board + channel, so board 1 channel 2 is CH034 and board
        // 3 channel 0 is CH096.
        const Bytes disk = readFile(dir.path() / ("CH0" + std::to_string(32 + channel) + ".daq"));
        ASSERT_EQ(disk.size(), 12u + 12u);
        const ChannelFile f = parseChannelFile(disk.data(), disk.size());
        EXPECT_EQ(f.index, 32u + static_cast<uint32_t>(channel));
        EXPECT_EQ(f.lines, 2u);
        EXPECT_EQ(f.samples, 3u);
        EXPECT_EQ(f.data, expected);
        daq::virtualFILE& memory = (*files)[32 + static_cast<size_t>(channel)];
        EXPECT_EQ(Bytes(memory.buffer(), memory.buffer() + memory.capacity()), disk);
    }
    const Bytes board3 = readFile(dir.path() / "CH096.daq");
    EXPECT_EQ(parseChannelFile(board3.data(), board3.size()).data, (std::vector<int16_t>{5, 6, 7}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "CH033.daq"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              3);
}

TEST(EchoStoreTest, BoardsTakeTurnsRecordByRecord)
{
    auto files = std::make_unique<EchoStore::ChannelFiles>();
    for (auto& f : *files)
        f.resize(64);
    // One value fills a whole record, so a sample tells which record it came from. A 1, 2, 5 or 6
    // in a file would be a header taken for a line.
    Words payload;
    // Records: b0 header, b3 header, b0 line, b3 line, b0 header, b3 header, b0 line.
    for (const uint16_t value : {1, 2, 3, 4, 5, 6, 7})
        payload.insert(payload.end(), 32, value);
    EchoStore store("", {0x1, 0, 0, 0x1}, 2, files.get());
    const Bytes stream = blocks(payload);
    ASSERT_TRUE(store.accept(stream.data(), stream.size()));
    store.close();
    EXPECT_EQ(parseChannelFile((*files)[0].buffer(), 64).data, (std::vector<int16_t>{3, 3, 7, 7}));
    EXPECT_EQ(parseChannelFile((*files)[96].buffer(), 64).data, (std::vector<int16_t>{4, 4}));
}

TEST(EchoStoreTest, BlockWithoutSyncIsRefusedAndWritesAreCutAtTheCapacity)
{
    auto files = std::make_unique<EchoStore::ChannelFiles>();
    for (auto& f : *files)
        f.resize(12 + 8 + 4);  // room for one line and a half
    // With one channel and four samples a line takes 8 bytes. The first ends at byte 20 of the
    // file, the second would end at 28, past the 24 available.
    EchoStore store("", {0x1, 0, 0, 0}, 4, files.get());
    Words payload(32, 0);
    payload.insert(payload.end(), {1, 2, 3, 4});
    const Bytes good = blocks(payload);
    ASSERT_TRUE(store.accept(good.data(), good.size()));
    // The sync word is wrong in a single bit. The refusal must not disturb the line that was
    // stored before it.
    const Bytes bad = blocks(payload, 0xF0E3);
    EXPECT_FALSE(store.accept(bad.data(), bad.size()));
    store.close();
    // Three lines arrived; the file says how many it holds.
    EXPECT_EQ((*files)[0].capacity(), 24u);
    const ChannelFile f = parseChannelFile((*files)[0].buffer(), 24);
    EXPECT_EQ(f.lines, 1u);
    EXPECT_EQ(f.data, (std::vector<int16_t>{1, 2, 3, 4}));
}

} // namespace
} // namespace daqtest
