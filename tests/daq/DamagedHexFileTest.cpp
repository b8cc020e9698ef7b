#include "BoxBench.h"

#include "daq/HexImage.h"

#include "platform/MutationRun.h"

#include <numeric>

namespace daqtest {
namespace {

// What a read image must look like: as many bytes in its runs as the parse
// counted, each run inside the image and no longer than one write.
void expectSoundImage(const daq::HexImage& image, uint32_t bytesRead)
{
    ASSERT_LE(image.segments().size(), daq::HexImage::kMaxSegments);
    uint64_t total = 0;
    for (const daq::HexSegment& segment : image.segments()) {
        EXPECT_GT(segment.length, 0u);
        EXPECT_LE(segment.length, daq::HexImage::kMaxSegmentLength);
        EXPECT_LE(uint64_t{segment.start} + segment.length, daq::HexImage::kImageSize);
        total += segment.length;
    }
    EXPECT_EQ(total, bytesRead);
}

// HEX text of raw records (count, address high and low, type, data), each
// line closed with the checksum of what it holds.
std::string hexLines(const Bytes& raw)
{
    std::string text;
    for (size_t at = 0; at < raw.size();) {
        const size_t length = std::min(raw.size() - at, size_t{4} + raw[at]);
        uint8_t sum = 0;
        char digits[3];
        text += ':';
        for (size_t i = at; i < at + length; ++i) {
            std::snprintf(digits, sizeof digits, "%02X", raw[i]);
            text += digits;
            sum = static_cast<uint8_t>(sum + raw[i]);
        }
        std::snprintf(digits, sizeof digits, "%02X", static_cast<uint8_t>(-sum));
        text += digits;
        text += '\n';
        at += length;
    }
    return text;
}

void appendRecord(Bytes& raw, uint8_t type, uint16_t address, const Bytes& data)
{
    raw.insert(raw.end(), {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                           static_cast<uint8_t>(address & 0xFF), type});
    raw.insert(raw.end(), data.begin(), data.end());
}

} // namespace

TEST(DamagedHexFileTest, ADamagedFileIsRefusedOrReadIntoSoundRuns)
{
    TempDir dir;
    const std::string valid = hexRecord(0, 0x0000, pattern(16)) + hexRecord(0, 0x0010, pattern(16, 3)) +
                              ": 03 0100 00 A1B2C3" + hexRecord(0, 0x0100, {0xA1, 0xB2, 0xC3}).substr(15, 2) + "\n" +
                              hexRecord(4, 0, {0, 0}) + hexRecord(0, 0xFFF0, pattern(16, 7)) + hexEnd();
    // One image reads them all, as a loader that retries would use it.
    daq::HexImage image;
    std::string message;
    const uint32_t read = image.parse(dir.store("valid.hex", valid), message);
    ASSERT_EQ(read, 51u) << message;
    expectSoundImage(image, read);

    // Nothing larger than the image itself, whatever the records say.
    readEachMutant(valid, 800, 91, daq::HexImage::kImageSize, [&](const std::string& text) {
        message.clear();
        const uint32_t bytesRead = image.parse(dir.store("damaged.hex", text), message);
        if (bytesRead > 0)
            expectSoundImage(image, bytesRead);
    });
}

TEST(DamagedHexFileTest, DamagedRecordsWithSoundChecksumsAreRefusedOrReadIntoSoundRuns)
{
    // Counts, addresses and types damaged behind checksums that still
    // agree, so the records reach the image: a run longer than one write,
    // one that ends at the top of the image, a record of another type.
    Bytes raw;
    for (uint32_t at = 0x1000; at < 0x1000 + 4096 + 32; at += 16)
        appendRecord(raw, 0, static_cast<uint16_t>(at), pattern(16, static_cast<uint8_t>(at)));
    appendRecord(raw, 0, 0xFFF0, pattern(16));
    appendRecord(raw, 4, 0, {0, 0});
    appendRecord(raw, 1, 0, {});
    TempDir dir;
    daq::HexImage image;
    std::string message;
    const uint32_t read = image.parse(dir.store("valid.hex", hexLines(raw)), message);
    ASSERT_EQ(read, 4096u + 32u + 16u) << message;
    ASSERT_EQ(image.segments().size(), 3u);
    expectSoundImage(image, read);

    readEachMutant(raw, 600, 92, daq::HexImage::kImageSize, [&](const Bytes& records) {
        const uint32_t bytesRead = image.parse(dir.store("damaged.hex", hexLines(records)), message);
        if (bytesRead > 0)
            expectSoundImage(image, bytesRead);
    });
}

TEST(DamagedHexFileTest, AnImageReadAgainHoldsOnlyTheNewFile)
{
    TempDir dir;
    daq::HexImage image;
    std::string message;
    ASSERT_EQ(image.parse(dir.store("a.hex", hexRecord(0, 0x0200, pattern(8)) + hexEnd()), message), 8u);
    // A refused file, then a good one: neither brings back the first file's run.
    EXPECT_EQ(image.parse(dir.store("b.hex", hexRecord(0, 0x0300, pattern(4)) + ":0400000001\n"), message), 0u);
    ASSERT_EQ(image.parse(dir.store("c.hex", hexRecord(0, 0x0400, pattern(2)) + hexEnd()), message), 2u);
    ASSERT_EQ(image.segments().size(), 1u);
    EXPECT_EQ(image.segments()[0].start, 0x0400u);
    EXPECT_EQ(image.data(image.segments()[0])[-0x200], 0) << "the first file's bytes are gone";
}

} // namespace daqtest
