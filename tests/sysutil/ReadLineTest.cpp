#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using File = std::unique_ptr<std::FILE, FileCloser>;

File fileWith(const std::string& content)
{
    File file(std::tmpfile());
    std::fwrite(content.data(), 1, content.size(), file.get());
    std::rewind(file.get());
    return file;
}

}  // namespace

TEST(ReadLine, SplitsAtNewlinesAndKeepsCarriageReturns)
{
    File file = fileWith("first\r\n\nlast without newline");
    ASSERT_TRUE(file);
    std::string line = "stale";
    EXPECT_TRUE(sysutil::readLineOfTextFromFile(file.get(), line));
    EXPECT_EQ(line, "first\r");
    EXPECT_TRUE(sysutil::readLineOfTextFromFile(file.get(), line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(sysutil::readLineOfTextFromFile(file.get(), line));
    EXPECT_EQ(line, "last without newline");
    EXPECT_FALSE(sysutil::readLineOfTextFromFile(file.get(), line));
    EXPECT_EQ(line, "");
}

TEST(ReadLine, BinaryBytesAndMissingFile)
{
    File file = fileWith(std::string("a\0b\xff\n", 5));
    std::string line;
    EXPECT_TRUE(sysutil::readLineOfTextFromFile(file.get(), line));
    EXPECT_EQ(line, std::string("a\0b\xff", 4));
    EXPECT_FALSE(sysutil::readLineOfTextFromFile(nullptr, line));
}
