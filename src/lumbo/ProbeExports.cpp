#include "lumbo/lumbo.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/ExportGuard.h"
#include "lumbo/ExportText.h"
#include "lumbo/ImagingSetup.h"
#include "lumbo/LumboState.h"
#include "lumbo/Refusal.h"
#include "seqbuild/ProbeDescription.h"
#include "seqbuild/XmlQuery.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzPath.h"
#include "variables/VariableReader.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using lumbo::LumboState;

namespace {

// The imaging SDK reads its probes from the Settings folder.
bool lumboReadProbe(int code, KvzProbe& probe)
{
    return ProbeDescription::Read(kvzPath::getPath(kvzPath::Settings, L"probes.xml"), code, probe,
                                  ProbeDescription::kImagingSdk);
}

// The preset's probe codes, "a,b,c"; at most three, as far as given.
std::vector<int> presetProbes(XmlQuery& preset)
{
    std::vector<int> codes;
    const auto text = preset.Text("//preset/@probe/string()");
    if (!text)
        return codes;
    const QStringList parts = text->trimmed().split(',');
    for (int i = 0; i < parts.size() && i < 3; ++i)
        codes.push_back(parts[i].trimmed().toInt());
    return codes;
}

} // namespace

int lumboGetCurrentProbeID(void)
{
    LUMBO_PARAM_EXPORT(-1);
    return LumboState::Get().CurrentProbeCode();
}

int lumboSelectProbe(int code)
{
    LUMBO_CHANGING_EXPORT(0);
    // Read into an empty probe: a field the description lacks must not stay
    // from the probe selected before (motor steps would make a linear probe
    // a motor probe).
    KvzProbe probe;
    if (!lumboReadProbe(code, probe))
        return lumbo::Refuse(__func__, L"%S: probes.xml of the settings folder describes no probe %d", __func__, code);
    KvzProbe& current = LumboState::Get().currentProbe;
    current = probe;
    if (KvzDriverBase* driver = KvzDriverFactory::getInstance())
        driver->setProbe(current);
    VariableReader::m_probe = &current;
    // Selected all the same: the program may plug it, or move to its
    // connector, before it images.
    if (const std::wstring why = lumbo::ProbeOffConnector(); !why.empty())
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_WARN, 0)(
            L"%S: %s: lumboRunImage will not start until it is (lumboActivateProbeConnector)", __func__, why.c_str());
    return 1;
}

int lumboGetProbeName(char* buffer, int size, int code)
{
    LUMBO_PARAM_EXPORT(0);
    LUMBO_OUT(0, buffer);
    KvzProbe probe;
    if (!lumboReadProbe(code, probe) || probe.getName().empty())
        return lumbo::Refuse(__func__, L"%S: probes.xml of the settings folder names no probe %d", __func__, code);
    return lumbo::CopyTerminated(__func__, QString::fromStdWString(probe.getName()).toLocal8Bit(), buffer, size);
}

int lumboGetProbeInfo(LumboProbeInfo* info)
{
    LUMBO_PARAM_EXPORT(0);
    LUMBO_OUT(0, info);
    const KvzProbe& probe = LumboState::Get().currentProbe;
    if (probe.getId() == -1)
        return lumbo::Refuse(__func__, L"%S: no probe is selected (lumboSelectProbe first)", __func__);
    info->elements = probe.m_numberOfElements;
    info->pitch = probe.m_pitch;
    info->radius = probe.m_radius;
    info->motorized = probe.hasMotor() ? 1 : 0;
    info->motorFov = probe.m_motorFOV;
    info->motorRadius = probe.m_motorRadius;
    info->motorHalfSteps = probe.m_motorSteps * 2;
    info->motorSensor = probe.hasMotorSensor() ? 1 : 0;
    info->temperatureSensor = probe.supportsTempAngleSensor() ? 1 : 0;
    return 1;
}

int lumboIsMasterPreset(const char* path)
{
    LUMBO_PARAM_EXPORT(0);
    if (!path)
        return lumbo::Refuse(__func__, L"%S: no preset file was given", __func__);
    XmlQuery preset(QString::fromLocal8Bit(path));
    return preset.Count("//preset[@master='1']") > 0 ? 1 : 0;
}

int lumboGetPresetProbeID(const char* path, int* first, int* second, int* third)
{
    LUMBO_PARAM_EXPORT(0);
    LUMBO_OUT(0, first, second, third);
    if (!path)
        return lumbo::Refuse(__func__, L"%S: no preset file was given", __func__);
    XmlQuery preset(QString::fromLocal8Bit(path));
    if (!preset.IsOpen())
        return lumbo::Refuse(__func__, L"%S: %S is no preset file that can be read", __func__, path);
    const std::array<int*, 3> out{first, second, third};
    const std::vector<int> codes = presetProbes(preset);
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (out[i])
            *out[i] = codes[i];
    return 1;
}

int lumboFindMasterPreset(char* buffer, int size, int code)
{
    LUMBO_PARAM_EXPORT(0);
    LUMBO_OUT(0, buffer);
    const QDir folder(QString::fromStdWString(kvzPath::getPath(kvzPath::Imaging, L"")));
    const QStringList files =
        folder.entryList({"*.xml"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files) {
        XmlQuery preset(folder.filePath(name));
        if (!preset.IsOpen())
            continue;
        const std::vector<int> codes = presetProbes(preset);
        const auto master = preset.Text("//preset/@master/string()");
        if (!master || master->trimmed().toInt() != 1 || std::find(codes.begin(), codes.end(), code) == codes.end())
            continue;
        return lumbo::CopyTerminated(__func__, name.toLocal8Bit(), buffer, size);
    }
    return lumbo::Refuse(__func__, L"%S: the presets folder holds no master preset of probe %d", __func__, code);
}
