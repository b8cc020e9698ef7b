#include "sysutil/FTDIPort.h"

#include "sysutil/SerialPortNames.h"
#include "sysutil/kvzLogger.h"

#include "platform/UsbDeviceTree.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

const char* const kFtdiVendor = "0403";
const char* const kEcgDescription = "EMI12";
const char* const kConsoleDescription = "FT232R USB UART";

using Adapter = platform::UsbDeviceTree::Device;

// The FTDI adapters in the order of their bus addresses.
std::vector<Adapter> listAdapters()
{
    std::vector<Adapter> adapters;
    for (Adapter& device : platform::UsbDeviceTree::devices()) {
        if (device.vendorId == kFtdiVendor)
            adapters.push_back(std::move(device));
    }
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

// The serial port of an adapter: its interface's ttyUSB node, or -1.
long comPortNumber(const Adapter& adapter)
{
    const int index = platform::UsbDeviceTree::serialPortIndex(adapter);
    return index < 0 ? -1 : SerialPortNames::kUsbSerialBase + index;
}

// Releasing fails when the adapter left the bus while it was in use.
bool closeAdapter(const Adapter& adapter)
{
    std::error_code error;
    return std::filesystem::exists(adapter.folder, error);
}

} // namespace

void FTDIPort::SetDeviceTreeRoot(const std::string& root)
{
    platform::UsbDeviceTree::setRoot(root);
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
