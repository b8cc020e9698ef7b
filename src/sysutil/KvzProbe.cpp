#include "sysutil/KvzProbe.h"

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/kvzPath.h"

#include <algorithm>
#include <ctime>
#include <random>

namespace {

// The probe element's children: present without text reads 0, absent leaves
// the member as it is. Narrower members keep the low bits of the number.
template <typename T>
void readInt(const kvzXMLNode& parent, const wchar_t* name, T& member)
{
    int value = 0;
    if (parent.getInt(name, value))
        member = static_cast<T>(value);
}

void readFlag(const kvzXMLNode& parent, const wchar_t* name, bool& member)
{
    int value = 0;
    if (parent.getInt(name, value))
        member = value != 0;
}

void readDouble(const kvzXMLNode& parent, const wchar_t* name, double& member)
{
    double value = 0.0;
    if (parent.getDouble(name, value))
        member = value;
}

const wchar_t* const kHighFrequencyModels[] = {L"PRB-D28", L"PRB-E19", L"PRB-F53"};

} // namespace

KvzProbe::KvzProbe()
{
    clear();
}

KvzProbe::KvzProbe(const kvzXMLNode& element, int moduleVersion)
{
    clear();
    loadFromXML(element, moduleVersion);
}

void KvzProbe::clear()
{
    m_id = -1;
    m_type = 0;
    m_numberOfElements = 0;
    m_pitch = 0;
    m_radius = 0;
    m_centerFrequency = 0;
    m_frequencyBandwidth = 0;
    m_transmitOffset = 0.0;
    m_maxSteerAngle = 0;
    m_maxFocusDistance = 0;
    m_minLineDuration = 0;
    m_minFocusDistanceDoppler = 0;
    m_pinOffset = 0;
    m_motorFOV = 0;
    m_biopsyDepth = 0;
    m_biopsyAngle = 0;
    m_biopsyDistance = 0;
    m_motorSteps = 0;
    m_motorRadius = 0;
    m_motorMinTimeBetweenPulses = 0;
    m_motorHomeMethod = 0;
    m_motorHomeCorrection = 0;
    m_biopsyWidth = 0;
    m_muxWrapRx = 0;
    m_muxWrapTx = 0;
    m_epiduralWidth = 0;
    m_epiduralDepthOffset = 0;
    m_freehand3d = false;
    m_tempAngleSensor = false;
    m_trus = false;
    m_dize = false;
    m_gps = false;
    m_verticalLine = false;
    m_biplane = false;
    m_releaseStatus = NOT_ENABLED;
    m_icon.clear();
    m_name.clear();
    m_mfg.clear();
    m_elevationLength = 1.0;
    m_invertedElements = false;
    m_hidden = false;
}

void KvzProbe::loadFromXML(const kvzXMLNode& element, int moduleVersion)
{
    if (!element.isValid())
        return;
    clear();
    m_id = element.getAttributeInt(L"id", -1);
    m_name = element.getAttribute(L"name", L"");
    m_hidden = element.getAttribute(L"hidden", L"") == L"true";
    readReleaseStatus(element.getChildByName(L"enabled", false), moduleVersion);
    readChildren(element);
}

// The first entry of the running module version decides; later entries of
// the same version are not read.
void KvzProbe::readReleaseStatus(const kvzXMLNode& enabled, int moduleVersion)
{
    for (kvzXMLNode entry = enabled.getFirstChild(); entry.isValid(); entry = entry.getNextElement()) {
        if (entry.getAttributeInt(L"usmoduleversion", 0) != moduleVersion)
            continue;
        const std::wstring state = entry.getAttribute(L"state", L"");
        if (state == L"released")
            m_releaseStatus = RELEASED;
        else if (state == L"demo")
            m_releaseStatus = DEMO;
        return;
    }
}

void KvzProbe::readChildren(const kvzXMLNode& element)
{
    readInt(element, L"type", m_type);
    readDouble(element, L"transmitoffset", m_transmitOffset);
    m_icon = element.getValueByName(L"icon", L"");

    const kvzXMLNode biopsy = element.getChildByName(L"biopsy", false);
    readInt(biopsy, L"angle", m_biopsyAngle);
    readInt(biopsy, L"depth", m_biopsyDepth);
    readInt(biopsy, L"distance", m_biopsyDistance);
    readInt(biopsy, L"width", m_biopsyWidth);

    const kvzXMLNode epidural = element.getChildByName(L"epidural", false);
    readInt(epidural, L"depthoffset", m_epiduralDepthOffset);
    readInt(epidural, L"width", m_epiduralWidth);

    const kvzXMLNode frequency = element.getChildByName(L"frequency", false);
    readInt(frequency, L"center", m_centerFrequency);
    readInt(frequency, L"bandwidth", m_frequencyBandwidth);

    readInt(element, L"maxfocusdistance", m_maxFocusDistance);
    readInt(element, L"maxsteerangle", m_maxSteerAngle);
    readInt(element, L"minFocusDistanceDoppler", m_minFocusDistanceDoppler);
    readInt(element, L"minlineduration", m_minLineDuration);

    const kvzXMLNode motor = element.getChildByName(L"motor", false);
    readInt(motor, L"FOV", m_motorFOV);
    readInt(motor, L"homeMethod", m_motorHomeMethod);
    readInt(motor, L"minTimeBetweenPulses", m_motorMinTimeBetweenPulses);
    readInt(motor, L"radius", m_motorRadius);
    readInt(motor, L"steps", m_motorSteps);
    readInt(motor, L"homeCorrection", m_motorHomeCorrection);

    readInt(element, L"numElements", m_numberOfElements);
    readInt(element, L"pinOffset", m_pinOffset);
    readInt(element, L"pitch", m_pitch);
    readInt(element, L"radius", m_radius);

    const kvzXMLNode support = element.getChildByName(L"support", false);
    readFlag(support, L"freehand3d", m_freehand3d);
    readFlag(support, L"tempAngleSensor", m_tempAngleSensor);
    readFlag(support, L"trus", m_trus);
    readFlag(support, L"dize", m_dize);
    readFlag(support, L"gps", m_gps);
    readFlag(support, L"verticalLine", m_verticalLine);
    readFlag(support, L"biplane", m_biplane);

    const kvzXMLNode muxWrap = element.getChildByName(L"muxWrap", false);
    readInt(muxWrap, L"Rx", m_muxWrapRx);
    readInt(muxWrap, L"Tx", m_muxWrapTx);

    readDouble(element, L"elevationLength", m_elevationLength);
    readFlag(element, L"invertedElements", m_invertedElements);
}

// Only the probe of the asked id is ever loaded: a missing id must not leave
// another probe's description behind for a caller that trusts the result.
bool KvzProbe::load(int id, int moduleVersion)
{
    kvzXMLFile file;
    if (file.open(kvzPath::getPath(kvzPath::Settings, L"probes.xml"), true)) {
        const kvzXMLNode probes = file.getRootElement().getChildByName(L"probes", false);
        for (kvzXMLNode probe = probes.getFirstChild(); probe.isValid(); probe = probe.getNextElement()) {
            if (probe.getAttributeInt(L"id", -1) != id)
                continue;
            loadFromXML(probe, moduleVersion);
            return true;
        }
    }
    clear();
    return false;
}

// The draws follow one fixed order, so one seed always gives one probe.
void KvzProbe::createRandom(probeType kind)
{
    std::mt19937 generator(static_cast<std::uint32_t>(std::time(nullptr)));
    const auto draw = [&generator](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(generator);
    };

    m_name = L"Random";
    m_mfg = L"KVQ Random";
    m_id = draw(0, 31);
    const int drawnKind = kind == PROBE_ANY ? draw(0, 3) : kind;
    m_releaseStatus = NOT_ENABLED;
    m_type = drawnKind == PROBE_LINEAR ? 2 : drawnKind;
    m_numberOfElements = draw(16, 128);
    m_pitch = draw(100, 1000);
    m_radius = m_type == 2 ? 0 : draw(5000, 100000);
    m_centerFrequency = draw(1000000, 20000000);
    m_maxSteerAngle = draw(0, 90) * 1000;
    m_frequencyBandwidth = draw(0, 20000000);
    m_transmitOffset = drawnKind == PROBE_LINEAR ? 0.0 : draw(0, 32767);
    m_maxFocusDistance = draw(0, 300000);
    m_minLineDuration = draw(0, 1000);
    m_minFocusDistanceDoppler = draw(0, 32767);
    m_pinOffset = static_cast<std::uint8_t>(draw(0, m_numberOfElements));
    m_motorFOV = draw(0, 90) * 1000;
    m_biopsyDepth = draw(0, 32767);
    m_biopsyAngle = draw(0, 90) * 1000;
    m_biopsyDistance = draw(0, 32767);
    m_motorSteps = draw(0, 32767);
    m_motorRadius = draw(0, 32767);
    m_motorMinTimeBetweenPulses = static_cast<std::uint16_t>(draw(0, 65535));
    m_motorHomeMethod = static_cast<std::uint8_t>(draw(0, 255));
    m_biopsyWidth = draw(0, 32767);
    m_icon.clear();
    m_freehand3d = true;
    m_tempAngleSensor = true;
    m_trus = true;
    m_dize = true;
    m_gps = true;
    m_verticalLine = false;
    m_biplane = draw(0, 1) == 1;
    m_motorHomeCorrection = draw(0, 32767);
    m_muxWrapRx = draw(0, 32767);
    m_muxWrapTx = draw(0, 32767);
    m_elevationLength = draw(0, 32767);
    m_invertedElements = draw(0, 1) == 1;
    m_epiduralDepthOffset = draw(0, 32767);
    m_epiduralWidth = draw(0, 32767);
}

int KvzProbe::computeAngle(int line, int lineCount, int centre, int span) const
{
    // 64 bits: the product of line and angle difference may exceed 32 bits.
    const std::int64_t half = span / 2;
    const std::int64_t first = m_invertedElements ? -half - centre : centre + half;
    const std::int64_t last = m_invertedElements ? half - centre : centre - half;
    std::int64_t angle = first;
    if (lineCount >= 2)
        angle = first + static_cast<std::int64_t>(line) * (last - first) / (lineCount - 1);
    const std::int64_t limit = m_maxSteerAngle;
    return static_cast<int>(std::max(-limit, std::min(limit, angle)));
}

std::wstring KvzProbe::getImgPath() const
{
    if (m_icon.empty())
        return std::wstring();
    return kvzPath::getPath(kvzPath::Icons, L"probes/" + m_icon);
}

bool KvzProbe::isHighFrequency() const
{
    return std::any_of(std::begin(kHighFrequencyModels), std::end(kHighFrequencyModels),
                       [this](const wchar_t* model) { return m_name == model; });
}

void KvzProbe::SaveChild(const kvzXMLNode& element, const wchar_t* name, double value)
{
    kvzXMLNode parent(element);
    kvzXMLNode child = parent.createElement(name, nullptr);
    child.setValueDouble(value, -1);
}
