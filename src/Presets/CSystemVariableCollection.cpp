/*
 * Loads and saves the system variables and runs the state machine of the user mode. Every mode
 * change passes through EnterMode, which does nothing when the mode stays the same; otherwise it
 * records the old mode, announces the leaving and then the entering, and updates the mouse
 * capture. The toggle methods only choose the target mode from the current, previous and last
 * major modes. SetFreeze sends the freeze state to the action feedback, the mouse capture and the
 * variable store.
 */
#include "Presets/CSystemVariableCollection.h"

#include "actions/ActionState.h"
#include "actions/CProActionCollection.h"
#include "commonui/IStateChangeConsumer.h"
#include "commonui/MouseCapture.h"
#include "sysutil/sysutil.h"

#include <memory>

namespace {

constexpr ActionStateType kCheck = ActionStateType(1);
constexpr ActionStateType kEnable = ActionStateType(3);

// These values must stay equal to the numbers that the IsUserMode tests in the header compare
// with.
constexpr UserMode kImaging = UserMode(0);
constexpr UserMode kMeasurements = UserMode(1);
constexpr UserMode kText = UserMode(2);
constexpr UserMode kArrows = UserMode(3);
constexpr UserMode kPictograms = UserMode(4);
constexpr UserMode k3DROIPlacement = UserMode(5);
constexpr UserMode kGpsMarkPlacement = UserMode(6);
constexpr UserMode kRoiBox = UserMode(7);

} // namespace

CSystemVariableCollection::~CSystemVariableCollection() = default;

bool CSystemVariableCollection::Load()
{
    // The variables must be listed and given their defaults before the institution name is looked
    // up; the profile's text then replaces its default.
    if (!LoadVariablesList(SOURCE_SYSTEM, false, nullptr) || !LoadDefaultValues(SOURCE_SYSTEM))
        return false;
    LockOptimizations();
    CVariable<std::wstring>* institution = FindStringVariable("institutionname");
    if (!institution)
        return false;
    VariableChangeSet changed;
    institution->SetValue(sysutil::GetProfileStringW(L"Settings", L"InstitutionName", L""), changed);
    return true;
}

bool CSystemVariableCollection::Save()
{
    const CVariable<std::wstring>* institution = FindStringVariable("institutionname");
    if (!institution)
        return false;
    // The institution name is the one variable written here; the others are not stored by this
    // method.
    sysutil::WriteProfileStringW(L"Settings", L"InstitutionName", institution->GetValue().c_str());
    return true;
}

CString CSystemVariableCollection::GetSystemVar(const char* id)
{
    return CString(GetStringVariable(id, L""));
}

bool CSystemVariableCollection::GetFreeze() const
{
    return GetIntVariable("freezestatus", 0) != 0;
}

bool CSystemVariableCollection::SetFreeze(bool frozen)
{
    // While frozen, the check state is 1 and the enable state 0; unfreezing swaps them. Both
    // signals and the mouse capture come before the variable lookup, so they take effect even when
    // the result is false.
    ActionState::Signal(ActionStateInfo(L"Freeze", kCheck), frozen ? 1 : 0);
    ActionState::Signal(ActionStateInfo(L"Freeze", kEnable), frozen ? 0 : 1);
    MouseCapture::SetFreeze(frozen);
    CVariable<int>* status = FindIntVariable("freezestatus");
    if (!status)
        return false;
    auto changed = std::make_unique<VariableChangeSet>();
    status->SetValue(frozen ? 1 : 0, *changed);
    return UpdateVariables(std::move(changed), UPDATE_SEND);
}

void CSystemVariableCollection::EnterMode(UserMode mode)
{
    if (mode == m_userMode)
        return;
    // Both members change before the signals go out, so a consumer that calls GetUserMode from its
    // handler already sees the new mode.
    m_previousUserMode = m_userMode;
    m_userMode = mode;
    FireUserModeChange(m_previousUserMode, eUserModeLeft);
    FireUserModeChange(mode, eUserModeEntered);
    if (mode == kImaging || mode == kMeasurements)
        m_lastMajorUserMode = mode;
    // Tests the member, not the argument: a consumer may have switched the mode again during the
    // signals, and the capture must follow the mode now in force.
    MouseCapture::SetImaging(m_userMode == kImaging);
}

void CSystemVariableCollection::FireUserModeChange(UserMode mode, UserModeParam param)
{
    const wchar_t* name = CProActionCollection::GetUserModeName(mode);
    ActionState::Signal(ActionStateInfo(L"User Modes", kCheck, name ? name : L""),
                        param == eUserModeEntered ? 1 : 0);
    IUserModeConsumer::m_onStateChangeSignal(mode, param);
}

void CSystemVariableCollection::ToggleMinor(int mode)
{
    // From measurements, toggling pictograms enters pictograms, and toggling again returns to
    // measurements, because a minor mode leaves m_lastMajorUserMode untouched.
    EnterMode(m_userMode == mode ? m_lastMajorUserMode : UserMode(mode));
}

void CSystemVariableCollection::ToggleUserModeMeasurements()
{
    EnterMode(m_userMode == kMeasurements ? kImaging : kMeasurements);
}

void CSystemVariableCollection::ToggleUserModeAnnotateText()
{
    ToggleMinor(kText);
}

void CSystemVariableCollection::ToggleUserModeAnnotateArrow()
{
    if (m_userMode != kArrows)
        EnterMode(kArrows);
    else
        EnterMode(m_previousUserMode == kText ? kText : m_lastMajorUserMode);
}

void CSystemVariableCollection::ToggleUserModePictograms()
{
    ToggleMinor(kPictograms);
}

void CSystemVariableCollection::ToggleUserModeAnnotateRoiBox()
{
    ToggleMinor(kRoiBox);
}

void CSystemVariableCollection::ToggleUserModeGpsMarkPlacement()
{
    ToggleMinor(kGpsMarkPlacement);
}

void CSystemVariableCollection::ToggleUserMode3DROIPlacement()
{
    // Leaving goes to imaging, whatever the last major mode was. The callback is asked on entry
    // only; it can refuse by returning false, and without one entry is allowed.
    if (m_userMode == k3DROIPlacement)
        EnterMode(kImaging);
    else if (!m_callback3D4D || m_callback3D4D())
        EnterMode(k3DROIPlacement);
}
