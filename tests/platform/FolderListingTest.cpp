#include "platform/FindData.h"
#include "platform/FolderListing.h"
#include "platform/TemporaryFileName.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

TEST(FolderListing, MasksMatchAsFileSearchesDoIgnoringCase)
{
    const struct {
        const wchar_t* name;
        const wchar_t* mask;
        bool matches;
    } cases[] = {
        {L"organ1.xml", L"organ*.xml", true},   {L"ORGAN.XML", L"organ*.xml", true},
        {L"organ.xml.bak", L"organ*.xml", false}, {L"study.xml", L"organ*.xml", false},
        {L"noextension", L"*.*", true},          {L"noextension", L"*", true},
        {L"a.b", L"?.b", true},                  {L"ab.b", L"?.b", false},
        {L"x.png", L"*.PNG", true},              {L"aXbXc", L"a*b*c", true},
        {L"aXbXd", L"a*b*c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::matchesFileMask(c.name, c.mask), c.matches) << c.name << L" " << c.mask;
}

TEST(FolderListing, HalfWrittenFilesOfTheSystemsWritersAreTemporary)
{
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"study.xml.tmpAb12Cd", true}, {L"study.xml.tmp4711-3", true}, {L"frames.b8.partial", true},
        {L"study.xml", false},          {L"notes.tmp", false},          {L"study.xml.tmpAb12Cde", false},
        {L"study.xml.tmp12-", false},   {L"study.xml.tmp-3", false},    {L".tmpAb12Cd", false},
        {L".partial", false},           {L"a.tmp12_34", false},
    };
    for (const auto& [name, temporary] : cases)
        EXPECT_EQ(platform::isTemporaryFileName(name), temporary) << name;
}

TEST(FolderListing, ListsMatchingEntriesWithTheirAttributes)
{
    ScratchFolder folder;
    folder.store("a.png", "1");
    folder.store("organ1.xml", "2");
    folder.store("study.xml.tmp12-1", "3");
    folder.store("sub/inner.png", "4");

    // Either separator names the folder.
    std::wstring backslashed = folder.path().wstring();
    std::replace(backslashed.begin(), backslashed.end(), L'/', L'\\');
    for (const std::wstring& name : {folder.path().wstring(), backslashed + L"\\"}) {
        auto entries = platform::listFolder(name, L"*.*");
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        ASSERT_EQ(entries.size(), 4u) << name;
        EXPECT_EQ(entries[0].name, L"a.png");
        EXPECT_FALSE(entries[0].isDirectory());
        EXPECT_FALSE(entries[0].isTemporary());
        EXPECT_EQ(entries[2].name, L"study.xml.tmp12-1");
        EXPECT_TRUE(entries[2].isTemporary());
        EXPECT_EQ(entries[3].name, L"sub");
        EXPECT_TRUE(entries[3].isDirectory());
    }

    const auto organs = platform::listFolder(folder.path().wstring(), L"ORGAN*.XML");
    ASSERT_EQ(organs.size(), 1u);
    EXPECT_EQ(organs[0].name, L"organ1.xml");
    EXPECT_TRUE(platform::listFolder(folder.wide(L"/missing"), L"*.*").empty());
    EXPECT_TRUE(platform::listFolder(L"", L"*.*").empty());

    // A folder under a temporary-looking name is a folder, not a half-written file.
    std::filesystem::create_directory(folder.path() / "data.partial");
    WIN32_FIND_DATAW data{};
    ASSERT_TRUE(platform::findData(folder.wide(L"/data.partial"), data));
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_TEMPORARY, 0u);
}

} // namespace
