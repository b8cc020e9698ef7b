#include "sysutil/FTDIPort.h"

#include "sysutil/SerialPortNames.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kDefaultRoot = "/sys/bus/usb/devices";
const char* const kFtdiVendor = "0403";
const char* const kEcgDescription = "EMI12";
const char* const kConsoleDescription = "FT232R USB UART";
const std::string kUsbSerialPrefix = "ttyUSB";

std::mutex& rootLock()
{
    static std::mutex lock;
    return lock;
}

std::string& rootPath()
{
    static std::string root = kDefaultRoot;
    return root;
}

fs::path deviceTreeRoot()
{
    std::lock_guard<std::mutex> guard(rootLock());
    return rootPath();
}

std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// An attached adapter as the bus lists it.
struct Adapter {
    fs::path folder;
    std::string description;
};

// The FTDI adapters in the order of their bus addresses.
std::vector<Adapter> listAdapters()
{
    std::vector<Adapter> adapters;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(deviceTreeRoot(), error)) {
        if (firstLine(entry.path() / "idVendor") != kFtdiVendor)
            continue;
        adapters.push_back({entry.path(), firstLine(entry.path() / "product")});
    }
    std::sort(adapters.begin(), adapters.end(),
              [](const Adapter& a, const Adapter& b) { return a.folder.filename() < b.folder.filename(); });
    return adapters;
}

// Opening by description takes the first adapter that carries it.
std::optional<Adapter> openByDescription(const std::string& description)
{
    for (const Adapter& adapter : listAdapters()) {
        if (adapter.description == description)
            return adapter;
    }
    return std::nullopt;
}

std::optional<int> usbSerialIndex(const std::string& name)
{
    if (name.rfind(kUsbSerialPrefix, 0) != 0 || name.size() == kUsbSerialPrefix.size())
        return std::nullopt;
    const std::string digits = name.substr(kUsbSerialPrefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) || digits.size() > 6)
        return std::nullopt;
    return std::stoi(digits);
}

// The serial port of an adapter: its interface's ttyUSB node, or -1.
long comPortNumber(const Adapter& adapter)
{
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(adapter.folder, error)) {
        if (const std::optional<int> index = usbSerialIndex(entry.path().filename().string()))
            return SerialPortNames::kUsbSerialBase + *index;
    }
    return -1;
}

// Releasing fails when the adapter left the bus while it was in use.
bool closeAdapter(const Adapter& adapter)
{
    std::error_code error;
    return fs::exists(adapter.folder, error);
}

} // namespace

void FTDIPort::SetDeviceTreeRoot(const std::string& root)
{
    std::lock_guard<std::mutex> guard(rootLock());
    rootPath() = root.empty() ? kDefaultRoot : root;
}

long FTDIPort::GetCOMPortNum(PortType type)
{
    const char* description = type == PORT_ECG ? kEcgDescription : kConsoleDescription;
    const std::optional<Adapter> adapter = openByDescription(description);
    if (!adapter)
        return -1;
    const long port = comPortNumber(*adapter);
    if (!closeAdapter(*adapter))
        kvzLogger::kvzLogHelper(__FILE__, "FTDIPort::GetCOMPortNum", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not close USB connection to ECG device");
    return port;
}

std::set<long> FTDIPort::GetDIZEPortNumbers()
{
    std::set<long> ports;
    for (const Adapter& listed : listAdapters()) {
        if (listed.description == kEcgDescription)
            continue;
        const std::optional<Adapter> adapter = openByDescription(listed.description);
        if (!adapter)
            continue;
        const long port = comPortNumber(*adapter);
        ports.insert(port);
        if (!closeAdapter(*adapter))
            kvzLogger::kvzLogHelper(__FILE__, "FTDIPort::GetDIZEPortNumbers", __LINE__, kvzLogger::LOG_ERROR, 0)(
                L"Could not close USB connection to DIZE device at port %d", static_cast<int>(port));
    }
    return ports;
}
