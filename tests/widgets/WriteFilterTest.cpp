#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <fstream>
#include <sstream>

#include "sysutil/LogLineCapture.h"
#include "platform/OverlayRootFilter.h"
#include "platform/ScratchFolder.h"
#include "platform/SimulatedWriteFilter.h"
#include "widgets/CEWFMgr.h"

using namespace platform;

namespace {

// Installs a filter for one test and puts the default back afterwards.
struct InstalledFilter {
    explicit InstalledFilter(std::shared_ptr<IWriteFilter> filter) { SetWriteFilter(std::move(filter)); }
    ~InstalledFilter() { SetWriteFilter(nullptr); }
};

SimulatedWriteFilter::Volume simulatedVolume(wchar_t letter, const std::wstring& name, int32_t command = EWF_NO_CMD) {
    SimulatedWriteFilter::Volume volume;
    volume.name = {letter, name};
    volume.config.Type = EWF_RAM;
    volume.config.State = EWF_ENABLED;
    volume.config.BootCommand.Command = command;
    volume.config.VolumeDesc.DeviceName = L"\\Device\\" + name;
    return volume;
}

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeWholeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

} // namespace

TEST(WriteFilterTest, ManagerOpensEveryVolumeAndClosesThemAtTheEnd) {
    auto filter = std::make_shared<SimulatedWriteFilter>();
    filter->AddVolume(simulatedVolume(L'C', L"Harddisk0", EWF_RESTORE));
    filter->AddVolume(simulatedVolume(L'D', L"Harddisk1"));
    filter->SetOverlayStore(EWF_OVERLAY_STORE_CONFIG{100, 25});
    InstalledFilter installed(filter);
    {
        CEWFMgr manager;
        ASSERT_EQ(manager.Init(), 1);
        EXPECT_EQ(manager.GetVolumeCount(), 2);
        EXPECT_EQ(filter->OpenHandleCount(), 2u);
        EXPECT_EQ(manager.GetVolumeHandle(2), 0u);
        EXPECT_EQ(manager.GetVolumeHandle(-1), 0u);
        EXPECT_EQ(manager.GetVolumeConfig(2), nullptr);
        EXPECT_EQ(std::wstring(manager.GetVolumeName(1)), L"\\Device\\Harddisk1");
        EXPECT_EQ(std::wstring(manager.GetVolumeName(5)), L"");
        EXPECT_EQ(manager.GetVolumeConfig(0)->BootCommand.Command, EWF_RESTORE);
        EXPECT_DOUBLE_EQ(manager.GetFreeSpacePercent(), 25.0);
        EXPECT_EQ(filter->OpenHandleCount(), 2u); // the store was closed again

        EXPECT_EQ(manager.Enable(manager.GetVolumeHandle(1)), 1);
        EXPECT_EQ(filter->Config(1).BootCommand.Command, EWF_ENABLE);
        EXPECT_EQ(manager.Commit(manager.GetVolumeHandle(1)), 1);
        EXPECT_EQ(filter->Config(1).BootCommand.Command, EWF_COMMIT);
        EXPECT_EQ(manager.ClearCommand(manager.GetVolumeHandle(1)), 1);
        EXPECT_EQ(filter->Config(1).BootCommand.Command, EWF_NO_CMD);
        EXPECT_EQ(manager.Disable(0), 0); // a null handle calls nothing
        EXPECT_EQ(manager.Restore(0), 0);
    }
    EXPECT_EQ(filter->OpenHandleCount(), 0u);
}

TEST(WriteFilterTest, FreeSpaceIsMinusOneWithoutStoreOrSegments) {
    auto filter = std::make_shared<SimulatedWriteFilter>();
    InstalledFilter installed(filter);
    CEWFMgr manager;
    EXPECT_EQ(manager.Init(), 1); // no protected volume is no failure
    EXPECT_EQ(manager.GetVolumeCount(), 0);
    EXPECT_EQ(manager.GetFreeSpacePercent(), -1.0);
    filter->SetOverlayStore(EWF_OVERLAY_STORE_CONFIG{0, 0});
    EXPECT_EQ(manager.GetFreeSpacePercent(), -1.0);
    filter->SetOverlayStore(EWF_OVERLAY_STORE_CONFIG{0xFFFFFFFFu, 0xFFFFFFFFu});
    EXPECT_DOUBLE_EQ(manager.GetFreeSpacePercent(), 100.0);
}

TEST(WriteFilterTest, FailedEnumerationLogsTheErrorAndKeepsEarlierHandles) {
    auto filter = std::make_shared<SimulatedWriteFilter>();
    filter->AddVolume(simulatedVolume(L'C', L"Harddisk0"));
    auto failing = simulatedVolume(L'D', L"Harddisk1");
    failing.failConfig = true;
    filter->AddVolume(failing);
    filter->SetFailureError(31);
    InstalledFilter installed(filter);
    CEWFMgr manager;
    int result = -1;
    const auto lines = LogLineCapture::during([&] { result = manager.Init(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(manager.GetVolumeCount(), 1);
    EXPECT_EQ(filter->OpenHandleCount(), 1u); // the failing volume was closed
    EXPECT_EQ(linesWith(lines, L"Protected volume C: = Harddisk0").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"\\Device\\Harddisk0").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"EwfMgrGetProtectedVolumeConfig failed LE = 31").size(), 1u);

    auto unopenable = std::make_shared<SimulatedWriteFilter>();
    auto closed = simulatedVolume(L'E', L"Harddisk2");
    closed.failOpen = true;
    unopenable->AddVolume(closed);
    unopenable->SetFailureError(2);
    SetWriteFilter(unopenable);
    CEWFMgr second;
    const auto openLines = LogLineCapture::during([&] { result = second.Init(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(linesWith(openLines, L"EwfMgrOpenProtected failed LE = 2").size(), 1u);

    auto broken = std::make_shared<SimulatedWriteFilter>();
    broken->FailEnumeration(1077);
    SetWriteFilter(broken);
    CEWFMgr third;
    const auto listLines = LogLineCapture::during([&] { result = third.Init(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(linesWith(listLines, L"EwfMgrGetProtectedVolumeList failed LE = 1077").size(), 1u);
}

namespace {

// A fake root: proc/mounts, etc/overlayroot.conf and the overlay's folders.
struct OverlayTree {
    ScratchFolder folder;
    std::filesystem::path root() const { return folder.path(); }
    void mounts(bool overlay, const std::string& upperType = "tmpfs") {
        std::string text = "sysfs /sys sysfs rw 0 0\n";
        if (overlay) {
            text += "tmpfs-root /media/root-rw " + upperType + " rw,relatime 0 0\n";
            text += "/dev/sda1 /media/root-ro ext4 ro,relatime 0 0\n";
            text += "overlayroot / overlay rw,lowerdir=/media/root-ro,upperdir=/media/root-rw/overlay,"
                    "workdir=/media/root-rw/overlay-workdir/_ 0 0\n";
        } else {
            text += "/dev/sda1 / ext4 rw,relatime 0 0\n";
        }
        writeWholeFile(root() / "proc/mounts", text);
        std::filesystem::create_directories(root() / "media/root-rw/overlay");
    }
};

} // namespace

TEST(WriteFilterTest, OverlayRootReportsTypeStateAndWritesTheNextBoot) {
    OverlayTree tree;
    tree.mounts(true);
    const std::string lowerConf = "# settings\noverlayroot=\"tmpfs\"\noverlayroot_cfgdisk=\"disabled\"\n";
    writeWholeFile(tree.root() / "media/root-ro/etc/overlayroot.conf", lowerConf);
    OverlayRootFilter filter(tree.root());
    std::vector<EwfVolumeName> names;
    ASSERT_TRUE(filter.GetProtectedVolumeList(names));
    ASSERT_EQ(names.size(), 1u);
    const EwfHandle volume = filter.OpenProtected(names[0].Name);
    ASSERT_NE(volume, 0u);
    auto config = filter.GetProtectedVolumeConfig(volume);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->Type, EWF_RAM);
    EXPECT_EQ(config->State, EWF_ENABLED);
    EXPECT_EQ(config->BootCommand.Command, EWF_NO_CMD);

    // Disable goes to the lower tree's file, other lines kept.
    ASSERT_TRUE(filter.Disable(volume, false));
    EXPECT_EQ(readWholeFile(tree.root() / "media/root-ro/etc/overlayroot.conf"),
              "# settings\noverlayroot=\"\"\noverlayroot_cfgdisk=\"disabled\"\n");
    EXPECT_EQ(filter.GetProtectedVolumeConfig(volume)->BootCommand.Command, EWF_DISABLE);
    ASSERT_TRUE(filter.ClearCommand(volume));
    EXPECT_EQ(filter.GetProtectedVolumeConfig(volume)->BootCommand.Command, EWF_NO_CMD);
    EXPECT_EQ(readWholeFile(tree.root() / "media/root-ro/etc/overlayroot.conf"), lowerConf);

    // Restoring and committing are refused.
    EXPECT_FALSE(filter.Restore(volume));
    EXPECT_EQ(filter.LastError(), static_cast<uint32_t>(ENOTSUP));
    EXPECT_FALSE(filter.Commit(volume));

    // The overlay store's segments are the tmpfs's blocks.
    const EwfHandle store = filter.OpenOverlayStore(0);
    ASSERT_NE(store, 0u);
    auto space = filter.GetOverlayStoreConfig(store);
    ASSERT_TRUE(space);
    struct statvfs expected {};
    ASSERT_EQ(statvfs((tree.root() / "media/root-rw").c_str(), &expected), 0);
    EXPECT_EQ(space->NumSegments, static_cast<uint32_t>(expected.f_blocks));
    EXPECT_GT(space->NumSegments, 0u);
    EXPECT_LE(space->FreeSegments, space->NumSegments);
    EXPECT_TRUE(filter.Close(store));
    EXPECT_TRUE(filter.Close(volume));
    EXPECT_EQ(filter.GetProtectedVolumeConfig(volume), nullptr);

    // Without proc/mounts the list cannot be had.
    OverlayRootFilter noMounts(tree.root() / "missing");
    EXPECT_FALSE(noMounts.GetProtectedVolumeList(names));
    EXPECT_EQ(noMounts.LastError(), static_cast<uint32_t>(ENOENT));
}

TEST(WriteFilterTest, OverlayRootOffAndEnabledForTheNextBoot) {
    OverlayTree tree;
    tree.mounts(false);
    OverlayRootFilter filter(tree.root());
    std::vector<EwfVolumeName> names;
    ASSERT_TRUE(filter.GetProtectedVolumeList(names)); // overlayroot not installed
    EXPECT_TRUE(names.empty());
    writeWholeFile(tree.root() / "etc/overlayroot.conf", "overlayroot=\"\"\n");
    ASSERT_TRUE(filter.GetProtectedVolumeList(names));
    const EwfHandle volume = filter.OpenProtected(names[0].Name);
    auto config = filter.GetProtectedVolumeConfig(volume);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->State, EWF_DISABLED);
    EXPECT_EQ(config->Type, EWF_DISK);
    EXPECT_EQ(config->BootCommand.Command, EWF_NO_CMD);
    EXPECT_EQ(filter.OpenOverlayStore(0), 0u); // no overlay, no store
    ASSERT_TRUE(filter.Enable(volume));
    EXPECT_EQ(readWholeFile(tree.root() / "etc/overlayroot.conf"), "overlayroot=\"tmpfs\"\n");
    EXPECT_EQ(filter.GetProtectedVolumeConfig(volume)->BootCommand.Command, EWF_ENABLE);

    // An overlay whose upper folder is on a disk is of type Disk.
    OverlayTree disk;
    disk.mounts(true, "ext4");
    writeWholeFile(disk.root() / "media/root-ro/etc/overlayroot.conf", "overlayroot=\"device:dev=/dev/sdb1\"\n");
    OverlayRootFilter diskFilter(disk.root());
    const EwfHandle diskVolume = diskFilter.OpenProtected(L"/");
    EXPECT_EQ(diskFilter.GetProtectedVolumeConfig(diskVolume)->Type, EWF_DISK);
    EXPECT_EQ(diskFilter.GetProtectedVolumeConfig(diskVolume)->State, EWF_ENABLED);
}
