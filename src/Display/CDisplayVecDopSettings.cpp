// The vector Doppler display's settings, copy and regions.
#include "Display/CDisplayVecDop.h"

#include "Display/SpectralSettings.h"

#include <cstring>

namespace {

// The angle region is a copy with the same display type as the speed region, so this flag is what
// tells the two apart.
constexpr int kAngleRegionFlag = 2;
constexpr double kFullTurn = 360.0;

// GetVariablesToAssign finds the colour entry by its exact text, so renaming "Trace color" here
// means changing it there too.
const char* const kVariables[] = {
    "Baseline", "Trace color", "Invert", "Scroll Type", "Chroma", "Gamma", "Lrp", "Prp", "PW Tx Freq", "Live", "Gate Size",
    "Wall Filter", "PW Smoothing", "Audio Volume", "LPFCutoff", "Audio Shift", "Noise Level", "Saturation Level",
    "Angle Scale", "Frames Before Skip", "Frames Skipped", "Gate Position (Depth) Updated",
    "Gate Position (Horizontal) Updated", "Num Bit in Audio Mask", "Gap Blend Length (Tri)",
    "Gap Transient Length (Tri)", "Spectrum Map LogExp Pivot Point", "Spectrum Dynamic Range", "Spectrum Reject",
    "Audio Smooth Filter Size", "PW Decimation", "Doppler Gain", "Doppler Digital Gain Min",
    "Doppler Digital Gain Range", "Vec Receive Angle", "Vec Gain", "Forgetting Factor", "Correlation Samples",
    "Vec Spectrum Method", "Vec Velocity Scale", "Vec Saturation Level",
};

} // namespace

// The base's variables come first and these are appended to them, each with read access. All are
// integers except the trace colour.
void CDisplayVecDop::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplay::GetVariablesToAssign(assignments);
    for (const char* id : kVariables) {
        const EVariableType type = std::strcmp(id, "Trace color") == 0 ? VARTYPE_COLOR : VARTYPE_INTEGER;
        assignments.push_back(varAssignments{id, type, ACCESS_READ});
    }
}

// Only the value 2 selects duplex; every other value gives single.
void CDisplayVecDop::SetVecProcessorMode(int live)
{
    m_processor.SetVecMode(live == 2 ? VEC_DUPLEX : VEC_SINGLE);
}

// Fills the caller's records and does not touch the processor itself. The force argument is
// ignored, so every call reads all the values afresh. A setting read without an explicit fallback
// uses 0.
void CDisplayVecDop::ReadKindSettings(SpectralRecords& records, bool)
{
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    prmsMapPw& map = records.map;
    map.m_saturationLevel = readInt("Vec Saturation Level", 255);
    map.m_reject = readInt("Spectrum Reject", 40);
    map.m_dynamicRange = readInt("Spectrum Dynamic Range", 300);
    prmsPwDoppler& doppler = records.doppler;
    doppler.m_vecReceiveAngle = readInt("Vec Receive Angle", 25000);
    doppler.m_vecGain = readInt("Vec Gain", 10);
    doppler.m_forgettingFactor = readInt("Forgetting Factor", 1);
    doppler.m_correlationSamples = readInt("Correlation Samples", 1);
    doppler.m_vecSpectrumMethod = readInt("Vec Spectrum Method", 1);
    doppler.m_vecVelocityScale = readInt("Vec Velocity Scale", 100);
    doppler.m_vecMaxVelocityFactor = readInt("Vec Max Velocity Factor", 100);
    doppler.m_vecNoiseLevel = readInt("Vec Noise Level");
}

// Mode, records and probe have to be in place before CalcAll, which works from them. The mode
// comes from this display's own live setting, not from the source.
void CDisplayVecDop::CopyProcessor(VecDopProcessor& source)
{
    SetVecProcessorMode(m_live);
    SpectralRecords::Of(source).GiveTo(m_processor);
    m_processor.SetProbe(m_probe);
    m_processor.CalcAll();
    unsigned char* traces = m_processor.getTraceData();
    const unsigned char* sourceTraces = source.getTraceData();
    // The traces are copied only when both buffers exist and have equal size, because the copy
    // length is taken from the destination. Otherwise the display keeps its own.
    if (traces && sourceTraces && m_processor.getTraceSize() == source.getTraceSize())
        std::memcpy(traces, sourceTraces, static_cast<std::size_t>(m_processor.getTraceSize()));
    m_processor.SetCurrentLine(source.GetCurrentLine());
}

// Splits each vector Doppler region of the base in two: the lower half keeps the speed scale and
// the upper half gets an angle scale.
int CDisplayVecDop::GetRegions(std::vector<SRegion>& regions)
{
    CDisplay::GetRegions(regions);
    // The count is fixed before the loop because the appended angle regions have the same display
    // type and would otherwise be split again without end.
    const std::size_t count = regions.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (regions[i].displayType != DISPLAY_VECTOR_DOPPLER)
            continue;
        SRegion angles = regions[i];
        CRect& rect = regions[i].pixelRect;
        // An odd row goes to the upper half: top 100 and bottom 401 give a middle of 251, so 151
        // rows above and 150 below.
        const int middle = rect.bottom - (rect.bottom - rect.top) / 2;
        rect.top = middle;
        angles.pixelRect.bottom = middle;
        angles.flag = kAngleRegionFlag;
        const int height = angles.pixelRect.Height();
        // The upper half spans a full turn, so 180 rows make 2 degrees per pixel. An empty
        // rectangle gets 0 instead of a division by zero.
        angles.deltaY = CValue(height > 0 ? kFullTurn / height : 0.0, CValue::UNIT_DEG);
        regions.push_back(angles);
    }
    return static_cast<int>(regions.size());
}

