// The M display's processing: live frames into columns, the frozen image
// rebuilt from the cine, gaps in the data and the settings update.
#include "Display/CDisplayM.h"
#include "Display/CineFrames.h"

#include "Display/SweepColumns.h"
#include "foundation/CriticalSectionLock.h"
#include "imgchain/ChromaMap.h"
#include "imgchain/GammaMap.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kDisplayMRfRate = 40000000;
constexpr int kEightBitMode = 17;
// A gap this long or longer is not drawn as empty columns; EndNoData then only resets the timing.
constexpr std::int64_t kLongGapMs = 2000;

struct DisplayMAssignment {
    const char* id;
    EVariableType type;
};

const DisplayMAssignment kDisplayMAssignments[] = {
    {"Brightness", VARTYPE_INTEGER},
    {"Map Center", VARTYPE_INTEGER},
    {"Invert Map", VARTYPE_INTEGER},
    {"Window Start Microns", VARTYPE_INTEGER},
    {"Window Size Microns", VARTYPE_INTEGER},
    {"Scroll Method", VARTYPE_INTEGER},
    {"M Chroma", VARTYPE_INTEGER},
    {"Sampling Freq", VARTYPE_INTEGER},
    {"M Gamma", VARTYPE_INTEGER},
    {"Contrast", VARTYPE_INTEGER},
    {"LRP", VARTYPE_INTEGER},
    {"Flip", VARTYPE_INTEGER},
    {"Accumulator", VARTYPE_INTEGER},
    {"Sound Velocity", VARTYPE_INTEGER},
    {"B User TGC", VARTYPE_GAINCURVE},
    {"B General gain", VARTYPE_INTEGER},
    {"TGC Digital Gain Min Amp in dB", VARTYPE_INTEGER},
    {"TGC Digital Gain Range in dB", VARTYPE_INTEGER},
    {"User TGC Sensitivity", VARTYPE_INTEGER},
    {"Auto Gain Curve (Percent)", VARTYPE_ARRAY},
    {"Gain Ramp Depth", VARTYPE_INTEGER},
    {"Gain Ramp Start", VARTYPE_INTEGER},
    {"B RF Decimation", VARTYPE_INTEGER},
    {"Cutoff Frequency", VARTYPE_INTEGER},
    {"Top Frequency", VARTYPE_INTEGER},
    {"Bottom Frequency", VARTYPE_INTEGER},
    {"Bottom Freq Depth", VARTYPE_INTEGER},
    {"Top Frequency Base", VARTYPE_INTEGER},
    {"Bottom Frequency Base", VARTYPE_INTEGER},
    {"Bottom Freq Depth Base", VARTYPE_INTEGER},
    {"Blend Depth Base 1", VARTYPE_INTEGER},
    {"Blend Depth Base 2", VARTYPE_INTEGER},
    {"Blend Percent Base", VARTYPE_INTEGER},
    {"Factor", VARTYPE_INTEGER},
    {"OutputPivot", VARTYPE_INTEGER},
    {"DynRange 1", VARTYPE_INTEGER},
    {"DynRange 2", VARTYPE_INTEGER},
    {"New Reject Level", VARTYPE_INTEGER},
    {"Digital Gain Offset", VARTYPE_INTEGER},
};

// The copy's newest column is the source's: its next line goes after it
// instead of over it.
void takeNewestLine(MProcessor& to, const MProcessor& from)
{
    to.SetCurrentLine(from.GetCurrentLine());
    to.IncCurrentLine();
}

} // namespace

CDisplayM::CDisplayM()
{
    Init(nullptr);
}

CDisplayM::~CDisplayM() = default;

// Null resets to an empty sweep; otherwise the source's colours, settings records and sweep
// position are taken over. Cine playback is never inherited.
void CDisplayM::Init(CDisplayM* source)
{
    m_cinePlaying = false;
    if (!source) {
        m_eraseBar = true;
        m_sweepLine = 0;
        m_freezeLine = -1;
        m_eightBitInput = false;
        return;
    }
    m_eraseBar = source->m_eraseBar;
    m_sweepLine = source->m_sweepLine;
    m_freezeLine = source->m_freezeLine;
    m_eightBitInput = source->m_eightBitInput;
    m_chroma = source->m_chroma;
    m_saturation = source->m_saturation;
    m_hue = source->m_hue;
    m_windowSizeMicrons = source->m_windowSizeMicrons;
    std::memcpy(m_colorTable, source->m_colorTable, sizeof m_colorTable);
    prmsScanConvertSpectrum sc;
    source->m_mProcessor.GetScParams(sc);
    m_mProcessor.SetScParams(sc);
    prmsRFIQ rfiq;
    source->m_mProcessor.GetRfIqParams(rfiq);
    m_mProcessor.SetRfIqParams(rfiq);
    prmsMapB map;
    source->m_mProcessor.GetMapCompressionParams(map);
    m_mProcessor.SetMapCompressionParams(map);
    takeNewestLine(m_mProcessor, source->m_mProcessor);
}

bool CDisplayM::CopyInit(CDisplay* other)
{
    CDisplay::CopyInit(other);
    auto* source = dynamic_cast<CDisplayM*>(other);
    if (!source || source == this)
        return true;
    Init(source);
    m_imageBuffer.Alloc(static_cast<unsigned>(std::max(0, m_pixelCount) * 4 + 16), 0);
    Init();
    // The new strip starts at column 0; the source's column carries on.
    takeNewestLine(m_mProcessor, source->m_mProcessor);
    m_mProcessor.SetProbe(m_probe);
    m_mProcessor.CalcAll();
    return true;
}

bool CDisplayM::Init()
{
    // Waiting columns refer to the old strip, so they are dropped before it is resized rather than
    // written into the new image.
    m_pendingColumns.Drop();
    CDisplay::Init();
    const int w = m_clientRect.Width(), h = m_clientRect.Height();
    m_flipBitmap.DeleteObject();
    m_flipBitmap.CreateBitmap(w, h, 1, 32, nullptr);
    m_mProcessor.SetImageDimensions(w, h);
    return true;
}

void CDisplayM::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplay::GetVariablesToAssign(assignments);
    for (const DisplayMAssignment& a : kDisplayMAssignments)
        assignments.push_back(varAssignments{a.id, a.type, ACCESS_READ});
}

void CDisplayM::UpdateDisplay(bool force)
{
    // The strip and the colour table may change below.
    WritePendingColumns();
    CDisplay::UpdateDisplay(force);
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    prmsMapB map;
    prmsFilterM filter;
    prmsScanConvertSpectrum sc;
    prmsRFIQ rfiq;
    m_mProcessor.GetMapCompressionParams(map);
    m_mProcessor.GetFilterParams(filter);
    m_mProcessor.GetScParams(sc);
    m_mProcessor.GetRfIqParams(rfiq);

    map.m_brightness = readInt("Brightness", GammaMap::DefaultBrightness);
    map.m_contrast = readInt("Contrast", GammaMap::DefaultContrast);
    map.m_gamma = readInt("M Gamma", GammaMap::DefaultGamma);
    map.m_mapCenter = readInt("Map Center", GammaMap::DefaultCenter);
    map.m_invert = readInt("Invert Map");
    filter.m_accumulator = readInt("Accumulator", 1);

    m_eightBitInput = static_cast<int>(GetImagingMode()) == kEightBitMode;
    const int fs = readInt("Sampling Freq", 5000000);
    const int c = readInt("Sound Velocity", 1540);
    sc.m_samplingFreq = fs;
    sc.m_soundVelocity = c;
    m_windowSizeMicrons = readInt("Window Size Microns", 1000);
    const int dec = readInt("B RF Decimation");
    const int rfSamples = sysutil::CalcNumRFSamples(m_windowSizeMicrons, c, dec);
    // A sampling frequency above the RF rate has no whole decimation: no samples.
    const int ratio = fs > 0 ? (kDisplayMRfRate >> dec) / fs : 0;
    // At a decimation of 1 the RF rate is 20 MHz; a sampling frequency of 5 MHz makes the ratio 4,
    // and 2000 RF samples become 500.
    int samples = ratio > 0 ? rfSamples / ratio : 0;
    // Eight-bit lines arrive already sampled, one byte each, so the line size in bytes is the
    // sample count.
    if (m_eightBitInput)
        samples = m_cineBlocks.empty() ? 0 : static_cast<int>(m_cineBlocks.front().second->GetLineSize());
    sc.m_numSamples = samples;

    m_lineDuration = readInt("LRP");
    m_flip = readInt("Flip");
    bool colours = false;
    m_chroma = GetIntVariable("M Chroma", m_chroma, m_chroma, &colours, nullptr);
    m_saturation = GetIntVariable("Saturation", m_saturation, m_saturation, &colours, nullptr);
    m_hue = GetIntVariable("Hue", m_hue, m_hue, &colours, nullptr);
    // Only method 0 gives the erase bar; an unset variable reads as 1.
    m_eraseBar = readInt("Scroll Method", 1) == 0;
    FillRfIq(rfiq, fs, c, dec, rfSamples, samples);

    m_mProcessor.SetScParams(sc);
    m_mProcessor.SetMapCompressionParams(map);
    m_mProcessor.SetRfIqParams(rfiq);
    m_mProcessor.SetFilterParams(filter);
    m_mProcessor.SetProbe(m_probe);
    if (force)
        m_mProcessor.ForceAllCalcs();
    m_mProcessor.CalcAll();
    if (force || colours)
        ChromaMap::Load(m_colorTable, m_chroma, m_saturation, m_hue);

    // A frozen image is rebuilt with the new settings. While live, both frame numbers go back to
    // -1, so that the first cine frame shown later finds nothing to shift and rebuilds the whole
    // strip.
    if (IsImageFrozen()) {
        if (m_cineFrame >= 0)
            ProcessFrame(m_cineFrame, true, false, false);
    } else {
        m_cineFrame = -1;
        m_shownFrame = -1;
    }
}

// Depths here are counted from the start of the M window, not from the probe, so the window start
// is taken off each one before it is turned into samples.
void CDisplayM::FillRfIq(prmsRFIQ& rfiq, int fs, int c, int dec, int rfSamples, int samples)
{
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    GetGainVariable("B User TGC", rfiq.m_userTgc);
    rfiq.m_generalGain = readInt("B General gain");
    rfiq.m_tgcDigitalGainMin = readInt("TGC Digital Gain Min Amp in dB", 30);
    rfiq.m_tgcDigitalGainRange = readInt("TGC Digital Gain Range in dB", 60);
    rfiq.m_userTgcSensitivity = readInt("User TGC Sensitivity", 100);
    rfiq.m_rfDecimation = dec;
    rfiq.m_numRfSamples = rfSamples;
    rfiq.m_numSamples = samples;
    const int start = readInt("Window Start Microns");
    const int rampDepth = readInt("Gain Ramp Depth");
    rfiq.m_gainRampDepth = sysutil::MicronsToUSSamples(rampDepth * 1000 - start, fs, c);
    const int rampStart = readInt("Gain Ramp Start", 100);
    // The ramp's percentage at the window start: with a start of 10000 microns, a ramp depth of 40
    // mm and 60 percent at the top, it is 10 * 40 / 40 + 60 = 70. A depth under 1 mm gives 100 and
    // avoids a division by zero.
    rfiq.m_gainRampStart = rampDepth < 1 ? 100 : (start / 1000) * (100 - rampStart) / rampDepth + rampStart;
    rfiq.m_cutoffFrequency = readInt("Cutoff Frequency");
    rfiq.m_topFrequency = readInt("Top Frequency");
    rfiq.m_bottomFrequency = readInt("Bottom Frequency");
    rfiq.m_topFrequencyBase = readInt("Top Frequency Base");
    rfiq.m_bottomFrequencyBase = readInt("Bottom Frequency Base");
    const auto rfSamplesAt = [&](const char* id) {
        return sysutil::MicronsToUSSamples(readInt(id) * 1000 - start, kDisplayMRfRate >> dec, c);
    };
    rfiq.m_bottomFreqDepth = rfSamplesAt("Bottom Freq Depth");
    rfiq.m_bottomFreqDepthBase = rfSamplesAt("Bottom Freq Depth Base");
    // No RF samples (an empty window) leave no blend depth.
    const auto blendDepth = [&](const char* id) {
        // Scales an RF depth to output samples: 800 of 2000 RF samples, over 500 outputs, is 200.
        return rfSamples > 0 ? rfSamplesAt(id) * samples / rfSamples : 0;
    };
    rfiq.m_blendDepthBase1 = blendDepth("Blend Depth Base 1");
    rfiq.m_blendDepthBase2 = blendDepth("Blend Depth Base 2");
    rfiq.m_blendPercentBase = readInt("Blend Percent Base");
    rfiq.m_iqFilterTapSize = readInt("iqFilterTapSize");
    const int decimation = samples > 0 ? rfSamples / samples : 0;
    // The divisor is at least 1, because an empty window has a decimation of 0; otherwise 32 taps
    // at a decimation of 4 give 8.
    rfiq.m_iqTapsPerSample = rfiq.m_iqFilterTapSize / std::max(1, decimation);
    rfiq.m_logComp.m_outputPivot = readInt("OutputPivot");
    rfiq.m_logComp.m_dynRange2 = readInt("DynRange 2");
    rfiq.m_logComp.m_dynRange1 = readInt("DynRange 1");
    rfiq.m_logComp.m_rejectLevel = readInt("New Reject Level");
    rfiq.m_digitalGainOffset = readInt("Digital Gain Offset");

    std::vector<int> curve;
    GetArrayVariable("Auto Gain Curve (Percent)", curve);
    // Curve points above the window are skipped, less half the filter's taps: a window starting at
    // sample 100 with 8 taps drops 96. The upper limit is the curve's own length and the max below
    // stops a negative skip, so an empty or short curve yields an empty result instead of an
    // iterator out of range.
    const int skip = std::min(sysutil::MicronsToUSSamples(start, fs, c) - rfiq.m_iqTapsPerSample / 2,
                              static_cast<int>(curve.size()));
    rfiq.m_autoGainCurve.assign(curve.begin() + std::max(0, skip), curve.end());
}

bool CDisplayM::ProcessLine(const unsigned char* data)
{
    return m_eightBitInput ? m_mProcessor.Process8Bits(data) : m_mProcessor.Process(data);
}

// Takes the processor's current column, whose bytes are indices into the colour table, and writes
// it at x. The two positions can differ: RebuildFromCine restarts the strip at 0 but may begin
// further right in the image. Strip and image share the row width, so row 2, column 5 at 640 wide
// is element 1285. A column outside the window or a buffer too small is ignored.
void CDisplayM::CopyNewestColumn(int x)
{
    const std::uint8_t* strip = m_mProcessor.GetImage();
    const int w = m_clientRect.Width(), h = m_clientRect.Height();
    if (!strip || x < 0 || x >= w || static_cast<std::size_t>(w) * h * 4 > m_imageBuffer.GetSize())
        return;
    const int line = m_mProcessor.GetCurrentLine();
    auto* pixels = reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr());
    for (int y = 0; y < h; ++y)
        pixels[y * w + x] = m_colorTable[strip[y * w + line]];
}

// Live columns are queued and written in one go. When the queue refuses one, it is emptied into
// the image and the column is added again.
void CDisplayM::AddNewestColumn(int x)
{
    if (!m_pendingColumns.Add(x, m_clientRect.Width())) {
        WritePendingColumns();
        m_pendingColumns.Add(x, m_clientRect.Width());
    }
}

// Colours the queued columns with the table and strip as they are now, so anything about to change
// either must call this first. The mutex is recursive, which lets callers that already hold it,
// such as Process through AddNewestColumn, come in here.
void CDisplayM::WritePendingColumns()
{
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    if (m_pendingColumns.Empty())
        return;
    const int w = m_clientRect.Width(), h = m_clientRect.Height();
    SweepColumns pixels(SweepColumns::Fits(m_imageBuffer, w, h) ? reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr())
                                                               : nullptr,
                        w, h);
    m_pendingColumns.Write(pixels, m_mProcessor.GetImage(), m_colorTable);
}

unsigned char* CDisplayM::GetBitmapDataPtr()
{
    // Queued columns must be in the buffer before anyone reads it through the pointer.
    WritePendingColumns();
    return CDisplay::GetBitmapDataPtr();
}

void CDisplayM::OnCineUpdateActivate()
{
    WritePendingColumns();
    CDisplay::OnCineUpdateActivate();
}

void CDisplayM::FillColumn(int x, std::int32_t value)
{
    const int w = m_clientRect.Width(), h = m_clientRect.Height();
    if (x < 0 || x >= w || static_cast<std::size_t>(w) * h * 4 > m_imageBuffer.GetSize())
        return;
    auto* pixels = reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr());
    for (int y = 0; y < h; ++y)
        pixels[y * w + x] = value;
}

void CDisplayM::Process()
{
    if (!holdsFrame(m_currentFrames[0]) || m_cineBlocks.empty())
        return;
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    if (IsImageFrozen()) {
        RebuildFromCine();
        return;
    }
    CineBlock& block = *m_cineBlocks.front().second;
    // The block is locked after m_processMutex, as in ProcessCineStore; taking the two in the
    // opposite order elsewhere could deadlock.
    CriticalSectionLock blockLock(block.GetCriticalSection());
    m_frameId = m_currentFrames[0].id;
    // Fixed before the loop, because each pass lowers the pending count by what Increment returns.
    const int n = m_pendingFrames[0];
    for (int i = 0; i < n; ++i) {
        const CineBlock::Frame frame = block.GetCurrentFrame();
        ProcessLine(frame.data);
        m_frameId = frame.id;
        CDisplay::Process();
        // With no strip the loop ends before Increment, so the frame stays pending.
        if (!m_mProcessor.GetImage())
            break;
        AddNewestColumn(m_mProcessor.GetCurrentLine());
        m_pendingFrames[0] -= block.Increment(1);
    }
}

bool CDisplayM::ProcessFrame(int frame, bool persistence, bool remember, bool fourth)
{
    // Set before the base class handles the frame, while m_shownFrame still names the one on
    // screen: ShiftForCine needs both to work out how far to move.
    m_cineFrame = frame;
    if (m_cineState == 3 && frame == 0 && m_sweepLine > 0 && remember)
        return true;
    CDisplay::ProcessFrame(frame, persistence, remember, fourth);
    m_shownFrame = frame;
    return true;
}

// Reuses the columns that the shown frame and the wanted one have in common, and narrows start and
// end to those still to be decoded. False asks for a full rebuild: at frame 0 or below, with
// nothing shown yet, with no overlap, and for the same frame, which may be shown again under new
// settings.
bool CDisplayM::ShiftForCine(CineBlock& block, int& start, int& end)
{
    const int r = m_cineFrame, v = m_shownFrame;
    const int w = m_clientRect.Width(), h = m_clientRect.Height();
    if (r <= 0 || v < 0)
        return false;
    auto* pixels = reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr());
    if (v - w < r && r < v) {
        // Stepping back: at width 600, from frame 1000 to 900, 500 columns move right by 100 and
        // columns 0 to 99 are decoded.
        const int kept = r + w - v;
        for (int y = 0; y < h; ++y) {
            std::int32_t* row = pixels + static_cast<std::size_t>(y) * w;
            std::memmove(row + (w - kept), row, static_cast<std::size_t>(kept) * 4);
        }
        end = v - r;
        return true;
    }
    if (v < r && r < v + w) {
        // Stepping forward from 900 to 1000, each row moves left by 100 and decoding starts at
        // column 500; the block skips the 500 frames already on screen. memmove is needed because
        // the ranges can overlap.
        const int step = r - v;
        for (int y = 0; y < h; ++y) {
            std::int32_t* row = pixels + static_cast<std::size_t>(y) * w;
            std::memmove(row, row + step, static_cast<std::size_t>(w - step) * 4);
        }
        start = w - step;
        block.Increment(start);
        return true;
    }
    return false;
}

void CDisplayM::RebuildFromCine()
{
    if (m_cineBlocks.empty() || !m_imageBuffer.Ptr())
        return;
    WritePendingColumns();
    CineBlock& block = *m_cineBlocks.front().second;
    CriticalSectionLock blockLock(block.GetCriticalSection());
    const int w = m_clientRect.Width();
    // One frame is one column, so no more than the width are used; columns without a frame are
    // filled with the table's entry 0 at the end.
    const int frames = std::min(block.GetNumValidFrames(), w);
    m_mProcessor.SetCurrentLine(0);
    int start = 0, end = frames;
    if (m_cinePlaying && !ShiftForCine(block, start, end)) {
        start = 0;
        end = frames;
    }
    for (int x = start; x < end; ++x) {
        ProcessLine(block.GetCurrentData());
        CopyNewestColumn(x);
        block.Increment(1);
    }
    for (int x = frames; x < w; ++x)
        FillColumn(x, m_colorTable[0]);
}

bool CDisplayM::ProcessCineStore(int, int from, int to, int)
{
    if (m_cineBlocks.empty())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    WritePendingColumns();
    CineBlock& block = *m_cineBlocks.front().second;
    CriticalSectionLock blockLock(block.GetCriticalSection());
    m_mProcessor.SetCurrentLine(0);
    // The end is exclusive: 100 to 164 gives 64 columns, cut to the window's width. A range that
    // is empty or reversed draws nothing.
    const int count = std::min(m_clientRect.Width(), to - from);
    for (int i = 0; i < count; ++i) {
        ProcessLine(block.GetFrame(static_cast<unsigned>(from + i)).data);
        CopyNewestColumn(m_mProcessor.GetCurrentLine());
    }
    return true;
}

bool CDisplayM::EndNoData(bool suppress)
{
    const std::int64_t ms = SweepColumns::MillisecondsSince(m_noDataStamp);
    // A short gap is shown as blank columns, as many as the lines that would have arrived in that
    // time, so the columns keep their place in time. Queued columns go first, so they cannot land
    // over the blanks.
    if (ms < kLongGapMs && !suppress) {
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        WritePendingColumns();
        const int lost = SweepColumns::LostLines(ms, static_cast<std::int64_t>(m_lineDuration));
        // The gap starts after the newest line: that one keeps its data.
        for (int i = 0; i < lost; ++i) {
            m_mProcessor.IncCurrentLine();
            FillColumn(m_mProcessor.GetCurrentLine(), 0);
        }
    }
    // Done for short and long gaps alike: the stamps and rate from before the gap are cleared, so
    // no interval across it is measured from them.
    m_freezeLine = m_mProcessor.GetCurrentLine();
    m_lineRate = -1;
    m_lastSweepStamp = m_firstLineStamp = m_lastLineStamp = 0;
    return true;
}

bool CDisplayM::ClearSpectrum()
{
    CDisplay::ClearSpectrum();
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    // Dropped and not written, or old columns would reappear on the cleared image.
    m_pendingColumns.Drop();
    m_mProcessor.SetCurrentLine(0);
    m_imageBuffer.Clear(0);
    return true;
}

void CDisplayM::OnFrozenStateChanged()
{
    // Going live starts from an empty strip; freezing keeps the image for review.
    if (!IsImageFrozen())
        ClearSpectrum();
}

CDisplayData CDisplayM::GetData(uData kind, int& frameId)
{
    // The frame id is given for every kind, while an unsupported kind returns an empty record. The
    // image points into the processor's own buffers: raw samples for udtMPre, the strip's
    // uncoloured indices for udtMPost.
    frameId = m_frameId;
    CDisplayData data;
    if (kind == udtMPre) {
        m_mProcessor.GetRawDataSize(data.width, data.height);
        data.image = m_mProcessor.GetRawData();
    } else if (kind == udtMPost) {
        m_mProcessor.GetImageDimensions(data.width, data.height);
        data.image = m_mProcessor.GetImage();
    } else {
        return data;
    }
    data.bitsPerSample = 8;
    data.kind = kind;
    return data;
}

void CDisplayM::GetRawDims(uData kind, int& width, int& height, int& bits)
{
    if (kind != udtMPre)
        return;
    m_mProcessor.GetRawDataSize(width, height);
    bits = 8;
}

CValue CDisplayM::GetDeltaPerPixelX()
{
    // Seconds per column: 200 lines per second make 0.005.
    return CValue(static_cast<float>(1.0 / GetLineRate()), CValue::UNIT_S);
}

CValue CDisplayM::GetDeltaPerPixelY()
{
    prmsScanConvertSpectrum sc;
    m_mProcessor.GetScParams(sc);
    const int h = m_clientRect.Height();
    if (h <= 0)
        return CValue(0, CValue::UNIT_UM);
    const double size = sysutil::GetSampleSize(sc.m_samplingFreq, sc.m_soundVelocity);
    // Microns per row, truncated: 500 samples of 154 microns over 480 rows give 160.
    return CValue(static_cast<int>(sc.m_numSamples * size / h), CValue::UNIT_UM);
}
