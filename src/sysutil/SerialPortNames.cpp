#include "sysutil/SerialPortNames.h"

#include <map>
#include <mutex>

namespace {

std::mutex& tableLock()
{
    static std::mutex lock;
    return lock;
}

std::map<int, std::string>& table()
{
    static std::map<int, std::string> paths;
    return paths;
}

} // namespace

std::string SerialPortNames::DevicePath(int port)
{
    {
        std::lock_guard<std::mutex> guard(tableLock());
        const auto found = table().find(port);
        if (found != table().end())
            return found->second;
    }
    if (port >= kUsbSerialBase)
        return "/dev/ttyUSB" + std::to_string(port - kUsbSerialBase);
    if (port >= 1)
        return "/dev/ttyS" + std::to_string(port - 1);
    return {};
}

void SerialPortNames::SetDevicePath(int port, const std::string& path)
{
    std::lock_guard<std::mutex> guard(tableLock());
    table()[port] = path;
}

void SerialPortNames::ResetDevicePaths()
{
    std::lock_guard<std::mutex> guard(tableLock());
    table().clear();
}
