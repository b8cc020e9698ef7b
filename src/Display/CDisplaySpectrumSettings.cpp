// The spectral Doppler display's settings: the variables it reads, the
// processor's records built from them, and the copy made for cine review.
#include "Display/CDisplaySpectrum.h"

#include "Display/SpectralSettings.h"

#include "commonui/spectralTraceData.h"
#include "imgchain/ChromaMap.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kSpectrumRows = 128;

struct Assignment {
    const char* id;
    EVariableType type;
};

const Assignment kAssignments[] = {
    {"Baseline", VARTYPE_INTEGER},
    {"Trace color", VARTYPE_COLOR},
    {"Invert", VARTYPE_INTEGER},
    {"Scroll Type", VARTYPE_INTEGER},
    {"Chroma", VARTYPE_INTEGER},
    {"Gamma", VARTYPE_INTEGER},
    {"Lrp", VARTYPE_INTEGER},
    {"Prp", VARTYPE_INTEGER},
    {"PW Tx Freq", VARTYPE_INTEGER},
    {"Live", VARTYPE_INTEGER},
    {"Gate Size", VARTYPE_INTEGER},
    {"Wall Filter", VARTYPE_INTEGER},
    {"Spectral TDI", VARTYPE_STRING},
    {"PW Smoothing", VARTYPE_INTEGER},
    {"Audio Volume", VARTYPE_INTEGER},
    {"LPFCutoff", VARTYPE_INTEGER},
    {"Audio Shift", VARTYPE_INTEGER},
    {"Noise Level", VARTYPE_INTEGER},
    {"Saturation Level", VARTYPE_INTEGER},
    {"Frames Before Skip", VARTYPE_INTEGER},
    {"Frames Skipped", VARTYPE_INTEGER},
    {"Gate Position (Depth) Updated", VARTYPE_INTEGER},
    {"Gate Position (Horizontal) Updated", VARTYPE_INTEGER},
    {"Num Bit in Audio Mask", VARTYPE_INTEGER},
    {"Gap Blend Length (Tri)", VARTYPE_INTEGER},
    {"Gap Transient Length (Tri)", VARTYPE_INTEGER},
    {"Spectrum Map LogExp Pivot Point", VARTYPE_INTEGER},
    {"Spectrum Dynamic Range", VARTYPE_INTEGER},
    {"Spectrum Reject", VARTYPE_INTEGER},
    {"Audio Smooth Filter Size", VARTYPE_INTEGER},
    {"CW Wall Filter Order", VARTYPE_INTEGER},
    {"Wall Filter Num Init Sample", VARTYPE_INTEGER},
    {"Wall Filter Order (Duplex)", VARTYPE_INTEGER},
    {"Doppler Gain", VARTYPE_INTEGER},
    {"Doppler Digital Gain Min", VARTYPE_INTEGER},
    {"Doppler Digital Gain Range", VARTYPE_INTEGER},
    {"CW Audio Digital Gain", VARTYPE_INTEGER},
    {"CW LPF Cutoff", VARTYPE_INTEGER},
};

bool continuousWave(int mode)
{
    return mode == 11 || mode == 14;
}

} // namespace

void CDisplaySpectrum::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplay::GetVariablesToAssign(assignments);
    for (const Assignment& a : kAssignments)
        assignments.push_back(varAssignments{a.id, a.type, ACCESS_READ});
}

void CDisplaySpectrum::SetPWProcessorMode(int live)
{
    m_pwProcessor.SetPWMode(PWProcessor::PWModeFromLive(live));
}

void CDisplaySpectrum::UpdateDisplay(bool force)
{
    CDisplay::UpdateDisplay(force);
    const int mode = static_cast<int>(GetImagingMode());
    if (force)
        m_pwProcessor.SetCW(continuousWave(mode));
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    SpectralRecords records = SpectralRecords::Of(m_pwProcessor);
    auto& [sc, map, doppler, spectrum] = records;
    {
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        m_eraseBar = readInt("Scroll Type", 1) == 0;
        m_traceColor = GetColorVariable("Trace color", 255);

        ReadSpectralRecords(*this, m_modevariables, map, spectrum, doppler);
        m_lineDuration = spectrum.m_lrp;
        m_live = readInt("Live");
        SetPWProcessorMode(m_live);
        m_linesPerPrpMultiplier =
            continuousWave(mode) ? std::max(1, static_cast<int>(std::lround(doppler.m_prp / 10.0))) : 1;
        doppler.m_spectralTdi = GetStringVariable("Spectral TDI", L"") == L"on";
        doppler.m_cwLpfCutoff = readInt("CW LPF Cutoff", 5);
        doppler.m_cwAudioDigitalGain = readInt("CW Audio Digital Gain", 100);
        m_framesBeforeSkip = doppler.m_framesBeforeSkip;
        m_framesSkipped = doppler.m_framesSkipped;

        sc.m_numSamples = kSpectrumRows;
        sc.m_soundVelocity = readInt("Sound Velocity", 1540);

        bool colours = false;
        m_chroma = GetIntVariable("Chroma", m_chroma, m_chroma, &colours, nullptr);
        m_saturation = GetIntVariable("Saturation", m_saturation, m_saturation, &colours, nullptr);
        m_hue = GetIntVariable("Hue", m_hue, m_hue, &colours, nullptr);

        records.GiveTo(m_pwProcessor);
        m_pwProcessor.SetProbe(m_probe);
        if (force)
            m_pwProcessor.ForceAllCalcs();
        m_pwProcessor.CalcAll();
        if (force || colours)
            ChromaMap::Load(m_colorTable, m_chroma, m_saturation, m_hue);
    }
    if (IsImageFrozen()) {
        if (m_cineFrame >= 0) {
            m_shownFrame = -1;
            ProcessFrame(m_cineFrame, true, false, false);
        }
    } else {
        m_cineFrame = -1;
        m_shownFrame = -1;
    }
    if (force)
        m_pwProcessor.ResetDoppler();
}

bool CDisplaySpectrum::Init()
{
    CDisplay::Init();
    m_pwProcessor.SetImageDimensions(m_clientRect.Width(), m_clientRect.Height());
    m_pwProcessor.resetTrace();
    if (!m_isCopy && m_pDopplerTraceData) {
        PublishTrace();
        m_pDopplerTraceData->setCurrentLine(m_pwProcessor.getCurrentLinePtr());
    }
    return true;
}

void CDisplaySpectrum::Init(CDisplaySpectrum* source)
{
    m_isCopy = source != nullptr;
    m_traceVisible = false;
    if (!source) {
        m_eraseBar = true;
        m_linesPerPrpMultiplier = 1;
        m_cinePlaying = false;
        m_firstCineStep = true;
        m_framesSkipped = 0;
        m_framesBeforeSkip = 1;
        m_live = 1;
        return;
    }
    m_eraseBar = source->m_eraseBar;
    m_linesPerPrpMultiplier = source->m_linesPerPrpMultiplier;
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

bool CDisplaySpectrum::CopyInit(CDisplay* other)
{
    CDisplay::CopyInit(other);
    auto* source = dynamic_cast<CDisplaySpectrum*>(other);
    if (!source || source == this)
        return true;
    Init(source);
    m_imageBuffer.Alloc(static_cast<unsigned>(std::max(0, m_pixelCount) * 4 + 16), 0);
    m_pwProcessor.SetImageDimensions(m_clientRect.Width(), m_clientRect.Height());
    m_pwProcessor.copyTraceData(source->m_pwProcessor);
    m_pwProcessor.SetPWMode(source->m_pwProcessor.GetPWMode());
    m_pwProcessor.SetCW(continuousWave(static_cast<int>(GetImagingMode())));
    SpectralRecords::Of(source->m_pwProcessor).GiveTo(m_pwProcessor);
    m_pwProcessor.SetCurrentLine(source->m_pwProcessor.GetCurrentLine());
    m_pwProcessor.SetProbe(m_probe);
    m_pwProcessor.CalcAll();
    return true;
}

CValue CDisplaySpectrum::GetDeltaPerPixelX()
{
    return CValue(1.0 / GetLineRate(), CValue::UNIT_S);
}

CValue CDisplaySpectrum::GetDeltaPerPixelY()
{
    prmsPwSpectrum spectrum;
    m_pwProcessor.GetSpectrumParams(spectrum);
    return SpectralVelocityPerPixel(spectrum);
}
