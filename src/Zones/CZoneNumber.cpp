/*
 * Reads, shows and steps one integer variable out of four. GetValueVariableName turns "Value
 * Selection" into a variable name, and reading, formatting and stepping go through that name, so a
 * new selection applies at the next call with nothing cached here. GetText and UpdateZone both
 * lean on FormatValue, one for the zone's own text, the other for the action state. The wheel
 * multiplier is the only state this class adds, set by a mouse release and used by the wheel.
 */
#include "Zones/CZoneNumber.h"

#include "Presets/CModeVariableCollection.h"
#include "Zones/CAttrDlgNumber.h"
#include "actions/ActionState.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/DialogResults.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"
#include "variables/CAssignedVariableCollection.h"

#include <iterator>

namespace {

constexpr EVarAccess kNumberReadWrite = static_cast<EVarAccess>(-1);
constexpr const char* kPresentationStyle = "Presentation style";
constexpr const char* kNumberFunction = "Number function ID";

} // namespace

CZoneNumber::CZoneNumber(const ZoneInfo& info) : CZoneText(info)
{
}

void CZoneNumber::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneText::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, kPresentationStyle, VARTYPE_INTEGER, kNumberReadWrite);
    VariableUtility::AddAssignment(list, "Value (req)", VARTYPE_INTEGER, kNumberReadWrite);
    VariableUtility::AddAssignment(list, "Additional Info", VARTYPE_STRING, kNumberReadWrite);
    VariableUtility::AddAssignment(list, kNumberFunction, VARTYPE_STRING, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Wrap inc and dec", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "2nd Value", VARTYPE_INTEGER, kNumberReadWrite);
    VariableUtility::AddAssignment(list, "3rd Value", VARTYPE_INTEGER, kNumberReadWrite);
    VariableUtility::AddAssignment(list, "4th Value", VARTYPE_INTEGER, kNumberReadWrite);
    VariableUtility::AddAssignment(list, "Value Selection", VARTYPE_INTEGER, ACCESS_READ);
}

// A selection of 0, or one outside 1 to 3, falls back to "Value (req)", so the result is never
// null.
const char* CZoneNumber::GetValueVariableName() const
{
    switch (GetIntVariable("Value Selection", 0, 0, nullptr, nullptr)) {
    case 1:
        return "2nd Value";
    case 2:
        return "3rd Value";
    case 3:
        return "4th Value";
    default:
        return "Value (req)";
    }
}

const CVariable<int>* CZoneNumber::SelectedVariable() const
{
    return m_assignedVariables ? m_assignedVariables->ReadInt(GetValueVariableName()) : nullptr;
}

int CZoneNumber::GetSelectedValue() const
{
    return GetIntVariable(GetValueVariableName(), 0, 0, nullptr, nullptr);
}

int CZoneNumber::GetPresentationStyle() const
{
    return GetIntVariable(kPresentationStyle, 1, 1, nullptr, nullptr);
}

void CZoneNumber::SetPresentationStyle(int style)
{
    SetVariable(kPresentationStyle, style);
}

CString CZoneNumber::GetText()
{
    const CVariable<int>* variable = SelectedVariable();
    if (!variable)
        return CString(L"???");
    CString raw;
    const CString value = FormatValue(*variable, raw);
    // Style 0 is the bare value, 1 to 3 put the label on a line above it, and other numbers give
    // empty text. With m_text empty the label is the display name.
    const int style = GetPresentationStyle();
    if (style == 0)
        return value;
    if (style < 1 || style > 3)
        return CString();
    const CString label = m_text.IsEmpty() ? CString(m_displayName) : m_text;
    return CString(platform::wformat(L"%s\n %s", label.str().c_str(), value.str().c_str()));
}

void CZoneNumber::UpdateZone(bool force)
{
    CZoneText::UpdateZone(force);
    const ActionStateInfo key(m_info.name, ActionStateType(0));
    const CVariable<int>* variable = SelectedVariable();
    if (!variable) {
        ActionState::Signal(key, m_displayName, std::wstring(L"???"));
        return;
    }
    CString raw;
    const CString value = FormatValue(*variable, raw);
    // Style 3 sends the plain decimal instead of the converted text: a value of 0 under "pw_mode"
    // goes out as 0, not as B.
    ActionState::Signal(key, m_displayName, GetPresentationStyle() == 3 ? raw.str() : value.str());
}

bool CZoneNumber::SkipsNextPulsedMode() const
{
    if (GetStringVariable(kNumberFunction, L"") != L"pw_mode")
        return false;
    constexpr int pulsedWaveDoppler = 3;
    constexpr int pulsedApplication = 7;
    if (m_modevariables && static_cast<int>(m_modevariables->GetModeID()) == pulsedWaveDoppler &&
        m_modevariables->GetAppID() == pulsedApplication)
        return true;
    return m_probe && m_probe->supportsTempAngleSensor();
}

void CZoneNumber::Step(bool up, bool wrap) const
{
    if (up)
        Increment(GetValueVariableName(), wrap, nullptr);
    else
        Decrement(GetValueVariableName(), wrap, nullptr);
}

void CZoneNumber::DoAction(int code, long wrapRequest)
{
    if (!ZoneActivable() || (code != 0 && code != 1))
        return;
    const bool up = code == 0;
    const bool wrap = GetIntVariable("Wrap inc and dec", 0, 0, nullptr, nullptr) != 0 || wrapRequest != 0;
    const bool skip = SkipsNextPulsedMode();
    const int before = GetSelectedValue();
    Step(up, wrap);
    // With a range of 0 to 2, single steps and wrapping on, up from 1 goes to 2 and on to 0, and
    // down from 0 goes to 2 and on to 1, so 2 is passed over. The test needs the value from before
    // the first step.
    if (skip && before == (up ? 1 : 0))
        Step(up, wrap);
}

// Only the sign of delta counts: 1 and above step up, 0 and below down. The distance comes from
// the multiplier, so at 10 one call makes ten single steps, each subject to the wrap flag.
void CZoneNumber::WheelChangeVariableValue(int delta)
{
    if (!ZoneActivated())
        return;
    const bool wrap = GetIntVariable("Wrap inc and dec", 0, 0, nullptr, nullptr) != 0;
    for (int step = 0; step < m_wheelMultiplier; ++step)
        Step(delta >= 1, wrap);
}

void CZoneNumber::MouseChangeVariableValueRelease(CPoint)
{
    if (!utilsOrvena::DevMode)
        return;
    constexpr int cycle[] = {1, 5, 10, 25, 50, 100, 200};
    constexpr int count = static_cast<int>(std::size(cycle));
    for (int index = 0; index < count; ++index) {
        if (cycle[index] == m_wheelMultiplier) {
            // The modulo leads from 200 back to 1. The break is needed: without it the new value
            // would match the next entry in turn, and each click would run through the list and
            // end at 1.
            m_wheelMultiplier = cycle[(index + 1) % count];
            break;
        }
    }
    const CString title = GetStr("balloon.zonecycled.header", m_displayName.c_str());
    const CString message = GetStr("balloon.zonecycled.msg", m_wheelMultiplier);
    // The message goes in as an argument to "%s", so a percent sign in the translated text is not
    // taken as a format.
    BalloonMessageService(__FILE__, "CZoneNumber::MouseChangeVariableValueRelease", __LINE__, true,
                          BalloonMessageService::eInformation)(title.str().c_str(), L"%s", message.str().c_str());
}

int CZoneNumber::ShowPropertiesDlg()
{
    CAttrDlgNumber dialog;
    FillFontColourDialog(dialog);
    dialog.m_format = GetPresentationStyle();
    // Read again with -1 as the fallback, since GetPresentationStyle falls back to 1 and cannot
    // tell an absent variable from a stored 1.
    dialog.m_noLastOption = GetIntVariable(kPresentationStyle, -1, -1, nullptr, nullptr) == -1;
    const int result = dialog.DoModal();
    if (result != IDOK)
        return result;
    StoreFontColourDialog(dialog);
    SetVariable(kPresentationStyle, dialog.m_format);
    return result;
}
