#pragma once

#include "Zones/CZoneSpectrumScale.h"

// The scale beside the vector Doppler spectrum: the time dots and velocity
// ticks upward from the bottom edge, scaled by the receive angle and the
// velocity scale.
class CZoneVecDopScale : public CZoneSpectrumScale {
public:
    explicit CZoneVecDopScale(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    void CopyInit(const CSupportECGSync* other) override;

    int GetReceiveAngle() const { return m_receiveAngle; }
    int GetVelocityScale() const { return m_velocityScale; }

    // The cm/s between labels for a scale reaching n cm/s.
    static int LabelStep(int n);

protected:
    void UpdateZone(bool force) override;

    std::int32_t m_receiveAngle = 0;
    std::int32_t m_spectrumMethod = 1;
    std::int32_t m_velocityScale = 10;

private:
    void DrawScale(CDC* dc, bool mask);
    void DrawVelocityScale(CDC* dc, bool mask);
};
