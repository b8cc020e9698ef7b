// The spectral Doppler display's processing: live packets into spectral
// columns, frozen review that keeps the columns a step allows, Doppler sound
// from the cine, replay for the cine store and gaps in the data.
#include "Display/CDisplaySpectrum.h"
#include "Display/CineFrames.h"

#include "Display/SpectralSettings.h"
#include "Display/SweepColumns.h"
#include "commonui/spectralTraceData.h"
#include "foundation/CriticalSectionLock.h"
#include "sysutil/sysutil.h"

#include <algorithm>

// Turns Doppler data frames into spectral lines, one image column per line. Positions come in
// three units: display lines, time-axis slots that include the skipped ones, and stored data
// frames; LineToDataFrame goes from lines to data frames. Process serves live packets and review
// steps, while ProcessAudio and ProcessCineStore run their own loops. All three feed the same
// m_processor and move the read position of the same cine block, so each takes m_processMutex
// first and the block's critical section second; a new path must keep that order.
spectralTraceData* CDisplay::m_pDopplerTraceData = nullptr;

namespace {

// Samples the transform needs before its first line is whole.
constexpr int kLeadSamples = 512;
constexpr int kStaticSensorMode = 11;

// The % operator keeps the sign of the dividend, so line -4 at width 500 would stay -4; here it
// becomes column 496. The period must not be 0.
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

CDisplaySpectrum::CDisplaySpectrum() : CDisplaySpectralSweep(0, true) {}

CDisplaySpectrum::~CDisplaySpectrum()
{
    // The trace object is static, so a review copy sees the same one; closing it from a copy would
    // end it for the original display too.
    if (!m_isCopy && m_pDopplerTraceData)
        m_pDopplerTraceData->close();
}

int CDisplaySpectrum::Lead() const
{
    // With 128 samples per line the lead is 512 / 128 = 4 lines. The test keeps a missing
    // repetition period from causing a division by 0.
    const int samples = GetSamplesPerFFT();
    return samples > 0 ? sysutil::CeilDivide(kLeadSamples, samples) : 0;
}

bool CDisplaySpectrum::HasMissingFrames() const
{
    // No data frames before a skip would make the period's phase divide by
    // 0: that is no interleaving.
    return m_live == 2 && m_framesSkipped > 0 && m_framesBeforeSkip > 0;
}

int CDisplaySpectrum::BaseFrameId()
{
    if (m_cineBlocks.empty())
        return 0;
    CineBlock& block = *m_cineBlocks.front().second;
    // Callers such as Process already hold this critical section when they convert lines, so it
    // must allow the same thread to enter twice.
    CriticalSectionLock lock(block.GetCriticalSection());
    return std::max<int>(0, block.GetFrame(0).id);
}

// Takes away the skipped slots that lie before index. With 4 frames before a skip of 2 and phase
// 0, index 13 has two full periods of 6 behind it and gives 13 - 2 * 2 = 9. With rangeEnd, an
// index on the last slot of a period counts that skip as well: 5 gives 3, the last data frame
// before the gap.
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
        // Adds the skipped slots back, since lines are measured in slots: 8 data frames with 4
        // before a skip of 2 and phase 0 become 12 slots, which make 3 lines at 4 samples each. An
        // unfinished last line is not counted.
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

void CDisplaySpectrum::ShiftSpectrum(int n)
{
    CDisplaySpectralSweep::ShiftSpectrum(n);
    // The traces are handed over again after the shift, so the shared object is given them in step
    // with the moved columns.
    PublishTrace();
}

void CDisplaySpectrum::PublishTrace()
{
    if (m_isCopy || !m_pDopplerTraceData)
        return;
    m_pDopplerTraceData->setData(m_processor.getTraceData(), m_processor.getTraceSize());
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
    if (!BeginPass(frozen))
        return;
    const int W = m_clientRect.Width();

    bool newOnly = true;
    bool reused = false;
    if (!frozen) {
        m_cineFrame = -1;
        // Forgetting the shown line makes the next frozen pass rebuild its columns instead of
        // shifting ones that live data has overwritten.
        m_shownFrame = -1;
    } else {
        const int n = std::min(frameCount - r, W);
        if (m_cinePlaying) {
            // The first step of a playback sets the shown line to r, which leaves newOnly false
            // and the step silent. Later steps are heard only when they move forward.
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
        // Counts the frames from the first lead-in line up to the last line needed, after the
        // block has been moved to that first line.
        m_pendingFrames[0] = LineToDataFrame(r + count, false) - LineToDataFrame(r + start, false);
        if ((HasMissingFrames() && !m_cinePlaying) || m_cineState == 3 || m_shownFrame < 0)
            m_processor.ResetDoppler();
        if (reused) {
            m_processor.SetCurrentLine(start);
        } else {
            m_processor.SetCurrentLine(0);
            newOnly = false;
        }
    }

    m_processor.SetProcessAudioOnly(false);
    // Skips the lead-in: a step back starts at line -d, so the first column to copy is 0.
    int c = positiveModulo(m_processor.GetCurrentLine() + (reused ? d : 0), W);
    // Live, every line is new, also those that wrap past the right edge
    // within this pass: all are kept and heard. Frozen, the lines before c
    // only lead into the shown ones.
    const int firstLine = frozen ? c : 0;
    int total = 0;
    const int pending = m_pendingFrames[0];
    // A cine look-up costs much of what processing a packet does: each frame
    // is read once, after the step that reaches it.
    CineBlock::Frame frame = block.GetCurrentFrame();
    for (int i = 0; i < pending && holdsFrame(frame); ++i) {
        const bool play = newOnly && m_processor.GetCurrentLine() >= firstLine;
        total += m_processor.Process(frame.data, play, firstLine, HasMissingSamples(frame.id));
        const int moved = block.Increment(1);
        m_pendingFrames[0] -= moved;
        // Refreshed after each advance, so m_currentFrames[0] follows the block. An advance of 0
        // ends the loop, as the same frame would otherwise be processed again.
        frame = block.GetCurrentFrame();
        m_currentFrames[0] = frame;
        if (moved == 0)
            break;
    }

    CopyFinishedLines(c, total, frozen);
    CDisplay::Process();
}

// Expects the block to stand at the data frame of line r, because its moves are relative to that.
// On false nothing has been shifted or moved, and the caller redraws from column 0.
bool CDisplaySpectrum::ProcessFrozenUnchangedSpectrum(int n, int d, CineBlock& block, int& start, int& count)
{
    const int r = m_cineFrame, v = m_shownFrame;
    const int W = m_clientRect.Width();
    if (r >= 0 && v >= 0 && v - n < r && r < v) {
        const int k = v - r;
        ShiftSpectrum(-k);
        start = -d;
        count = k;
        moveBlock(block, LineToDataFrame(r - d, false) - LineToDataFrame(r, false));
        return true;
    }
    if (r >= 0 && v >= 0 && v < r && r < v + n) {
        const int k = r - v;
        ShiftSpectrum(k);
        start = (W - k) - d;
        moveBlock(block, LineToDataFrame(r + start, false) - LineToDataFrame(r, false));
        return true;
    }
    // No column can be kept here, yet the d lines before r exist, so the full run is processed
    // with a lead-in.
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
    return ShowCineLine(line, LineToDataFrame(line, false), noDraw);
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
        m_processor.GetImageDimensions(w, h);
        const int frames = LineToDataFrame(firstLine + lines, true) - first;
        for (int i = 0; i < frames; ++i) {
            const CineBlock::Frame frame = block.GetCurrentFrame();
            if (!holdsFrame(frame))
                break;
            // Both this flag and the read position are shared with Process, so the flag is cleared
            // again below whether or not a frame was found.
            m_processor.SetProcessAudioOnly(true);
            // A first column outside the image: the lines make no columns.
            m_processor.Process(frame.data, true, w + 1, HasMissingSamples(frame.id));
            if (block.Increment(1) == 0)
                break;
        }
    }
    m_processor.SetProcessAudioOnly(false);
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
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    WritePendingColumns();
    CineBlock& block = *m_cineBlocks.front().second;
    CriticalSectionLock blockLock(block.GetCriticalSection());
    const int origin = LineToDataFrame(first, false);
    // The block counts its frames from line first, hence the subtraction: at 4 samples per line
    // without skips, first 100 and offset 20 give 480 - 400 = 80.
    if (!block.SetFrame(LineToDataFrame(first + offset, false) - origin) || !holdsFrame(block.GetCurrentFrame()))
        return false;
    const int limit = std::min(width, m_clientRect.Width());
    int lead = Lead();
    int h = 0;
    if (shift >= 1) {
        h = ShiftForStore(shift, limit, lead);
        // The kept columns need no replay, so reading starts h lines later, matching the
        // processor's line.
        moveBlock(block, LineToDataFrame(first + offset + h, false) - LineToDataFrame(first + offset, false));
        m_processor.SetCurrentLine(h);
    } else {
        m_processor.ResetDoppler();
        m_processor.SetCurrentLine(0);
        // A fresh start has no earlier lines to lead in with, so column 0 is already shown.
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
            m_processor.Process(frame.data, false, h + lead, HasMissingSamples(frame.id));
            more = block.Increment(1) > 0;
        }
        if (!more)
            break;
    }
    CopyFinishedLines(h, limit - h, true);
    // Comes after the copy, which would otherwise overwrite the trace in these columns.
    DrawTraceCine();
    return true;
}
