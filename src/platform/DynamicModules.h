#pragma once

#include <cstdint>
#include <string>

// Modules loaded at run time by the names the system's code asks for
// ("UxTheme.dll", "comctl32.dll"). A name loads only when a setting maps it
// to a shared object (none does by default), so no caller can make the
// process load a file of its own choosing. "comctl32.dll" is built in: it
// exports DllGetVersion, which reports the common-controls version set here
// (6.0 unless changed). "Dxva2.dll", when no setting maps it, is the built-in
// monitor configuration module (platform/MonitorConfiguration.h), there only
// when libddcutil is installed.
struct HMODULE__;
using HMODULE = HMODULE__*;
using FARPROC = void (*)();

// Null when the name is not mapped or the shared object does not load.
HMODULE LoadLibraryW(const wchar_t* name);
// Null for a null module or a name the module does not export.
FARPROC GetProcAddress(HMODULE module, const char* name);
// False for a null module or one that is not loaded.
bool FreeLibrary(HMODULE module);

// What DllGetVersion fills in; cbSize is set by the caller (20 bytes).
struct DLLVERSIONINFO {
    std::uint32_t cbSize = 0;
    std::uint32_t dwMajorVersion = 0;
    std::uint32_t dwMinorVersion = 0;
    std::uint32_t dwBuildNumber = 0;
    std::uint32_t dwPlatformID = 0;
};
static_assert(sizeof(DLLVERSIONINFO) == 20);
// HRESULT DllGetVersion(DLLVERSIONINFO*): 0 on success, E_INVALIDARG for a
// null structure or a wrong size.
using DllGetVersionFn = std::int32_t(DLLVERSIONINFO*);

namespace platform::modules {

// The setting: the shared object that a module name (matched without regard
// to letter case) loads. An empty path removes the mapping.
void setModuleFile(const std::wstring& name, const std::string& path);
// The version that the built-in common-controls module reports.
void setCommonControlsVersion(std::uint32_t major, std::uint32_t minor);

} // namespace platform::modules
