// The colour M display's processing: M and colour frame pairs merged into
// columns, the frozen image rebuilt from both cines, cine store replay and
// gaps in the data.
#include "Display/CDisplayMColor.h"

#include "Display/SweepColumns.h"
#include "foundation/CriticalSectionLock.h"

#include <algorithm>

namespace {

// Gaps shorter than this many milliseconds are painted black line by line in EndNoData, so 1999 is
// painted and 2000 is not; a longer gap only resets the sweep's timing.
constexpr std::int64_t kDisplayMColorLongGapMs = 2000;

// A frame counts only with both a data pointer and a non-negative id. Every merge of live or cine
// store frames tests both sides of the pair with this first, since MergeColumn hands the pointers
// straight to the processors.
bool displayMColorHoldsFrame(const CineBlock::Frame& frame)
{
    return frame.data && frame.id >= 0;
}

} // namespace

CDisplayMColor::CDisplayMColor() = default;

CDisplayMColor::~CDisplayMColor() = default;

// Sizes the buffers after the base class, all from the client rectangle: a 400 by 300 area gives
// one column of 300 values and 120000 staged values. Negative sizes count as zero. Both processors
// are set to an image one column wide, because the sweep position is kept here in m_writeColumn.
bool CDisplayMColor::Init()
{
    CDisplayM::Init();
    const int h = m_clientRect.Height();
    m_column.assign(static_cast<std::size_t>(std::max(0, h)), 0);
    m_stagedColumns.assign(static_cast<std::size_t>(std::max(0, m_clientRect.Width())) * m_column.size(), 0);
    // A mask of the right height is kept, as UpdateDisplay rebuilds it only when forced or when
    // the scan record changes. A new height starts with zeros until BuildRowMask runs.
    if (m_rowMask.size() != m_column.size())
        m_rowMask.assign(m_column.size(), 0);
    // The two results are stored before they are combined, so the colour processor gets its size
    // even when the M processor refuses.
    const bool m = m_mProcessor.SetImageDimensions(1, h);
    const bool colour = m_colorProcessor.SetImageDimensions(1, h);
    return m && colour;
}

// Copies the base part from any display and the colour part only from another colour M display. A
// different kind of display, or this one itself, still yields true.
bool CDisplayMColor::CopyInit(CDisplay* other)
{
    CDisplayM::CopyInit(other);
    auto* source = dynamic_cast<CDisplayMColor*>(other);
    if (!source || source == this)
        return true;
    m_directionalPower = source->m_directionalPower;
    m_velocityVariance = source->m_velocityVariance;
    m_colorMapId = source->m_colorMapId;
    m_powerMapId = source->m_powerMapId;
    m_colorInvert = source->m_colorInvert;
    m_colorBaseline = source->m_colorBaseline;
    m_writeColumn = source->m_writeColumn;
    m_colorMap = source->m_colorMap;
    m_rowMask = source->m_rowMask;
    // The processor is not copied whole: its records are read from the source and set here one by
    // one, and CalcAll comes last, when all of them and the probe are in place.
    prmsScanConvert sc;
    prmsColorDoppler doppler;
    prmsFilterColor filter;
    prmsColorThresholds thresholds;
    source->m_colorProcessor.GetScParams(sc);
    source->m_colorProcessor.GetDopplerParams(doppler);
    source->m_colorProcessor.GetFilterParams(filter);
    source->m_colorProcessor.GetThresholdParams(thresholds);
    m_colorProcessor.SetScParams(sc);
    m_colorProcessor.SetDopplerMode(source->m_colorProcessor.GetDopplerMode());
    m_colorProcessor.SetDopplerParams(doppler);
    m_colorProcessor.SetFilterParams(filter);
    m_colorProcessor.SetThresholdParams(thresholds);
    m_colorProcessor.SetProbe(m_probe);
    m_colorProcessor.CalcAll();
    return true;
}

// Runs one M frame and one colour frame through their processors, blends the two results into
// m_column and stages that at m_writeColumn. The pixels stay untouched until WritePendingColumns.
// Process and ProcessCineStore hold m_processMutex around it, as it changes the staged data and
// the write position.
void CDisplayMColor::MergeColumn(const unsigned char* mData, const unsigned char* colourData)
{
    m_mProcessor.Process(mData);
    if (m_colorProcessor.GetDopplerMode() == DOPPLER_FLOW) {
        prmsColorDoppler doppler;
        m_colorProcessor.GetDopplerParams(doppler);
        // Flow mode takes one pass for each pulse left after the wall filter, and the flag marks
        // the first. An ensemble of 8 with order 2 gives six passes, with indices 2 to 7.
        for (int i = 0; i < doppler.m_ensemble - doppler.m_wallFilterOrder; ++i)
            m_colorProcessor.Process(colourData, i == 0, doppler.m_wallFilterOrder + i);
    } else {
        m_colorProcessor.Process(colourData, true, 0);
    }
    const int W = m_clientRect.Width(), H = m_clientRect.Height();
    // With no area, or buffers that do not match it at 4 bytes per pixel, nothing is staged and
    // the write position stays where it is. This also keeps the modulo below from dividing by
    // zero.
    if (W <= 0 || static_cast<int>(m_column.size()) != H ||
        m_imageBuffer.GetSize() < static_cast<std::size_t>(W) * H * 4)
        return;
    if (m_colorProcessor.MergeToXRGBColor(m_mProcessor.GetImage(), m_column.data(), m_colorTable, m_colorMap,
                                          m_rowMask.data()) &&
        m_stagedColumns.size() == static_cast<std::size_t>(W) * H) {
        // Staged columns lie one after another, so with a height of 300 column 2 takes values 600
        // to 899. The values are copied before the column is noted as pending, so that a write
        // finds them there.
        std::copy(m_column.begin(), m_column.end(),
                  m_stagedColumns.begin() + static_cast<std::ptrdiff_t>(m_writeColumn) * H);
        AddNewestColumn(m_writeColumn);
    }
    // The position moves on even when the merge fails, so each frame pair keeps its place in time.
    // At width 400, column 399 is followed by 0.
    m_writeColumn = (m_writeColumn + 1) % W;
}

// Moves the staged columns into the pixels. The mutex is recursive, so callers that already hold
// it, such as ProcessCineStore and EndNoData, can call this directly.
void CDisplayMColor::WritePendingColumns()
{
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    if (m_pendingColumns.Empty())
        return;
    const int w = m_clientRect.Width(), h = m_clientRect.Height();
    // The pixel pointer is passed on only when both the image and the staged buffer match the
    // present client size; otherwise it is null.
    const bool fits = SweepColumns::Fits(m_imageBuffer, w, h) &&
                      m_stagedColumns.size() == static_cast<std::size_t>(std::max(0, w)) * std::max(0, h);
    SweepColumns pixels(fits ? reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr()) : nullptr, w, h);
    m_pendingColumns.Write(pixels, m_stagedColumns.data());
}

// Frozen, the whole image is rebuilt from the cines; live, the frames waiting in both blocks are
// merged and the base class finishes the pass. The M block is locked before the colour block here
// and in the other methods that take both locks, and that order must stay the same to avoid a
// deadlock.
void CDisplayMColor::Process()
{
    if (m_cineBlocks.size() < 2 || !displayMColorHoldsFrame(m_currentFrames[0]) || !displayMColorHoldsFrame(m_currentFrames[1]))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    if (IsImageFrozen()) {
        RebuildFromCine();
        return;
    }
    CineBlock& mBlock = *m_cineBlocks[0].second;
    CineBlock& colourBlock = *m_cineBlocks[1].second;
    CriticalSectionLock mLock(mBlock.GetCriticalSection());
    CriticalSectionLock colourLock(colourBlock.GetCriticalSection());
    const int a = m_pendingFrames[0], b = m_pendingFrames[1];
    const int both = std::min(a, b);
    // The block with the surplus steps alone against the other's current
    // frame, then both step together.
    const auto merge = [&](int count, bool stepM, bool stepColour) {
        // A negative count runs no pass, which lets the calls below pass both differences without
        // testing which block is ahead. A frame without data ends the run and leaves the remaining
        // count pending.
        for (int i = 0; i < count; ++i) {
            const CineBlock::Frame m = mBlock.GetCurrentFrame();
            const CineBlock::Frame colour = colourBlock.GetCurrentFrame();
            if (!displayMColorHoldsFrame(m) || !displayMColorHoldsFrame(colour))
                return;
            m_frameId = m.id;
            MergeColumn(m.data, colour.data);
            if (stepM)
                m_pendingFrames[0] -= mBlock.Increment(1);
            if (stepColour)
                m_pendingFrames[1] -= colourBlock.Increment(1);
        }
    };
    // With 5 M frames and 3 colour frames waiting, the first call merges 2 M frames against the
    // same colour frame, the second does nothing and the third merges 3 pairs.
    merge(a - both, true, false);
    merge(b - both, false, true);
    merge(both, true, true);
    m_currentFrames[0] = mBlock.GetCurrentFrame();
    m_currentFrames[1] = colourBlock.GetCurrentFrame();
    CDisplay::Process();
}

// Redraws the frozen image from column 0, or only the columns ShiftForCine asks for during
// playback, and blackens whatever the cines cannot fill.
void CDisplayMColor::RebuildFromCine()
{
    if (m_cineBlocks.size() < 2 || !m_imageBuffer.Ptr())
        return;
    // Columns still staged belong to the image as it stands, so they go in before ShiftForCine can
    // reuse part of it.
    WritePendingColumns();
    CineBlock& mBlock = *m_cineBlocks[0].second;
    CineBlock& colourBlock = *m_cineBlocks[1].second;
    CriticalSectionLock mLock(mBlock.GetCriticalSection());
    CriticalSectionLock colourLock(colourBlock.GetCriticalSection());
    const int W = m_clientRect.Width();
    const int c = mBlock.GetNumValidFrames(), d = colourBlock.GetNumValidFrames();
    // With 500 M frames and 480 colour frames, m is 480: the M block skips 20 and the colour block
    // none.
    const int m = std::min(c, d);
    // Both blocks end on the same newest frames.
    mBlock.Increment(c - m);
    colourBlock.Increment(d - m);
    int start = 0, end = std::min(W, m);
    // ShiftForCine is given only the M block, so the colour block is stepped by the same start
    // here to keep the pairs together. When it declines, start and end are set again, since it
    // takes both by reference.
    if (m_cinePlaying && ShiftForCine(mBlock, start, end))
        colourBlock.Increment(start);
    else
        start = 0, end = std::min(W, m);
    m_writeColumn = start;
    for (int x = start; x < end; ++x) {
        MergeColumn(mBlock.GetCurrentData(), colourBlock.GetCurrentData());
        mBlock.Increment(1);
        colourBlock.Increment(1);
    }
    WritePendingColumns();
    // With 150 pairs on a width of 400, columns 150 to 399 turn black and the write position
    // becomes 150, so GetSweepLine reports 149.
    if (m < W) {
        m_writeColumn = m;
        SweepColumns columns(reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr()), W, m_clientRect.Height());
        for (int x = m; x < W; ++x)
            columns.FillColumn(x, 0);
    }
}

// Replays frames from up to but not including to, starting at column 0 and stopping at the image
// width: 100 to 700 on a width of 400 draws frames 100 to 499. Frames are fetched by index,
// without stepping the blocks. A frame without data ends the replay, yet the result is still true.
bool CDisplayMColor::ProcessCineStore(int, int from, int to, int)
{
    if (m_cineBlocks.size() < 2)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    CineBlock& mBlock = *m_cineBlocks[0].second;
    CineBlock& colourBlock = *m_cineBlocks[1].second;
    CriticalSectionLock mLock(mBlock.GetCriticalSection());
    CriticalSectionLock colourLock(colourBlock.GetCriticalSection());
    WritePendingColumns();
    m_writeColumn = 0;
    const int count = std::min(m_clientRect.Width(), to - from);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<unsigned>(from + i);
        const CineBlock::Frame m = mBlock.GetFrame(at);
        const CineBlock::Frame colour = colourBlock.GetFrame(at);
        if (!displayMColorHoldsFrame(m) || !displayMColorHoldsFrame(colour))
            break;
        MergeColumn(m.data, colour.data);
    }
    WritePendingColumns();
    return true;
}

// With the erase bar this goes straight to CDisplay, bypassing CDisplayM, and notes the frame as
// shown; scrolling uses the M version.
bool CDisplayMColor::ProcessFrame(int frame, bool persistence, bool remember, bool fourth)
{
    if (m_eraseBar) {
        m_cineFrame = frame;
        CDisplay::ProcessFrame(frame, persistence, remember, fourth);
        m_shownFrame = frame;
        return true;
    }
    return CDisplayM::ProcessFrame(frame, persistence, remember, fourth);
}

// Accounts for time without data by drawing the lost lines as black columns, so that the sweep
// keeps its time scale. Suppressed and long gaps skip the painting, but the freeze line and timing
// values are reset in every case.
bool CDisplayMColor::EndNoData(bool suppress)
{
    const std::int64_t ms = SweepColumns::MillisecondsSince(m_noDataStamp);
    const int W = m_clientRect.Width();
    if (ms < kDisplayMColorLongGapMs && !suppress && W > 0) {
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        const int lost = SweepColumns::LostLines(ms, static_cast<std::int64_t>(m_lineDuration));
        // Put-off columns the gap paints over go in first, or they would
        // later cover its black.
        if (m_pendingColumns.Meets(m_writeColumn, lost))
            WritePendingColumns();
        const bool pixels = m_imageBuffer.GetSize() >= static_cast<std::size_t>(W) * m_clientRect.Height() * 4;
        SweepColumns columns(pixels ? reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr()) : nullptr, W,
                             m_clientRect.Height());
        // Three lost lines from column 398 of 400 blacken 398, 399 and 0 and leave the write
        // position at 1. It advances even without pixels to paint.
        for (int i = 0; i < lost; ++i) {
            columns.FillColumn(m_writeColumn, 0);
            m_writeColumn = (m_writeColumn + 1) % W;
        }
    }
    m_freezeLine = m_writeColumn;
    m_lineRate = -1;
    m_lastSweepStamp = m_firstLineStamp = m_lastLineStamp = 0;
    return true;
}

bool CDisplayMColor::ClearSpectrum()
{
    CDisplayM::ClearSpectrum();
    m_mProcessor.ClearBuffer(0);
    m_colorProcessor.ClearBuffers();
    m_writeColumn = 0;
    return true;
}

// The write position is the next column to fill, so the newest lies one before it, and position 0
// wraps to the last column. The M processor cannot tell, as its image is one column wide.
int CDisplayMColor::GetSweepLine()
{
    return m_writeColumn == 0 ? m_clientRect.Width() - 1 : m_writeColumn - 1;
}

// The frame id is set for every kind, but kinds other than these two get a default CDisplayData.
CDisplayData CDisplayMColor::GetData(uData kind, int& frameId)
{
    frameId = m_frameId;
    CDisplayData data;
    if (kind != udtMPost && kind != udtColorCombined)
        return data;
    m_colorProcessor.GetImageDimensions(data.width, data.height);
    data.image = GetBitmapDataPtr();
    data.bitsPerSample = 8;
    data.kind = kind;
    return data;
}

CRect CDisplayMColor::GetColorRectInPixels()
{
    const URect rect = GetRectVariable("Color Rect in Pixels", URect(0, 0, 0, 0));
    return CRect(rect.left, rect.top, rect.right, rect.bottom);
}
