#include "imgchain/CVEnhanceFilter.h"

#include "platform/Utf8.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"

using platform::EnhancementKit;

namespace {

struct ParameterFile {
    const wchar_t* name;
    int numSettings;
};

ParameterFile parameterFileOf(int index)
{
    switch (index) {
    case 1:
        return {L"CVsettings2.gop", 8};
    case 2:
        return {L"CVsettings3.gop", 10};
    case 3:
        return {L"CVsettings4.gop", 10};
    case 4:
        return {L"CVsettings5.gop", 10};
    default:
        return {L"CVsettings.gop", 13};
    }
}

std::string settingsPath(const wchar_t* name)
{
    // File names reach the operating system as UTF-8.
    return platform::toUtf8(kvzPath::getPath(kvzPath::Settings, name));
}

std::wstring lastError(platform::EnhanceHandle handle)
{
    char text[512] = {};
    EnhancementKit::CVEMGetLastError(handle, text, int(sizeof text));
    return platform::fromUtf8(text);
}

} // namespace

#define KVZ_LOG_ERROR(function) kvzLogger::kvzLogHelper(__FILE__, function, __LINE__, kvzLogger::LOG_ERROR, 0)

CVEnhanceFilterTool::CVEnhanceFilterTool()
    : m_parameterFilePath(settingsPath(parameterFileOf(0).name))
{
    // A tool without a handle stays invalid; the processors fall back.
    EnhancementKit::CVIECreate(&m_handle, 0);
    if (m_handle)
        SetParameterFile(0);
}

CVEnhanceFilterTool::~CVEnhanceFilterTool()
{
    DestroyHandle(m_handle);
}

bool CVEnhanceFilterTool::SetParameterFile(int parameterFile)
{
    const ParameterFile file = parameterFileOf(parameterFile);
    m_numSettings = file.numSettings;
    m_parameterFilePath = settingsPath(file.name);
    if (EnhancementKit::CVIESetParameterFile(m_handle, m_parameterFilePath.c_str(), &m_numSettings) == 0)
        return true;
    KVZ_LOG_ERROR("CVEnhanceFilterTool::SetParameterFile")
    (L"CVIESetParameterFile: %s path %s\n", lastError(m_handle).c_str(),
     platform::fromUtf8(m_parameterFilePath).c_str());
    return false;
}

bool CVEnhanceFilterTool::SetUpMultiFrameEnhance(int setting, int firstSize, int secondSize, int parameterFile)
{
    m_setting = setting;
    m_firstSize = firstSize;
    m_secondSize = secondSize;
    if (!SetParameterFile(parameterFile))
        return false;
    // The kit may have set the count to 0; a setting then has nothing to select.
    const int reduced = m_numSettings != 0 ? setting % m_numSettings : setting;
    if (EnhancementKit::CVIEEnhanceSetup(m_handle, firstSize, secondSize, 4, reduced, 0) == 0)
        return true;
    KVZ_LOG_ERROR("CVEnhanceFilterTool::SetUpMultiFrameEnhance")
    (L"SetUpMultiFrameEnhance: %s\n", lastError(m_handle).c_str());
    return false;
}

bool CVEnhanceFilterTool::SetDIParameter(int setting, int parameter, int value)
{
    if (EnhancementKit::CVIESetDIParameter(m_handle, setting, parameter, double(value) / 100.0) == 0)
        return true;
    KVZ_LOG_ERROR("CVEnhanceFilterTool::SetDIParameter")(L"CVIESetDIParameter: %s\n", lastError(m_handle).c_str());
    return false;
}

bool CVEnhanceFilterTool::Filter(const std::uint8_t* input, std::uint8_t* output, int setting) const
{
    if (EnhancementKit::CVIEEnhanceNext(m_handle, input, output, setting) == 0)
        return true;
    KVZ_LOG_ERROR("CVEnhanceFilterTool::Filter")(L"CVIEEnhanceNext: %s\n", lastError(m_handle).c_str());
    return false;
}

void CVEnhanceFilterTool::DestroyHandle(platform::EnhanceHandle& handle)
{
    if (!handle)
        return;
    if (EnhancementKit::CVIEDestroy(&handle) != 0)
        KVZ_LOG_ERROR("CVEnhanceFilterTool::DestroyHandle")(L"CVIEDestroy: %s\n", lastError(handle).c_str());
    handle = nullptr;
}
