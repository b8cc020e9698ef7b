#include "platform/FileName.h"
#include "platform/InternationalNames.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(FileNameTest, WideNamesCrossAsUtf8BothWays)
{
    for (const InternationalName& name : internationalNames()) {
        EXPECT_EQ(platform::toPath(name.wide).native(), name.bytes);
        EXPECT_EQ(platform::fromPath(name.bytes), name.wide);
        EXPECT_EQ(platform::listedName(name.bytes), name.wide);
    }
    EXPECT_EQ(platform::toPath(L"/a/M\u00FCller/b.xml").parent_path().filename().native(), "M\xC3\xBCller");
}

TEST(FileNameTest, NameThatIsNotUtf8IsSkippedWithALogLine)
{
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::listedName(std::filesystem::path("/x") / kNameNotUtf8).has_value());
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("Bad\\xFF\\xFEName"), std::string::npos) << logged;
    // Shown, it reads with replacement characters.
    EXPECT_EQ(platform::fromPath(kNameNotUtf8), L"Bad\uFFFD\uFFFDName");
    // A replacement character the name itself holds is well formed.
    EXPECT_TRUE(platform::listedName("a\xEF\xBF\xBD").has_value());
}

TEST(FileNameTest, FolderOfInternationalNamesListsThroughTheHelper)
{
    ScratchFolder scratch;
    writeInternationalFiles(scratch.path(), ".txt", "x");
    std::vector<std::wstring> listed;
    for (const auto& entry : std::filesystem::directory_iterator(platform::toPath(platform::fromPath(scratch.path()))))
        if (auto name = platform::listedName(entry.path().filename()))
            listed.push_back(*name);
    std::sort(listed.begin(), listed.end());
    std::vector<std::wstring> expected;
    for (const InternationalName& name : internationalNames())
        expected.push_back(name.wide + L".txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}
