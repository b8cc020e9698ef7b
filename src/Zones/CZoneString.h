#pragma once

#include "Zones/CZoneText.h"

// An image parameter picked from a list of texts: shows the translated
// "String value" and steps it through its allowed texts.
class CZoneString : public CZoneText {
public:
    explicit CZoneString(const ZoneInfo& info);

    // Code 0 steps to the next allowed text, 1 to the previous one.
    void DoAction(int code, long value) override;
    void WheelChangeVariableValue(int delta) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    CString GetText() override;

    // Sets "String value" when it may and the text is allowed; posts the change.
    void SetString(const wchar_t* value);

protected:
    void UpdateZone(bool force) override;

    bool m_wrap = false;
};
