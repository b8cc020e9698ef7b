#pragma once

#include <string>
#include <vector>

// Drive types as the system's drive listing names them.
enum : unsigned {
    DRIVE_UNKNOWN = 0,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

namespace platform {

// A mounted volume seen as a drive. Block devices and network shares of the
// mount table are drives; the kernel's own file systems are not. Letters go
// by the mount table's order: the root file system is C:, the next drive D:
// and so on (A: and B: are never given), so a drive keeps the letter the
// system's code expects of the machine's internal disks.
struct Drive {
    wchar_t letter = 0;
    std::wstring root;   // the mount point, ending with '/'
    std::string device;  // kernel name of the block device ("sdb1"), empty for a share
    unsigned type = DRIVE_UNKNOWN;
};

class DriveTable {
public:
    // Everything is read below root: root + "/proc/self/mounts", the block
    // devices under root + "/sys", udev's records under root + "/run/udev/data".
    // Empty restores "/". Tests point it at a fake tree.
    static void setSystemRoot(const std::string& root);

    // In the mount table's order; a mount point mounted again counts once,
    // as its last mount.
    static std::vector<Drive> drives();
    // False when no drive has that letter (either case).
    static bool find(wchar_t letter, Drive& drive);
    // The file system's label (udev's ID_FS_LABEL), at most 50 characters;
    // empty for a share or a volume without one.
    static std::wstring volumeName(const Drive& drive);
    // udev's ID_BUS of the drive's device (or its disk) is "usb".
    static bool isOnUsbBus(const Drive& drive);
};

} // namespace platform
