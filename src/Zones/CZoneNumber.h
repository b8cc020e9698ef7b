#pragma once

#include "Zones/CZoneText.h"

template <typename T> class CVariable;

// The read-out of one integer variable: its value turned into text by the
// conversion named in "Number function ID", stepped by the zone commands,
// the wheel (times the wheel multiplier) and, in developer mode, a click
// that cycles the multiplier.
class CZoneNumber : public CZoneText {
public:
    explicit CZoneNumber(const ZoneInfo& info);

    // Code 0 steps the selected value up, 1 down; wrapRequest non-zero wraps.
    void DoAction(int code, long wrapRequest) override;
    void MouseChangeVariableValueRelease(CPoint point) override;
    void WheelChangeVariableValue(int delta) override;
    bool HasPropertiesDlg() override { return true; }
    // The number dialog; the six values are written back on OK only.
    int ShowPropertiesDlg() override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    CString GetText() override;

    // "Value (req)", "2nd Value", "3rd Value" or "4th Value" by "Value Selection".
    const char* GetValueVariableName() const;
    // The shown text of the variable; raw becomes its value in decimal.
    CString FormatValue(const CVariable<int>& variable, CString& raw) const;
    int GetPresentationStyle() const;
    void SetPresentationStyle(int style);
    // Only meaningful while the selected value variable is assigned.
    int GetSelectedValue() const;
    int GetWheelMultiplier() const { return m_wheelMultiplier; }

protected:
    void UpdateZone(bool force) override;

private:
    const CVariable<int>* SelectedVariable() const;
    // The conversion of v by the function id; null result means "?Format".
    CString Convert(const std::wstring& function, const CVariable<int>& variable) const;
    CString FormatFrequency(int value) const;
    // "pw_mode" skips a value in Pulsed Wave Doppler with application 7
    // and with probes that carry the temperature and angle sensor.
    bool SkipsNextPulsedMode() const;
    void Step(bool up, bool wrap) const;

    int m_wheelMultiplier = 1;
};
