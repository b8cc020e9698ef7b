/*
 * Reads USB devices from small text files in a sysfs folder and finds the ttyUSB node that belongs
 * to one of them. devices() takes a fresh snapshot at each call, and findSerialPort searches it by
 * ids and serial before walking the chosen device's folder. The root path is the only shared
 * state; it is copied out under its lock, so a change affects later calls and not a listing under
 * way.
 */
#include "platform/UsbDeviceTree.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>

namespace fs = std::filesystem;

namespace {

const char* const kUsbTreeDefaultRoot = "/sys/bus/usb/devices";
const std::string kUsbTreeTtyPrefix = "ttyUSB";

std::mutex& usbTreeRootLock()
{
    static std::mutex lock;
    return lock;
}

std::string& usbTreeRootPath()
{
    static std::string root = kUsbTreeDefaultRoot;
    return root;
}

// A file that is missing or cannot be opened gives an empty string, which devices() relies on for
// optional entries.
std::string usbTreeFirstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::optional<int> usbTreeTtyIndex(const std::string& name)
{
    // rfind at position 0 tests for the prefix only; a bare "ttyUSB" has no number and is refused.
    if (name.rfind(kUsbTreeTtyPrefix, 0) != 0 || name.size() == kUsbTreeTtyPrefix.size())
        return std::nullopt;
    const std::string digits = name.substr(kUsbTreeTtyPrefix.size());
    // Six digits at most keep std::stoi within int, so it cannot throw.
    if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(digits);
}

// Padded to match the files' text: 0x0a1b gives "0a1b".
std::string usbTreeHex4(unsigned short value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value));
    return text;
}

std::string usbTreeLower(std::string text)
{
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string usbTreeBlanksAsUnderscores(std::string text)
{
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

} // namespace

namespace platform {

void UsbDeviceTree::setRoot(const std::string& root)
{
    std::lock_guard<std::mutex> guard(usbTreeRootLock());
    usbTreeRootPath() = root.empty() ? kUsbTreeDefaultRoot : root;
}

fs::path UsbDeviceTree::root()
{
    std::lock_guard<std::mutex> guard(usbTreeRootLock());
    return usbTreeRootPath();
}

std::vector<UsbDeviceTree::Device> UsbDeviceTree::devices()
{
    std::vector<Device> found;
    std::error_code error;
    // A root that does not exist sets error and gives an iterator already at its end, so the list
    // is empty.
    for (const auto& entry : fs::directory_iterator(root(), error)) {
        Device device;
        device.folder = entry.path();
        device.vendorId = usbTreeLower(usbTreeFirstLine(entry.path() / "idVendor"));
        if (device.vendorId.empty())
            continue; // an interface, not a device
        device.productId = usbTreeLower(usbTreeFirstLine(entry.path() / "idProduct"));
        device.serial = usbTreeFirstLine(entry.path() / "serial");
        device.description = usbTreeFirstLine(entry.path() / "product");
        found.push_back(std::move(device));
    }
    // Directory order is unspecified; sorting makes the result repeatable. Names compare as text,
    // so "1-10" comes before "1-2".
    std::sort(found.begin(), found.end(),
              [](const Device& a, const Device& b) { return a.folder.filename() < b.folder.filename(); });
    return found;
}

int UsbDeviceTree::serialPortIndex(const Device& device)
{
    std::error_code error;
    // Links to folders below the start are not followed, which keeps the walk from circling
    // through sysfs. An error ends it with -1.
    for (auto it = fs::recursive_directory_iterator(device.folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (const std::optional<int> index = usbTreeTtyIndex(it->path().filename().string()))
            return *index;
    }
    return -1;
}

int UsbDeviceTree::findSerialPort(unsigned short vendorId, unsigned short productId, const std::string& serial)
{
    const std::string vendor = usbTreeHex4(vendorId);
    const std::string product = usbTreeHex4(productId);
    const std::string wanted = usbTreeBlanksAsUnderscores(serial);
    for (const Device& device : devices()) {
        // Both serials have their blanks mapped, so "AB 12" matches "AB_12"; upper and lower case
        // still differ.
        if (device.vendorId == vendor && device.productId == product &&
            usbTreeBlanksAsUnderscores(device.serial) == wanted)
            return serialPortIndex(device);
    }
    return -1;
}

} // namespace platform
