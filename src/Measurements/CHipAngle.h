#pragma once

#include "Measurements/CAngleMeasurement.h"

#include <string>

// The hip by three lines: the base line (calipers 0-1), the line of α (2-3)
// and the line of β (4-5); the hip type follows from α and β.
class CHipAngle : public CAngleMeasurement {
public:
    CHipAngle();
    ~CHipAngle() override = default;

    void Draw(CDC* dc, bool mask) override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override;

    bool hasProperty() const override { return IsComplete(); }
    std::vector<mmtproperty::MmtProperty> getProperties(
        const std::set<std::pair<std::wstring, CValue>>& values) const override;
    std::vector<mmtproperty::MmtProperty> getProperties() const override;

    // The hip type of α and β in degrees; an empty value for a negative α.
    // A β of 0 stands for a β not measured.
    static mmtproperty::MmtProperty Classify(double alpha, double beta);

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.hipangle"; }

private:
    CValue m_alpha{0.0f, CValue::UNIT_NONE};
    CValue m_beta{0.0f, CValue::UNIT_NONE};
};
