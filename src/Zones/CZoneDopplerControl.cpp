/*
 * Turns Doppler command codes into steps of preset variables, and keeps the invert states in line
 * with the steering. DoAction checks the code, refuses the live-only ones on a frozen image and
 * passes the rest to Increment, Decrement or a helper. UpdateZone compares the new steering with
 * the sides remembered from earlier updates, inverts where a side was crossed, and then publishes
 * the states. Moving the PW baseline or changing the correction angle also clears measurements
 * through the zone collection.
 */
#include "Zones/CZoneDopplerControl.h"

#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "Zones/CZoneCollection.h"
#include "Zones/CZoneNumber.h"
#include "actions/ActionState.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"

namespace {

constexpr EVarAccess kDopplerReadWrite = static_cast<EVarAccess>(-1);

constexpr int kColorDopplerMode = 2;
constexpr int kPulsedWaveMode = 3;
constexpr int kTriplexMode = 4;

constexpr int kImageSteerInc = 13;
constexpr int kImageSteerDec = 14;
constexpr int kClearNon2DMeasurements = 264;

// Zero would count as positive, but the callers pass only nonzero values.
int sideOf(int value)
{
    return value < 0 ? -1 : 1;
}

// Zero is on neither side: from side 1, a value of -5 has crossed and 0 has not.
bool crossed(int side, int value)
{
    return (side > 0 && value < 0) || (side < 0 && value > 0);
}

} // namespace

CZoneDopplerControl::CZoneDopplerControl(const ZoneInfo& info) : CZone(info)
{
}

void CZoneDopplerControl::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    for (const char* id : {"PW Invert", "Color Invert", "PW Baseline", "Color Baseline", "PW Steer",
                           "PW Correction Angle", "Color Deviation Angle"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, kDopplerReadWrite);
    VariableUtility::AddAssignment(list, "PW Tx Freq", VARTYPE_INTEGER, ACCESS_WRITE);
    VariableUtility::AddAssignment(list, "Color Freq", VARTYPE_INTEGER, ACCESS_WRITE);
    VariableUtility::AddAssignment(list, "Color Priority", VARTYPE_INTEGER, kDopplerReadWrite);
    VariableUtility::AddAssignment(list, "PW WF", VARTYPE_INTEGER, ACCESS_WRITE);
    VariableUtility::AddAssignment(list, "Color WF", VARTYPE_INTEGER, ACCESS_WRITE);
}

bool CZoneDopplerControl::Frozen() const
{
    // Without system variables the image counts as frozen, which blocks the live-only codes.
    return !m_systemvariables || m_systemvariables->GetFreeze();
}

bool CZoneDopplerControl::PhasedArray()
{
    return m_probe && m_probe->isPhasedArray();
}

void CZoneDopplerControl::RunCommand(int action)
{
    // The command is dropped when there is no zone collection.
    if (m_pZones)
        m_pZones->DoCommand(EZoneAction(action), 0, 0);
}

void CZoneDopplerControl::Steer(bool up, int mode)
{
    // In colour mode a phased array probe steers through the image steer commands; all other cases
    // step the steering variables named below.
    if (PhasedArray() && mode == kColorDopplerMode) {
        RunCommand(up ? kImageSteerInc : kImageSteerDec);
        return;
    }
    if (up)
        Increment("PW Steer", false, "Color Deviation Angle");
    else
        Decrement("PW Steer", false, "Color Deviation Angle");
}

void CZoneDopplerControl::MoveBaseline(const char* id, bool up, bool clearsMeasurements)
{
    const bool changed = up ? Increment(id, false, nullptr) : Decrement(id, false, nullptr);
    // Measurements are cleared only when the step reports a change, so a step that moves nothing
    // keeps them.
    if (changed && clearsMeasurements)
        RunCommand(kClearNon2DMeasurements);
}

void CZoneDopplerControl::InvertColor(int mode)
{
    // Outside this build the command inverts colour in every mode; inside it, the mode decides
    // which part is inverted.
    if (!utilsOrvena::isMorvikBuild()) {
        Increment("Color Invert", true, nullptr);
        return;
    }
    bool color = false;
    bool pulsed = false;
    if (mode == kColorDopplerMode) {
        color = true;
    } else if (mode == kPulsedWaveMode) {
        pulsed = true;
    } else if (mode == kTriplexMode) {
        // Without the "Active" read-out there is no part to invert.
        const auto* active = m_pZones ? dynamic_cast<CZoneNumber*>(m_pZones->FindName(L"Active")) : nullptr;
        // Part 0 inverts colour, 1 inverts PW and 2 inverts both; -1 matches none, so nothing
        // happens.
        const int part = active ? active->GetSelectedValue() : -1;
        color = part == 0 || part == 2;
        pulsed = part == 1 || part == 2;
    }
    if (color)
        Increment("Color Invert", true, nullptr);
    if (pulsed)
        Increment("PW Invert", true, nullptr);
}

void CZoneDopplerControl::DoAction(int code, long)
{
    // This check also guards the index into the 22 entries of liveOnly, so a new code needs a
    // larger bound, a table entry and a case.
    if (code < 0 || code > 21)
        return;
    // -1 matches none of the mode constants, so without mode variables Steer and InvertColor take
    // no mode-specific branch.
    const int mode = m_modevariables ? static_cast<int>(m_modevariables->GetModeID()) : -1;
    // The codes that change the acquisition act on live images only.
    constexpr bool liveOnly[22] = {true,  true, false, true, true, true,  true,  false, false, false, false,
                                   false, true, true,  true, true, false, false, false, false, false, false};
    // Steering and frequency codes need a live image; inversion, baselines, wall filters and
    // priority also work on a frozen one.
    if (liveOnly[code] && Frozen())
        return;
    switch (code) {
    case 0:
    case 1:
        Steer(code == 0, mode);
        break;
    case 2:
        Increment("PW Invert", true, nullptr);
        break;
    case 3:
        Increment("PW Tx Freq", false, nullptr);
        break;
    case 4:
        Decrement("PW Tx Freq", false, nullptr);
        break;
    // Codes 5 and 6 name only "PW Steer", and 14 and 15 only "Color Deviation Angle", whereas 0
    // and 1 may pass both.
    case 5:
        Increment("PW Steer", true, nullptr);
        break;
    case 6:
        Decrement("PW Steer", true, nullptr);
        break;
    case 7:
    case 8:
        // "Inc" lowers the baseline, "Dec" raises it.
        MoveBaseline("PW Baseline", code == 8, true);
        break;
    case 9:
        Increment("PW WF", false, nullptr);
        break;
    case 10:
        Decrement("PW WF", false, nullptr);
        break;
    case 11:
        InvertColor(mode);
        break;
    case 12:
        Increment("Color Freq", false, nullptr);
        break;
    case 13:
        Decrement("Color Freq", false, nullptr);
        break;
    case 14:
        Increment("Color Deviation Angle", true, nullptr);
        break;
    case 15:
        Decrement("Color Deviation Angle", true, nullptr);
        break;
    case 16:
    case 17:
        // The direction is as for the PW baseline, 16 down and 17 up, but measurements are kept.
        MoveBaseline("Color Baseline", code == 17, false);
        break;
    case 18:
        Increment("Color Priority", false, nullptr);
        break;
    case 19:
        Decrement("Color Priority", false, nullptr);
        break;
    case 20:
        Increment("Color WF", false, nullptr);
        break;
    case 21:
        Decrement("Color WF", false, nullptr);
        break;
    default:
        break;
    }
}

void CZoneDopplerControl::UpdateZone(bool force)
{
    // The base update is left out on purpose: this zone has no picture and
    // no activation of its own.
    if (force) {
        // Forgetting the sides makes a forced update take the current steering as a new start, so
        // it inverts nothing.
        m_pwSteerSide = 0;
        m_colorSteerSide = 0;
    }
    // Saved before the new reading overwrites it, for the comparison at the end.
    const int previousAngle = m_correctionAngle;
    const int steer = GetIntVariable("PW Steer", 0, 0, nullptr, nullptr);
    const int deviation = GetIntVariable("Color Deviation Angle", 0, 0, nullptr, nullptr);
    m_correctionAngle = GetIntVariable("PW Correction Angle", 0, 0, nullptr, nullptr);
    // The gate steered to the other side: the flow keeps its displayed
    // direction and the angle correction is mirrored.
    if (m_pwSteerSide != 0 && crossed(m_pwSteerSide, steer)) {
        // With side 1, a steer of -10 and a correction angle of 60, the side becomes -1, PW is
        // inverted and -60 is written back. The side is set first, so an update nested in the
        // calls below would not see the same crossing again.
        m_pwSteerSide = sideOf(steer);
        Increment("PW Invert", true, nullptr);
        m_correctionAngle = -m_correctionAngle;
        UpdateVariable("PW Correction Angle", m_correctionAngle, nullptr);
    }
    // A phased array probe gets no colour inversion, yet its side is still recorded below.
    if (m_colorSteerSide != 0 && crossed(m_colorSteerSide, deviation) && !PhasedArray()) {
        m_colorSteerSide = sideOf(deviation);
        Increment("Color Invert", true, nullptr);
    }
    // Zero keeps the last side, so steering from 10 through 0 to -10 still counts as a crossing.
    if (steer != 0)
        m_pwSteerSide = sideOf(steer);
    if (deviation != 0)
        m_colorSteerSide = sideOf(deviation);
    // -1 is the value before the first update, whose reading therefore clears nothing. Later a
    // mirrored angle counts as a change too.
    if (previousAngle != -1 && previousAngle != m_correctionAngle)
        RunCommand(kClearNon2DMeasurements);
    // Comes last, so that the invert states are read after any inversion above.
    PublishStates();
}

void CZoneDopplerControl::PublishStates() const
{
    const auto value = [this](const char* id) { return GetIntVariable(id, 0, 0, nullptr, nullptr); };
    const auto text = [this, &value](const wchar_t* method, const char* label, const char* id) {
        // The three text states carry a localized label with the value; the two invert states
        // below are sent without one.
        ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(0), method), GetStr(label).str(), value(id));
    };
    text(L"PW Baseline", "zone.dopplercontrol.baselined", "PW Baseline");
    text(L"Color Baseline", "zone.dopplercontrol.baselinec", "Color Baseline");
    text(L"Color Priority", "zone.dopplercontrol.priority", "Color Priority");
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(1), L"Color Invert"), value("Color Invert"));
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(1), L"PW Invert"), value("PW Invert"));
}
