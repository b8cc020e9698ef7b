#include "lumbo/CDisplaySpectrum.h"

#include "foundation/CriticalSectionLock.h"
#include "imgchain/ChromaMap.h"
#include "lumbo/LumboState.h"
#include "sysutil/kvzMutexHandleLock.h"
#include "sysutil/sysutil.h"

#include <algorithm>

namespace lumbo {

namespace {

using Mp = prmsMapPw;
constexpr IntParam<Mp> kMapParams[] = {
    {"Gamma", 0, LUMBO_FIELD(Mp, m_gamma)},
    {"Saturation Level", 0, LUMBO_FIELD(Mp, m_saturationLevel)},
    {"Noise Level", 0, LUMBO_FIELD(Mp, m_noiseLevel)},
    {"Spectrum Map LogExp Pivot Point", 50, LUMBO_FIELD(Mp, m_logExpPivot)},
    {"Spectrum Dynamic Range", 400, LUMBO_FIELD(Mp, m_dynamicRange)},
    {"Spectrum Reject", 100, LUMBO_FIELD(Mp, m_reject)},
};

using Sp = prmsPwSpectrum;
constexpr IntParam<Sp> kSpectrumParams[] = {
    {"Lrp", 0, LUMBO_FIELD(Sp, m_lrp)},
    {"Invert", 0, LUMBO_FIELD(Sp, m_invert)},
    {"Baseline", 0, LUMBO_FIELD(Sp, m_baseline)},
};

using Pd = prmsPwDoppler;
constexpr IntParam<Pd> kDopplerParams[] = {
    {"Prp", 0, LUMBO_FIELD(Pd, m_prp)},
    {"Audio Volume", 0, LUMBO_FIELD(Pd, m_audioVolume)},
    {"Audio Shift", 0, LUMBO_FIELD(Pd, m_audioShift)},
    {"PW Tx Freq", 0, LUMBO_FIELD(Pd, m_txFreq)},
    {"PW Decimation", 1, LUMBO_FIELD(Pd, m_decimation)},
    {"LPFCutoff", 0, LUMBO_FIELD(Pd, m_lpfCutoff)},
    {"Frames Before Skip", 0, LUMBO_FIELD(Pd, m_framesBeforeSkip)},
    {"Frames Skipped", 0, LUMBO_FIELD(Pd, m_framesSkipped)},
    {"Num Bit in Audio Mask", 1, LUMBO_FIELD(Pd, m_audioMaskBits)},
    {"Gap Blend Length (Tri)", 8, LUMBO_FIELD(Pd, triplexGapBlendLengh)},
    {"Gap Transient Length (Tri)", 8, LUMBO_FIELD(Pd, m_gapTransientLength)},
    {"Audio Smooth Filter Size", 0, LUMBO_FIELD(Pd, m_audioSmoothFilterSize)},
    {"CW Wall Filter Order", 0, LUMBO_FIELD(Pd, m_cwWallFilterOrder)},
    {"Wall Filter Num Init Sample", 31, LUMBO_FIELD(Pd, m_wallFilterInitSamples)},
    {"Wall Filter Order (Duplex)", 3, LUMBO_FIELD(Pd, m_wallFilterOrderDuplex)},
    {"Doppler Gain", 50, LUMBO_FIELD(Pd, m_dopplerGain)},
    {"Doppler Digital Gain Min", 0, LUMBO_FIELD(Pd, m_digitalGainMin)},
    {"Doppler Digital Gain Range", 0, LUMBO_FIELD(Pd, m_digitalGainRange)},
    {"PW Smoothing", 0, LUMBO_FIELD(Pd, m_pwSmoothing)},
    {"CW LPF Cutoff", 5, LUMBO_FIELD(Pd, m_cwLpfCutoff)},
    {"CW Audio Digital Gain", 100, LUMBO_FIELD(Pd, m_cwAudioDigitalGain)},
};

constexpr int kFftSize = 128;
// The hardware counter's whole range: a strip holds fewer frames' time.
constexpr int kMaxLostFrames = 0x10000;

} // namespace

IntParamTable<prmsMapPw> CDisplaySpectrum::MapTable() { return kMapParams; }
IntParamTable<prmsPwSpectrum> CDisplaySpectrum::SpectrumTable() { return kSpectrumParams; }
IntParamTable<prmsPwDoppler> CDisplaySpectrum::DopplerTable() { return kDopplerParams; }

CDisplaySpectrum::CDisplaySpectrum()
{
    m_pwProcessor.SetSoundDriver(LumboState::Get().DopplerAudioDevice());
    ChromaMap::Load(m_chromaTable, m_chroma, m_saturation, m_hue);
}

CDisplaySpectrum::~CDisplaySpectrum() = default;

int CDisplaySpectrum::ProcessFrame(const std::uint8_t* frame, bool pastStart, int startLine, bool skip)
{
    return m_pwProcessor.Process(frame, pastStart, startLine, skip);
}

int CDisplaySpectrum::SkipFrames(int frames, int startLine)
{
    return m_pwProcessor.SkipPackets(frames, startLine);
}

void CDisplaySpectrum::ScanConvert(int fromLine, int toLine)
{
    m_pwProcessor.ScanConvertFFT(fromLine, toLine);
}

bool CDisplaySpectrum::IsSkipFrame(int id) const
{
    return m_framesBeforeSkip > 0 && id % m_framesBeforeSkip == m_framesBeforeSkip - 1 && m_framesSkipped > 0;
}

int CDisplaySpectrum::GetCurrentLine() const
{
    // Asked from the caller's thread while the processing thread draws.
    kvzMutexHandleLock lock(m_mutex);
    return m_pwProcessor.GetCurrentLine();
}

bool CDisplaySpectrum::Process()
{
    if (!HasData(m_frames[0]) || m_cineBlocks.empty() || !m_cineBlocks.front())
        return false;
    kvzMutexHandleLock lock(m_mutex);
    int width = 0, height = 0;
    m_pwProcessor.GetImageDimensions(width, height);
    // Without a strip there is no column to write to.
    if (width <= 0)
        return false;
    int taken = 0;
    bool drawn = ProcessBatch(width, taken);
    // Frames that arrived meanwhile are processed before returning.
    while (FetchFrames()) {
        drawn = ProcessBatch(width, taken) || drawn;
        AdvanceFrames();
    }
    // One image a pass of the sequence that drew columns, however many runs
    // of columns it drew (a pass whose columns cross the strip's end is one
    // picture, not two) and however its frames came.
    m_drawnUntold = m_drawnUntold || drawn;
    if (CompletesPass(taken) && m_drawnUntold) {
        m_drawnUntold = false;
        CallBack(m_frames[0]);
    }
    return true;
}

bool CDisplaySpectrum::ProcessBatch(int width, int& taken)
{
    CineBlock* block = m_cineBlocks.front();
    int start = ((GetCurrentLine() % width) + width) % width;
    int newLines = 0;
    for (int remaining = m_frameCounts[0]; remaining > 0; --remaining) {
        int counter = 0, lastCounter = 0;
        {
            CriticalSectionLock blockLock(block->GetCriticalSection());
            counter = block->GetCurrentFrameHWID();
            lastCounter = block->GetLastFrameId();
        }
        // Frames lost on the way (the cine overrun while drawing lagged, or
        // dropped before it) take their time on the strip as a blank stretch.
        const int lost = CountLostBefore(counter, lastCounter, kMaxLostFrames);
        if (lost > 0)
            newLines += SkipFrames(lost, start);
        taken += 1 + std::max(lost, 0);
        const bool skip = IsSkipFrame(m_frames[0].id);
        newLines += ProcessFrame(m_frames[0].data, GetCurrentLine() >= start, start, skip);
        CriticalSectionLock blockLock(block->GetCriticalSection());
        m_frameCounts[0] -= block->Increment(1);
        m_frames[0] = block->GetCurrentFrame();
    }
    const bool drawn = newLines > 0;
    while (newLines > 0) {
        const int lines = std::min(width - start, newLines);
        ScanConvert(start, start + lines);
        start = (start + lines) % width;
        newLines -= lines;
    }
    return drawn;
}

bool CDisplaySpectrum::SetDimensions(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    kvzMutexHandleLock lock(m_mutex);
    m_width = width;
    m_height = height;
    m_pwProcessor.SetImageDimensions(width, height);
    CDisplay::SetDimensions(width, height);
    return true;
}

bool CDisplaySpectrum::UpdateParams()
{
    prmsScanConvertSpectrum sc;
    prmsMapPw map;
    prmsPwDoppler doppler;
    prmsPwSpectrum spectrum;
    kvzMutexHandleLock lock(m_mutex);
    m_pwProcessor.GetScParams(sc);
    m_pwProcessor.GetMapCompressionParams(map);
    m_pwProcessor.GetDopplerParams(doppler);
    m_pwProcessor.GetSpectrumParams(spectrum);

    ReadIntParams(map, MapTable());
    ReadIntParams(spectrum, SpectrumTable());
    m_live = ReadIntParam("Live", 0);
    m_pwProcessor.SetPWMode(PWProcessor::PWModeFromLive(m_live));
    ReadIntParams(doppler, DopplerTable());
    const int wallFilter = ReadIntParam("Wall Filter", 0);
    doppler.m_wallFilterCutoff =
        doppler.m_prp == 0 ? 0 : static_cast<int>((10000.0 / doppler.m_prp) * (wallFilter / 10.0));
    doppler.m_spectralTdi = ReadStringParam("Spectral TDI", L"off") == L"on";
    doppler.m_fftSize = kFftSize;
    m_framesBeforeSkip = doppler.m_framesBeforeSkip;
    m_framesSkipped = doppler.m_framesSkipped;
    // The CW sample pair's word order is swapped on the fourth generation.
    const bool fourthGeneration = LumboState::Get().HardwareVersion() == 4;
    doppler.m_cwIIndex = fourthGeneration ? 1 : 0;
    doppler.m_cwQIndex = fourthGeneration ? 0 : 1;
    const int c = ReadIntParam("Sound Velocity", 1540);
    doppler.m_gateSamples = sysutil::CalcNumRFSamples(ReadIntParam("Gate Size", 0), c, doppler.m_decimation);
    sc.m_soundVelocity = c;
    sc.m_numSamples = kFftSize;
    const bool chromaChanged = ReadChroma("Chroma", m_chroma, m_saturation, m_hue);

    m_pwProcessor.SetScParams(sc);
    m_pwProcessor.SetMapCompressionParams(map);
    m_pwProcessor.SetDopplerParams(doppler);
    m_pwProcessor.SetSpectrumParams(spectrum);
    if (chromaChanged)
        ChromaMap::Load(m_chromaTable, m_chroma, m_saturation, m_hue);
    return true;
}

bool CDisplaySpectrum::Recalculate()
{
    kvzMutexHandleLock lock(m_mutex);
    m_pwProcessor.CalcAll();
    return true;
}

bool CDisplaySpectrum::GetImage(std::uint32_t** buffer)
{
    kvzMutexHandleLock lock(m_mutex);
    if (!m_pwProcessor.GetImage())
        return false;
    return m_pwProcessor.MergeToXRGB(reinterpret_cast<std::int32_t*>(*buffer), m_chromaTable, nullptr);
}

bool CDisplaySpectrum::IsTimeStrip()
{
    return true;
}

} // namespace lumbo
