#include "Zones/CZoneMessage.h"

#include "Zones/CZoneCollection.h"
#include "sysutil/VariableUtility.h"

CZoneMessage::CZoneMessage(const ZoneInfo& info) : CZoneText(info)
{
}

void CZoneMessage::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneText::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Wheel Up Action ID", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Wheel Down Action ID", VARTYPE_INTEGER, ACCESS_READ);
}

void CZoneMessage::DoAction(int code, long value)
{
    if (!ZoneActivable() || !m_pZones || (code != 0 && code != 1))
        return;
    const int action = GetIntVariable(code == 0 ? "Wheel Up Action ID" : "Wheel Down Action ID", -1, -1, nullptr, nullptr);
    // No command answers -1: an unset id runs nothing.
    if (action != -1)
        m_pZones->DoCommand(EZoneAction(action), static_cast<int>(value), 0);
}

void CZoneMessage::WheelChangeVariableValue(int delta)
{
    if (ZoneActivated())
        DoAction(delta < 1 ? 1 : 0, 0);
}
