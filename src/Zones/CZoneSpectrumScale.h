#pragma once

#include "Zones/CZoneMScale.h"

// The scale beside the spectral Doppler trace: the time dots, velocity
// ticks in cm/s above and below the baseline and the baseline itself. Every
// update publishes the spectral display's scaling to CDopplerScaling.
class CZoneSpectrumScale : public CZoneMScale {
public:
    explicit CZoneSpectrumScale(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int ShowPropertiesDlg() override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    void CopyInit(const CSupportECGSync* other) override;

    int GetBaseline() const { return m_baseline; }
    int GetFftSize() const { return m_fftSize; }
    int GetPrp() const { return m_prp; }
    int GetTxFreq() const { return m_txFreq; }
    int GetCorrectionAngle() const { return m_correctionAngle; }

    // The cm/s between labels for a scale spanning n cm/s.
    static int LabelStep(int n);

protected:
    void UpdateZone(bool force) override;
    void CopyScale(const CZoneSpectrumScale* other);
    // A tick at row y, a plus sign when plus is set, and its label k.
    void DrawTick(CDC* dc, int y, bool plus, int k, bool mask);

    std::int32_t m_baseline = -1;
    std::int32_t m_fftSize = -1;
    std::int32_t m_prp = -1;
    std::int32_t m_txFreq = -1;
    std::int32_t m_correctionAngle = -1;
    // Positive velocities lie below the baseline when set.
    bool m_invert = false;

private:
    void DrawScale(CDC* dc, bool mask);
    void DrawVelocityScale(CDC* dc, bool mask);
    void DrawBaseline(CDC* dc, bool mask);
};
