#include "sysutil/FrameHolder.h"

#include "HeapHooks.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string readAll(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void putFrameU32(std::string& bytes, uint32_t value)
{
    for (unsigned b = 0; b < 4; ++b)
        bytes.push_back(static_cast<char>(value >> (8 * b)));
}

void putU16(std::string& bytes, uint16_t value)
{
    bytes.push_back(static_cast<char>(value));
    bytes.push_back(static_cast<char>(value >> 8));
}

uint32_t u32At(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (unsigned b = 0; b < 4; ++b)
        value |= uint32_t{static_cast<unsigned char>(bytes[at + b])} << (8 * b);
    return value;
}

uint16_t u16At(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// A store of 3 lines of 8 bytes whose slot s holds bytes s*30 + i and the
// record {50 + s, 200 + s, -s}.
std::unique_ptr<FrameHolder> patternStore(unsigned slots)
{
    auto store = std::make_unique<FrameHolder>(8, 3, slots);
    for (unsigned s = 0; s < slots; ++s) {
        for (unsigned i = 0; i < 24; ++i)
            store->GetFrame(s)[i] = static_cast<unsigned char>(s * 30 + i);
        *store->GetInfo(s) = {static_cast<int16_t>(50 + s), static_cast<int16_t>(200 + s), static_cast<int16_t>(-int(s))};
    }
    return store;
}

uFileHeader headerOf(int32_t type, int32_t lines, int32_t samples, int32_t bits)
{
    uFileHeader header;
    for (unsigned i = 0; i < uFileHeader::kWords; ++i)
        header.word[i] = static_cast<int32_t>(1000 + i);
    header.word[uFileHeader::DataType] = type;
    header.word[uFileHeader::Lines] = lines;
    header.word[uFileHeader::Samples] = samples;
    header.word[uFileHeader::BitsPerSample] = bits;
    header.word[uFileHeader::Extra] = 0;
    return header;
}

std::string headerBytes(const std::vector<int32_t>& words)
{
    std::string bytes;
    for (unsigned i = 0; i < uFileHeader::kWords; ++i)
        putFrameU32(bytes, static_cast<uint32_t>(i < words.size() ? words[i] : 0));
    return bytes;
}

} // namespace

TEST(FrameFileTest, SavedFileIsHeaderFramesThenRecordsLittleEndian)
{
    ScratchFolder folder;
    auto store = patternStore(10);
    const std::wstring path = folder.wide(L"/cine.bin");
    // 8 samples of 8 bits: 8-byte lines, as the store has them.
    ASSERT_TRUE(store->Save(headerOf(0x10, 3, 8, 8), path.c_str(), 7, 5));

    const std::string bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 76u + 5 * 24 + 5 * 6);
    EXPECT_EQ(u32At(bytes, 0), 0x10u);
    EXPECT_EQ(u32At(bytes, 4), 5u);
    for (unsigned w = 5; w < 18; ++w)
        EXPECT_EQ(u32At(bytes, 4 * w), 1000 + w);
    const unsigned slots[] = {7, 8, 9, 0, 1};
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(static_cast<unsigned char>(bytes[76 + 24 * i]), static_cast<unsigned char>(slots[i] * 30));
        const size_t record = 76 + 5 * 24 + 6 * i;
        EXPECT_EQ(u16At(bytes, record), 50 + slots[i]);
        EXPECT_EQ(u16At(bytes, record + 2), 200 + slots[i]);
        EXPECT_EQ(static_cast<int16_t>(u16At(bytes, record + 4)), -static_cast<int>(slots[i]));
    }

    ASSERT_TRUE(store->Save(headerOf(0x10, 3, 8, 8), path.c_str(), 0, 12));
    EXPECT_EQ(u32At(readAll(path), 4), 10u);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "cine.bin.partial"));
}

TEST(FrameFileTest, LoadRenumbersIdsAndKeepsFramesByteForByte)
{
    ScratchFolder folder;
    auto store = patternStore(6);
    const std::wstring path = folder.wide(L"/cine.bin");
    ASSERT_TRUE(store->Save(headerOf(0x4, 3, 4, 16), path.c_str(), 2, 4));

    auto [type, loaded] = FrameHolder::Load(path.c_str(), true);
    EXPECT_EQ(static_cast<uint32_t>(type), 0x4u);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetLineSize(), 8u);
    EXPECT_EQ(loaded->GetNumLines(), 3u);
    ASSERT_EQ(loaded->GetCount(), 5u);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(0, std::memcmp(loaded->GetFrame(i), store->GetFrame(i + 2), 24));
        EXPECT_EQ(loaded->GetInfo(i)->id, static_cast<int16_t>(i));
        EXPECT_EQ(loaded->GetInfo(i)->hwid, static_cast<int16_t>(202 + i));
        EXPECT_EQ(loaded->GetInfo(i)->extra, static_cast<int16_t>(-2 - static_cast<int>(i)));
    }
    EXPECT_EQ(loaded->GetInfo(4)->id, -1);

    // Written back, it is the same file but for the renumbered ids.
    const std::wstring again = folder.wide(L"/again.bin");
    ASSERT_TRUE(loaded->Save(headerOf(0x4, 3, 4, 16), again.c_str(), 0, 4));
    const std::string first = readAll(path);
    const std::string second = readAll(again);
    EXPECT_EQ(first.substr(0, 76 + 4 * 24), second.substr(0, 76 + 4 * 24));
}

TEST(FrameFileTest, HeaderlessFileHasRecordsBeforeFrames)
{
    ScratchFolder folder;
    std::string bytes;
    putFrameU32(bytes, 3); // line size
    putFrameU32(bytes, 2); // lines
    putFrameU32(bytes, 2); // frames
    for (uint16_t f = 0; f < 2; ++f) {
        putU16(bytes, 900);
        putU16(bytes, static_cast<uint16_t>(70 + f));
        putU16(bytes, static_cast<uint16_t>(80 + f));
    }
    bytes += "abcdefABCDEF";
    const std::wstring path = folder.write("bare.bin", bytes);

    auto [type, loaded] = FrameHolder::Load(path.c_str(), false);
    EXPECT_EQ(static_cast<uint32_t>(type), 0u);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetCount(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(loaded->GetFrame(1)), 6), "ABCDEF");
    EXPECT_EQ(loaded->GetInfo(1)->id, 1);
    EXPECT_EQ(loaded->GetInfo(1)->hwid, 71);
    EXPECT_EQ(loaded->GetInfo(1)->extra, 81);
}

TEST(FrameFileTest, ColourRfLinesAreMultipliedByTheExtraWord)
{
    ScratchFolder folder;
    // 64 lines x 8: frames of 512 lines of 2 samples of 8 bits.
    std::string bytes = headerBytes({0x200, 1, 64, 2, 8});
    bytes.replace(72, 4, std::string("\x08\x00\x00\x00", 4));
    bytes += std::string(1024, '\x5A');
    bytes += std::string("\x00\x00\x01\x00\x02\x00", 6);
    auto [type, loaded] = FrameHolder::Load(folder.write("color.bin", bytes).c_str(), true);
    EXPECT_EQ(static_cast<uint32_t>(type), 0x200u);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetNumLines(), 512u);
    EXPECT_EQ(loaded->GetFrame(0)[1023], 0x5A);

    // The same header for another data type keeps its 64 lines.
    bytes.replace(0, 4, std::string("\x10\x00\x00\x00", 4));
    auto [otherType, other] = FrameHolder::Load(folder.write("rf.bin", bytes).c_str(), true);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetNumLines(), 64u);
}

TEST(FrameFileTest, AFileEndingAfterItsFramesLoadsWithClearedRecords)
{
    ScratchFolder folder;
    const std::string frames = std::string(24, 'a') + std::string(24, 'b');
    auto [type, loaded] = FrameHolder::Load(folder.write("raw.bin", headerBytes({0x10, 2, 3, 8, 8}) + frames).c_str(), true);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetCount(), 3u);
    EXPECT_EQ(loaded->GetFrame(1)[23], 'b');
    for (int16_t slot : {0, 1}) {
        EXPECT_EQ(loaded->GetInfo(slot)->id, slot);
        EXPECT_EQ(loaded->GetInfo(slot)->hwid, 0);
        EXPECT_EQ(loaded->GetInfo(slot)->extra, 0);
    }
    // Frames alone count only right up to the end: one byte more or less is damage.
    for (const std::string& bytes : {frames + "x", frames.substr(1)}) {
        auto [otherType, other] = FrameHolder::Load(folder.write("odd.bin", headerBytes({0x10, 2, 3, 8, 8}) + bytes).c_str(), true);
        EXPECT_EQ(other, nullptr);
    }
}

TEST(FrameFileTest, UnusableFilesAreRefusedBeforeAnythingIsSized)
{
    const std::string oneFrame(24, 'x');
    const std::string oneRecord(6, '\0');
    struct Case {
        const char* what;
        bool hasHeader;
        std::string bytes;
    } cases[] = {
        {"no frames", true, headerBytes({0x10, 0, 3, 8, 8}) + oneFrame + oneRecord},
        {"truncated frame", true, headerBytes({0x10, 1, 3, 8, 8}) + oneFrame.substr(0, 20)},
        {"truncated record", true, headerBytes({0x10, 1, 3, 8, 8}) + oneFrame + std::string(3, '\0')},
        {"count beyond the file", true, headerBytes({0x10, 0x7FFFFFFF, 3, 8, 8}) + oneFrame + oneRecord},
        {"negative count", true, headerBytes({0x10, -1, 3, 8, 8}) + oneFrame + oneRecord},
        {"negative lines", true, headerBytes({0x10, 1, -3, 8, 8}) + oneFrame + oneRecord},
        {"frame size beyond 32 bits", true, headerBytes({0x10, 1, 0x10000, 0x10000, 8}) + oneFrame + oneRecord},
        {"colour lines beyond 32 bits", true,
         headerBytes({0x200, 1, 0x10000, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10000}) + oneFrame},
        {"short header", true, std::string(30, '\x01')},
        {"empty file", true, ""},
        {"bare count beyond the file", false, std::string("\x08\0\0\0\x03\0\0\0\xFF\xFF\xFF\x0F", 12) + oneFrame},
        {"bare zero line size", false, std::string("\0\0\0\0\x03\0\0\0\x01\0\0\0", 12) + oneFrame + oneRecord},
        {"bare truncated", false, std::string("\x08\0\0\0\x03\0\0\0\x02\0\0\0", 12) + oneRecord + oneFrame},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        const std::wstring path = folder.write("bad.bin", c.bytes);
        HeapHooks heap;
        auto [type, loaded] = FrameHolder::Load(path.c_str(), c.hasHeader);
        EXPECT_EQ(loaded, nullptr) << c.what;
        EXPECT_LE(heap.largest(), 4096u) << c.what;
    }
    auto [type, loaded] = FrameHolder::Load(folder.wide(L"/missing.bin").c_str(), true);
    EXPECT_EQ(static_cast<uint32_t>(type), 0u);
    EXPECT_EQ(loaded, nullptr);
    // The header's data type comes back even when the frames do not.
    auto [zeroType, none] = FrameHolder::Load(folder.write("zero.bin", headerBytes({0x80, 0, 3, 8, 8})).c_str(), true);
    EXPECT_EQ(static_cast<uint32_t>(zeroType), 0x80u);
}

TEST(FrameFileTest, SaveFailsWithoutSegmentsOrWritableFolder)
{
    ScratchFolder folder;
    FrameHolder empty;
    EXPECT_FALSE(empty.Save(uFileHeader{}, folder.wide(L"/empty.bin").c_str(), 0, 1));
    auto store = patternStore(3);
    EXPECT_FALSE(store->Save(uFileHeader{}, folder.wide(L"/no/such/folder/cine.bin").c_str(), 0, 3));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}
