#include "platform/DynamicModules.h"
#include "platform/FunctionPointer.h"

#include "platform/MonitorConfiguration.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>

namespace {

constexpr std::int32_t kModulesInvalidArg = static_cast<std::int32_t>(0x80070057u);

std::mutex& moduleSettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::wstring, std::string>& moduleFiles()
{
    static std::map<std::wstring, std::string> files;
    return files;
}

std::atomic<std::uint64_t> g_commonControlsVersion{(6ull << 32) | 0};

std::wstring foldedModuleName(const std::wstring& name)
{
    std::wstring folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), [](wchar_t c) { return std::towlower(c); });
    return folded;
}

std::int32_t commonControlsVersion(DLLVERSIONINFO* info)
{
    if (!info || info->cbSize != sizeof(DLLVERSIONINFO))
        return kModulesInvalidArg;
    const std::uint64_t version = g_commonControlsVersion.load();
    info->dwMajorVersion = static_cast<std::uint32_t>(version >> 32);
    info->dwMinorVersion = static_cast<std::uint32_t>(version & 0xFFFFFFFFu);
    info->dwBuildNumber = 0;
    info->dwPlatformID = 2;
    return 0;
}

// The built-in module's handle: an address no shared object can have.
char g_commonControlsTag;
HMODULE commonControlsModule()
{
    return reinterpret_cast<HMODULE>(&g_commonControlsTag);
}

// The built-in monitor configuration module ("Dxva2.dll"), there when the
// DDC/CI library it works through is installed.
char g_monitorConfigurationTag;
HMODULE monitorConfigurationModule()
{
    return reinterpret_cast<HMODULE>(&g_monitorConfigurationTag);
}

} // namespace

HMODULE LoadLibraryW(const wchar_t* name)
{
    if (!name)
        return nullptr;
    const std::wstring folded = foldedModuleName(name);
    if (folded == L"comctl32.dll")
        return commonControlsModule();
    std::string path;
    {
        std::lock_guard lock(moduleSettingsMutex());
        auto it = moduleFiles().find(folded);
        if (it != moduleFiles().end())
            path = it->second;
    }
    if (path.empty()) {
        if (folded == L"dxva2.dll" && platform::monitorconfig::libraryAvailable())
            return monitorConfigurationModule();
        return nullptr;
    }
    return static_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name)
        return nullptr;
    if (module == commonControlsModule())
        return std::strcmp(name, "DllGetVersion") == 0 ? reinterpret_cast<FARPROC>(&commonControlsVersion) : nullptr;
    if (module == monitorConfigurationModule())
        return platform::monitorconfig::procAddress(name);
    return platform::functionPointerFrom<FARPROC>(dlsym(module, name));
}

bool FreeLibrary(HMODULE module)
{
    if (!module)
        return false;
    if (module == commonControlsModule() || module == monitorConfigurationModule())
        return true;
    return dlclose(module) == 0;
}

namespace platform::modules {

void setModuleFile(const std::wstring& name, const std::string& path)
{
    std::lock_guard lock(moduleSettingsMutex());
    if (path.empty())
        moduleFiles().erase(foldedModuleName(name));
    else
        moduleFiles()[foldedModuleName(name)] = path;
}

void setCommonControlsVersion(std::uint32_t major, std::uint32_t minor)
{
    g_commonControlsVersion = (static_cast<std::uint64_t>(major) << 32) | minor;
}

} // namespace platform::modules
