/*
 * Passes the frames of a motorised sweep to the volume reslice tool, together with the geometry
 * and filter settings for them. Process works out the place of the current frame in the sweep, and
 * SendSecondaryImages uses that place to choose which frames go to the tool. UpdateDisplay reads
 * the variables, keeps those that the frame path needs and sends a full parameter set built by
 * BuildResliceParams. Nothing is sent unless a tool instance already exists.
 */
#include "Display/CDisplayReslice3D.h"

#include "sysutil/KvzProbe.h"
#include "volumeslicer/CVolumeslicerTool.h"

namespace {

const char* const kResliceVariables[] = {
    "Frames/Volume",
    "Steps/Frame",
    "Frames Off Center",
    "Reslice Needle Angle",
    "Reslice Y",
    "Reslice Z",
    "Reslice Angle",
    "Reslice Thickness",
    "Reslice Needle Origin 0",
    "Reslice Needle Origin 1",
    "Reslice Needle Origin 2",
    "Reslice Needle Direction 0",
    "Reslice Needle Direction 1",
    "Reslice Needle Direction 2",
    "Reslice Thickness Step",
    "Reslice Interp Method",
    "Reslice Filter Method",
    "Reslice R Range",
    "Reslice Psi Range",
    "Reslice The Range",
    "Reslice Shep Threshold",
    "B Depth",
};

} // namespace

void CDisplayReslice3D::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplayB::GetVariablesToAssign(assignments);
    for (const char* id : kResliceVariables)
        assignments.push_back(varAssignments{id, VARTYPE_INTEGER, ACCESS_READ});
}

bool CDisplayReslice3D::Init()
{
    // Calls CDisplay directly and so bypasses CDisplayB's own set-up; Draw and SendSecondaryImages
    // bypass that level in the same way.
    return CDisplay::Init();
}

void CDisplayReslice3D::Draw(CDC* dc)
{
    CDisplay::Draw(dc);
}

void CDisplayReslice3D::Process()
{
    const CineBlock::Frame& frame = m_currentFrames[0];
    // Until UpdateDisplay has read a positive frame count there is no sweep to place a frame in,
    // so such frames are dropped, as are empty ones and those with a negative id.
    if (m_framesPerVolume <= 0 || frame.data == nullptr || frame.id < 0)
        return;
    // Placed before the base class processes the frame, so that m_sweep already describes this
    // frame when its image is sent on.
    m_sweep.Place(frame.id, m_framesPerVolume);
    CDisplayB::Process();
}

bool CDisplayReslice3D::UpdateBuffers()
{
    SweepPosition::Advance(m_cineBlocks, m_framesPerVolume, m_currentFrames[0].id);
    return true;
}

bool CDisplayReslice3D::SendSecondaryImages(bool flag)
{
    // The host creates the tool with its window on the GUI thread; this runs
    // on the processing thread and only uses one that exists.
    CVolumeslicerTool* tool = CVolumeslicerTool::existingInstance();
    const int p = m_sweep.current3DFrame;
    // The first and last frames of a sweep are left out: with 40 frames per volume, positions 1 to
    // 38 are sent and 0 and 39 are not.
    if (tool != nullptr && tool->isAcquiring() && p > 0 && p < m_framesPerVolume - 1) {
        int id = 0;
        const CDisplayData data = static_cast<IDisplay*>(this)->GetData(udtBPre, id);
        if (data.image != nullptr)
            tool->AddImage(data.image, m_rawLines, m_rawSamples, p);
    }
    return CDisplay::SendSecondaryImages(flag);
}

void CDisplayReslice3D::UpdateDisplay(bool force)
{
    CDisplayB::UpdateDisplay(force);
    m_framesPerVolume = GetIntVariable("Frames/Volume", 0, 0, nullptr, nullptr);
    m_stepsPerFrame = GetIntVariable("Steps/Frame", 0, 0, nullptr, nullptr);
    m_framesOffCenter = GetIntVariable("Frames Off Center", 0, 0, nullptr, nullptr);
    m_needleAngle = GetIntVariable("Reslice Needle Angle", 90, 0, nullptr, nullptr);
    // The raw dimensions and the members read above must be set before BuildResliceParams, which
    // copies them into the parameters. SendSecondaryImages also passes these dimensions along with
    // each image.
    GetRawDataDimensions(m_rawLines, m_rawSamples);
    const _resliceParams params = BuildResliceParams();
    prmsFilterB filter;
    prmsMapB map;
    m_bProcessor.GetFilterParams(filter);
    m_bProcessor.GetMapCompressionParams(map);
    if (CVolumeslicerTool* tool = CVolumeslicerTool::existingInstance())
        tool->UpdateParams(params, map, filter);
}

_resliceParams CDisplayReslice3D::BuildResliceParams()
{
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    // Variables are integers, so fractions arrive scaled up: a "Reslice Angle" of 4500 with scale
    // 100 gives 45.0, and a needle origin of 1250 with scale 1000 gives 1.25.
    const auto readFloat = [&](const char* id, float scale = 1.0f) {
        return static_cast<float>(readInt(id)) / scale;
    };
    _resliceParams p;
    // Without a probe the probe's words stay 0.
    if (const KvzProbe* probe = m_probe) {
        p.elementCount = probe->m_numberOfElements;
        p.pitch = probe->m_pitch;
        p.radius = probe->m_radius;
        p.motorRadius = probe->m_motorRadius;
        p.depthOffset = probe->m_epiduralDepthOffset;
    }
    const double degreesPerStep = SweepPosition::DegreesPerMotorStep(m_probe);
    p.needleAngle = m_needleAngle;
    p.lines = m_rawLines;
    p.samples = m_rawSamples;
    p.outputHeight = 480;
    p.outputWidth = 640;
    // Integer division drops the remainder: 45500 gives 45, and the fallback of -1 gives 0.
    p.depth = readInt("B Depth", -1) / 1000;
    p.samplingFrequency = readInt("B Sampling Freq", 5000000);
    // N frames have N - 1 gaps between them: at 0.25 degrees per step, 3 steps per frame and 41
    // frames, the sweep covers 0.75 * 40 = 30 degrees. A fraction of a degree is cut off here,
    // while frameAngle below keeps its 0.75.
    p.sweepAngle = static_cast<std::int32_t>(degreesPerStep * m_stepsPerFrame * (m_framesPerVolume - 1));
    const UPoint microns = GetPointVariable("Microns", UPoint(0, 0));
    p.micronsX = microns.x;
    p.micronsY = microns.y;
    p.resliceY = readFloat("Reslice Y");
    p.resliceZ = readFloat("Reslice Z");
    p.resliceAngle = readFloat("Reslice Angle", 100.0f);
    p.thickness = readInt("Reslice Thickness");
    p.needleOrigin[0] = readFloat("Reslice Needle Origin 0", 1000.0f);
    p.needleOrigin[1] = readFloat("Reslice Needle Origin 1", 1000.0f);
    p.needleOrigin[2] = readFloat("Reslice Needle Origin 2", 1000.0f);
    p.needleDirection[0] = readFloat("Reslice Needle Direction 0");
    p.needleDirection[1] = readFloat("Reslice Needle Direction 1");
    p.needleDirection[2] = readFloat("Reslice Needle Direction 2");
    p.thicknessStep = readInt("Reslice Thickness Step");
    p.rRange = readInt("Reslice R Range");
    p.thetaRange = readInt("Reslice The Range");
    p.psiRange = readInt("Reslice Psi Range");
    p.shepThreshold = readInt("Reslice Shep Threshold");
    p.frameAngle = static_cast<float>(degreesPerStep * m_stepsPerFrame);
    p.framesPerVolume = m_framesPerVolume;
    p.lineDensity = readInt("B Line Density", 128) + readInt("B Line Density (Adjust)");
    p.interpMethod = readInt("Reslice Interp Method");
    p.filterMethod = readInt("Reslice Filter Method");
    return p;
}
