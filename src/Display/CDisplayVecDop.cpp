// The vector Doppler display's processing: live packets into spectral
// columns, frozen steps of three or four lines that keep the columns,
// Doppler sound from the cine, cine store replay and gaps in the data.
#include "Display/CDisplayVecDop.h"

#include "Display/SpectralSettings.h"
#include "Display/SweepColumns.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/gui/CClientDC.h"

#include <algorithm>

namespace {

// Samples the transform needs before its first line is whole.
constexpr int kLeadSamples = 512;
constexpr std::int64_t kLongGapMs = 2000;
// Lines a frozen pass produces unless it redraws the whole range.
constexpr int kFrozenLines = 4;
constexpr int kTraceSet = 2;

bool holdsFrame(const CineBlock::Frame& frame)
{
    return frame.data && frame.id >= 0;
}

} // namespace

CDisplayVecDop::CDisplayVecDop()
{
    Init(nullptr);
}

CDisplayVecDop::~CDisplayVecDop() = default;

int CDisplayVecDop::GetSamplesPerFFT() const
{
    prmsPwSpectrum spectrum;
    prmsPwDoppler doppler;
    m_vecProcessor.GetSpectrumParams(spectrum);
    m_vecProcessor.GetDopplerParams(doppler);
    return doppler.m_prp > 0 ? std::max(0, spectrum.m_lrp / doppler.m_prp) : 0;
}

bool CDisplayVecDop::HasMissingSamples(int frameId) const
{
    return m_framesBeforeSkip > 0 && m_framesSkipped > 0 && frameId % m_framesBeforeSkip == m_framesBeforeSkip - 1;
}

int CDisplayVecDop::GetFrameCount()
{
    const int samples = GetSamplesPerFFT();
    return samples > 0 ? CDisplay::GetFrameCount() / samples : 0;
}

void CDisplayVecDop::AdjustCineMinMax(int& first, int& last)
{
    const int samples = GetSamplesPerFFT();
    first *= samples;
    last *= samples;
}

bool CDisplayVecDop::HasPixels() const
{
    return SweepColumns::Fits(m_imageBuffer, m_clientRect.Width(), m_clientRect.Height());
}

void CDisplayVecDop::CopyLines(int from, int count, int skipBefore)
{
    int w = 0, h = 0;
    m_vecProcessor.GetImageDimensions(w, h);
    if (w <= 0 || !HasPixels())
        return;
    SweepColumns columns(Pixels(), m_clientRect.Width(), m_clientRect.Height());
    for (int i = 0; i < count; ++i) {
        if (from + i < skipBefore)
            continue;
        const int x = (from + i) % w;
        columns.CopyColumn(m_vecProcessor.GetImage(), w, x, m_colorTable, x);
    }
}

void CDisplayVecDop::Process()
{
    if (!holdsFrame(m_currentFrames[0]) || m_cineBlocks.empty() || m_pendingFrames[0] < 1)
        return;
    const bool frozen = IsImageFrozen();
    const int p = m_pendingFrames[0] - (frozen ? 2 : 0);
    const int r = m_cineFrame;
    // A frozen pass of two pending frames or fewer has no batch to lead.
    int d = p > 0 && !m_cinePlaying ? kLeadSamples / p : 0;
    if (r < d)
        d = std::max(0, r);
    m_lead = d;
    const int frameCount = frozen ? GetFrameCount() : 0;

    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    CineBlock& block = *m_cineBlocks.front().second;
    CriticalSectionLock blockLock(block.GetCriticalSection());
    const int W = m_clientRect.Width(), H = m_clientRect.Height();
    int w = 0, h = 0;
    m_vecProcessor.GetImageDimensions(w, h);
    if (w != W || h != H || !HasPixels())
        return;

    bool newOnly = true;
    int start = 0, lines = 1;
    if (!frozen) {
        m_cineFrame = -1;
        m_shownFrame = -1;
    } else {
        const int n = std::min(frameCount - r, W);
        lines = m_fullCineRedraw ? n : kFrozenLines;
        if (m_cinePlaying) {
            if (m_firstCineStep) {
                m_shownFrame = r;
                m_firstCineStep = false;
            }
        } else {
            m_firstCineStep = true;
        }
        if (m_cineState == 3 || m_fullCineRedraw) {
            int s = start, c = lines;
            if (ProcessFrozenUnchangedSpectrum(n, block, s, c)) {
                start = s;
                lines = c;
            }
        }
        if (m_fullCineRedraw)
            m_vecProcessor.SetCurrentLine(m_cinePlaying ? start : 0);
        else
            m_vecProcessor.SetCurrentLine(r);
        newOnly = false;
    }

    m_vecProcessor.SetProcessAudioOnly(false);
    const int firstLine = m_vecProcessor.GetCurrentLine();
    int c = ((firstLine % w) + w) % w;
    int total = 0;
    for (int line = start; line < lines; ++line) {
        for (int k = 0; k < p; ++k) {
            const CineBlock::Frame frame = block.GetCurrentFrame();
            if (!holdsFrame(frame))
                break;
            total += m_vecProcessor.Process(frame.data, newOnly && firstLine >= c, HasMissingSamples(frame.id));
            const int moved = block.Increment(1);
            m_pendingFrames[0] -= moved;
            m_currentFrames[0] = block.GetCurrentFrame();
            if (moved == 0)
                break;
        }
    }
    SweepColumns columns(Pixels(), W, H);
    while (total > 0) {
        const int len = std::min(W - c, total);
        columns.CopyColumns(m_vecProcessor.GetImage(), m_colorTable, c, c + len);
        if (frozen)
            break;
        total -= len;
        c = (c + len) % W;
    }
    CDisplay::Process();
}

bool CDisplayVecDop::ProcessFrozenUnchangedSpectrum(int n, CineBlock&, int& start, int& count)
{
    const int r = m_cineFrame, v = m_shownFrame, step = r - v;
    const int W = m_clientRect.Width();
    SweepColumns columns(Pixels(), W, m_clientRect.Height());
    if (v - n < r && r < v && (step == -4 || step == -3)) {
        m_vecProcessor.ShiftSpectrumData(step);
        columns.ShiftRows(step);
        start = -5;
        count = -step;
        return true;
    }
    if (v < r && r < v + n && v != -1 && (step == 4 || step == 3)) {
        m_vecProcessor.ShiftSpectrumData(step);
        columns.ShiftRows(step);
        start = W - step;
        count = W - step + kFrozenLines;
        return true;
    }
    return false;
}

bool CDisplayVecDop::ProcessFrame(int line, bool persistence, bool remember, bool noDraw)
{
    const int samples = GetSamplesPerFFT();
    m_pendingFrames[0] = noDraw ? 1 : samples;
    m_fullCineRedraw = persistence;
    if (remember)
        m_cineFrame = line;
    if (m_cineBlocks.empty())
        return false;
    {
        CineBlock& block = *m_cineBlocks.front().second;
        CriticalSectionLock lock(block.GetCriticalSection());
        if (!block.SetFrame(line * samples))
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

bool CDisplayVecDop::ProcessAudio(int firstLine, int lines)
{
    if (m_cineBlocks.empty())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    CineBlock& block = *m_cineBlocks.front().second;
    CriticalSectionLock blockLock(block.GetCriticalSection());
    const int samples = GetSamplesPerFFT();
    block.SetFrame(firstLine * samples);
    m_pendingFrames[0] = samples;
    m_currentFrames[0] = block.GetCurrentFrame();
    const bool valid = holdsFrame(m_currentFrames[0]);
    for (int i = 0; valid && i < lines * samples; ++i) {
        const CineBlock::Frame frame = block.GetCurrentFrame();
        if (!holdsFrame(frame))
            break;
        m_vecProcessor.SetProcessAudioOnly(true);
        m_vecProcessor.Process(frame.data, true, false);
        if (block.Increment(1) == 0)
            break;
    }
    m_vecProcessor.SetProcessAudioOnly(false);
    return valid;
}

bool CDisplayVecDop::ProcessCineStore(int, int offset, int width, int shift)
{
    const int samples = GetSamplesPerFFT();
    // Without a line period no line would ever finish.
    if (m_cineBlocks.empty() || samples <= 0 || !HasPixels())
        return false;
    CineBlock& block = *m_cineBlocks.front().second;
    CriticalSectionLock blockLock(block.GetCriticalSection());
    if (!block.SetFrame(offset * samples) || !holdsFrame(block.GetCurrentFrame()))
        return false;
    const int W = m_clientRect.Width(), H = m_clientRect.Height();
    const int limit = std::min(width, W);
    int lead = kLeadSamples / samples;
    int g = 0;
    if (shift >= 1) {
        m_vecProcessor.ShiftSpectrumData(shift);
        SweepColumns(Pixels(), W, H).ShiftRows(shift);
        g = limit - lead - shift;
        // Columns left of 0 do not exist: the replay starts at column 0 and
        // the lines that would fall left of it are not processed.
        if (g < 0) {
            lead = std::max(0, lead + g);
            g = 0;
        }
        block.Increment(g * samples);
        m_vecProcessor.SetCurrentLine(g);
    } else {
        m_vecProcessor.ResetDoppler();
        m_vecProcessor.SetCurrentLine(0);
        lead = 0;
    }
    m_lead = lead;
    for (int i = g; i < limit; ++i) {
        bool more = true;
        for (int k = 0; k < samples && more; ++k) {
            const CineBlock::Frame frame = block.GetCurrentFrame();
            if (!holdsFrame(frame)) {
                more = false;
                break;
            }
            const int before = m_vecProcessor.GetCurrentLine();
            const int finished = m_vecProcessor.Process(frame.data, false, false);
            if (finished > 0)
                CopyLines(before, finished, before + g + lead - i);
            more = block.Increment(1) > 0;
        }
        if (!more)
            break;
    }
    DrawTraceCine();
    return true;
}

bool CDisplayVecDop::EndNoData(bool suppress)
{
    const std::int64_t ms = SweepColumns::MillisecondsSince(m_noDataStamp);
    prmsPwSpectrum spectrum;
    m_vecProcessor.GetSpectrumParams(spectrum);
    if (ms < kLongGapMs && spectrum.m_lrp != 0 && m_live != 0 && !suppress) {
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        const int lost = SweepColumns::LostLines(ms, spectrum.m_lrp);
        const int W = m_clientRect.Width();
        unsigned char* traces = m_vecProcessor.getTraceData();
        const int traceWidth = m_vecProcessor.getTraceSize() / 4;
        SweepColumns columns(HasPixels() ? Pixels() : nullptr, W, m_clientRect.Height());
        for (int i = 0; i < lost; ++i) {
            const int line = m_vecProcessor.GetCurrentLine();
            if (traces && line >= 0 && line < traceWidth)
                for (int k = 0; k < 4; ++k)
                    traces[line + k * traceWidth] = 0;
            columns.FillColumn(line, 0);
            m_vecProcessor.IncCurrentLine();
        }
    }
    m_lineRate = -1;
    m_lastSweepStamp = m_firstLineStamp = m_lastLineStamp = 0;
    return true;
}

bool CDisplayVecDop::ClearSpectrum()
{
    CDisplay::ClearSpectrum();
    m_vecProcessor.SetCurrentLine(1);
    m_imageBuffer.Clear(0);
    m_vecProcessor.resetTrace();
    m_noDataStamp = 0;
    return true;
}

void CDisplayVecDop::OnFrozenStateChanged()
{
    if (!IsImageFrozen())
        ClearSpectrum();
}

CDisplayData CDisplayVecDop::GetData(uData kind, int& frameId)
{
    frameId = 0;
    return SpectralImage(m_vecProcessor, kind);
}

void CDisplayVecDop::DrawTraceCine()
{
    if (!m_traceVisible || !HasPixels())
        return;
    SweepColumns(Pixels(), m_clientRect.Width(), m_clientRect.Height())
        .BurnTrace(m_vecProcessor.GetTraceData(kTraceSet), m_vecProcessor.getTraceSize() / 4, m_traceColor);
}
