#include "sysutil/StringEnumHelper.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum class Folder { Settings, Maps3d, Presets3d, ActiveProtocol, ObTables, Panoramic, Count };

const EnumInfo<Folder> kFolderNames[] = {
    {Folder::Settings, L"Settings"},       {Folder::Panoramic, L"Panoramic"},
    {Folder::ObTables, L"ObTables"},       {Folder::ActiveProtocol, L"ActiveProtocol"},
    {Folder::Presets3d, L"3dPresets"},     {Folder::Maps3d, L"3dMaps"},
    {Folder::Count, nullptr},
};

enum Permission { PermNone, PermRead, PermWrite, PermEnd };

const EnumInfo<Permission> kPermissions[] = {
    {PermNone, L""}, {PermRead, L"read"}, {PermWrite, L"write"}, {PermEnd, nullptr}};

std::vector<std::wstring> namesOf(const StringEnumHelper& table)
{
    std::vector<const wchar_t*> names;
    table.FillStringArray(names);
    return {names.begin(), names.end()};
}

} // namespace

TEST(EnumNameTableTest, FilledTableMapsBothWays)
{
    StringEnumHelper table;
    FillStringEnumHelper(table, kFolderNames, Folder::Count);
    EXPECT_EQ(table.MapName(L"ObTables"), static_cast<int>(Folder::ObTables));
    EXPECT_STREQ(table.MapValue(static_cast<int>(Folder::Maps3d)), L"3dMaps");
    EXPECT_EQ(table.MapName(L"settings"), -1); // exact text only
    EXPECT_EQ(table.MapName(L"Unknown"), -1);
    EXPECT_EQ(table.MapName(nullptr), -1);
    const wchar_t* missing = table.MapValue(99);
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing, L"");
}

TEST(EnumNameTableTest, NamesAreListedInCodeUnitOrder)
{
    StringEnumHelper table;
    FillStringEnumHelper(table, kFolderNames, Folder::Count);
    const std::vector<std::wstring> expected = {L"3dMaps",   L"3dPresets", L"ActiveProtocol",
                                                L"ObTables", L"Panoramic", L"Settings"};
    EXPECT_EQ(namesOf(table), expected);

    std::vector<const wchar_t*> reused = {L"stale"};
    table.FillStringArray(reused);
    EXPECT_EQ(reused.size(), expected.size());
}

TEST(EnumNameTableTest, FirstRowAtTheEndEntersNothing)
{
    StringEnumHelper table;
    FillStringEnumHelper(table, kFolderNames + 6, Folder::Count);
    EXPECT_TRUE(namesOf(table).empty());
}

TEST(EnumNameTableTest, EmptyNameIsAnEntryLikeAnyOther)
{
    StringEnumHelper table;
    FillStringEnumHelper(table, kPermissions, PermEnd);
    EXPECT_EQ(table.MapName(L""), PermNone);
    EXPECT_STREQ(table.MapValue(PermNone), L"");
    EXPECT_EQ(table.MapName(L"write"), PermWrite);
}

TEST(EnumNameTableTest, LaterEntriesWin)
{
    StringEnumHelper table;
    table.AddEnumValue(L"alpha", 1);
    table.AddEnumValue(L"alpha", 2); // name twice
    EXPECT_EQ(table.MapName(L"alpha"), 2);
    EXPECT_STREQ(table.MapValue(1), L"alpha");

    table.AddEnumValue(L"beta", 7);
    table.AddEnumValue(L"gamma", 7); // value twice
    EXPECT_STREQ(table.MapValue(7), L"gamma");
    EXPECT_EQ(table.MapName(L"beta"), 7);
    EXPECT_EQ(table.MapName(L"gamma"), 7);

    table.AddEnumValue(nullptr, 9);
    EXPECT_STREQ(table.MapValue(9), L"");
}

TEST(EnumNameTableTest, NameLookupComparesTextsNotPointers)
{
    StringEnumHelper table;
    table.AddEnumValue(L"Maps", 18);
    const std::wstring copy = L"Maps";
    EXPECT_EQ(table.MapName(copy.c_str()), 18);
    EXPECT_EQ(table.MapName(L"\u00C4"), -1);
    table.AddEnumValue(L"\u00C4", 3);
    table.AddEnumValue(L"Z", 4);
    const std::vector<std::wstring> expected = {L"Maps", L"Z", L"\u00C4"};
    EXPECT_EQ(namesOf(table), expected);
}

TEST(EnumNameTableTest, CopiesAreIndependentTables)
{
    StringEnumHelper table;
    table.AddEnumValue(L"one", 1);
    StringEnumHelper copy = table;
    copy.AddEnumValue(L"two", 2);
    EXPECT_EQ(table.MapName(L"two"), -1);
    EXPECT_EQ(copy.MapName(L"one"), 1);
    table = copy;
    EXPECT_EQ(table.MapName(L"two"), 2);
}
