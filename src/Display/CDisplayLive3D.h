#pragma once

#include "Display/CDisplayB.h"
#include "Display/SweepPosition.h"

#include <array>
#include <cstdint>

// The B display of a probe whose motor sweeps the image plane back and
// forth: it places every frame in its sweep and feeds it to the host's 3-D
// viewer, and tells the host's main window when a volume is complete.
class CDisplayLive3D : public CDisplayB {
public:
    // Posted to the main window (WM_APP + 2) when the viewer's volume is full.
    static constexpr int kVolumeComplete = 1034;
    // The 28 words of the viewer's parameter record.
    using ViewerRecord = std::array<std::int32_t, 28>;

    CDisplayLive3D();

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    void Get3DParams(int& frames, int& steps, double& angle);
    const CRect& Get3DRoiRawOffsets() const { return m_roiRawOffsets; }
    int GetCurrent3DFrame() const { return m_sweep.current3DFrame; }

    void Process() override;
    bool SendSecondaryImages(bool flag) override;
    bool UpdateBuffers() override;
    // Cine review of one whole volume into the viewer.
    bool ProcessFrame(int volume, bool persistence, bool setRequested, bool noDraw) override;
    void Draw(CDC* dc) override;

    // The viewer's record with this display's words written over it.
    ViewerRecord BuildViewerRecord();

protected:
    void UpdateDisplay(bool force) override;

    int m_framesPerVolume = 0;
    int m_stepsPerFrame = 0;
    SweepPosition m_sweep;
    CRect m_roiRawOffsets;
};
