#include "platform/CArchive.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ArchiveStoring, IntegersAndStringsInTheUtf16Form)
{
    ScratchFolder scratch;
    const auto path = scratch.path() / "a.bin";
    {
        platform::CArchive out(path, platform::CArchive::store);
        ASSERT_TRUE(out.IsStoring());
        out.WriteInt32(-2);
        out.WriteString(L"A\u00e9");
        ASSERT_TRUE(out.Close());
    }
    const std::vector<unsigned char> expected{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x02, 'A', 0, 0xE9, 0};
    EXPECT_EQ(bytesOf(path), expected);
}

TEST(ArchiveStoring, ReadsBackWhatItStores)
{
    ScratchFolder scratch;
    const auto path = scratch.path() / "b.bin";
    const std::wstring shortText = L"Befund \u20ac \U0001F600";
    const std::wstring longText(300, L'x');
    const std::wstring longerText(70000, L'y');
    {
        platform::CArchive out(path, platform::CArchive::store);
        out.WriteUInt32(0xDEADBEEF);
        out.WriteString(L"");
        out.WriteString(shortText);
        out.WriteString(longText);
        out.WriteString(longerText);
        ASSERT_TRUE(out.Close());
    }
    platform::CArchive in(path);
    ASSERT_TRUE(in.IsOpen());
    EXPECT_EQ(in.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(in.ReadString(), L"");
    EXPECT_EQ(in.ReadString(), shortText);
    EXPECT_EQ(in.ReadString(), longText);
    EXPECT_EQ(in.ReadString(), longerText);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_THROW(in.ReadInt32(), platform::CArchiveException);
}

TEST(ArchiveStoring, UnclosedOrUnwritableStoresLeaveNoFile)
{
    ScratchFolder scratch;
    const auto path = scratch.path() / "c.bin";
    {
        platform::CArchive out(path, platform::CArchive::store);
        out.WriteInt32(1);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    platform::CArchive nowhere(scratch.path() / "missing" / "d.bin", platform::CArchive::store);
    nowhere.WriteInt32(1);
    EXPECT_FALSE(nowhere.Close());
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

} // namespace
