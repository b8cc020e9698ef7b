// The spectral Doppler display's processing: live packets into spectral
// columns, frozen review that keeps the columns a step allows, Doppler sound
// from the cine, replay for the cine store and gaps in the data.
#include "Display/CDisplaySpectrum.h"

#include "Display/SpectralSettings.h"
#include "Display/SweepColumns.h"
#include "commonui/spectralTraceData.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/gui/CClientDC.h"
#include "sysutil/sysutil.h"

#include <algorithm>

spectralTraceData* CDisplay::m_pDopplerTraceData = nullptr;

namespace {

// Samples the transform needs before its first line is whole.
constexpr int kLeadSamples = 512;
constexpr std::int64_t kLongGapMs = 2000;
constexpr int kStaticSensorMode = 11;

bool holdsFrame(const CineBlock::Frame& frame)
{
    return frame.data && frame.id >= 0;
}

int positiveModulo(int value, int period)
{
    return ((value % period) + period) % period;
}

// Moves the read position by delta frames, back for a negative delta.
void moveBlock(CineBlock& block, int delta)
{
    if (delta > 0)
        block.Increment(delta);
    else if (delta < 0)
        block.Decrement(-delta);
}

} // namespace

CDisplaySpectrum::CDisplaySpectrum()
{
    Init(nullptr);
}

CDisplaySpectrum::~CDisplaySpectrum()
{
    if (!m_isCopy && m_pDopplerTraceData)
        m_pDopplerTraceData->close();
}

int CDisplaySpectrum::GetSamplesPerFFT() const
{
    prmsPwSpectrum spectrum;
    prmsPwDoppler doppler;
    m_pwProcessor.GetSpectrumParams(spectrum);
    m_pwProcessor.GetDopplerParams(doppler);
    if (doppler.m_prp <= 0)
        return 0;
    return std::max(0, m_linesPerPrpMultiplier * spectrum.m_lrp / doppler.m_prp);
}

int CDisplaySpectrum::Lead() const
{
    const int samples = GetSamplesPerFFT();
    return samples > 0 ? sysutil::CeilDivide(kLeadSamples, samples) : 0;
}

bool CDisplaySpectrum::HasMissingFrames() const
{
    // No data frames before a skip would make the period's phase divide by
    // 0: that is no interleaving.
    return m_live == 2 && m_framesSkipped > 0 && m_framesBeforeSkip > 0;
}

bool CDisplaySpectrum::HasMissingSamples(int frameId) const
{
    return m_framesBeforeSkip > 0 && m_framesSkipped > 0 && frameId % m_framesBeforeSkip == m_framesBeforeSkip - 1;
}

int CDisplaySpectrum::BaseFrameId()
{
    if (m_cineBlocks.empty())
        return 0;
    CineBlock& block = *m_cineBlocks.front().second;
    CriticalSectionLock lock(block.GetCriticalSection());
    return std::max<int>(0, block.GetFrame(0).id);
}

int CDisplaySpectrum::CalculateDataFrame(int index, bool rangeEnd)
{
    if (!HasMissingFrames())
        return index;
    if (index <= 0)
        return 0;
    const int period = m_framesBeforeSkip + m_framesSkipped;
    const int phase = positiveModulo(BaseFrameId(), period);
    int skips = (index + phase) / period;
    if (rangeEnd && (index + phase) % period == period - 1)
        ++skips;
    return std::max(0, index - skips * m_framesSkipped);
}

int CDisplaySpectrum::GetFrameCount()
{
    int count = CDisplay::GetFrameCount();
    if (count > 0 && HasMissingFrames()) {
        const int phase = positiveModulo(BaseFrameId(), m_framesBeforeSkip);
        count += ((count + phase) / m_framesBeforeSkip) * m_framesSkipped;
    }
    const int samples = GetSamplesPerFFT();
    return samples > 0 ? count / samples : 0;
}

void CDisplaySpectrum::AdjustCineMinMax(int& first, int& last)
{
    first = LineToDataFrame(first, false);
    last = LineToDataFrame(last, true);
}

bool CDisplaySpectrum::HasPixels() const
{
    return SweepColumns::Fits(m_imageBuffer, m_clientRect.Width(), m_clientRect.Height());
}

void CDisplaySpectrum::PublishTrace()
{
    if (m_isCopy || !m_pDopplerTraceData)
        return;
    m_pDopplerTraceData->setData(m_pwProcessor.getTraceData(), m_pwProcessor.getTraceSize());
}

void CDisplaySpectrum::Process()
{
    if (!holdsFrame(m_currentFrames[0]) || m_cineBlocks.empty())
        return;
    const bool frozen = IsImageFrozen();
    if (!frozen && m_pendingFrames[0] < 1)
        return;
    if (static_cast<int>(GetImagingMode()) == kStaticSensorMode)
        SetStaticTnTeeInfo();
    else
        UpdateTnTeeInfo();
    const int lead = m_cinePlaying ? 0 : Lead();
    const int r = m_cineFrame;
    const int d = std::max(0, std::min(r, lead));
    const int frameCount = frozen ? GetFrameCount() : 0;

    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    CineBlock& block = *m_cineBlocks.front().second;
    CriticalSectionLock blockLock(block.GetCriticalSection());
    const int W = m_clientRect.Width(), H = m_clientRect.Height();
    int w = 0, h = 0;
    m_pwProcessor.GetImageDimensions(w, h);
    if (w != W || h != H || !HasPixels())
        return;

    bool newOnly = true;
    bool reused = false;
    if (!frozen) {
        m_cineFrame = -1;
        m_shownFrame = -1;
    } else {
        const int n = std::min(frameCount - r, W);
        if (m_cinePlaying) {
            if (m_firstCineStep) {
                m_shownFrame = r;
                m_firstCineStep = false;
            }
            newOnly = m_shownFrame < r;
        } else {
            newOnly = false;
            m_firstCineStep = true;
        }
        int start = 0, count = n;
        if (r != m_shownFrame || m_cineState == 3)
            reused = ProcessFrozenUnchangedSpectrum(n, d, block, start, count);
        m_currentFrames[0] = block.GetCurrentFrame();
        m_pendingFrames[0] = LineToDataFrame(r + count, false) - LineToDataFrame(r + start, false);
        if ((HasMissingFrames() && !m_cinePlaying) || m_cineState == 3 || m_shownFrame < 0)
            m_pwProcessor.ResetDoppler();
        if (reused) {
            m_pwProcessor.SetCurrentLine(start);
        } else {
            m_pwProcessor.SetCurrentLine(0);
            newOnly = false;
        }
    }

    m_pwProcessor.SetProcessAudioOnly(false);
    int c = positiveModulo(m_pwProcessor.GetCurrentLine() + (reused ? d : 0), w);
    // Live, every line is new, also those that wrap past the right edge
    // within this pass: all are kept and heard. Frozen, the lines before c
    // only lead into the shown ones.
    const int firstLine = frozen ? c : 0;
    int total = 0;
    const int pending = m_pendingFrames[0];
    for (int i = 0; i < pending; ++i) {
        const CineBlock::Frame frame = block.GetCurrentFrame();
        if (!holdsFrame(frame))
            break;
        const bool play = newOnly && m_pwProcessor.GetCurrentLine() >= firstLine;
        total += m_pwProcessor.Process(frame.data, play, firstLine, HasMissingSamples(frame.id));
        const int moved = block.Increment(1);
        m_pendingFrames[0] -= moved;
        m_currentFrames[0] = block.GetCurrentFrame();
        if (moved == 0)
            break;
    }

    SweepColumns columns(Pixels(), W, H);
    while (total > 0) {
        const int len = std::min(W - c, total);
        m_pwProcessor.ScanConvertFFT(c, c + len);
        columns.CopyColumns(m_pwProcessor.GetImage(), m_colorTable, c, c + len);
        if (frozen)
            break;
        total -= len;
        c = (c + len) % W;
    }
    CDisplay::Process();
}

bool CDisplaySpectrum::ProcessFrozenUnchangedSpectrum(int n, int d, CineBlock& block, int& start, int& count)
{
    const int r = m_cineFrame, v = m_shownFrame;
    const int W = m_clientRect.Width();
    SweepColumns columns(Pixels(), W, m_clientRect.Height());
    if (r >= 0 && v >= 0 && v - n < r && r < v) {
        const int k = v - r;
        m_pwProcessor.ShiftSpectrumData(r - v);
        PublishTrace();
        columns.ShiftRows(-k);
        start = -d;
        count = k;
        moveBlock(block, LineToDataFrame(r - d, false) - LineToDataFrame(r, false));
        return true;
    }
    if (r >= 0 && v >= 0 && v < r && r < v + n) {
        const int k = r - v;
        m_pwProcessor.ShiftSpectrumData(k);
        PublishTrace();
        columns.ShiftRows(k);
        start = (W - k) - d;
        moveBlock(block, LineToDataFrame(r + start, false) - LineToDataFrame(r, false));
        return true;
    }
    if ((r >= 0 && v == 0 && r != v && r > n + d) || ((r < 0 || v < 0) && r >= d)) {
        start = -d;
        moveBlock(block, LineToDataFrame(r - d, false) - LineToDataFrame(r, false));
        return true;
    }
    return false;
}

bool CDisplaySpectrum::ProcessFrame(int line, bool, bool remember, bool noDraw)
{
    if (remember)
        m_cineFrame = line;
    if (m_cineBlocks.empty())
        return false;
    {
        CineBlock& block = *m_cineBlocks.front().second;
        CriticalSectionLock lock(block.GetCriticalSection());
        if (!block.SetFrame(LineToDataFrame(line, false)))
            return false;
        m_currentFrames[0] = block.GetCurrentFrame();
    }
    if (noDraw)
        return true;
    m_cineFrame = line;
    Process();
    m_shownFrame = line;
    if (GetSafeHwnd()) {
        CClientDC dc(this);
        Draw(&dc);
    }
    SendSecondaryImages(false);
    return true;
}

bool CDisplaySpectrum::ProcessAudio(int firstLine, int lines)
{
    if (!holdsFrame(m_currentFrames[0]) || m_cineBlocks.empty())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    CineBlock& block = *m_cineBlocks.front().second;
    CriticalSectionLock blockLock(block.GetCriticalSection());
    const int first = LineToDataFrame(firstLine, false);
    block.SetFrame(first);
    m_currentFrames[0] = block.GetCurrentFrame();
    const bool valid = holdsFrame(m_currentFrames[0]);
    if (valid) {
        int w = 0, h = 0;
        m_pwProcessor.GetImageDimensions(w, h);
        const int frames = LineToDataFrame(firstLine + lines, true) - first;
        for (int i = 0; i < frames; ++i) {
            const CineBlock::Frame frame = block.GetCurrentFrame();
            if (!holdsFrame(frame))
                break;
            m_pwProcessor.SetProcessAudioOnly(true);
            // A first column outside the image: the lines make no columns.
            m_pwProcessor.Process(frame.data, true, w + 1, HasMissingSamples(frame.id));
            if (block.Increment(1) == 0)
                break;
        }
    }
    m_pwProcessor.SetProcessAudioOnly(false);
    return valid;
}

bool CDisplaySpectrum::ProcessCineStore(int first, int offset, int width, int shift)
{
    if (m_cineBlocks.empty())
        return false;
    const int samples = GetSamplesPerFFT();
    // Without a line period no line would ever finish.
    if (samples <= 0 || !HasPixels())
        return false;
    CineBlock& block = *m_cineBlocks.front().second;
    CriticalSectionLock blockLock(block.GetCriticalSection());
    const int origin = LineToDataFrame(first, false);
    if (!block.SetFrame(LineToDataFrame(first + offset, false) - origin) || !holdsFrame(block.GetCurrentFrame()))
        return false;
    const int W = m_clientRect.Width(), H = m_clientRect.Height();
    const int limit = std::min(width, W);
    int lead = Lead();
    int h = 0;
    SweepColumns columns(Pixels(), W, H);
    if (shift >= 1) {
        m_pwProcessor.ShiftSpectrumData(shift);
        PublishTrace();
        columns.ShiftRows(shift);
        h = limit - lead - shift;
        // Columns left of 0 do not exist: the replay starts at column 0 and
        // the lines that would fall left of it are not processed.
        if (h < 0) {
            lead = std::max(0, lead + h);
            h = 0;
        }
        moveBlock(block, LineToDataFrame(first + offset + h, false) - LineToDataFrame(first + offset, false));
        m_pwProcessor.SetCurrentLine(h);
    } else {
        m_pwProcessor.ResetDoppler();
        m_pwProcessor.SetCurrentLine(0);
        lead = 0;
    }
    for (int line = h; line < limit; ++line) {
        bool more = true;
        for (int k = 0; k < samples && more; ++k) {
            const CineBlock::Frame frame = block.GetCurrentFrame();
            if (!holdsFrame(frame)) {
                more = false;
                break;
            }
            m_pwProcessor.Process(frame.data, false, h + lead, HasMissingSamples(frame.id));
            more = block.Increment(1) > 0;
        }
        if (!more)
            break;
    }
    m_pwProcessor.ScanConvertFFT(h, limit);
    columns.CopyColumns(m_pwProcessor.GetImage(), m_colorTable, h, limit);
    DrawTraceCine();
    return true;
}

bool CDisplaySpectrum::EndNoData(bool suppress)
{
    const std::int64_t ms = SweepColumns::MillisecondsSince(m_noDataStamp);
    prmsPwSpectrum spectrum;
    m_pwProcessor.GetSpectrumParams(spectrum);
    if (ms < kLongGapMs && spectrum.m_lrp != 0 && m_live != 0 && !suppress) {
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        const int lost = SweepColumns::LostLines(ms, spectrum.m_lrp);
        const auto traces = m_pwProcessor.getTraceData();
        SweepColumns columns(HasPixels() ? Pixels() : nullptr, m_clientRect.Width(), m_clientRect.Height());
        for (int i = 0; i < lost; ++i) {
            const int line = m_pwProcessor.GetCurrentLine();
            if (line >= 0 && line < m_pwProcessor.getTraceSize())
                for (unsigned char* trace : traces)
                    if (trace)
                        trace[line] = 0;
            columns.FillColumn(line, 0);
            m_pwProcessor.IncCurrentLine();
        }
    }
    return true;
}

bool CDisplaySpectrum::ClearSpectrum()
{
    CDisplay::ClearSpectrum();
    m_pwProcessor.SetCurrentLine(0);
    m_imageBuffer.Clear(0);
    m_pwProcessor.resetTrace();
    m_noDataStamp = 0;
    return true;
}

void CDisplaySpectrum::OnFrozenStateChanged()
{
    if (!IsImageFrozen())
        ClearSpectrum();
}

CDisplayData CDisplaySpectrum::GetData(uData kind, int& frameId)
{
    frameId = 0;
    return SpectralImage(m_pwProcessor, kind);
}
