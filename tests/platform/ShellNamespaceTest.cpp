#include "platform/DriveTable.h"
#include "platform/ShellAllocator.h"
#include "platform/ShellNamespace.h"
#include "platform/Utf8.h"

#include "platform/ItemIdLists.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::ShellNamespace;
using platform::ShellPlace;
using Kind = ShellPlace::Kind;

// The name the namespace gives a list; nullopt when it gives none.
std::optional<std::wstring> displayName(LPCITEMIDLIST list)
{
    STRRET name{};
    name.uType = 99;
    if (!ShellNamespace::displayNameOf(list, name)) {
        EXPECT_EQ(name.uType, 99u);
        return std::nullopt;
    }
    EXPECT_EQ(name.uType, STRRET_WSTR);
    std::wstring text = name.pOleStr;
    platform::ShellAllocator::Free(name.pOleStr);
    return text;
}

// A drive table of the root file system and two more drives, D: and E:,
// mounted in a scratch folder.
class ShellDriveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = mounts.store("mnt/data/readme.txt", "x").parent_path().string();
        stick = mounts.store("media/USBSTICK/DCIM/img.png", "x").parent_path().parent_path().string();
        mounts.store("proc/self/mounts", "/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n/dev/sdb1 " + data
                                             + " ext4 rw 0 0\n/dev/sdc1 " + stick + " vfat rw 0 0\n");
        platform::DriveTable::setSystemRoot(mounts.path().string());
    }
    void TearDown() override { platform::DriveTable::setSystemRoot(""); }

    ScratchFolder mounts;
    std::string data;
    std::string stick;
};

TEST(ShellAllocatorTest, ReportsTheSizeEachBlockWasAskedFor)
{
    for (std::size_t bytes : {0u, 1u, 2u, 37u, 4096u}) {
        void* block = platform::ShellAllocator::Alloc(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(platform::ShellAllocator::GetSize(block), bytes);
        platform::ShellAllocator::Free(block);
    }
    EXPECT_EQ(platform::ShellAllocator::GetSize(nullptr), 0u);
    platform::ShellAllocator::Free(nullptr);
    EXPECT_EQ(platform::ShellAllocator::Alloc(~std::size_t{0}), nullptr);
}

TEST(ShellNamespaceTest, ParsesPathsWithEitherSeparatorAfterResolvingDots)
{
    ScratchFolder scratch;
    scratch.store("sub/file.txt", "x");
    const std::wstring root = scratch.path().wstring();
    std::wstring backslashed = root + L"\\sub\\.\\file.txt";
    const struct {
        std::wstring path;
        Kind kind;
        std::wstring expected;
        std::size_t elements;
    } cases[] = {
        {root + L"/sub/./file.txt", Kind::File, root + L"/sub/file.txt", 5},
        {backslashed, Kind::File, root + L"/sub/file.txt", 5},
        {root + L"/sub/../sub/", Kind::Folder, root + L"/sub", 4},
        {root + L"//sub", Kind::Folder, root + L"/sub", 4},
        {L"/", Kind::Folder, L"/", 1},
        {L"/..", Kind::Folder, L"/", 1},
        {root + L"/missing", Kind::None, L"", 0},
        {root + L"/sub/file.txt/..", Kind::Folder, root + L"/sub", 4},
        {L"relative/sub", Kind::None, L"", 0},
        {L"", Kind::None, L"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        OwnedItemIdList list(ShellNamespace::parseDisplayName(c.path));
        const ShellPlace place = ShellNamespace::describe(list.get());
        EXPECT_EQ(place.kind, c.kind);
        EXPECT_EQ(place.path, c.expected);
        std::size_t elements = 0;
        for (LPCITEMIDLIST at = list.get(); platform::itemid::firstSize(at); at = platform::itemid::afterFirst(at))
            ++elements;
        EXPECT_EQ(elements, c.elements);
        EXPECT_EQ(list == nullptr, c.kind == Kind::None);
    }
}

TEST(ShellNamespaceTest, EachComponentIsOneUtf8Element)
{
    ScratchFolder scratch;
    scratch.store("Müller/Bild.png", "x");
    OwnedItemIdList list(ShellNamespace::parseDisplayName(scratch.path().wstring() + L"/Müller"));
    ASSERT_TRUE(list);
    LPCITEMIDLIST last = platform::itemid::lastElement(list.get());
    EXPECT_EQ(platform::itemid::firstData(last), "M\xC3\xBCller");
    EXPECT_EQ(platform::itemid::firstSize(last), 9u);
    EXPECT_EQ(platform::itemid::firstData(list.get()), "/");
    EXPECT_EQ(displayName(list.get()), L"Müller");
}

TEST(ShellNamespaceTest, DesktopAndComputerAreVirtual)
{
    OwnedItemIdList desktop(ShellNamespace::specialFolderLocation(CSIDL_DESKTOP));
    OwnedItemIdList computer(ShellNamespace::specialFolderLocation(CSIDL_DRIVES));
    ASSERT_TRUE(desktop && computer);
    EXPECT_EQ(itemIdBytes(desktop.get()), std::string(2, '\0'));
    EXPECT_EQ(itemIdBytes(computer.get()), std::string("\x02\x00\x00\x00", 4));
    EXPECT_EQ(ShellNamespace::describe(desktop.get()).kind, Kind::Desktop);
    EXPECT_EQ(ShellNamespace::describe(computer.get()).kind, Kind::Computer);
    EXPECT_EQ(ShellNamespace::describe(desktop.get()).path, L"");
    EXPECT_EQ(ShellNamespace::describe(computer.get()).path, L"");
    EXPECT_EQ(displayName(desktop.get()), L"Desktop");
    EXPECT_EQ(displayName(computer.get()), L"Computer");
    EXPECT_EQ(ShellNamespace::specialFolderLocation(0x0005), nullptr);
}

TEST(ShellNamespaceTest, HomeFolderIsTheParsedHomePath)
{
    ScratchFolder scratch;
    const char* saved = std::getenv("HOME");
    const std::string before = saved ? saved : "";
    setenv("HOME", scratch.path().c_str(), 1);
    OwnedItemIdList home(ShellNamespace::specialFolderLocation(CSIDL_PROFILE));
    OwnedItemIdList parsed(ShellNamespace::parseDisplayName(scratch.path().wstring() + L"/."));
    setenv("HOME", (scratch.path() / "gone").c_str(), 1);
    OwnedItemIdList missing(ShellNamespace::specialFolderLocation(CSIDL_PROFILE));
    if (saved)
        setenv("HOME", before.c_str(), 1);
    else
        unsetenv("HOME");

    ASSERT_TRUE(home && parsed);
    EXPECT_EQ(itemIdBytes(home.get()), itemIdBytes(parsed.get()));
    EXPECT_EQ(ShellNamespace::describe(home.get()).path, scratch.path().wstring());
    EXPECT_EQ(missing, nullptr);
}

TEST(ShellNamespaceTest, ComparesOrdinallyWithNullFirst)
{
    // In ascending order.
    std::vector<OwnedItemIdList> lists;
    lists.emplace_back(nullptr);
    lists.push_back(makeItemIdList({}));
    lists.push_back(makeItemIdList({""}));
    lists.push_back(makeItemIdList({"", "E:"}));
    lists.push_back(makeItemIdList({"/"}));
    lists.push_back(makeItemIdList({"/", "B"}));
    lists.push_back(makeItemIdList({"/", "a"}));
    lists.push_back(makeItemIdList({"/", "a", "b"}));
    lists.push_back(makeItemIdList({"/", "ab"}));
    lists.push_back(makeItemIdList({"/", "\xC3\xA9"}));
    for (std::size_t i = 0; i < lists.size(); ++i) {
        for (std::size_t j = 0; j < lists.size(); ++j) {
            const int order = ShellNamespace::compareIds(lists[i].get(), lists[j].get());
            EXPECT_EQ(order < 0, i < j) << i << " " << j;
            EXPECT_EQ(order == 0, i == j) << i << " " << j;
        }
    }
    OwnedItemIdList copy = makeItemIdList({"/", "a", "b"});
    EXPECT_EQ(ShellNamespace::compareIds(copy.get(), lists[7].get()), 0);
}

TEST(ShellNamespaceTest, ListsItDidNotMakeNameNothing)
{
    const OwnedItemIdList lists[] = {
        makeItemIdList({"home"}),          makeItemIdList({"/", ".."}),    makeItemIdList({"/", "a/b"}),
        makeItemIdList({"/", ""}),         makeItemIdList({"", "E"}),      makeItemIdList({"", "E:", ".."}),
        makeItemIdList({"/", std::string_view("a\0b", 3)}),
    };
    for (const OwnedItemIdList& list : lists) {
        SCOPED_TRACE(itemIdBytes(list.get()));
        EXPECT_EQ(ShellNamespace::describe(list.get()).kind, Kind::None);
        EXPECT_EQ(displayName(list.get()), std::nullopt);
    }
    EXPECT_EQ(ShellNamespace::describe(nullptr).kind, Kind::None);
}

TEST_F(ShellDriveTest, DrivesAreTheComputerFoldersChildren)
{
    OwnedItemIdList drive(ShellNamespace::parseDisplayName(L"e:\\"));
    ASSERT_TRUE(drive);
    EXPECT_EQ(itemIdBytes(drive.get()), std::string("\x02\x00\x04\x00" "E:" "\x00\x00", 8));
    const ShellPlace place = ShellNamespace::describe(drive.get());
    EXPECT_EQ(place.kind, Kind::Drive);
    EXPECT_EQ(place.path, platform::fromUtf8(stick) + L"/");
    EXPECT_EQ(displayName(drive.get()), L"USBSTICK (E:)");

    OwnedItemIdList rootDrive(ShellNamespace::parseDisplayName(L"C:"));
    EXPECT_EQ(displayName(rootDrive.get()), L"/ (C:)");
    EXPECT_EQ(ShellNamespace::describe(rootDrive.get()).path, L"/");

    OwnedItemIdList file(ShellNamespace::parseDisplayName(L"E:\\DCIM\\..\\DCIM\\img.png"));
    EXPECT_EQ(ShellNamespace::describe(file.get()).kind, Kind::File);
    EXPECT_EQ(ShellNamespace::describe(file.get()).path, platform::fromUtf8(stick) + L"/DCIM/img.png");
    EXPECT_EQ(displayName(file.get()), L"img.png");

    OwnedItemIdList onD(ShellNamespace::parseDisplayName(L"D:/readme.txt"));
    EXPECT_EQ(ShellNamespace::describe(onD.get()).path, platform::fromUtf8(data) + L"/readme.txt");

    EXPECT_EQ(ShellNamespace::parseDisplayName(L"Q:\\"), nullptr);
    EXPECT_EQ(ShellNamespace::parseDisplayName(L"E:\\missing.png"), nullptr);
}

} // namespace
