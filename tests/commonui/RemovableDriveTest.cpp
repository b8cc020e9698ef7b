/*
 * Sets up fake block devices and mount tables, then checks which drive utilsOrvena picks for
 * removable media and which ones it takes for USB. Drive letters follow from the mount table:
 * devices and network shares get them in mount order from C: on, while sysfs, proc and tmpfs lines
 * get none. The order of the mount lines is therefore part of each test's input.
 */
#include "commonui/utilsOrvena.h"

#include "platform/FakeDriveSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Device = FakeBlockDevice;
using FakeSystem = FakeDriveSystem;

const Device kSystemDisk{"sda1", "sda", "8:1", false, "ata"};
const Device kDataDisk{"sdb1", "sdb", "8:17", false, "ata"};
// Flagged removable but on the ata bus. It is mounted in every case of the first test and must not
// be chosen.
const Device kDvd{"sr0", "sr0", "11:0", true, "ata"};
const Device kUsbDisk{"sdc1", "sdc", "8:33", false, "usb"};
const Device kStick{"sdd1", "sdd", "8:49", true, "usb"};
const Device kInternalSpare{"nvme0n1p1", "nvme0n1", "259:1", false, nullptr};

// These mounts take C:, D: and E:, so a case's first extra mount becomes F:.
const std::string kInternalMounts = "sysfs /sys sysfs rw 0 0\n"
                                    "/dev/sda1 / ext4 rw 0 0\n"
                                    "proc /proc proc rw 0 0\n"
                                    "/dev/sdb1 /data ext4 rw 0 0\n"
                                    "tmpfs /run tmpfs rw 0 0\n"
                                    "/dev/sr0 /media/dvd iso9660 ro 0 0\n";

TEST(RemovableDriveTest, ChoosesRemovableThenUsbThenThePreferredDrive)
{
    // Where nothing is found, drive must keep the text it came with. Between a stick and a USB
    // disk the earlier mount wins. The preferred letter decides only when neither is mounted, and
    // its case does not matter: /spare is F:, so "f:\" finds it and "G:" does not. In a mount
    // table \040 stands for a space.
    const struct {
        const char* what;
        std::string extraMounts;
        const wchar_t* preferred;
        bool found;
        const wchar_t* drive;
    } cases[] = {
        {"only internal drives", "", L"F:\\", false, L"unchanged"},
        {"a stick after a USB disk", "/dev/sdc1 /media/usb\\040disk ext4 rw 0 0\n/dev/sdd1 /media/stick vfat rw 0 0\n",
         L"", true, L"/media/usb disk/"},
        {"a stick before a USB disk", "/dev/sdd1 /media/stick vfat rw 0 0\n/dev/sdc1 /media/usb ext4 rw 0 0\n", L"",
         true, L"/media/stick/"},
        {"the preferred fixed drive", "/dev/nvme0n1p1 /spare ext4 rw 0 0\n", L"f:\\", true, L"/spare/"},
        {"a fixed drive that is not preferred", "/dev/nvme0n1p1 /spare ext4 rw 0 0\n", L"G:", false, L"unchanged"},
        {"USB before the preferred drive",
         "/dev/nvme0n1p1 /spare ext4 rw 0 0\n/dev/sdc1 /media/usb ext4 rw 0 0\n", L"F", true, L"/media/usb/"},
    };
    for (const auto& c : cases) {
        FakeSystem system;
        // All devices are present in each case, but only mounted ones can be chosen: in the first
        // case the stick and the USB disk are there without a mount.
        for (const Device& device : {kSystemDisk, kDataDisk, kDvd, kUsbDisk, kStick, kInternalSpare})
            system.add(device);
        system.mounts(kInternalMounts + c.extraMounts);
        CString drive(L"unchanged");
        EXPECT_EQ(utilsOrvena::FindFirstRemovableDrive(drive, c.preferred), c.found) << c.what;
        EXPECT_EQ(drive.str(), c.drive) << c.what;
    }
}

TEST(RemovableDriveTest, SystemLettersNeverQualify)
{
    // A stick that happens to take the letter D: is passed over like the
    // machine's second internal drive.
    FakeSystem system;
    system.add(kSystemDisk);
    system.add(kStick);
    system.mounts("/dev/sda1 / ext4 rw 0 0\n/dev/sdd1 /media/stick vfat rw 0 0\n");
    CString drive;
    EXPECT_FALSE(utilsOrvena::FindFirstRemovableDrive(drive, L"D:"));
    EXPECT_TRUE(drive.IsEmpty());
}

TEST(RemovableDriveTest, UsbBusComesFromUdev)
{
    FakeSystem system;
    for (const Device& device : {kSystemDisk, kDataDisk, kUsbDisk, kInternalSpare})
        system.add(device);
    // The partition has no record of its own; the disk's answers.
    system.scratch.store("run/udev/data/b8:33", "");
    // The partition sdc1 is 8:33, whose record is empty. Its disk sdc gives 8:32, and the record
    // b8:32 names the bus.
    system.scratch.store("sys/class/block/sdc/dev", "8:32\n");
    system.scratch.store("run/udev/data/b8:32", "E:ID_BUS=usb\n");
    system.mounts("/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /data ext4 rw 0 0\n/dev/sdc1 /media/usb ext4 rw 0 0\n"
                  "/dev/nvme0n1p1 /spare ext4 rw 0 0\nserver:/x /net nfs4 rw 0 0\n");
    const std::vector<platform::Drive> drives = platform::DriveTable::drives();
    ASSERT_EQ(drives.size(), 5u);
    // The five mounts become C: to G:, with the network share last; Q: belongs to no drive.
    EXPECT_EQ(drives[2].letter, L'E');
    EXPECT_EQ(drives[4].type, unsigned{DRIVE_REMOTE});
    EXPECT_TRUE(utilsOrvena::IsUsbBus(L'e'));
    EXPECT_FALSE(utilsOrvena::IsUsbBus(L'C'));
    EXPECT_FALSE(utilsOrvena::IsUsbBus(L'F'));
    EXPECT_FALSE(utilsOrvena::IsUsbBus(L'G'));
    EXPECT_FALSE(utilsOrvena::IsUsbBus(L'Q'));
}

} // namespace
