// The trace's drawing: the live sweep on the display's drawing thread and
// the frozen cine's ECG with its cursor and beat marks.

#include "Zones/CECGTrace.h"

#include "foundation/CriticalSectionLock.h"
#include "platform/gui/CDC.h"

#include <algorithm>

namespace {

// The sweep restarts at the left edge instead of joining across it.
void plotTo(CDC& dc, int x, int y)
{
    if (x == 0)
        dc.MoveTo(x, y);
    else
        dc.LineTo(x, y);
}

// Draws through a pen of its own and puts the former one back, so a caller's selected pen survives
// the call.
void verticalLine(CDC* dc, int x, int top, int bottom, int width, COLORREF colour)
{
    CPen pen(PS_SOLID, width, colour);
    CPen* previous = dc->SelectObject(&pen);
    dc->MoveTo(x, top);
    dc->LineTo(x, bottom);
    // The local pen has to leave the context before it is destroyed at the end of this scope.
    dc->SelectObject(previous);
}

} // namespace

// Rows grow downwards, so small samples stand high in the band. Inversion measures from the band's
// bottom instead: with baseline 400, range 180 and an offset of 60 the row is 460, or 520
// inverted.
int CECGTrace::RowOf(int value, bool mayInvert) const
{
    const int offset = static_cast<int>(value * m_scale.load());
    if (mayInvert && m_invert)
        return m_baseline + m_signalRange - offset;
    return m_baseline + offset;
}

// Expects the display ring locked by the caller. The picture outlives the frame, so normally only
// the n new samples are cleared and drawn; a sample's column is its ring position.
void CECGTrace::DrawSweep(CDC& offscreen, unsigned long drawnUntil, unsigned long n, COLORREF background)
{
    const int baseline = m_baseline;
    const int range = m_signalRange;
    const int width = m_width;
    if (m_fullRedraw) {
        offscreen.FillSolidRect(CRect(0, baseline, m_rect.right, baseline + range), background);
        offscreen.MoveTo(0, RowOf(m_display.GetBufferValue(0), true));
        for (int i = 1; i < width; ++i) {
            const unsigned char v = m_display.GetBufferValue(static_cast<unsigned long>(i));
            offscreen.LineTo(i, RowOf(v, true));
            if (detectRWaveOnDraw(v))
                m_rMark = i - 3;
        }
        // The redraw read by position, so the unread samples still have to be marked as taken, or
        // the next frame would draw them again.
        m_display.CatchUp();
        m_fullRedraw = false;
        return;
    }
    const int from = static_cast<int>(drawnUntil);
    const int count = static_cast<int>(n);
    // New samples may run over the right edge. With width 1000, from 990 and count 30, columns 990
    // to 999 and then 0 to 19 are cleared.
    if (from + count <= width) {
        offscreen.FillSolidRect(CRect(from, baseline, from + count, baseline + range), background);
    } else {
        offscreen.FillSolidRect(CRect(from, baseline, width, baseline + range), background);
        offscreen.FillSolidRect(CRect(0, baseline, from + count - width, baseline + range), background);
    }
    // Starts on the last column already drawn, so that the new piece joins the old line.
    const int c = std::max(from - 1, 0);
    offscreen.MoveTo(c, RowOf(m_display.GetBufferValue(static_cast<unsigned long>(c)), true));
    for (int k = 0; k < count; ++k) {
        const unsigned char v = m_display.GetNextByte();
        const int x = (from + k) % width;
        plotTo(offscreen, x, RowOf(v, true));
        // The test recognises a dip three samples after it passed, so the mark goes three columns
        // back.
        if (detectRWaveOnDraw(v))
            m_rMark = x - 3;
    }
}

void CECGTrace::DrawDisplayRealTime(CDC* dc, bool mask)
{
    if (!m_shown || !dc)
        return;
    const int baseline = m_baseline;
    const int range = m_signalRange;
    const int width = m_width;
    // Only a held sweep has beats to bound: the live one reads no setting,
    // which would cost a look into the profile store on every frame. Found
    // before the ring is held, as finding them asks the connection.
    if (m_display.GetSize() != 0 && width > 0)
        m_peaksFound = m_cineLength != 0 && FindPeakPositions(m_display, CineRecordBeats());
    m_display.Lock();
    // Asked again under the lock, as the look above was taken without it.
    if (m_display.GetSize() == 0 || width <= 0) {
        m_display.Unlock();
        return;
    }
    m_display.GetDcReady(dc, m_rect, &m_tracePen);
    // Both are read before DrawSweep, which takes the samples and so moves the read pointer.
    const unsigned long drawnUntil = m_display.GetReadPtr();
    const unsigned long n = m_display.GetSizeToRead();
    const COLORREF background = mask ? RGB(255, 255, 255) : RGB(0, 0, 0);
    if (m_display.IsDcReady()) {
        CDC& offscreen = m_display.OffscreenDC();
        DrawSweep(offscreen, drawnUntil, n, background);
        // Black is the transparent colour, so the image below stays visible around the trace; a
        // white mask background covers it. The fallback ORs the pixels, where black changes
        // nothing either.
        if (!dc->TransparentBlt(0, baseline, width, range, &offscreen, 0, baseline, width, range, RGB(0, 0, 0)))
            dc->BitBlt(0, baseline, width, range, &offscreen, 0, baseline, SRCPAINT);
    } else {
        // Without the picture the samples are taken and drawn into nothing.
        m_display.CatchUp();
    }
    m_display.Unlock();

    // 0 means that no R wave has been marked yet.
    const int mark = m_rMark;
    if (m_showRWave && mark != 0) {
        const double scale = m_scale;
        verticalLine(dc, mark, baseline + static_cast<int>(200 * scale), baseline + static_cast<int>(80 * scale), 2,
                     RGB(0, 0, 255));
    }
    if (m_showRWave && m_peaksFound)
        DrawPeakLines(dc, 4, RGB(255, 0, 255), RGB(0, 255, 255));
    if (m_showText) {
        const std::wstring text = GetText();
        dc->SetBkMode(TRANSPARENT);
        const COLORREF previous = dc->SetTextColor(RGB(200, 200, 200));
        // The text sits at the band's bottom, but not below the display's when the band reaches
        // further down.
        dc->DrawText(text, CRect(m_rect.left, baseline, m_rect.right, std::min(baseline + range, int(m_rect.bottom))),
                     DT_SINGLELINE | DT_BOTTOM | DT_LEFT);
        dc->SetTextColor(previous);
    }
}

// Peaks are ring positions and become columns by subtracting the draw start. With start 1000 and
// width 800, a peak at 1200 is drawn at column 200 and one at 1900 is left out.
void CECGTrace::DrawPeakLines(CDC* dc, int width, COLORREF first, COLORREF second) const
{
    const int start = m_drawStart;
    const int baseline = m_baseline;
    const int range = m_signalRange;
    const COLORREF colours[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        const int peak = m_peaks[i];
        if (peak >= start && peak < start + m_width)
            verticalLine(dc, peak - start, baseline, baseline + range, width, colours[i]);
    }
}

void CECGTrace::DrawCine(CDC* dc, int cursor, int leftIndex, CPen* pen, int cursorWidth)
{
    CBuffer* ring = m_cineRing.load();
    if (!ring || !m_shown || !dc)
        return;
    CPen* previous = dc->SelectObject(pen ? pen : &m_tracePen);
    ring->Lock();
    const int start = leftIndex + m_cineStart;
    // Kept for DrawPeakLines below and for GetBeatsDuration, which falls back on it.
    m_drawStart = start;
    bool begun = false;
    for (int i = 0; i < m_width; ++i) {
        const int position = start + i;
        // Columns before the ring's beginning stay empty: with start -50 the line begins at column
        // 50.
        if (position < 0)
            continue;
        const int row = RowOf(ring->GetBufferValue(static_cast<unsigned long>(position)), false);
        if (begun) {
            dc->LineTo(i, row);
        } else {
            dc->MoveTo(i, row);
            begun = true;
        }
    }
    ring->Unlock();

    const int baseline = m_baseline;
    const int x = cursor;
    const int c = cursorWidth;
    CPen outline(PS_SOLID, 1, RGB(50, 200, 50));
    dc->SelectObject(&outline);
    dc->MoveTo(x - c + 1, baseline + 4);
    dc->LineTo(x - c - 3, baseline);
    dc->LineTo(x + 4, baseline);
    dc->LineTo(x, baseline + 4);
    // Selecting a pen leaves the current position alone, so the stem runs on from the tip of the
    // cursor's head.
    CPen stem(PS_SOLID, c, RGB(50, 200, 50));
    dc->SelectObject(&stem);
    dc->LineTo(x, baseline + m_signalRange);
    if (m_peaksFound)
        DrawPeakLines(dc, c, RGB(190, 0, 255), RGB(0, 255, 255));
    // Releases the two local pens before they are destroyed.
    dc->SelectObject(previous);
}
