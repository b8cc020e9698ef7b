/*
 * Runs a spectral sweep display for the processor type given as template argument, from reading
 * settings to putting the picture on screen. CopyFinishedLines converts finished lines and, when
 * live, queues them in m_pendingColumns; WritePendingColumns later turns them into pixels of
 * m_imageBuffer, from which Draw fills the bitmap. Code that reads or alters those pixels, or
 * changes the processor's image or the colour table, must write or drop the queue first.
 * m_processMutex is held while the queue is written and while settings change.
 */
#include "Display/CDisplaySpectralSweep.h"

#include "Display/SpectralSettings.h"
#include "Display/SweepColumns.h"
#include "foundation/CriticalSectionLock.h"
#include "imgchain/ChromaMap.h"
#include "imgchain/VecDopProcessor.h"
#include "imgchain/pqd_pwproc.h"
#include "platform/gui/CClientDC.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int64_t kSweepLongGapMs = 2000;
constexpr int kSpectrumRows = 128;
// The trace drawn over the spectrum and burnt into stored cines.
constexpr int kTraceSet = TRACE_FARTHER;
constexpr int kTraceSets = TRACE_COUNT;

} // namespace

template <typename Processor>
CDisplaySpectralSweep<Processor>::CDisplaySpectralSweep(int firstLine, bool timesScrolledSweep)
    : m_firstLine(firstLine), m_timesScrolledSweep(timesScrolledSweep)
{
    Init(nullptr);
}

template <typename Processor>
int CDisplaySpectralSweep<Processor>::GetSamplesPerFFT() const
{
    prmsPwSpectrum spectrum;
    prmsPwDoppler doppler;
    m_processor.GetSpectrumParams(spectrum);
    m_processor.GetDopplerParams(doppler);
    if (doppler.m_prp <= 0)
        return 0;
    // Integer arithmetic, cut down to whole samples: a multiplier of 1, m_lrp of 4000 and m_prp of
    // 250 give 16. The test above keeps a zero m_prp out of the division.
    return std::max(0, m_linesPerPrpMultiplier * spectrum.m_lrp / doppler.m_prp);
}

template <typename Processor>
bool CDisplaySpectralSweep<Processor>::HasMissingSamples(int frameId) const
{
    // Marks the last frame of each group before a skip: with m_framesBeforeSkip at 4 and some
    // frames skipped, ids 3, 7 and 11 qualify. The first test also keeps the remainder from
    // dividing by zero.
    return m_framesBeforeSkip > 0 && m_framesSkipped > 0 && frameId % m_framesBeforeSkip == m_framesBeforeSkip - 1;
}

template <typename Processor>
bool CDisplaySpectralSweep<Processor>::HasPixels() const
{
    return SweepColumns::Fits(m_imageBuffer, m_clientRect.Width(), m_clientRect.Height());
}

template <typename Processor>
void CDisplaySpectralSweep<Processor>::UpdateDisplay(bool force)
{
    // The processor's image and the colour table may change below.
    WritePendingColumns();
    CDisplay::UpdateDisplay(force);
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    SpectralRecords records = SpectralRecords::Of(m_processor);
    // These names refer into records, so what is changed through them below is what GiveTo hands
    // back to the processor.
    auto& [sc, map, doppler, spectrum] = records;
    {
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        m_eraseBar = readInt("Scroll Type", 1) == 0;
        m_traceColor = GetColorVariable("Trace color", 255);
        ReadSpectralRecords(*this, m_modevariables, map, spectrum, doppler);
        m_lineDuration = spectrum.m_lrp;
        m_live = readInt("Live");
        SetProcessorMode(m_live);
        m_framesBeforeSkip = doppler.m_framesBeforeSkip;
        m_framesSkipped = doppler.m_framesSkipped;
        ReadKindSettings(records, force);
        sc.m_numSamples = kSpectrumRows;
        sc.m_soundVelocity = readInt("Sound Velocity", 1540);

        // The current values serve as fallback and as previous value, and the three reads share
        // one flag, so the colour table is loaded at most once for them.
        bool colours = false;
        m_chroma = GetIntVariable("Chroma", m_chroma, m_chroma, &colours, nullptr);
        m_saturation = GetIntVariable("Saturation", m_saturation, m_saturation, &colours, nullptr);
        m_hue = GetIntVariable("Hue", m_hue, m_hue, &colours, nullptr);

        records.GiveTo(m_processor);
        m_processor.SetProbe(m_probe);
        if (force)
            m_processor.ForceAllCalcs();
        // Calculated only after the records and the probe have been handed over, and after a
        // forced update has asked for all results, so that one pass covers every change.
        m_processor.CalcAll();
        if (force || colours)
            ChromaMap::Load(m_colorTable, m_chroma, m_saturation, m_hue);
    }
    if (IsImageFrozen()) {
        if (m_cineFrame >= 0) {
            m_shownFrame = -1;
            ProcessFrame(m_cineFrame, false, true, false);
        }
    } else {
        m_cineFrame = -1;
        m_shownFrame = -1;
    }
    if (force)
        m_processor.ResetDoppler();
}

template <typename Processor>
bool CDisplaySpectralSweep<Processor>::Init()
{
    // Dropped, not written: the queued column numbers belong to the sweep from before this set-up
    // and may not fit the new client size.
    m_pendingColumns.Drop();
    CDisplay::Init();
    m_processor.SetImageDimensions(m_clientRect.Width(), m_clientRect.Height());
    m_processor.resetTrace();
    return true;
}

// With no source it sets the starting values; with one it takes over the source's settings and
// colour table, so the copy needs no table load of its own. The trace starts hidden in both cases.
template <typename Processor>
void CDisplaySpectralSweep<Processor>::Init(CDisplaySpectralSweep* source)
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
    std::memcpy(m_colorTable, source->m_colorTable, sizeof m_colorTable);
}

template <typename Processor>
bool CDisplaySpectralSweep<Processor>::CopyInit(CDisplay* other)
{
    CDisplay::CopyInit(other);
    auto* source = dynamic_cast<CDisplaySpectralSweep*>(other);
    // For a display of another type, or for itself, only the base class part is copied, and the
    // result is still true.
    if (!source || source == this)
        return true;
    Init(source);
    // Four bytes per pixel plus 16 spare: 640 x 480 pixels need 1228816 bytes. A negative pixel
    // count is taken as 0 before the conversion to unsigned.
    m_imageBuffer.Alloc(static_cast<unsigned>(std::max(0, m_pixelCount) * 4 + 16), 0);
    m_processor.SetImageDimensions(m_clientRect.Width(), m_clientRect.Height());
    CopyProcessor(source->m_processor);
    return true;
}

template <typename Processor>
void CDisplaySpectralSweep<Processor>::Draw(CDC* dc)
{
    if (!dc || !HasPixels())
        return;
    WritePendingColumns();
    const int W = m_clientRect.Width(), H = m_clientRect.Height();
    m_imageBitmap.SetBitmapBits(static_cast<std::size_t>(W) * H * 4, m_imageBuffer.Ptr());
    CDC image;
    image.CreateCompatibleDC(dc);
    image.SelectObject(&m_imageBitmap);
    const int p = m_processor.GetCurrentLine();
    BeforeSweepDrawn(image, p);
    const bool live = !IsImageFrozen();
    if (live && (m_eraseBar || m_timesScrolledSweep)) {
        // A line number below the last drawn one means that the sweep has wrapped, which is when
        // the line rate is computed. Until a rate is known, an active display records the time of
        // its drawn lines instead.
        if (m_lastDrawnLine >= 0 && m_lastDrawnLine > p)
            ComputeRealtimeLR();
        else if (m_lineRate <= 0 && m_active)
            RecordDrawLineTime();
        m_lastDrawnLine = p;
        if (m_eraseBar)
            SweepColumns::DrawEraseBar(image, p, H);
    }
    CDisplay::Draw(&image);
    // Only a live sweep without erase bar is shown scrolled; a frozen one stays in its stored
    // column order.
    SweepColumns::PutOnScreen(*this, dc, image, p, W, H, live && !m_eraseBar);
}

template <typename Processor>
void CDisplaySpectralSweep<Processor>::DrawTraceCine()
{
    if (!m_traceVisible || !HasPixels())
        return;
    // The trace is burnt into the buffer itself, so queued columns go first; written later they
    // would cover it.
    WritePendingColumns();
    SweepColumns(Pixels(), m_clientRect.Width(), m_clientRect.Height())
        .BurnTrace(m_processor.GetTraceData(kTraceSet), TraceWidth(), m_traceColor);
}

template <typename Processor>
void CDisplaySpectralSweep<Processor>::ToggleTrace()
{
    m_traceVisible = !m_traceVisible;
    if (GetSafeHwnd())
        RedrawWindow();
}

template <typename Processor>
void CDisplaySpectralSweep<Processor>::ShiftSpectrum(int n)
{
    // Queued columns are read from the processor's image, so they must be written before its data
    // moves. The processor's data and the pixels are then shifted by the same n, which keeps the
    // two in step.
    WritePendingColumns();
    m_processor.ShiftSpectrumData(n);
    SweepColumns(Pixels(), m_clientRect.Width(), m_clientRect.Height()).ShiftRows(n);
}

// Converts total lines from column c on. A frozen pass writes them to the pixels at once and stops
// at the right edge, while a live pass queues them and wraps round: with W = 640, c = 630 and
// total = 25, columns 630 to 639 are taken first and then 0 to 14.
template <typename Processor>
void CDisplaySpectralSweep<Processor>::CopyFinishedLines(int c, int total, bool frozen)
{
    const int W = m_clientRect.Width();
    if (frozen) {
        WritePendingColumns();
        if (total > 0) {
            const int end = c + std::min(W - c, total);
            ConvertColumns(c, end);
            SweepColumns(Pixels(), W, m_clientRect.Height()).CopyColumns(m_processor.GetImage(), m_colorTable, c, end);
        }
        return;
    }
    while (total > 0) {
        const int len = std::min(W - c, total);
        ConvertColumns(c, c + len);
        for (int x = c; x < c + len; ++x) {
            // If the queue refuses a column, the waiting ones are written out and the column is
            // offered again.
            if (!m_pendingColumns.Add(x, W)) {
                WritePendingColumns();
                m_pendingColumns.Add(x, W);
            }
        }
        total -= len;
        c = (c + len) % W;
    }
}

template <typename Processor>
bool CDisplaySpectralSweep<Processor>::BeginPass(bool frozen)
{
    int w = 0, h = 0;
    m_processor.GetImageDimensions(w, h);
    // The same column numbers index the processor's image and the pixel buffer, so a pass may
    // start only when both have the client's size.
    if (w != m_clientRect.Width() || h != m_clientRect.Height() || !HasPixels())
        return false;
    // A frozen pass is about to replace the processor's image, from which the columns still queued
    // would be read.
    if (frozen)
        WritePendingColumns();
    return true;
}

template <typename Processor>
void CDisplaySpectralSweep<Processor>::WritePendingColumns()
{
    // The mutex is recursive because callers such as EndNoData already hold it when they come
    // here.
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    if (m_pendingColumns.Empty())
        return;
    // Without a fitting buffer the columns object gets a null pointer, so the buffer is not
    // addressed with a size it does not have.
    SweepColumns pixels(HasPixels() ? Pixels() : nullptr, m_clientRect.Width(), m_clientRect.Height());
    m_pendingColumns.Write(pixels, m_processor.GetImage(), m_colorTable);
}

template <typename Processor>
unsigned char* CDisplaySpectralSweep<Processor>::GetBitmapDataPtr()
{
    WritePendingColumns();
    return CDisplay::GetBitmapDataPtr();
}

template <typename Processor>
void CDisplaySpectralSweep<Processor>::OnCineUpdateActivate()
{
    WritePendingColumns();
    CDisplay::OnCineUpdateActivate();
}

template <typename Processor>
bool CDisplaySpectralSweep<Processor>::ShowCineLine(int line, int dataFrame, bool noDraw)
{
    if (m_cineBlocks.empty())
        return false;
    {
        CineBlock& block = *m_cineBlocks.front().second;
        // The block is locked only while the frame is chosen and taken over; the lock ends with
        // this scope, before the slower processing and drawing.
        CriticalSectionLock lock(block.GetCriticalSection());
        if (!block.SetFrame(dataFrame))
            return false;
        m_currentFrames[0] = block.GetCurrentFrame();
    }
    // With noDraw the frame is only made current: m_cineFrame and m_shownFrame keep their values
    // and nothing is processed.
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

template <typename Processor>
int CDisplaySpectralSweep<Processor>::ShiftForStore(int shift, int limit, int& lead)
{
    ShiftSpectrum(shift);
    // With limit 100, lead 30 and shift 20 the replay starts at column 50. With limit 40 it would
    // start at -10, so lead shrinks to 20 and the start becomes 0.
    const int first = limit - lead - shift;
    // Columns left of 0 do not exist: the replay starts at column 0 and
    // the lines that would fall left of it are not processed.
    if (first < 0) {
        lead = std::max(0, lead + first);
        return 0;
    }
    return first;
}

template <typename Processor>
bool CDisplaySpectralSweep<Processor>::EndNoData(bool suppress)
{
    const std::int64_t ms = SweepColumns::MillisecondsSince(m_noDataStamp);
    prmsPwSpectrum spectrum;
    m_processor.GetSpectrumParams(spectrum);
    // Only a short pause of a live sweep is filled with blank lines; after 2000 ms or more the
    // sweep goes on from where it stopped.
    if (ms < kSweepLongGapMs && spectrum.m_lrp != 0 && m_live != 0 && !suppress) {
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        // Written before the blanks, or a queued column could later be painted over a blanked one.
        WritePendingColumns();
        const int lost = SweepColumns::LostLines(ms, spectrum.m_lrp);
        const int traceWidth = TraceWidth();
        SweepColumns columns(HasPixels() ? Pixels() : nullptr, m_clientRect.Width(), m_clientRect.Height());
        for (int i = 0; i < lost; ++i) {
            const int line = m_processor.GetCurrentLine();
            // The trace arrays are cleared only within their own width, and in every set, not just
            // in the one that is drawn.
            if (line >= 0 && line < traceWidth)
                for (int k = 0; k < kTraceSets; ++k)
                    if (unsigned char* trace = m_processor.GetTraceData(k))
                        trace[line] = 0;
            columns.FillColumn(line, 0);
            // Moving on one line for each lost one keeps the sweep's time axis in step with the
            // pause.
            m_processor.IncCurrentLine();
        }
    }
    return true;
}

template <typename Processor>
bool CDisplaySpectralSweep<Processor>::ClearSpectrum()
{
    CDisplay::ClearSpectrum();
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    // Columns still queued belong to the picture being cleared; writing them later would bring
    // parts of it back.
    m_pendingColumns.Drop();
    m_processor.SetCurrentLine(m_firstLine);
    m_imageBuffer.Clear(0);
    m_processor.resetTrace();
    m_noDataStamp = 0;
    return true;
}

template <typename Processor>
void CDisplaySpectralSweep<Processor>::OnFrozenStateChanged()
{
    // Leaving freeze starts an empty sweep at the first line, while entering it keeps the picture
    // for viewing.
    if (!IsImageFrozen())
        ClearSpectrum();
}

template <typename Processor>
CDisplayData CDisplaySpectralSweep<Processor>::GetData(uData kind, int& frameId)
{
    frameId = 0;
    return SpectralImage(m_processor, kind);
}

template <typename Processor>
CValue CDisplaySpectralSweep<Processor>::GetDeltaPerPixelX()
{
    // One pixel column is one line, so 200 lines per second give 0.005 s per pixel.
    return CValue(1.0 / GetLineRate(), CValue::UNIT_S);
}

template <typename Processor>
CValue CDisplaySpectralSweep<Processor>::GetDeltaPerPixelY()
{
    prmsPwSpectrum spectrum;
    m_processor.GetSpectrumParams(spectrum);
    return SpectralVelocityPerPixel(spectrum);
}

// The member bodies are in a source file, so each processor type in use must be instantiated here;
// a further type without its own line would fail at link time.
template class CDisplaySpectralSweep<PWProcessor>;
template class CDisplaySpectralSweep<VecDopProcessor>;
