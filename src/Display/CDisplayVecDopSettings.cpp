// The vector Doppler display's settings, copy, drawing and regions.
#include "Display/CDisplayVecDop.h"

#include "Display/SpectralSettings.h"
#include "Display/SweepColumns.h"
#include "imgchain/ChromaMap.h"

#include <cstring>

namespace {

constexpr int kAngleRegionFlag = 2;
constexpr double kFullTurn = 360.0;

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

void CDisplayVecDop::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplay::GetVariablesToAssign(assignments);
    for (const char* id : kVariables) {
        const EVariableType type = std::strcmp(id, "Trace color") == 0 ? VARTYPE_COLOR : VARTYPE_INTEGER;
        assignments.push_back(varAssignments{id, type, ACCESS_READ});
    }
}

void CDisplayVecDop::SetVecProcessorMode(int live)
{
    m_vecProcessor.SetVecMode(live == 2 ? VEC_DUPLEX : VEC_SINGLE);
}

void CDisplayVecDop::UpdateDisplay(bool force)
{
    CDisplay::UpdateDisplay(force);
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    SpectralRecords records = SpectralRecords::Of(m_vecProcessor);
    auto& [sc, map, doppler, spectrum] = records;
    {
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        m_eraseBar = readInt("Scroll Type", 1) == 0;
        m_traceColor = GetColorVariable("Trace color", 255);
        ReadSpectralRecords(*this, m_modevariables, map, spectrum, doppler);
        map.m_saturationLevel = readInt("Vec Saturation Level", 255);
        map.m_reject = readInt("Spectrum Reject", 40);
        map.m_dynamicRange = readInt("Spectrum Dynamic Range", 300);
        m_lineDuration = spectrum.m_lrp;
        m_live = readInt("Live");
        SetVecProcessorMode(m_live);
        m_framesBeforeSkip = doppler.m_framesBeforeSkip;
        m_framesSkipped = doppler.m_framesSkipped;
        doppler.m_vecReceiveAngle = readInt("Vec Receive Angle", 25000);
        doppler.m_vecGain = readInt("Vec Gain", 10);
        doppler.m_forgettingFactor = readInt("Forgetting Factor", 1);
        doppler.m_correlationSamples = readInt("Correlation Samples", 1);
        doppler.m_vecSpectrumMethod = readInt("Vec Spectrum Method", 1);
        doppler.m_vecVelocityScale = readInt("Vec Velocity Scale", 100);
        doppler.m_vecMaxVelocityFactor = readInt("Vec Max Velocity Factor", 100);
        doppler.m_vecNoiseLevel = readInt("Vec Noise Level");
        sc.m_numSamples = 128;
        sc.m_soundVelocity = readInt("Sound Velocity", 1540);

        bool colours = false;
        m_chroma = GetIntVariable("Chroma", m_chroma, m_chroma, &colours, nullptr);
        m_saturation = GetIntVariable("Saturation", m_saturation, m_saturation, &colours, nullptr);
        m_hue = GetIntVariable("Hue", m_hue, m_hue, &colours, nullptr);

        records.GiveTo(m_vecProcessor);
        m_vecProcessor.SetProbe(m_probe);
        if (force)
            m_vecProcessor.ForceAllCalcs();
        m_vecProcessor.CalcAll();
        if (force || colours)
            ChromaMap::Load(m_colorTable, m_chroma, m_saturation, m_hue);
    }
    if (IsImageFrozen()) {
        if (m_cineFrame >= 0) {
            m_shownFrame = -1;
            ProcessFrame(m_cineFrame, false, true, false);
        }
    } else {
        m_cineFrame = -1;
        m_shownFrame = -1;
    }
    if (force)
        m_vecProcessor.ResetDoppler();
}

bool CDisplayVecDop::Init()
{
    CDisplay::Init();
    m_vecProcessor.SetImageDimensions(m_clientRect.Width(), m_clientRect.Height());
    m_vecProcessor.resetTrace();
    return true;
}

void CDisplayVecDop::Init(CDisplayVecDop* source)
{
    m_isCopy = source != nullptr;
    m_traceVisible = false;
    if (!source) {
        m_eraseBar = true;
        m_cinePlaying = false;
        m_firstCineStep = true;
        m_framesSkipped = 0;
        m_framesBeforeSkip = 1;
        m_live = 1;
        return;
    }
    m_eraseBar = source->m_eraseBar;
    m_cinePlaying = source->m_cinePlaying;
    m_firstCineStep = source->m_firstCineStep;
    m_framesSkipped = source->m_framesSkipped;
    m_framesBeforeSkip = source->m_framesBeforeSkip;
    m_live = source->m_live;
    m_chroma = source->m_chroma;
    m_saturation = source->m_saturation;
    m_hue = source->m_hue;
    m_traceColor = source->m_traceColor;
    m_pendingFrames[0] = source->m_pendingFrames[0];
    m_pendingFrames[1] = source->m_pendingFrames[1];
    std::memcpy(m_colorTable, source->m_colorTable, sizeof m_colorTable);
}

bool CDisplayVecDop::CopyInit(CDisplay* other)
{
    CDisplay::CopyInit(other);
    auto* source = dynamic_cast<CDisplayVecDop*>(other);
    if (!source || source == this)
        return true;
    Init(source);
    m_imageBuffer.Alloc(static_cast<unsigned>(std::max(0, m_pixelCount) * 4 + 16), 0);
    m_vecProcessor.SetImageDimensions(m_clientRect.Width(), m_clientRect.Height());
    SetVecProcessorMode(m_live);
    SpectralRecords::Of(source->m_vecProcessor).GiveTo(m_vecProcessor);
    m_vecProcessor.SetProbe(m_probe);
    m_vecProcessor.CalcAll();
    unsigned char* traces = m_vecProcessor.getTraceData();
    const unsigned char* sourceTraces = source->m_vecProcessor.getTraceData();
    if (traces && sourceTraces && m_vecProcessor.getTraceSize() == source->m_vecProcessor.getTraceSize())
        std::memcpy(traces, sourceTraces, static_cast<std::size_t>(m_vecProcessor.getTraceSize()));
    m_vecProcessor.SetCurrentLine(source->m_vecProcessor.GetCurrentLine());
    return true;
}

void CDisplayVecDop::Draw(CDC* dc)
{
    if (!dc || !HasPixels())
        return;
    const int W = m_clientRect.Width(), H = m_clientRect.Height();
    m_imageBitmap.SetBitmapBits(static_cast<std::size_t>(W) * H * 4, m_imageBuffer.Ptr());
    CDC image;
    image.CreateCompatibleDC(dc);
    image.SelectObject(&m_imageBitmap);
    const bool live = !IsImageFrozen();
    const int p = m_vecProcessor.GetCurrentLine();
    m_sweepLine = p;
    if (live && m_eraseBar) {
        if (m_lastDrawnLine >= 0 && m_lastDrawnLine > p)
            ComputeRealtimeLR();
        else if (m_lineRate <= 0 && m_active)
            RecordDrawLineTime();
        m_lastDrawnLine = p;
        SweepColumns::DrawEraseBar(image, p, H);
    }
    CDisplay::Draw(&image);
    SweepColumns::PutOnScreen(*this, dc, image, p, W, H, live && !m_eraseBar);
}

void CDisplayVecDop::ToggleTrace()
{
    m_traceVisible = !m_traceVisible;
    if (GetSafeHwnd())
        RedrawWindow();
}

int CDisplayVecDop::GetRegions(std::vector<SRegion>& regions)
{
    CDisplay::GetRegions(regions);
    const std::size_t count = regions.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (regions[i].displayType != DISPLAY_VECTOR_DOPPLER)
            continue;
        SRegion angles = regions[i];
        CRect& rect = regions[i].pixelRect;
        const int middle = rect.bottom - (rect.bottom - rect.top) / 2;
        rect.top = middle;
        angles.pixelRect.bottom = middle;
        angles.flag = kAngleRegionFlag;
        const int height = angles.pixelRect.Height();
        angles.deltaY = CValue(height > 0 ? kFullTurn / height : 0.0, CValue::UNIT_DEG);
        regions.push_back(angles);
    }
    return static_cast<int>(regions.size());
}

CValue CDisplayVecDop::GetDeltaPerPixelX()
{
    return CValue(1.0 / GetLineRate(), CValue::UNIT_S);
}

CValue CDisplayVecDop::GetDeltaPerPixelY()
{
    prmsPwSpectrum spectrum;
    m_vecProcessor.GetSpectrumParams(spectrum);
    return SpectralVelocityPerPixel(spectrum);
}
