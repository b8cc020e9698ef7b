#include "commonui/utilsOrvena.h"

#include "commonui/LocalizedText.h"
#include "platform/FileName.h"
#include "utility/VersionRecord.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::mutex g_sysfsLock;
fs::path g_sysfsRoot = "/sys";

fs::path sysfsRoot()
{
    std::lock_guard<std::mutex> guard(g_sysfsLock);
    return g_sysfsRoot;
}

// The version strings are read once per fact; the fallback text is kept
// too, so a program without the entry is not read again.
CString cachedFact(CString& cache, const wchar_t* entry)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (cache.IsEmpty())
        cache = utilsOrvena::GetStringTableEntry(entry);
    if (cache.IsEmpty())
        cache = GetStr("product.description.notset");
    return cache;
}

std::vector<fs::path> entriesOf(const fs::path& folder)
{
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

struct HidDevice {
    unsigned vendor = 0, product = 0, instance = 0;
    std::string name;
};

// A HID device's folder is named bus:vendor:product.instance, all in hex;
// the instance numbers count up as devices arrive.
bool parseHidName(const std::string& name, HidDevice& device)
{
    unsigned bus = 0;
    char tail = 0;
    if (std::sscanf(name.c_str(), "%x:%x:%x.%x%c", &bus, &device.vendor, &device.product, &device.instance, &tail) != 4)
        return false;
    device.name = name;
    return true;
}

} // namespace

CString utilsOrvena::GetStringTableEntry(const wchar_t* file, const wchar_t* entry)
{
    if (!file || !entry)
        return CString();
    const auto entries = kvz::version::readStrings(QString::fromWCharArray(file));
    const auto it = entries.find(QString::fromWCharArray(entry));
    return it == entries.end() ? CString() : CString(it->second.toStdWString());
}

CString utilsOrvena::GetStringTableEntry(const wchar_t* entry)
{
    return GetStringTableEntry(GetApplicationFilePath(), entry);
}

CString utilsOrvena::GetProductName()
{
    static CString cache;
    return cachedFact(cache, L"ProductName");
}

CString utilsOrvena::GetProductPublisher()
{
    static CString cache;
    return cachedFact(cache, L"CompanyName");
}

CString utilsOrvena::GetProductVersion()
{
    static CString cache;
    return cachedFact(cache, L"ProductVersion");
}

CString utilsOrvena::GetBuildDate()
{
    static CString cache;
    return cachedFact(cache, L"BuildDate");
}

CString utilsOrvena::GetLocalIP()
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return CString();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || !result)
        return CString();
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(result);
    return ok ? CString(std::wstring(text, text + std::char_traits<char>::length(text))) : CString();
}

std::vector<utilsOrvena::NetworkAdapter> utilsOrvena::GetNetworkAdapters()
{
    std::vector<NetworkAdapter> adapters;
    for (const fs::path& link : entriesOf(sysfsRoot() / "class" / "net")) {
        const std::optional<std::wstring> listed = platform::listedName(link.filename());
        if (!listed || *listed == L"lo")
            continue;
        const std::wstring& name = *listed;
        std::error_code error;
        const bool wireless = fs::exists(link / "wireless", error) || fs::exists(link / "phy80211", error);
        adapters.push_back({AdapterInstanceName(name, wireless), name});
    }
    return adapters;
}

std::wstring utilsOrvena::AdapterInstanceName(const std::wstring& device, bool wireless)
{
    return (wireless ? L"Wireless adapter " : L"Network adapter ") + device;
}

std::wstring utilsOrvena::GetWirelessAdapterGuid()
{
    for (const NetworkAdapter& adapter : GetNetworkAdapters())
        if (adapter.instanceName.find(L"Wireless") != std::wstring::npos)
            return adapter.deviceName;
    return {};
}

bool utilsOrvena::IsWirelessAdapterAvailable()
{
    return !GetWirelessAdapterGuid().empty();
}

utilsOrvena::EStelvoType utilsOrvena::QueryStelvoType()
{
    std::vector<HidDevice> devices;
    for (const fs::path& folder : entriesOf(sysfsRoot() / "bus" / "hid" / "devices")) {
        HidDevice device;
        if (parseHidName(folder.filename().string(), device))
            devices.push_back(device);
    }
    std::stable_sort(devices.begin(), devices.end(),
                     [](const HidDevice& a, const HidDevice& b) { return a.instance < b.instance; });
    for (const HidDevice& device : devices) {
        if (device.vendor == 0x0DFC && device.product == 0x0001)
            return eStelvoTouch0DFC;
        if (device.vendor == 0x0EEF && device.product == 0x7200)
            return eStelvoTouch0EEF;
    }
    return eStelvoNone;
}

void utilsOrvena::SetSysfsRoot(const std::wstring& root)
{
    std::lock_guard<std::mutex> guard(g_sysfsLock);
    g_sysfsRoot = root.empty() ? fs::path("/sys") : platform::toPath(root);
}
