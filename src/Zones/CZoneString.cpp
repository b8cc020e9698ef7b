/*
 * Shows a string variable in translation and changes it by step, wheel or direct setting. Changes
 * are collected in a change set whose ownership passes to UpdateVarMultiple. UpdateZone reports
 * the current text and the state of each allowed text to ActionState.
 */
#include "Zones/CZoneString.h"

#include "actions/ActionState.h"
#include "commonui/LocalizedText.h"
#include "sysutil/VariableUtility.h"
#include "variables/CAssignedVariableCollection.h"

#include <memory>

namespace {

constexpr const char* kStringValue = "String value";

} // namespace

CZoneString::CZoneString(const ZoneInfo& info) : CZoneText(info)
{
}

void CZoneString::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneText::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, kStringValue, VARTYPE_STRING, static_cast<EVarAccess>(-1));
    VariableUtility::AddAssignment(list, "Wrap inc and dec", VARTYPE_INTEGER, ACCESS_READ);
}

void CZoneString::UpdateZone(bool force)
{
    CZoneText::UpdateZone(force);
    m_wrap = GetIntVariable("Wrap inc and dec", 0, 0, nullptr, nullptr) != 0;
    // With no assigned collection or no such variable, nothing is signalled.
    const CVariable<std::wstring>* value = m_assignedVariables ? m_assignedVariables->ReadString(kStringValue) : nullptr;
    if (!value)
        return;
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(0)),
                        TranslateStr(CString(value->GetValue())).str(), std::wstring());
    std::vector<std::wstring> allowed;
    std::wstring first;
    std::wstring last;
    value->GetRangeStarts(allowed, first, last);
    // Sends 1 for the current text and 0 for the others, comparing untranslated texts: with A, B,
    // C allowed and B current, the signals are 0, 1, 0.
    for (const std::wstring& text : allowed)
        ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(1), text), text == value->GetValue() ? 1 : 0);
}

CString CZoneString::GetText()
{
    return TranslateStr(CString(GetStringVariable(kStringValue, L"")));
}

void CZoneString::DoAction(int code, long)
{
    if (!ZoneActivable() || (code != 0 && code != 1))
        return;
    CVariable<std::wstring>* value = m_assignedVariables ? m_assignedVariables->WriteString(kStringValue) : nullptr;
    if (!value)
        return;
    auto changed = std::make_unique<VariableChangeSet>();
    const bool moved = code == 0 ? value->Increment(m_wrap, *changed) : value->Decrement(m_wrap, *changed);
    // A step that reports no move posts nothing.
    if (moved)
        UpdateVarMultiple(std::move(changed), false);
}

void CZoneString::WheelChangeVariableValue(int delta)
{
    // Turning up gives code 0, the next text; a delta of zero counts as turning down.
    if (ZoneActivated())
        DoAction(delta <= 0 ? 1 : 0, 0);
}

void CZoneString::SetString(const wchar_t* text)
{
    CVariable<std::wstring>* value = m_assignedVariables ? m_assignedVariables->WriteString(kStringValue) : nullptr;
    if (!value || !text)
        return;
    auto changed = std::make_unique<VariableChangeSet>();
    // A refused text or an empty change set causes no update.
    if (value->SetValue(text, *changed) && !changed->empty())
        UpdateVarMultiple(std::move(changed), false);
}
