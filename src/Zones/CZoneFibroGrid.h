#pragma once

#include "Zones/CZone.h"

// Parallel dotted grey lines over the zone, tilted by "Fibro Angle"
// (thousandths of a degree). No input of its own.
class CZoneFibroGrid : public CZone {
public:
    explicit CZoneFibroGrid(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    int GetAngle() const { return m_angle; }

protected:
    void UpdateZone(bool force) override;

private:
    void DrawGrid(CDC* dc, COLORREF colour) const;

    int m_angle = 0;
};
