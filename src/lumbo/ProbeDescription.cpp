#include "lumbo/ProbeDescription.h"

#include "lumbo/XmlQuery.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzPath.h"

#include <cstdlib>
#include <functional>

namespace lumbo {

namespace {

long number(const QString& text)
{
    return std::strtol(text.toLatin1().constData(), nullptr, 10);
}

struct Field {
    const char* query;
    std::function<void(KvzProbe&, long)> set;
};

const Field kFields[] = {
    {"./type/string()", [](KvzProbe& p, long v) { p.m_type = static_cast<int>(v); }},
    {"./numElements/string()", [](KvzProbe& p, long v) { p.m_numberOfElements = static_cast<int>(v); }},
    {"./pitch/string()", [](KvzProbe& p, long v) { p.m_pitch = static_cast<int>(v); }},
    {"./radius/string()", [](KvzProbe& p, long v) { p.m_radius = static_cast<int>(v); }},
    {"./transmitoffset/string()", [](KvzProbe& p, long v) { p.m_transmitOffset = static_cast<double>(v); }},
    {"./pinOffset/string()", [](KvzProbe& p, long v) { p.m_pinOffset = static_cast<std::uint8_t>(v); }},
    {"./minlineduration/string()", [](KvzProbe& p, long v) { p.m_minLineDuration = static_cast<int>(v); }},
    {"./maxfocusdistance/string()", [](KvzProbe& p, long v) { p.m_maxFocusDistance = static_cast<int>(v); }},
    {"./maxsteerangle/string()", [](KvzProbe& p, long v) { p.m_maxSteerAngle = static_cast<int>(v); }},
    {"./minFocusDistanceDoppler/string()",
     [](KvzProbe& p, long v) { p.m_minFocusDistanceDoppler = static_cast<int>(v); }},
    {"./frequency/center/string()", [](KvzProbe& p, long v) { p.m_centerFrequency = static_cast<int>(v); }},
    {"./frequency/bandwidth/string()", [](KvzProbe& p, long v) { p.m_frequencyBandwidth = static_cast<int>(v); }},
    {"./motor/FOV/string()", [](KvzProbe& p, long v) { p.m_motorFOV = static_cast<int>(v); }},
    {"./motor/radius/string()", [](KvzProbe& p, long v) { p.m_motorRadius = static_cast<int>(v); }},
    {"./motor/steps/string()", [](KvzProbe& p, long v) { p.m_motorSteps = static_cast<int>(v); }},
    {"./motor/homeMethod/string()", [](KvzProbe& p, long v) { p.m_motorHomeMethod = static_cast<std::uint8_t>(v); }},
    {"./motor/minTimeBetweenPulses/string()",
     [](KvzProbe& p, long v) { p.m_motorMinTimeBetweenPulses = static_cast<std::uint16_t>(v); }},
    {"./support/freehand3d/string()", [](KvzProbe& p, long v) { p.m_freehand3d = static_cast<std::uint16_t>(v) != 0; }},
    {"./support/tempAngleSensor/string()", [](KvzProbe& p, long v) { p.m_tempAngleSensor = v != 0; }},
    {"./support/trus/string()", [](KvzProbe& p, long v) { p.m_trus = v != 0; }},
    {"./support/dize/string()", [](KvzProbe& p, long v) { p.m_dize = v != 0; }},
    {"./support/gps/string()", [](KvzProbe& p, long v) { p.m_gps = v != 0; }},
    {"./support/verticalLine/string()", [](KvzProbe& p, long v) { p.m_verticalLine = v != 0; }},
};

} // namespace

bool ReadProbeDescription(const std::wstring& probesFile, int code, KvzProbe& probe)
{
    XmlQuery query(QString::fromStdWString(probesFile));
    query.Bind("probeid", code);
    if (!query.Focus("//probe[@id=$probeid]"))
        return false;
    probe.m_id = code;
    if (const auto name = query.Text("./@name/string()")) {
        // The serialised text ends with a line break that is no part of the name.
        QString text = *name;
        if (text.endsWith('\n'))
            text.chop(1);
        probe.setName(text.toStdWString());
    }
    for (const Field& field : kFields)
        if (const auto text = query.Text(field.query))
            field.set(probe, number(*text));
    return true;
}

std::wstring ProbesFile()
{
    return kvzPath::getPath(kvzPath::Settings, L"probes.xml");
}

} // namespace lumbo
