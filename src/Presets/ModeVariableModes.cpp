#include "Presets/CModeVariableCollection.h"

#include "Presets/PresetFiles.h"
#include "actions/CProActionCollection.h"
#include "variables/CProbeCollection.h"

#include <cwctype>

namespace {

constexpr int kModeB = 0;
constexpr int kModeDualB = 6;
constexpr int kModeQuadB = 7;
constexpr int kModeCompound = 8;
constexpr int kModeDualCompound = 10;
constexpr int kMode4D = 13;

} // namespace

std::wstring CModeVariableCollection::GetModeID(imagingMode mode)
{
    const wchar_t* name = CProActionCollection::GetModeName(mode);
    return name ? name : L"";
}

imagingMode CModeVariableCollection::GetModeID(const std::wstring& name)
{
    return CProActionCollection::GetMode(name.c_str());
}

bool CModeVariableCollection::SetModeID(imagingMode mode)
{
    VariableChangeSet changed;
    if (!SetVariable("mode id", GetModeID(mode), &changed, UPDATE_SEND))
        return false;
    m_lastModeId = m_modeId;
    m_modeId = mode;
    switch (static_cast<int>(mode)) {
    case kModeB:
    case kModeDualB:
    case kModeQuadB:
        SetVariable("base mode", GetModeID(imagingMode(kModeB)), &changed, UPDATE_SEND);
        break;
    case kModeCompound:
    case kModeDualCompound:
        SetVariable("base mode", GetModeID(imagingMode(kModeCompound)), &changed, UPDATE_SEND);
        break;
    default:
        break;
    }
    return true;
}

void CModeVariableCollection::SetBaseMode(imagingMode mode)
{
    VariableChangeSet changed;
    SetVariable("base mode", GetModeID(mode), &changed, UPDATE_SEND);
}

imagingMode CModeVariableCollection::GetPresetModeID()
{
    return GetModeID(GetStringVariable("mode id", L""));
}

imagingMode CModeVariableCollection::GetBaseMode()
{
    return GetModeID(GetStringVariable("base mode", L""));
}

bool CModeVariableCollection::isModeSupported(imagingMode mode) const
{
    const CVariable<std::wstring>* modeId = FindStringVariable("mode id");
    const std::wstring name = GetModeID(mode);
    if (!modeId || !modeId->CanSetValue(name))
        return false;
    std::string supports = "supports mode ";
    for (wchar_t c : name)
        supports += static_cast<char>(std::towlower(c));
    const CVariable<bool>* withdrawn = FindBooleanVariable(supports.c_str());
    return !withdrawn || withdrawn->GetValue();
}

bool CModeVariableCollection::IsModeAvailable(imagingMode mode) const
{
    if (!isModeSupported(mode))
        return false;
    if (static_cast<int>(mode) != kMode4D)
        return true;
    const KvzProbe* probe = CProbeCollection::getInstance().FindProbe(m_probeId);
    return probe && (probe->supportsFreehand3dMode() || probe->hasMotor());
}

int CModeVariableCollection::GetFrameRate() const
{
    return GetIntVariable("frame rate", 0);
}

int CModeVariableCollection::GetAutoGainMethod() const
{
    return GetIntVariable("autogain method", -1);
}

int CModeVariableCollection::getHWVersion() const
{
    const std::wstring platform = GetStringVariable("hw-platform", L"");
    return platform.size() < 2 ? 0 : presetfiles::leadingInt(platform.substr(1));
}
