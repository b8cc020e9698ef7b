#pragma once

#include "platform/DriveTable.h"
#include "platform/ScratchFolder.h"

#include <string>

// One block device of a fake system tree.
struct FakeBlockDevice {
    std::string name;   // partition, e.g. "sdc1"
    std::string disk;   // e.g. "sdc"
    std::string number; // "major:minor"
    bool removable;
    const char* bus;    // udev's ID_BUS, or null
    const char* label = nullptr; // udev's ID_FS_LABEL, or null
};

// A fake /proc, /sys and udev database that the drive table reads while
// the object lives.
class FakeDriveSystem {
public:
    FakeDriveSystem() { platform::DriveTable::setSystemRoot(scratch.path().string()); }
    ~FakeDriveSystem() { platform::DriveTable::setSystemRoot(""); }
    FakeDriveSystem(const FakeDriveSystem&) = delete;
    FakeDriveSystem& operator=(const FakeDriveSystem&) = delete;

    void add(const FakeBlockDevice& device)
    {
        scratch.store("sys/block/" + device.disk + "/removable", device.removable ? "1\n" : "0\n");
        scratch.store("sys/class/block/" + device.name + "/dev", device.number + "\n");
        if (device.bus)
            scratch.store("run/udev/data/b" + device.number,
                          "S:disk/by-id/x\nE:ID_BUS=" + std::string(device.bus) + "\nE:ID_TYPE=disk\n" +
                              (device.label ? "E:ID_FS_LABEL=" + std::string(device.label) + "\n" : std::string()));
    }
    void mounts(const std::string& table) { scratch.store("proc/self/mounts", table); }

    ScratchFolder scratch;
};
