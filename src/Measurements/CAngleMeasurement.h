#pragma once

#include "Measurements/CMeasurement.h"

// The caliper tools that measure angles between lines: the calipers are
// placed one after another and then the trigger cycles through all of them.
class CAngleMeasurement : public CMeasurement {
public:
    ~CAngleMeasurement() override = default;

    void Move(const UPoint& point) override;
    void Trigger() override;
    bool GoBack() override;

    // The angle between the directions of the two lines, 0° to 180°, in
    // pixel space; 0° when either line has no length.
    CValue CalcAngle(const UPoint& start1, const UPoint& end1, const UPoint& start2, const UPoint& end2) const;

protected:
    explicit CAngleMeasurement(unsigned int calipers) : m_total(calipers) {}

    // The acute form, for tools that measure between lines rather than
    // directions.
    static CValue Fold(const CValue& angle);

private:
    unsigned int m_total;
};
