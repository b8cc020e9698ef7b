#include "sysutil/FrameHolder.h"

#include "platform/MutationRun.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr unsigned kDamagedFrameFileTestFrames = 4;
constexpr unsigned kDamagedFrameFileTestLineSize = 8;
constexpr unsigned kDamagedFrameFileTestLines = 3;
constexpr size_t kRecordBytes = 6;
constexpr size_t kBareHeaderBytes = 12;
// The files are a few hundred bytes: a store sized from a damaged header
// beyond what the file holds would pass this at once.
constexpr size_t kHeapBound = 16 << 10;

void putU32(std::string& bytes, uint32_t value)
{
    for (unsigned b = 0; b < 4; ++b)
        bytes.push_back(static_cast<char>(value >> (8 * b)));
}

// A store of kDamagedFrameFileTestFrames frames of kDamagedFrameFileTestLines lines of kDamagedFrameFileTestLineSize bytes, each byte and
// record telling its frame apart.
std::unique_ptr<FrameHolder> patternStore()
{
    auto store = std::make_unique<FrameHolder>(kDamagedFrameFileTestLineSize, kDamagedFrameFileTestLines, kDamagedFrameFileTestFrames);
    for (unsigned f = 0; f < kDamagedFrameFileTestFrames; ++f) {
        for (unsigned i = 0; i < kDamagedFrameFileTestLineSize * kDamagedFrameFileTestLines; ++i)
            store->GetFrame(f)[i] = static_cast<unsigned char>(f * 40 + i);
        *store->GetInfo(f) = {static_cast<int16_t>(f), static_cast<int16_t>(100 + f), static_cast<int16_t>(-1)};
    }
    return store;
}

class DamagedFrameFileTest : public ::testing::Test {
protected:
    // Loads the bytes as a file and checks the store holds no frame that
    // the file does not: the header, then each frame with its record, or
    // (with a header) frames alone up to the end of the file.
    void loadChecked(const std::string& bytes, bool hasHeader, size_t headerBytes)
    {
        const std::wstring path = m_folder.write("damaged.bin", bytes);
        auto [type, loaded] = FrameHolder::Load(path.c_str(), hasHeader);
        if (!loaded)
            return;
        ASSERT_GE(loaded->GetCount(), 2u);
        const uint64_t frameBytes = uint64_t{loaded->GetLineSize()} * loaded->GetNumLines();
        EXPECT_GT(frameBytes, 0u);
        const uint64_t frames = loaded->GetCount() - 1;
        const bool framesOnly = hasHeader && headerBytes + frames * frameBytes == bytes.size();
        if (!framesOnly) {
            EXPECT_LE(headerBytes + frames * (frameBytes + kRecordBytes), bytes.size());
        }
        // The records are packed: the id is read by value, not bound by reference.
        const int16_t lastId = loaded->GetInfo(loaded->GetCount() - 2)->id;
        EXPECT_EQ(lastId, static_cast<int16_t>(loaded->GetCount() - 2));
    }

    ScratchFolder m_folder;
};

} // namespace

TEST_F(DamagedFrameFileTest, ADamagedFileIsRefusedOrHoldsOnlyWhatTheFileHolds)
{
    // A plain kind, and a colour RF kind whose extra word multiplies its one header line.
    struct Kind {
        int32_t dataType;
        int32_t lines;
        int32_t extra;
        unsigned seed;
    };
    for (const Kind& kind : {Kind{0x10, kDamagedFrameFileTestLines, 0, 51}, Kind{0x200, 1, kDamagedFrameFileTestLines, 53}}) {
        uFileHeader header;
        header.word[uFileHeader::DataType] = kind.dataType;
        header.word[uFileHeader::Lines] = kind.lines;
        header.word[uFileHeader::Samples] = kDamagedFrameFileTestLineSize;
        header.word[uFileHeader::BitsPerSample] = 8;
        header.word[uFileHeader::Extra] = kind.extra;
        const std::wstring path = m_folder.wide(L"/valid.bin");
        ASSERT_TRUE(patternStore()->Save(header, path.c_str(), 0, kDamagedFrameFileTestFrames));
        std::ifstream in(std::filesystem::path(path), std::ios::binary);
        const std::string valid{std::istreambuf_iterator<char>(in), {}};
        auto [type, loaded] = FrameHolder::Load(path.c_str(), true);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetNumLines(), kDamagedFrameFileTestLines);

        readEachMutant(valid, 300, kind.seed, kHeapBound,
                       [&](const std::string& bytes) { loadChecked(bytes, true, uFileHeader::kBytes); });
    }
}

TEST_F(DamagedFrameFileTest, ADamagedBareFileIsRefusedOrHoldsOnlyWhatTheFileHolds)
{
    std::string valid;
    putU32(valid, kDamagedFrameFileTestLineSize);
    putU32(valid, kDamagedFrameFileTestLines);
    putU32(valid, kDamagedFrameFileTestFrames);
    for (unsigned f = 0; f < kDamagedFrameFileTestFrames; ++f)
        valid += std::string("\x01\x00\x02\x00\x03\x00", kRecordBytes);
    for (unsigned f = 0; f < kDamagedFrameFileTestFrames; ++f)
        valid += std::string(kDamagedFrameFileTestLineSize * kDamagedFrameFileTestLines, static_cast<char>('a' + f));

    readEachMutant(valid, 400, 52, kHeapBound,
                   [&](const std::string& bytes) { loadChecked(bytes, false, kBareHeaderBytes); });
}
