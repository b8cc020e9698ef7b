#include "sysutil/kvzPath.h"

#include "foundation/kvzXMLFile.h"
#include "foundation/strUtil.h"
#include "platform/PathString.h"
#include "sysutil/EnumInfo.h"
#include "sysutil/StringEnumHelper.h"

#include <algorithm>
#include <cwchar>
#include <map>

namespace kvzPath {

namespace {

constexpr EnumInfo<storePaths> kNames[] = {
    {DefaultRoot, L"DefaultRoot"},
    {Settings, L"Settings"},
    {Icons, L"Icons"},
    {Firmware, L"Firmware"},
    {ConsoleFirmware, L"ConsoleFirmware"},
    {PresetRoot, L"PresetRoot"},
    {Imaging, L"Imaging"},
    {Gui, L"Gui"},
    {Presets3d, L"3dPresets"},
    {Protocols, L"Protocols"},
    {Pictograms, L"Pictograms"},
    {Dicom, L"Dicom"},
    {ReportTemplates, L"ReportTemplates"},
    {ReportTemplatesZeptal, L"ReportTemplatesZeptal"},
    {Ads, L"Ads"},
    {Translations, L"Translations"},
    {Maps3d, L"3dMaps"},
    {Maps, L"Maps"},
    {ObTables, L"ObTables"},
    {TovixGps, L"TovixGps"},
    {VLCPlugins, L"VLCPlugins"},
    {Samples, L"Samples"},
    {SamplesAutoFollicle, L"SamplesAutoFollicle"},
    {AutoFollicleLUT, L"AutoFollicleLUT"},
    {DAQFirmware, L"DAQFirmware"},
    {UserSettingsRoot, L"UserSettingsRoot"},
    {UserSettings, L"UserSettings"},
    {UserProtocols, L"UserProtocols"},
    {UserImaging, L"UserImaging"},
    {UserGui, L"UserGui"},
    {User3d, L"User3d"},
    {UserObTables, L"UserObTables"},
    {Luts, L"Luts"},
    {Logs, L"Logs"},
    {Dump, L"Dump"},
    {Update, L"Update"},
    {Videos, L"Videos"},
    {Panoramic, L"Panoramic"},
    {FollicleAutoTraceLoadTest, L"FollicleAutoTraceLoadTest"},
    {PatientInfo, L"PatientInfo"},
    {UserGuide, L"UserGuide"},
    {Temp, L"Temp"},
    {ActiveProtocol, L"ActiveProtocol"},
    {BaseProtocol, L"BaseProtocol"},
    {CommonBaseProtocol, L"CommonBaseProtocol"},
    {StorePathsEnd, L""},
};

const StringEnumHelper& names()
{
    static const StringEnumHelper table = [] {
        StringEnumHelper t;
        FillStringEnumHelper(t, kNames, StorePathsEnd);
        return t;
    }();
    return table;
}

// Built when the library loads, as the name table of the folders should be.
const bool namesBuilt = (names(), true);

std::map<int, std::wstring>& folders()
{
    static std::map<int, std::wstring> table;
    return table;
}

// Whether a relative location stays inside the folder it is relative to.
bool staysInside(const std::wstring& location)
{
    int depth = 0;
    size_t start = 0;
    while (start <= location.size()) {
        size_t end = location.find_first_of(L"/\\", start);
        if (end == std::wstring::npos)
            end = location.size();
        const std::wstring part = location.substr(start, end - start);
        if (part == L"..")
            --depth;
        else if (!part.empty() && part != L".")
            ++depth;
        if (depth < 0)
            return false;
        start = end + 1;
    }
    return true;
}

int idOfName(const wchar_t* name)
{
    return names().MapName(name);
}

} // namespace

std::wstring cleanPath(const std::wstring& folder)
{
    return strUtil::cleanFilePath(folder + L"/");
}

void setPath(int id, const std::wstring& folder)
{
    folders()[id] = cleanPath(folder);
}

void populate(const std::wstring& rootFolder)
{
    const std::wstring root = cleanPath(rootFolder);
    if (root.empty())
        return;
    kvzXMLFile file;
    if (!file.open(root + L"pathconfig.xml", true))
        return;
    for (kvzXMLNode entry = file.getRootElement().getChildByName(L"path", false); entry.isValid();
         entry = entry.getNextElement()) {
        const std::wstring location = entry.getAttribute(L"location", L"");
        const std::wstring name = entry.getAttribute(L"name", L"");
        const bool relative = platform::isRelativePath(location);
        if (relative && !staysInside(location))
            continue;
        setPath(idOfName(name.c_str()), relative ? root + location : location);
    }
}

std::wstring getPath(int id, const std::wstring& relative)
{
    const auto it = folders().find(id);
    const std::wstring folder = it == folders().end() ? std::wstring() : it->second;
    return strUtil::cleanFilePath(folder + relative);
}

void getPath(int id, wchar_t* buffer, unsigned int capacity, const wchar_t* relative)
{
    if (!buffer || capacity == 0)
        return;
    const std::wstring path = getPath(id, std::wstring(relative ? relative : L""));
    const size_t n = std::min<size_t>(path.size(), capacity - 1);
    std::wmemcpy(buffer, path.data(), n);
    buffer[n] = L'\0';
}

void remap(const std::wstring& oldText, const std::wstring& newText)
{
    const std::wstring from = strUtil::cleanFilePath(oldText);
    const std::wstring to = strUtil::cleanFilePath(newText);
    if (from == to)
        return;
    for (auto& [id, folder] : folders())
        strUtil::findandreplace(folder, from, to);
}

void clear()
{
    folders().clear();
}

} // namespace kvzPath
