#include "raxa/raxa.h"

#include "hwdriver/KvzDriverBase.h"
#include "raxa/SdkState.h"
#include "seqbuild/ProbeDescription.h"
#include "seqbuild/SequencerCustom.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzPath.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using raxa::SdkState;

// probes.xml of the folder given to raxaInit. Every path of the table is
// read, and one the element lacks reads as 0: the selected probe is read
// over the one before, whose motor must not stay with a probe without one.
bool raxaFindProbe(int probeId, KvzProbe& probe)
{
    return ProbeDescription::Read(kvzPath::getPath(kvzPath::Firmware, L"probes.xml"), probeId, probe,
                                  ProbeDescription::kSequenceSdk);
}

enum class RaxaProbeTables { Replace, Keep };

int raxaSelect(int probeId, RaxaProbeTables tables)
{
    const auto access = SdkState::DriverAccess();
    SdkState& state = SdkState::Get();
    if (!raxaFindProbe(probeId, state.selectedProbe))
        return 0;
    KvzDriverBase* driver = SdkState::Driver();
    if (!driver || !state.sequencer)
        return 1;
    driver->setProbe(state.selectedProbe);
    if (tables == RaxaProbeTables::Replace)
        state.sequencer->AssignProbe(&state.selectedProbe);
    else
        state.sequencer->AssignOtherProbe(&state.selectedProbe);
    return 1;
}

// A query on the selected probe; -1 while none is selected.
template <typename Field>
int raxaProbeQuery(Field field)
{
    const SdkState& state = SdkState::Get();
    return state.HasProbe() ? field(state.selectedProbe) : -1;
}

} // namespace

int raxaSelectProbe(int probeId)
{
    return raxaSelect(probeId, RaxaProbeTables::Replace);
}

int raxaSelectOtherProbe(int probeId)
{
    return raxaSelect(probeId, RaxaProbeTables::Keep);
}

int raxaActivateProbeConnector(int connector)
{
    const auto access = SdkState::DriverAccess();
    KvzDriverBase* driver = SdkState::Driver();
    if (!driver)
        return 0;
    SdkState& state = SdkState::Get();
    if (!raxaFindProbe(driver->getProbeCode(connector), state.selectedProbe) || !state.sequencer)
        return 0;
    if (!driver->activateConnector(connector))
        return 0;
    driver->setProbe(state.selectedProbe);
    state.sequencer->AssignProbe(&state.selectedProbe);
    state.sequencer->selectConnector(connector);
    return 1;
}

void raxaForceConnector(int connector)
{
    const auto access = SdkState::DriverAccess();
    KvzDriverBase* driver = SdkState::Driver();
    SdkState& state = SdkState::Get();
    if (!driver || !state.sequencer)
        return;
    state.sequencer->setOpenConnector(connector);
    driver->setConnectorMode(connector);
    driver->selectConnector(driver->getActiveConnector());
}

int raxaGetProbeCode(int connector)
{
    const auto access = SdkState::DriverAccess();
    KvzDriverBase* driver = SdkState::Driver();
    return driver ? driver->getProbeCode(connector) : -1;
}

int raxaGetProbeName(int connector, char* name, int size)
{
    const auto access = SdkState::DriverAccess();
    KvzDriverBase* driver = SdkState::Driver();
    if (!driver || !name || size <= 0)
        return 0;
    KvzProbe probe;
    if (!raxaFindProbe(driver->getProbeCode(connector), probe))
        return 0;
    const QByteArray text = QString::fromStdWString(probe.getName()).toLatin1();
    const std::size_t length = std::min(static_cast<std::size_t>(text.size()), static_cast<std::size_t>(size) - 1);
    std::memcpy(name, text.constData(), length);
    name[length] = '\0';
    return 1;
}

int raxaGetProbeNumElements(void)
{
    return raxaProbeQuery([](const KvzProbe& probe) { return probe.m_numberOfElements; });
}

int raxaGetProbePitch(void)
{
    return raxaProbeQuery([](const KvzProbe& probe) { return probe.m_pitch; });
}

int raxaGetProbeRadius(void)
{
    return raxaProbeQuery([](const KvzProbe& probe) { return probe.m_radius; });
}

int raxaGetProbeCenterFreq(void)
{
    return raxaProbeQuery([](const KvzProbe& probe) { return probe.m_centerFrequency; });
}

int raxaGetProbeFOV(void)
{
    return raxaProbeQuery([](const KvzProbe& probe) { return probe.m_motorFOV / 1000; });
}

int raxaGetProbeHasMotor(void)
{
    const SdkState& state = SdkState::Get();
    return state.HasProbe() && state.selectedProbe.hasMotor() ? 1 : 0;
}
