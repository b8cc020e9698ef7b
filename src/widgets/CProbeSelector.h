#pragma once

#include "platform/CString.h"
#include "platform/DateTime.h"

#include <array>
#include <functional>

class CSystemVariableCollection;

// Chooses the probe and preset the scanner switches to when the operator
// picks a connector or a preset on the console, and asks the host's main
// window to carry the switch out. GUI thread only.
class CProbeSelector {
public:
    // The time the switch delay is measured with; tests set one. An empty
    // clock gives the process clock back.
    using Clock = std::function<COleDateTime()>;
    static void setClock(Clock clock);

    CProbeSelector() = default;
    CProbeSelector(const CProbeSelector&) = default;
    CProbeSelector& operator=(const CProbeSelector&) = default;
    virtual ~CProbeSelector() = default;

    void setSystemVariables(CSystemVariableCollection* vars) { m_systemVariables = vars; }

    // connector: 0 to 2, or 99 for the next occupied one; an empty preset
    // asks for the probe's default.
    void SelectConnectedProbe(int connector, const CString& preset);

    std::array<int, 3> getProbes(std::array<int, 3>* raw) const;
    int getConnectorCount() const { return 3; }
    int getCurrentConnector() const { return m_connector; }
    int getCurrentProbe() const { return m_probe; }

    CString getDesiredPreset() const;
    void setDesiredPreset(const CString& preset) { m_desiredPreset = preset; }
    // The host calls it once it has carried the switch out.
    void resetDesiredPreset();

    CString GetDefaultSetup(int probe) const;
    CString GetDefaultSetup(int probe, int application) const;
    CString GetEquivalentSetup(int probe) const;

private:
    int getConnectorID(int connector, int current) const;
    int HasMuxConnector() const;
    CString StoredPresetOf(int probe) const;

    int m_probe = -1;
    int m_connector = -1;
    CString m_desiredPreset;
    bool m_switchPending = false;
    COleDateTime m_lastSwitch;
    CSystemVariableCollection* m_systemVariables = nullptr;
};
