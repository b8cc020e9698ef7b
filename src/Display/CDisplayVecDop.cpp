// The vector Doppler display's processing: live packets into spectral
// columns, frozen steps of three or four lines that keep the columns,
// Doppler sound from the cine, cine store replay and gaps in the data.
#include "Display/CDisplayVecDop.h"

#include "Display/SpectralSettings.h"
#include "Display/SweepColumns.h"
#include "foundation/CriticalSectionLock.h"

#include <algorithm>

namespace {

// Samples the transform needs before its first line is whole.
constexpr int kDisplayVecDopLeadSamples = 512;
// Lines a frozen pass produces unless it redraws the whole range.
constexpr int kFrozenLines = 4;

// Null data or a negative id marks the end of usable data, and the loops below stop on it.
bool displayVecDopHoldsFrame(const CineBlock::Frame& frame)
{
    return frame.data && frame.id >= 0;
}

} // namespace

CDisplayVecDop::CDisplayVecDop() : CDisplaySpectralSweep(1, false) {}

CDisplayVecDop::~CDisplayVecDop() = default;

// Counts spectral lines, not data frames: 10000 frames at 20 samples per line make 500.
// CDisplay::GetLineRate reaches this override, so its average is in lines as well. Without a line
// period the count is 0.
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

void CDisplayVecDop::CopyLines(int from, int count, int skipBefore)
{
    int w = 0, h = 0;
    m_processor.GetImageDimensions(w, h);
    if (w <= 0 || !HasPixels())
        return;
    SweepColumns columns(Pixels(), m_clientRect.Width(), m_clientRect.Height());
    for (int i = 0; i < count; ++i) {
        // The test uses the index before wrapping, so skipBefore has to be given on the same
        // unwrapped scale as from.
        if (from + i < skipBefore)
            continue;
        // With a width of 512, four lines from 510 go to columns 510, 511, 0 and 1.
        const int x = (from + i) % w;
        columns.CopyColumn(m_processor.GetImage(), w, x, m_colorTable, x);
    }
}

// Feeds pending frames of the cine block to the processor, p frames to a line, then copies the
// finished columns to the display. A live pass makes one line; a frozen pass makes a few, or the
// whole range on a full redraw.
void CDisplayVecDop::Process()
{
    if (!displayVecDopHoldsFrame(m_currentFrames[0]) || m_cineBlocks.empty() || m_pendingFrames[0] < 1)
        return;
    const bool frozen = IsImageFrozen();
    const int p = m_pendingFrames[0] - (frozen ? 2 : 0);
    const int r = m_cineFrame;
    // A frozen pass of two pending frames or fewer has no batch to lead.
    int d = p > 0 && !m_cinePlaying ? kDisplayVecDopLeadSamples / p : 0;
    if (r < d)
        d = std::max(0, r);
    m_lead = d;
    const int frameCount = frozen ? GetFrameCount() : 0;

    // The process mutex comes before the block's critical section here, in ProcessAudio and in
    // ProcessCineStore. Keep that order, or two of them could deadlock.
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    CineBlock& block = *m_cineBlocks.front().second;
    CriticalSectionLock blockLock(block.GetCriticalSection());
    if (!BeginPass(frozen))
        return;
    const int W = m_clientRect.Width();

    bool newOnly = true;
    int start = 0, lines = 1;
    if (!frozen) {
        // Forgetting both positions keeps the next frozen pass from reusing columns that live data
        // has since overwritten.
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
            if (ProcessFrozenUnchangedSpectrum(n, s, c)) {
                start = s;
                lines = c;
            }
        }
        if (m_fullCineRedraw)
            m_processor.SetCurrentLine(m_cinePlaying ? start : 0);
        else
            m_processor.SetCurrentLine(r);
        newOnly = false;
    }

    m_processor.SetProcessAudioOnly(false);
    const int firstLine = m_processor.GetCurrentLine();
    // The second remainder brings a negative line into range: -5 with a width of 800 becomes
    // column 795.
    int c = ((firstLine % W) + W) % W;
    int total = 0;
    // The frame after each step is both the next one processed and the
    // display's current one: read once.
    CineBlock::Frame frame = block.GetCurrentFrame();
    for (int line = start; line < lines; ++line) {
        for (int k = 0; k < p; ++k) {
            if (!displayVecDopHoldsFrame(frame))
                break;
            total += m_processor.Process(frame.data, newOnly && firstLine >= c, HasMissingSamples(frame.id));
            const int moved = block.Increment(1);
            // Lowering the pending count does not shorten the lines still to come, because p was
            // fixed before the loop.
            m_pendingFrames[0] -= moved;
            frame = block.GetCurrentFrame();
            m_currentFrames[0] = frame;
            if (moved == 0)
                break;
        }
    }
    CopyFinishedLines(c, total, frozen);
    CDisplay::Process();
}

// Compares the wanted line with the one last shown and, for a step of 3 or 4 either way that still
// overlaps the old range, shifts the existing columns. Process uses count as an exclusive end, not
// as a length: a step of 4 at width 800 gives 796 and 800, hence four new lines.
bool CDisplayVecDop::ProcessFrozenUnchangedSpectrum(int n, int& start, int& count)
{
    const int r = m_cineFrame, v = m_shownFrame, step = r - v;
    const int W = m_clientRect.Width();
    if (v - n < r && r < v && (step == -4 || step == -3)) {
        ShiftSpectrum(step);
        start = -5;
        count = -step;
        return true;
    }
    if (v < r && r < v + n && v != -1 && (step == 4 || step == 3)) {
        ShiftSpectrum(step);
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
    return ShowCineLine(line, line * samples, noDraw);
}

// Replays the lines for sound alone. The result tells only whether the first frame was usable, so
// running out of data later still returns true. The block is left where the replay stopped.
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
    const bool valid = displayVecDopHoldsFrame(m_currentFrames[0]);
    for (int i = 0; valid && i < lines * samples; ++i) {
        const CineBlock::Frame frame = block.GetCurrentFrame();
        if (!displayVecDopHoldsFrame(frame))
            break;
        m_processor.SetProcessAudioOnly(true);
        m_processor.Process(frame.data, true, false);
        if (block.Increment(1) == 0)
            break;
    }
    // The flag must be cleared again, or later processing through this processor would make sound
    // without columns.
    m_processor.SetProcessAudioOnly(false);
    return valid;
}

bool CDisplayVecDop::ProcessCineStore(int, int offset, int width, int shift)
{
    const int samples = GetSamplesPerFFT();
    // Without a line period no line would ever finish.
    if (m_cineBlocks.empty() || samples <= 0 || !HasPixels())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    WritePendingColumns();
    CineBlock& block = *m_cineBlocks.front().second;
    CriticalSectionLock blockLock(block.GetCriticalSection());
    if (!block.SetFrame(offset * samples) || !displayVecDopHoldsFrame(block.GetCurrentFrame()))
        return false;
    const int limit = std::min(width, m_clientRect.Width());
    int lead = kDisplayVecDopLeadSamples / samples;
    int g = 0;
    if (shift >= 1) {
        g = ShiftForStore(shift, limit, lead);
        block.Increment(g * samples);
        m_processor.SetCurrentLine(g);
    } else {
        m_processor.ResetDoppler();
        m_processor.SetCurrentLine(0);
        lead = 0;
    }
    m_lead = lead;
    for (int i = g; i < limit; ++i) {
        bool more = true;
        for (int k = 0; k < samples && more; ++k) {
            const CineBlock::Frame frame = block.GetCurrentFrame();
            if (!displayVecDopHoldsFrame(frame)) {
                more = false;
                break;
            }
            const int before = m_processor.GetCurrentLine();
            const int finished = m_processor.Process(frame.data, false, false);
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

// Zero stamps and a negative rate mean "not measured" to the base's timing methods. Without this
// reset the gap would be counted as part of a sweep.
bool CDisplayVecDop::EndNoData(bool suppress)
{
    CDisplaySpectralSweep::EndNoData(suppress);
    m_lineRate = -1;
    m_lastSweepStamp = m_firstLineStamp = m_lastLineStamp = 0;
    return true;
}
