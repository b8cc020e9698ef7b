#include "platform/DriveTable.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::mutex g_rootLock;
std::string g_root;

fs::path underRoot(const std::string& path)
{
    std::lock_guard<std::mutex> guard(g_rootLock);
    return fs::path(g_root.empty() ? std::string("/") : g_root) / path;
}

std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The mount table writes blanks and backslashes in names as octal escapes.
std::string unescape(const std::string& field)
{
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        const bool octal = field[i] == '\\' && i + 3 < field.size()
            && field.substr(i + 1, 3).find_first_not_of("01234567") == std::string::npos;
        if (octal) {
            text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

bool isNetworkType(const std::string& type)
{
    return type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "smbfs";
}

// The whole disk a partition belongs to: the longest name in /sys/block that
// begins the device's name ("sdb" of "sdb1", "nvme0n1" of "nvme0n1p2").
std::string diskOf(const std::string& device)
{
    std::string disk;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(underRoot("sys/block"), error)) {
        const std::string name = entry.path().filename().string();
        if (device.compare(0, name.size(), name) == 0 && name.size() > disk.size())
            disk = name;
    }
    return disk;
}

unsigned blockDeviceType(const std::string& device, const std::string& fileSystem)
{
    const std::string disk = diskOf(device);
    if (disk.rfind("sr", 0) == 0 || fileSystem == "iso9660" || fileSystem == "udf")
        return DRIVE_CDROM;
    if (disk.rfind("ram", 0) == 0)
        return DRIVE_RAMDISK;
    if (!disk.empty() && firstLine(underRoot("sys/block/" + disk + "/removable")) == "1")
        return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}

// A property of the device's udev record; empty when it has none.
std::string udevProperty(const std::string& device, const std::string& key)
{
    const std::string number = firstLine(underRoot("sys/class/block/" + device + "/dev"));
    if (device.empty() || number.empty())
        return {};
    std::ifstream record(underRoot("run/udev/data/b" + number));
    const std::string prefix = "E:" + key + "=";
    for (std::string line; std::getline(record, line);)
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    return {};
}

bool udevBusIsUsb(const std::string& device)
{
    return udevProperty(device, "ID_BUS") == "usb";
}

} // namespace

namespace platform {

void DriveTable::setSystemRoot(const std::string& root)
{
    std::lock_guard<std::mutex> guard(g_rootLock);
    g_root = root;
}

std::vector<Drive> DriveTable::drives()
{
    std::vector<Drive> drives;
    std::ifstream table(underRoot("proc/self/mounts"));
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string source, target, type;
        if (!(fields >> source >> target >> type))
            continue;
        Drive drive;
        if (isNetworkType(type)) {
            drive.type = DRIVE_REMOTE;
        } else if (source.rfind("/dev/", 0) == 0) {
            drive.device = fs::path(unescape(source)).filename().string();
            drive.type = blockDeviceType(drive.device, type);
        } else {
            continue;
        }
        drive.root = fromUtf8(unescape(target));
        if (drive.root.empty())
            continue;
        if (drive.root.back() != L'/')
            drive.root += L'/';
        const auto same = std::find_if(drives.begin(), drives.end(),
                                       [&](const Drive& known) { return known.root == drive.root; });
        if (same != drives.end())
            *same = drive;
        else
            drives.push_back(drive);
    }
    wchar_t next = L'D';
    for (Drive& drive : drives)
        drive.letter = drive.root == L"/" ? L'C' : (next <= L'Z' ? next++ : 0);
    std::erase_if(drives, [](const Drive& drive) { return drive.letter == 0; });
    return drives;
}

std::wstring DriveTable::volumeName(const Drive& drive)
{
    constexpr size_t kLongestVolumeName = 50;
    std::wstring name = fromUtf8(udevProperty(drive.device, "ID_FS_LABEL"));
    if (name.size() > kLongestVolumeName)
        name.resize(kLongestVolumeName);
    return name;
}

bool DriveTable::find(wchar_t letter, Drive& drive)
{
    for (const Drive& candidate : drives()) {
        if (std::towupper(static_cast<wint_t>(candidate.letter)) == std::towupper(static_cast<wint_t>(letter))) {
            drive = candidate;
            return true;
        }
    }
    return false;
}

bool DriveTable::isOnUsbBus(const Drive& drive)
{
    return udevBusIsUsb(drive.device) || udevBusIsUsb(diskOf(drive.device));
}

} // namespace platform
