/*
 * Checks a byte count type that picks units, converts, rounds, formats, compares and asks a volume
 * for its size. Units are powers of 1024. One value, the largest 64-bit number, stands for an
 * invalid size, and it still takes part in comparison and addition like any other number.
 */
#include "utility/FileSize.h"
#include "QStringPrinter.h"

#include <QDir>
#include <gtest/gtest.h>

using kvz::FileSize;

namespace {

const FileSize invalid(~0ULL);

} // namespace

TEST(FileSize, BestUnits)
{
    // The cases sit on both sides of the unit limits: 1023 is still bytes and 1024 is KB, while
    // 1048575, one below 1024 * 1024, stays KB.
    const std::pair<unsigned long long, FileSize::Units> cases[] = {
        {0, FileSize::Bytes},       {1023, FileSize::Bytes}, {1024, FileSize::KB},
        {1048575, FileSize::KB},    {1048576, FileSize::MB}, {1ULL << 30, FileSize::GB},
        {(1ULL << 60) - 1, FileSize::PB}, {1ULL << 60, FileSize::EB}, {~0ULL - 1, FileSize::EB},
    };
    for (const auto& [bytes, units] : cases)
        EXPECT_EQ(FileSize(bytes).bestUnits(), units) << bytes;
    // An invalid size reports bytes, which is why it formats as "? bytes" below.
    EXPECT_EQ(invalid.bestUnits(), FileSize::Bytes);
}

TEST(FileSize, ConversionAndRounding)
{
    EXPECT_EQ(FileSize(1073741824ULL).convert(FileSize::GB), 1.0);
    // 511 / 1024 is just under one half and rounds to 0; 512 / 1024 is exactly one half and rounds
    // up.
    EXPECT_EQ(FileSize(511ULL).round(FileSize::KB), 0);
    EXPECT_EQ(FileSize(512ULL).round(FileSize::KB), 1);
    EXPECT_EQ(FileSize(1.5, FileSize::MB).round(FileSize::MB), 2);
    EXPECT_EQ(FileSize(1.5, FileSize::KB).totalBytes(), 1536u);
    // Building a size from a fraction drops the part below one byte and does not round it.
    EXPECT_EQ(FileSize(0.7, FileSize::Bytes).totalBytes(), 0u);
    // A negative amount, or one too large for 64 bits, becomes the invalid size.
    EXPECT_FALSE(FileSize(-1.0, FileSize::KB).isValid());
    EXPECT_FALSE(FileSize(1e30, FileSize::EB).isValid());
    EXPECT_EQ(FileSize(5ULL).convert(static_cast<FileSize::Units>(7)), 0.0);
}

TEST(FileSize, Format)
{
    EXPECT_EQ(FileSize(1536ULL).format(2), L"1.50 KB");
    EXPECT_EQ(FileSize(100ULL).format(0), L"100 bytes");
    // Whole bytes ignore the requested number of decimals.
    EXPECT_EQ(FileSize(100ULL).format(3), L"100 bytes");
    // 1536 / 1048576 is about 0.00146, which four decimals round to 0.0015.
    EXPECT_EQ(FileSize(1536ULL).format(FileSize::MB, 4), L"0.0015 MB");
    EXPECT_EQ(invalid.format(2), L"? bytes");
    EXPECT_EQ(invalid.format(FileSize::MB, 1), L"? MB");
    EXPECT_EQ(FileSize::toString(FileSize::EB), L"EB");
    EXPECT_EQ(FileSize::toString(static_cast<FileSize::Units>(7)), L"??");
}

TEST(FileSize, InvalidSizeIsTheLargestAndWraps)
{
    EXPECT_FALSE(invalid.isValid());
    EXPECT_TRUE(FileSize(~0ULL - 1).isValid());
    EXPECT_GT(invalid, FileSize(~0ULL - 1));
    // The sum is plain unsigned arithmetic, so adding one to the invalid value wraps to a valid 0.
    EXPECT_EQ(invalid + FileSize(1ULL), FileSize(0ULL));
    FileSize sum(1000ULL);
    sum += FileSize(24ULL);
    sum *= 3;
    EXPECT_EQ(sum.totalBytes(), 3072u);
    EXPECT_LE(FileSize(3ULL), FileSize(3ULL));
    EXPECT_NE(FileSize(3ULL), FileSize(4ULL));
}

TEST(FileSize, VolumeQueries)
{
    const std::wstring temp = QDir::tempPath().toStdWString();
    const FileSize capacity = FileSize::diskSize(temp);
    const FileSize available = FileSize::freeSpace(temp);
    // Validity comes first because an invalid capacity compares as the largest size and would
    // satisfy the last comparison.
    ASSERT_TRUE(capacity.isValid());
    ASSERT_TRUE(available.isValid());
    EXPECT_GT(capacity.totalBytes(), 0u);
    EXPECT_LE(available, capacity);

    // A path that does not exist and an empty path both give the invalid size and not 0.
    for (const std::wstring& missing : {std::wstring(L"/no/such/volume/here"), std::wstring()})
    {
        EXPECT_FALSE(FileSize::diskSize(missing).isValid());
        EXPECT_FALSE(FileSize::freeSpace(missing).isValid());
    }
}
