#include "widgets/CShellPidl.h"
#include "widgets/CShellString.h"

#include "platform/ShellAllocator.h"
#include "platform/ShellNamespace.h"

#include "platform/ItemIdLists.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

// HOME pointed at a scratch folder for one test.
class ScratchHome {
public:
    ScratchHome()
    {
        if (const char* home = std::getenv("HOME"))
            m_saved = home;
        setenv("HOME", folder.path().c_str(), 1);
    }
    ~ScratchHome()
    {
        if (m_saved)
            setenv("HOME", m_saved->c_str(), 1);
        else
            unsetenv("HOME");
    }
    ScratchFolder folder;

private:
    std::optional<std::string> m_saved;
};

std::string ownedBytes(LPITEMIDLIST list)
{
    const std::string bytes = itemIdBytes(list);
    platform::ShellAllocator::Free(list);
    return bytes;
}

TEST(ShellItemIdListTest, ListFunctionsOnNullEmptyOneAndThreeElements)
{
    const OwnedItemIdList empty = makeItemIdList({});
    const OwnedItemIdList one = makeItemIdList({"/"});
    const OwnedItemIdList three = makeItemIdList({"/", "home", "x"});
    const std::string emptyBytes = itemIdBytes(empty.get());
    const std::string oneBytes = itemIdBytes(one.get());
    const auto* threeStart = reinterpret_cast<const std::uint8_t*>(three.get());

    EXPECT_EQ(CShellPidl::ILGetNext(nullptr), nullptr);
    EXPECT_EQ(CShellPidl::ILGetNext(empty.get()), nullptr);
    EXPECT_EQ(CShellPidl::ILGetNext(one.get()), nullptr);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(CShellPidl::ILGetNext(three.get())), threeStart + 3);

    EXPECT_EQ(CShellPidl::ILGetLast(nullptr), nullptr);
    EXPECT_EQ(CShellPidl::ILGetLast(empty.get()), empty.get());
    EXPECT_EQ(CShellPidl::ILGetLast(one.get()), one.get());
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(CShellPidl::ILGetLast(three.get())), threeStart + 9);

    EXPECT_EQ(CShellPidl::ILGetLength(nullptr), 0u);
    EXPECT_EQ(CShellPidl::ILGetLength(empty.get()), 0u);
    EXPECT_EQ(CShellPidl::ILGetLength(three.get()), 12u);

    EXPECT_EQ(ownedBytes(CShellPidl::ILCloneFirst(nullptr)), "null");
    EXPECT_EQ(ownedBytes(CShellPidl::ILCloneFirst(three.get())), oneBytes);
    EXPECT_EQ(ownedBytes(CShellPidl::ILCloneParent(nullptr)), "null");
    EXPECT_EQ(ownedBytes(CShellPidl::ILCloneParent(one.get())), emptyBytes);
    EXPECT_EQ(ownedBytes(CShellPidl::ILCloneParent(three.get())), itemIdBytes(makeItemIdList({"/", "home"}).get()));

    EXPECT_EQ(ownedBytes(CShellPidl::ILCombine(nullptr, nullptr)), "null");
    EXPECT_EQ(ownedBytes(CShellPidl::ILCombine(one.get(), nullptr)), oneBytes);
    EXPECT_EQ(ownedBytes(CShellPidl::ILCombine(empty.get(), nullptr)), emptyBytes);
    EXPECT_EQ(ownedBytes(CShellPidl::ILCombine(three.get(), one.get())),
              itemIdBytes(makeItemIdList({"/", "home", "x", "/"}).get()));
    EXPECT_EQ(ownedBytes(CShellPidl::ILClone(three.get())), itemIdBytes(three.get()));
    EXPECT_EQ(ownedBytes(CShellPidl::ILClone(nullptr)), "null");
}

TEST(ShellItemIdListTest, NewListsAreSizedByTheirElements)
{
    const OwnedItemIdList three = makeItemIdList({"/", "home", "x"});
    LPITEMIDLIST parent = CShellPidl::ILCloneParent(three.get());
    EXPECT_EQ(platform::ShellAllocator::GetSize(parent), 3u + 6u + 2u);
    platform::ShellAllocator::Free(parent);
}

TEST(ShellPidlTest, MembersCloneFromAnyListIncludingTheirOwn)
{
    const OwnedItemIdList three = makeItemIdList({"/", "home", "x"});
    const struct {
        const char* what;
        void (CShellPidl::*clone)(LPCITEMIDLIST);
        std::string expected;
    } cases[] = {
        {"first child", &CShellPidl::CloneFirstChild, itemIdBytes(makeItemIdList({"home", "x"}).get())},
        {"first parent", &CShellPidl::CloneFirstParent, itemIdBytes(makeItemIdList({"/"}).get())},
        {"last child", &CShellPidl::CloneLastChild, itemIdBytes(makeItemIdList({"x"}).get())},
        {"last parent", &CShellPidl::CloneLastParent, itemIdBytes(makeItemIdList({"/", "home"}).get())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CShellPidl fromOther(three.get());
        (fromOther.*c.clone)(three.get());
        EXPECT_EQ(itemIdBytes(fromOther), c.expected);
        CShellPidl fromOwn(three.get());
        (fromOwn.*c.clone)(fromOwn);
        EXPECT_EQ(itemIdBytes(fromOwn), c.expected);
    }
    CShellPidl one(makeItemIdList({"/"}).get());
    one.CloneFirstChild(one);
    EXPECT_TRUE(one.IsRoot());

    CShellPidl combined(three.get());
    combined.Combine(combined, combined.GetLastChild());
    EXPECT_EQ(itemIdBytes(combined), itemIdBytes(makeItemIdList({"/", "home", "x", "x"}).get()));
    EXPECT_EQ(itemIdBytes(combined.GetTopWindow()), itemIdBytes(makeItemIdList({"home", "x", "x"}).get()));
    EXPECT_EQ(CShellPidl(makeItemIdList({"/"}).get()).GetTopWindow(), nullptr);
}

TEST(ShellPidlTest, CopiesOwnTheirListAndTheHolderTakesAndGivesBlocks)
{
    auto original = std::make_unique<CShellPidl>(makeItemIdList({"/", "tmp"}).get());
    CShellPidl copy(*original);
    CShellPidl assigned;
    assigned = *original;
    // Through a reference, as Clang takes a plain self-assignment for a slip: here it is the case tested.
    const CShellPidl& samePidl = assigned;
    assigned = samePidl;
    EXPECT_NE(static_cast<LPCITEMIDLIST>(copy), static_cast<LPCITEMIDLIST>(*original));
    original.reset();
    EXPECT_EQ(itemIdBytes(copy), itemIdBytes(makeItemIdList({"/", "tmp"}).get()));
    EXPECT_EQ(itemIdBytes(assigned), itemIdBytes(copy));

    CShellPidl holder(makeItemIdList({"/"}).get());
    holder.Attach(makeItemIdList({"/", "a"}).release());
    EXPECT_EQ(itemIdBytes(holder), itemIdBytes(makeItemIdList({"/", "a"}).get()));
    OwnedItemIdList taken(holder.Detach());
    EXPECT_FALSE(holder.IsValid());
    EXPECT_EQ(itemIdBytes(taken.get()), itemIdBytes(makeItemIdList({"/", "a"}).get()));
    holder.Attach(taken.release());
    *holder.GetPointer() = platform::ShellNamespace::specialFolderLocation(CSIDL_DESKTOP);
    EXPECT_TRUE(holder.IsRoot());
}

TEST(ShellPidlTest, RootIsTheEmptyListNeverNull)
{
    EXPECT_TRUE(CShellPidl(CSIDL_DESKTOP, nullptr).IsRoot());
    EXPECT_TRUE(CShellPidl(makeItemIdList({}).get()).IsRoot());
    EXPECT_FALSE(CShellPidl().IsRoot());
    EXPECT_FALSE(CShellPidl().IsValid());
    EXPECT_FALSE(CShellPidl(CSIDL_DRIVES, nullptr).IsRoot());
    EXPECT_FALSE(CShellPidl(L"/", nullptr).IsRoot());
}

TEST(ShellPidlTest, HomeByRouteOrPathIsOneItem)
{
    ScratchHome home;
    home.folder.store("sub/file.txt", "x");
    const std::wstring path = home.folder.path().wstring();
    const CShellPidl special(CSIDL_PROFILE, nullptr);
    const CShellPidl parsed(path.c_str(), nullptr);
    const CShellPidl dotted((path + L"/sub/./../.").c_str(), nullptr);
    const CShellPidl child((path + L"/sub").c_str(), nullptr);
    ASSERT_TRUE(special.IsValid() && parsed.IsValid() && dotted.IsValid());
    EXPECT_TRUE(special == parsed);
    EXPECT_TRUE(special == dotted);
    EXPECT_FALSE(special != dotted);
    EXPECT_TRUE(special < child && special <= child && child > special && child >= special);
    EXPECT_TRUE(CShellPidl() < special);
    EXPECT_EQ(special.GetPath(), CString(path));

    const std::set<CShellPidl> folders{special, parsed, dotted, child};
    EXPECT_EQ(folders.size(), 2u);

    CShellPidl parent;
    parent.CloneLastParent(child);
    EXPECT_EQ(parent, special);
    EXPECT_EQ(CShellPidl(parent, child.GetLastChild()), child);
}

TEST(ShellPidlTest, VirtualPlacesHaveNoPath)
{
    EXPECT_EQ(CShellPidl(CSIDL_DRIVES, nullptr).GetPath(), CString());
    EXPECT_EQ(CShellPidl(CSIDL_DESKTOP, nullptr).GetPath(), CString());
    EXPECT_EQ(CShellPidl().GetPath(), CString());
    EXPECT_EQ(CShellPidl(L"/", nullptr).GetPath(), CString(L"/"));
    EXPECT_FALSE(CShellPidl(L"relative", nullptr).IsValid());
    EXPECT_FALSE(CShellPidl(static_cast<const wchar_t*>(nullptr), nullptr).IsValid());
}

CString shellName(CShellString& name, LPCITEMIDLIST item)
{
    EXPECT_TRUE(platform::ShellNamespace::displayNameOf(item, *name.GetPointer(item, STRRET_WSTR)));
    return name;
}

TEST(ShellStringTest, CopiesFreeTheirOwnWideName)
{
    const CShellPidl computer(CSIDL_DRIVES, nullptr);
    auto name = std::make_unique<CShellString>();
    EXPECT_EQ(CString(*name), CString());
    EXPECT_EQ(shellName(*name, computer), CString(L"Computer"));

    CShellString copy(*name);
    CShellString assigned;
    shellName(assigned, CShellPidl(CSIDL_DESKTOP, nullptr));
    assigned = *name;
    // Through a reference, as Clang takes a plain self-assignment for a slip: here it is the case tested.
    const CShellString& sameName = assigned;
    assigned = sameName;
    name.reset();
    EXPECT_EQ(CString(copy), CString(L"Computer"));
    EXPECT_EQ(CString(assigned), CString(L"Computer"));

    // Asking again frees the name held before.
    EXPECT_EQ(shellName(copy, CShellPidl(CSIDL_DESKTOP, nullptr)), CString(L"Desktop"));
    copy.Destroy();
    EXPECT_EQ(CString(copy), CString());
}

TEST(ShellStringTest, EightBitNamesAreWindows1252)
{
    // "Café" and "Grüß" in Windows-1252, and an element after the name.
    const OwnedItemIdList item = makeItemIdList({"Caf\xE9", "x"});
    CShellString name;
    name.GetPointer(item.get(), STRRET_OFFSET)->uOffset = 2;
    EXPECT_EQ(CString(name), CString(L"Café"));
    name.GetPointer(item.get(), STRRET_OFFSET)->uOffset = 4;
    EXPECT_EQ(CString(name), CString(L"fé"));
    // Past the list: nothing is read.
    name.GetPointer(item.get(), STRRET_OFFSET)->uOffset = 9;
    EXPECT_EQ(CString(name), CString());
    name.GetPointer(item.get(), STRRET_OFFSET)->uOffset = 5000;
    EXPECT_EQ(CString(name), CString());

    STRRET* record = name.GetPointer(item.get(), STRRET_CSTR);
    std::memcpy(record->cStr, "Gr\xFC\xDF", 5);
    EXPECT_EQ(CString(name), CString(L"Grüß"));
    CShellString copy(name);
    EXPECT_EQ(CString(copy), CString(L"Grüß"));
    // A record without a 0 byte ends at its end.
    std::memset(name.GetPointer(item.get(), STRRET_CSTR)->cStr, 'a', kStrRetTextBytes);
    EXPECT_EQ(CString(name).GetLength(), static_cast<int>(kStrRetTextBytes));

    name.GetPointer(item.get(), 7);
    EXPECT_EQ(CString(name), CString());
}

} // namespace
