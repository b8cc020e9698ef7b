#pragma once

#include "Display/CDisplayB.h"
#include "Display/SweepPosition.h"
#include "volumeslicer/_resliceParams.h"

// The B source of the volume reslice tool: places every frame of the
// motorised sweep like the live 3-D display, hands the frames inside each
// sweep to the reslice tool and its settings on every change. It shows no
// B image of its own; the reslice window shows the slice.
class CDisplayReslice3D : public CDisplayB {
public:
    CDisplayReslice3D() = default;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    bool Init() override;
    void Draw(CDC* dc) override;
    void Process() override;
    bool UpdateBuffers() override;
    bool SendSecondaryImages(bool flag) override;

    int GetCurrent3DFrame() const { return m_sweep.current3DFrame; }
    // The reslice settings from the variables and the current probe.
    _resliceParams BuildResliceParams();

protected:
    void UpdateDisplay(bool force) override;

    int m_framesPerVolume = 0;
    int m_stepsPerFrame = 0;
    SweepPosition m_sweep;
    int m_framesOffCenter = 0;
    int m_needleAngle = 90;
    int m_rawSamples = 0;
    int m_rawLines = 0;
};
