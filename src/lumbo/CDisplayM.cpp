#include "lumbo/CDisplayM.h"

#include "foundation/CriticalSectionLock.h"
#include "imgchain/ChromaMap.h"
#include "imgchain/GammaMap.h"
#include "imgchain/prmsFilterM.h"
#include "imgchain/prmsMapB.h"
#include "imgchain/prmsRFIQ.h"
#include "imgchain/prmsScanConvertSpectrum.h"
#include "lumbo/RfIqFields.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzMutexHandleLock.h"
#include "sysutil/sysutil.h"

#include <algorithm>

namespace lumbo {

namespace {

constexpr int kRfRate = 40000000;

using Rf = prmsRFIQ;
constexpr IntParam<Rf> kDisplayMRfIqParams[] = {
    {"Cutoff Frequency", 0, LUMBO_FIELD(Rf, m_cutoffFrequency)},
    {"Top Frequency", 0, LUMBO_FIELD(Rf, m_topFrequency)},
    {"Bottom Frequency", 0, LUMBO_FIELD(Rf, m_bottomFrequency)},
    {"Top Frequency Base", 0, LUMBO_FIELD(Rf, m_topFrequencyBase)},
    {"Bottom Frequency Base", 0, LUMBO_FIELD(Rf, m_bottomFrequencyBase)},
    {"Blend Percent Base", 0, LUMBO_FIELD(Rf, m_blendPercentBase)},
    {"OutputPivot", 0, LUMBO_FIELD(Rf, m_logComp.m_outputPivot)},
    {"DynRange 2", 0, LUMBO_FIELD(Rf, m_logComp.m_dynRange2)},
    {"DynRange 1", 0, LUMBO_FIELD(Rf, m_logComp.m_dynRange1)},
    {"New Reject Level", 0, LUMBO_FIELD(Rf, m_logComp.m_rejectLevel)},
    {"Digital Gain Offset", 0, LUMBO_FIELD(Rf, m_digitalGainOffset)},
};

int divided(int value, int divisor)
{
    return divisor == 0 ? 0 : value / divisor;
}

} // namespace

IntParamTable<prmsRFIQ> CDisplayM::RfIqTable()
{
    return kDisplayMRfIqParams;
}

CDisplayM::CDisplayM()
{
    ChromaMap::Load(m_chromaTable, m_chroma, m_saturation, m_hue);
}

CDisplayM::~CDisplayM() = default;

bool CDisplayM::ProcessLine(const std::uint8_t* line)
{
    return m_mProcessor.Process(line);
}

bool CDisplayM::Process()
{
    if (!HasData(m_frames[0]) || m_cineBlocks.empty() || !m_cineBlocks.front())
        return false;
    kvzMutexHandleLock lock(m_mutex);
    CineBlock* block = m_cineBlocks.front();
    int waiting = 0;
    {
        CriticalSectionLock blockLock(block->GetCriticalSection());
        waiting = block->GetNumValidFrames();
    }
    // The lines drawn, those lost before them among them.
    int taken = 0;
    for (int i = 0; i < waiting; ++i) {
        const std::uint8_t* line = nullptr;
        int counter = 0, lastCounter = 0;
        {
            CriticalSectionLock blockLock(block->GetCriticalSection());
            line = block->GetCurrentData();
            counter = block->GetCurrentFrameHWID();
            lastCounter = block->GetLastFrameId();
        }
        const int lost = CountLostBefore(counter, lastCounter, m_width);
        if (lost > 0)
            m_mProcessor.SkipLines(lost);
        ProcessLine(line);
        if (m_mProcessor.GetImage()) {
            // Counted down, so that stepping over the batch fetched steps
            // over no line drawn here nor any that came meanwhile.
            CriticalSectionLock blockLock(block->GetCriticalSection());
            m_frameCounts[0] -= block->Increment(1);
            taken += 1 + std::max(lost, 0);
        }
    }
    // One image a pass of the sequence, however the pass's lines came.
    if (CompletesPass(taken))
        CallBack(m_frames[0]);
    return true;
}

bool CDisplayM::SetDimensions(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    kvzMutexHandleLock lock(m_mutex);
    m_width = width;
    m_height = height;
    m_mProcessor.SetImageDimensions(width, height);
    CDisplay::SetDimensions(width, height);
    return true;
}

bool CDisplayM::UpdateParams()
{
    // The records must not change under a line being processed.
    kvzMutexHandleLock lock(m_mutex);
    prmsScanConvertSpectrum sc;
    prmsMapB map;
    prmsRFIQ rf;
    prmsFilterM filter;
    m_mProcessor.GetScParams(sc);
    m_mProcessor.GetMapCompressionParams(map);
    m_mProcessor.GetRfIqParams(rf);
    m_mProcessor.GetFilterParams(filter);

    map.m_gamma = ReadIntParam("M Gamma", GammaMap::DefaultGamma);
    map.m_brightness = ReadIntParam("Brightness", GammaMap::DefaultBrightness);
    map.m_contrast = ReadIntParam("Contrast", GammaMap::DefaultContrast);
    map.m_mapCenter = ReadIntParam("Map Center", GammaMap::DefaultCenter);
    filter.m_accumulator = ReadIntParam("Accumulator", 1);

    const int fs = ReadIntParam("Sampling Freq", 5000000);
    const int window = ReadIntParam("Window Size Microns", 1000);
    const int start = ReadIntParam("Window Start Microns", 0);
    m_windowStart = start;
    m_line = ReadIntParam("M Horizontal Line Pos", m_probe ? m_probe->m_numberOfElements / 2 : 0);
    m_steer = ReadIntParam("M Steer Angle", 0);
    followDepthRows();
    rf.m_rfDecimation = ReadIntParam("B RF Decimation", 0);
    const int decimation = rf.m_rfDecimation & 31;
    const int c = ReadIntParam("Sound Velocity", 1540);
    const int rfRate = kRfRate >> decimation;
    const int rfPerWindow = sysutil::CalcNumRFSamples(window, c, decimation);
    const int samples = divided(rfPerWindow, divided(rfRate, fs));
    sc.m_samplingFreq = fs;
    sc.m_soundVelocity = c;
    sc.m_numSamples = samples;

    const bool chromaChanged = ReadChroma("M Chroma", m_chroma, m_saturation, m_hue);

    RfIqFields::ReadUserGain(*this, rf);
    rf.m_focusBoundaries.clear();
    rf.m_focusBlendLength = 0;
    rf.m_numRfSamples = rfPerWindow >> decimation;
    rf.m_numSamples = samples;
    ReadIntParams(rf, RfIqTable());
    // Depths count from the window's start.
    const auto toSamples = [&](int millimetres) {
        return sysutil::MicronsToUSSamples(millimetres * 1000 - start, rfRate, c);
    };
    const auto toOutput = [&](int rfSamples) {
        return rf.m_numRfSamples == 0 ? 0 : static_cast<int>(static_cast<long long>(rfSamples) * samples /
                                                              rf.m_numRfSamples);
    };
    rf.m_bottomFreqDepth = toSamples(ReadIntParam("Bottom Freq Depth", 0));
    rf.m_bottomFreqDepthBase = toSamples(ReadIntParam("Bottom Freq Depth Base", 0));
    rf.m_blendDepthBase1 = toOutput(toSamples(ReadIntParam("Blend Depth Base 1", 0)));
    rf.m_blendDepthBase2 = toOutput(toSamples(ReadIntParam("Blend Depth Base 2", 0)));
    rf.m_iqFilterTapSize = ReadIntParam("iqFilterTapSize", 0);
    rf.m_iqTapsPerSample = divided(rf.m_iqFilterTapSize, divided(rf.m_numRfSamples, samples));

    // The auto gain curve starts at the probe face; the strip at the window.
    ReadArrayParam("Auto Gain Curve (Percent)", &rf.m_autoGainCurve);
    const int offset = sysutil::MicronsToUSSamples(start, fs, c) - rf.m_iqTapsPerSample / 2;
    const int dropped = std::min(offset, static_cast<int>(rf.m_autoGainCurve.size()));
    if (dropped > 0)
        rf.m_autoGainCurve.erase(rf.m_autoGainCurve.begin(), rf.m_autoGainCurve.begin() + dropped);

    m_mProcessor.SetScParams(sc);
    m_mProcessor.SetMapCompressionParams(map);
    m_mProcessor.SetRfIqParams(rf);
    m_mProcessor.SetFilterParams(filter);
    m_mProcessor.SetProbe(m_probe);
    m_mProcessor.CalcAll();
    if (chromaChanged)
        ChromaMap::Load(m_chromaTable, m_chroma, m_saturation, m_hue);
    return true;
}

bool CDisplayM::Recalculate()
{
    kvzMutexHandleLock lock(m_mutex);
    m_mProcessor.CalcAll();
    return true;
}

bool CDisplayM::GetImage(std::uint32_t** buffer)
{
    kvzMutexHandleLock lock(m_mutex);
    if (!m_mProcessor.GetImage())
        return false;
    return m_mProcessor.MergeToXRGB(reinterpret_cast<std::int32_t*>(*buffer), m_chromaTable, nullptr);
}

void CDisplayM::FollowDepthRows(CDisplay& picture)
{
    int line = 0, steer = 0;
    {
        kvzMutexHandleLock lock(m_mutex);
        line = m_line;
        steer = m_steer;
    }
    // Asked without this display's lock: the picture takes its own.
    double micronsPerRow = 0, faceRow = 0;
    if (!picture.GetDepthRows(line, steer, micronsPerRow, faceRow))
        return;
    kvzMutexHandleLock lock(m_mutex);
    if (micronsPerRow == m_micronsPerRow && faceRow == m_faceRow)
        return;
    m_micronsPerRow = micronsPerRow;
    m_faceRow = faceRow;
    followDepthRows();
    m_mProcessor.CalcAll();
}

void CDisplayM::followDepthRows()
{
    // The window's first sample on the row where the B picture beside it
    // draws that depth.
    const double first = m_micronsPerRow > 0 ? m_faceRow + m_windowStart / m_micronsPerRow : 0;
    m_mProcessor.SetDepthRows(m_micronsPerRow, first);
}

bool CDisplayM::IsTimeStrip()
{
    return true;
}

int CDisplayM::GetCurrentLine() const
{
    // Asked from the caller's thread while the processing thread draws.
    kvzMutexHandleLock lock(m_mutex);
    return m_mProcessor.GetCurrentLine();
}

} // namespace lumbo
