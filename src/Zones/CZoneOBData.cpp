/*
 * Builds one localized label with its value from the exam variables, choosing between them by the
 * exam type.
 */
#include "Zones/CZoneOBData.h"

#include "Presets/CApplication.h"
#include "commonui/LocalizedText.h"
#include "sysutil/VariableUtility.h"

CZoneOBData::CZoneOBData(const ZoneInfo& info) : CZoneText(info)
{
}

void CZoneOBData::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneText::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Exam GA", VARTYPE_STRING, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Exam LMP", VARTYPE_STRING, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Exam Type", VARTYPE_STRING, ACCESS_READ);
}

void CZoneOBData::UpdateZone(bool force)
{
    // The base update runs first, since each branch below then sets m_text and so has the last
    // word on the text that is redrawn.
    CZoneText::UpdateZone(force);
    const CApplication exam(CString(GetStringVariable("Exam Type", L"")));
    if (exam.isOb())
        m_text = GetStr("zones.text.ga") + CString(GetStringVariable("Exam GA", L""));
    else if (exam.isGyn())
        m_text = GetStr("zones.text.lmp") + CString(GetStringVariable("Exam LMP", L""));
    else
        m_text = CString();
    // An update may come before the window exists; the text is then only stored.
    if (GetSafeHwnd())
        RedrawWindow();
}
