#include "seqbuild/ProbeDescription.h"

#include "seqbuild/XmlQuery.h"
#include "sysutil/KvzProbe.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <optional>

namespace {

long probeDescriptionNumber(const QString& text)
{
    return std::strtol(text.toLatin1().constData(), nullptr, 10);
}

struct ProbeDescriptionField {
    const char* query;
    std::function<void(KvzProbe&, long)> set;
};

const ProbeDescriptionField kProbeDescriptionFields[] = {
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
};

const ProbeDescriptionField kProbeSupportFields[] = {
    {"./support/freehand3d/string()", [](KvzProbe& p, long v) { p.m_freehand3d = static_cast<std::uint16_t>(v) != 0; }},
    {"./support/tempAngleSensor/string()", [](KvzProbe& p, long v) { p.m_tempAngleSensor = v != 0; }},
    {"./support/trus/string()", [](KvzProbe& p, long v) { p.m_trus = v != 0; }},
    {"./support/dize/string()", [](KvzProbe& p, long v) { p.m_dize = v != 0; }},
    {"./support/gps/string()", [](KvzProbe& p, long v) { p.m_gps = v != 0; }},
    {"./support/verticalLine/string()", [](KvzProbe& p, long v) { p.m_verticalLine = v != 0; }},
};

std::optional<QString> probeDescriptionText(XmlQuery& query, const char* path, bool emptyClears)
{
    return emptyClears ? query.Result(path) : query.Text(path);
}

void readProbeDescriptionFields(XmlQuery& query, const ProbeDescriptionField* begin,
                                const ProbeDescriptionField* end, bool emptyClears, KvzProbe& probe)
{
    for (const ProbeDescriptionField* field = begin; field != end; ++field) {
        if (const auto text = probeDescriptionText(query, field->query, emptyClears))
            field->set(probe, probeDescriptionNumber(*text));
    }
}

} // namespace

bool ProbeDescription::Read(const std::wstring& probesFile, int id, KvzProbe& probe, Reading reading)
{
    XmlQuery query(QString::fromStdWString(probesFile));
    query.Bind("probeid", id);
    if (!query.Focus("//probe[@id=$probeid]"))
        return false;
    probe.m_id = id;
    if (const auto name = probeDescriptionText(query, "./@name/string()", reading.emptyClears)) {
        // The serialised text ends with a line break that is no part of the name.
        QString text = *name;
        if (text.endsWith('\n'))
            text.chop(1);
        probe.setName(text.toStdWString());
    }
    readProbeDescriptionFields(query, std::begin(kProbeDescriptionFields), std::end(kProbeDescriptionFields),
                               reading.emptyClears, probe);
    if (reading.supportFlags)
        readProbeDescriptionFields(query, std::begin(kProbeSupportFields), std::end(kProbeSupportFields),
                                   reading.emptyClears, probe);
    return true;
}
