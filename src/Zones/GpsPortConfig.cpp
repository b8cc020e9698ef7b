/*
 * Reads from the profile what each of the four tracker ports carries and answers which port to use
 * for a probe, a needle or the fiducials. Ports 0 and 1 hold probe types and ports 2 and 3 needle
 * types, so needle arrays are indexed by port - 2. An inactive port is passed over in every
 * search, and -1 means that no port fits.
 */
#include "Zones/GpsPortConfig.h"

#include "sysutil/sysutil.h"

namespace {

constexpr const wchar_t* kSection = L"Settings\\GPSTracking";

}  // namespace

GpsPortConfig GpsPortConfig::fromProfile()
{
    GpsPortConfig c;
    const wchar_t* probeNames[] = {L"ProbePort0", L"ProbePort1"};
    const wchar_t* needleNames[] = {L"NeedlePort2", L"NeedlePort3"};
    const wchar_t* activeNames[] = {L"ActivePort0", L"ActivePort1", L"ActivePort2", L"ActivePort3"};
    for (int i = 0; i < 2; ++i) {
        const std::wstring probe =
            sysutil::GetProfileStringW(kSection, probeNames[i], CProbeCalibration::TypeToString(c.probeTypes[i]));
        c.probeTypes[i] = CProbeCalibration::StringToType(probe.c_str());
        const std::wstring needle =
            sysutil::GetProfileStringW(kSection, needleNames[i], CNeedleCalibration::TypeToString(c.needleTypes[i]));
        c.needleTypes[i] = CNeedleCalibration::StringToType(needle.c_str());
    }
    for (int i = 0; i < 4; ++i)
        c.active[i] = sysutil::GetProfileIntW(kSection, activeNames[i], 1) != 0;
    return c;
}

GpsProbeType GpsPortConfig::wantedProbeType(ProbeKind kind, const std::wstring& probeName)
{
    switch (kind) {
    case ProbeKind::Linear:
        return GpsProbePRB_A41;
    case ProbeKind::Convex:
        // The name matters only for convex probes, and the text may stand anywhere in it.
        return probeName.find(L"PRB-C1") != std::wstring::npos ? GpsProbePRB_C17 : GpsProbePRB_B62;
    case ProbeKind::Other:
        break;
    }
    return GpsProbeTEE;
}

int GpsPortConfig::probePort(ProbeKind kind, const std::wstring& probeName) const
{
    const GpsProbeType wanted = wantedProbeType(kind, probeName);
    // If both ports are set to the wanted type, port 0 wins unless it is inactive.
    for (int port = 0; port < 2; ++port)
        if (probeTypes[port] == wanted && active[port])
            return port;
    return -1;
}

bool GpsPortConfig::carriesNeedle(int port) const
{
    // The port test comes first and guards both array accesses, so -1 or another stray port number
    // gives false. Every needle type except the fiducial counts as a needle.
    return (port == 2 || port == 3) && needleTypes[port - 2] != GpsNeedleFiducial && active[port];
}

int GpsPortConfig::needlePort(int lastUsed) const
{
    // Staying on the last port avoids a jump when both carry a needle: with 3 as the last port the
    // answer stays 3, although the search below would find 2 first.
    if (carriesNeedle(lastUsed))
        return lastUsed;
    for (int port : {2, 3})
        if (carriesNeedle(port))
            return port;
    return -1;
}

std::vector<int> GpsPortConfig::fiducialPorts() const
{
    std::vector<int> ports;
    // Fiducials may sit on either kind of port. Probe ports are searched before needle ports,
    // which keeps the list ascending.
    for (int port = 0; port < 2; ++port)
        if (probeTypes[port] == GpsProbeFiducial && active[port])
            ports.push_back(port);
    for (int port = 2; port < 4; ++port)
        if (needleTypes[port - 2] == GpsNeedleFiducial && active[port])
            ports.push_back(port);
    return ports;
}

GpsNeedleType GpsPortConfig::needleTypeOn(int port) const
{
    return port == 2 || port == 3 ? needleTypes[port - 2] : GpsNeedleUnknown;
}
