#include "platform/FakeDriveSystem.h"

#include <gtest/gtest.h>

namespace {

TEST(DriveVolumeName, IsTheFileSystemsLabelCutToFiftyCharacters)
{
    FakeDriveSystem system;
    const std::string longLabel(60, 'L');
    system.add({"sdc1", "sdc", "8:33", true, "usb", "STICK"});
    system.add({"sdd1", "sdd", "8:49", true, "usb", longLabel.c_str()});
    system.add({"sde1", "sde", "8:65", true, "usb"});
    system.mounts("/dev/sda1 / ext4 rw 0 0\n/dev/sdc1 /media/stick vfat rw 0 0\n"
                  "/dev/sdd1 /media/long vfat rw 0 0\n/dev/sde1 /media/plain vfat rw 0 0\n"
                  "//server/share /mnt/share cifs rw 0 0\n");
    const std::vector<platform::Drive> drives = platform::DriveTable::drives();
    ASSERT_EQ(drives.size(), 5u);
    EXPECT_EQ(platform::DriveTable::volumeName(drives[1]), L"STICK");
    EXPECT_EQ(platform::DriveTable::volumeName(drives[2]), std::wstring(50, L'L'));
    EXPECT_EQ(platform::DriveTable::volumeName(drives[3]), L"");
    EXPECT_EQ(platform::DriveTable::volumeName(drives[4]), L"");
}

} // namespace
