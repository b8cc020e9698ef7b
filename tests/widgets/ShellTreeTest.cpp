#include "platformgui/QtTestApp.h"

#include "platform/DriveTable.h"
#include "platform/FakeDriveSystem.h"
#include "platform/ScratchFolder.h"
#include "platform/ShellAllocator.h"
#include "platform/ShellNamespace.h"
#include "widgets/CShellTreeCtrl.h"
#include "widgets/TreeTexts.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A waiting tree whose items "A" and "B" get the children named by
// `children`; it notes what the animation saw.
class CountingTree : public CWaitingTreeCtrl {
public:
    std::vector<std::wstring> children{L"one", L"two"};
    int populations = 0;
    int preAnimations = 0;
    int postAnimations = 0;
    std::wstring waitText;
    bool animatingWhilePopulating = false;

    struct Tick {
        bool timer;
        int total;
        int count;
    };
    std::vector<Tick> ticks() const
    {
        std::lock_guard lock(m_mutex);
        return m_ticks;
    }

    using CWaitingTreeCtrl::SetAnimationDelay;

protected:
    void PreAnimation(HTREEITEM waitItem) override
    {
        ++preAnimations;
        waitText = GetItemText(waitItem);
    }
    void DoAnimation(bool timerTick, int total, int count) override
    {
        std::lock_guard lock(m_mutex);
        m_ticks.push_back(Tick{timerTick, total, count});
    }
    void PostAnimation() override { ++postAnimations; }
    int PopulateItem(HTREEITEM item) override
    {
        ++populations;
        animatingWhilePopulating = preAnimations == postAnimations + 1;
        SetPopulationCount(5, 2);
        // Until several ticks of the animation timer have come, one of them
        // showing this progress.
        kvztest::eventually([this] { return timerTicksShowing(5, 2) >= 3; });
        for (const std::wstring& child : children)
            InsertItem(child.c_str(), item);
        IncreasePopulation(3);
        return 1;
    }

private:
    // The timer's ticks so far, or none before one showed total and count.
    int timerTicksShowing(int total, int count) const
    {
        std::lock_guard lock(m_mutex);
        int timerTicks = 0;
        bool shown = false;
        for (const Tick& tick : m_ticks) {
            timerTicks += tick.timer ? 1 : 0;
            shown = shown || (tick.total == total && tick.count == count);
        }
        return shown ? timerTicks : 0;
    }

    mutable std::mutex m_mutex;
    std::vector<Tick> m_ticks;
};

template <class Tree>
struct ShellRig {
    CWnd parent;
    Tree tree;
    explicit ShellRig(DWORD style = TVS_HASBUTTONS | TVS_LINESATROOT)
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"shell", WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0);
        tree.Create(WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 300, 300), &parent, 900);
    }
    std::vector<std::wstring> texts(HTREEITEM under) { return childTexts(tree, under); }
};

using Texts = std::vector<std::wstring>;

TEST(ShellTreeTest, TheAnimationRunsOnlyAroundPopulationAndSeesItsProgress)
{
    ShellRig<CountingTree> rig;
    rig.tree.SetAnimationDelay(10);
    HTREEITEM a = rig.tree.InsertItem(L"A");
    TVITEM mark;
    mark.mask = TVIF_CHILDREN;
    mark.hItem = a;
    mark.cChildren = 1;
    rig.tree.SetItem(&mark);
    ASSERT_TRUE(rig.tree.Expand(a, TVE_EXPAND));
    EXPECT_EQ(1, rig.tree.populations);
    EXPECT_TRUE(rig.tree.animatingWhilePopulating);
    EXPECT_EQ(L"Loading...", rig.tree.waitText);
    EXPECT_EQ(1, rig.tree.postAnimations);
    EXPECT_EQ((Texts{L"one", L"two"}), rig.texts(a)); // the wait item is gone
    const auto ticks = rig.tree.ticks();
    int timerTicks = 0;
    bool sawProgress = false;
    for (const auto& tick : ticks) {
        timerTicks += tick.timer ? 1 : 0;
        sawProgress = sawProgress || (tick.total == 5 && tick.count == 2);
    }
    EXPECT_GE(timerTicks, 3);
    EXPECT_TRUE(sawProgress);
    int total = 0;
    EXPECT_EQ(5, rig.tree.GetPopulationCount(&total)); // 2 + 3
    EXPECT_EQ(5, total);
    // The thread has ended: nothing more arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(ticks.size(), rig.tree.ticks().size());

    // Expanded again with its children and no refresh wanted: no wait
    // item, no thread, no population.
    rig.tree.Expand(a, TVE_COLLAPSE);
    rig.tree.Expand(a, TVE_EXPAND);
    EXPECT_EQ(1, rig.tree.populations);
    EXPECT_EQ(1, rig.tree.preAnimations);
    EXPECT_EQ(ticks.size(), rig.tree.ticks().size());
}

// A fixed system disk at / and a removable USB stick mounted in a scratch
// folder; the shell lists real folders below both.
struct DriveRig {
    ScratchFolder data;
    FakeDriveSystem system;
    std::wstring usbRoot;
    wchar_t usbLetter = 0;

    DriveRig()
    {
        system.add({"sda1", "sda", "8:1", false, nullptr});
        system.add({"sdb1", "sdb", "8:17", true, "usb"});
        std::filesystem::create_directories(data.path() / "usb");
        system.mounts("/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + (data.path() / "usb").string() + " vfat rw 0 0\n");
        for (const platform::Drive& drive : platform::DriveTable::drives())
            if (drive.type == DRIVE_REMOVABLE) {
                usbRoot = drive.root;
                usbLetter = drive.letter;
            }
    }
    std::wstring folder(const std::string& relative) const
    {
        std::filesystem::create_directories(data.path() / relative);
        return (data.path() / relative).wstring();
    }
};

CShellPidl pidlOf(const std::wstring& path)
{
    return CShellPidl(path.c_str(), nullptr);
}

TEST(ShellTreeTest, RootItemsShowNamesPathsAndTheDesktop)
{
    DriveRig drives;
    ASSERT_NE(0, drives.usbLetter);
    ShellRig<CShellTreeCtrl> rig;
    const std::wstring scans = drives.folder("data/Scans");
    rig.tree.AddRootItem(pidlOf(scans), CShellTreeCtrl::kPathAsText);
    rig.tree.AddRootItem(pidlOf(scans), CShellTreeCtrl::kPathAsText | CShellTreeCtrl::kFullNames);
    rig.tree.AddRootItem(pidlOf(std::wstring{drives.usbLetter, L':'}), CShellTreeCtrl::kPathAsText);
    rig.tree.AddRootFolderContent(static_cast<LPCITEMIDLIST>(nullptr), 0);
    rig.tree.AddRootFolderContent(L"/no/such/folder", 0);
    const Texts texts = rig.texts(nullptr);
    ASSERT_EQ(4u, texts.size());
    EXPECT_EQ(L"Scans", texts[0]);
    EXPECT_EQ(scans, texts[1]);
    EXPECT_EQ(std::wstring(L"usb (") + drives.usbLetter + L":)", texts[2]);
    EXPECT_EQ(L"Desktop", texts[3]);
    HTREEITEM first = rig.tree.GetRootItem();
    EXPECT_EQ(scans, rig.tree.GetItemPath(first).str());
    EXPECT_EQ(pidlOf(scans), rig.tree.GetItemIDList(first));
    EXPECT_EQ(L"", rig.tree.GetItemPath(nullptr).str()); // nothing selected
    rig.tree.SelectItem(first);
    EXPECT_EQ(scans, rig.tree.GetItemPath(nullptr).str());
}

TEST(ShellTreeTest, AnEmptyFolderLosesItsButtonOnAFixedDriveOnly)
{
    DriveRig drives;
    ShellRig<CShellTreeCtrl> rig;
    const std::wstring fixed = drives.folder("empty");
    const std::wstring removable = drives.folder("usb/empty");
    rig.tree.AddRootItem(pidlOf(fixed), 0);
    rig.tree.AddRootItem(pidlOf(removable), 0);
    HTREEITEM onFixed = rig.tree.GetRootItem();
    HTREEITEM onStick = rig.tree.GetNextSiblingItem(onFixed);
    ASSERT_TRUE(rig.tree.ItemHasChildren(onFixed));
    ASSERT_TRUE(rig.tree.ItemHasChildren(onStick));
    rig.tree.Expand(onFixed, TVE_EXPAND);
    rig.tree.Expand(onStick, TVE_EXPAND);
    EXPECT_FALSE(rig.tree.ItemHasChildren(onFixed));
    EXPECT_TRUE(rig.tree.ItemHasChildren(onStick));
    EXPECT_EQ(0u, rig.tree.GetItemState(onStick, TVIS_EXPANDEDONCE));
    // Read again next time: what arrived on the stick shows.
    std::filesystem::create_directories(std::filesystem::path(removable) / "Study");
    rig.tree.Expand(onStick, TVE_COLLAPSE);
    rig.tree.Expand(onStick, TVE_EXPAND);
    EXPECT_EQ(Texts{L"Study"}, rig.texts(onStick));
}

TEST(ShellTreeTest, ListingsAreSortedFilteredAndInheritTheCheck)
{
    DriveRig drives;
    ShellRig<CShellTreeCtrl> rig(TVS_HASBUTTONS | TVS_CHECKBOXES);
    const std::wstring patients = drives.folder("patients");
    drives.folder("patients/b");
    drives.folder("patients/A");
    drives.folder("patients/.cache");
    drives.data.store("patients/c.dcm", "x");
    rig.tree.SetCallbackMask(0xFF);
    EXPECT_EQ(0x63u, rig.tree.GetCallbackMask());
    rig.tree.AddRootItem(pidlOf(patients), 0);
    HTREEITEM top = rig.tree.GetRootItem();
    rig.tree.SetCheck(top, true);
    rig.tree.Expand(top, TVE_EXPAND);
    // Files come with every expanded item; hidden ones only when asked.
    EXPECT_EQ((Texts{L"A", L"b", L"c.dcm"}), rig.texts(top));
    for (HTREEITEM child = rig.tree.GetChildItem(top); child; child = rig.tree.GetNextSiblingItem(child))
        EXPECT_TRUE(rig.tree.GetCheck(child));
    HTREEITEM folder = rig.tree.GetChildItem(top);
    HTREEITEM file = rig.tree.GetNextSiblingItem(rig.tree.GetNextSiblingItem(folder));
    EXPECT_TRUE(rig.tree.ItemHasChildren(folder));
    EXPECT_FALSE(rig.tree.ItemHasChildren(file));

    ShellRig<CShellTreeCtrl> filtered;
    filtered.tree.SetFilterCallback([](const CShellPidl&) { return 1; });
    filtered.tree.AddRootItem(pidlOf(patients), CShellTreeCtrl::kIncludeHidden);
    HTREEITEM only = filtered.tree.GetRootItem();
    filtered.tree.Expand(only, TVE_EXPAND);
    EXPECT_EQ(Texts{}, filtered.texts(only));
}

} // namespace
