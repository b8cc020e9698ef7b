// The save loop: the copied frames replayed at the clip's 30 frames per
// second, each composed from the display copies, the cine bar, the
// spectrum's position marker and the ECG strip.

#include "Zones/CZoneCineStore.h"

#include "Display/CDisplay.h"
#include "Zones/CZoneCine.h"
#include "Zones/CZoneECG.h"
#include "Zones/CZoneMScale.h"
#include "platform/Window.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr UINT kSaveMessage = WM_APP + 18;
constexpr double kClipRate = 30.0;

// A 32-bit bitmap in a memory context, read back into pixels after drawing.
class StoreLayer {
public:
    // With a zero width or height nothing is created: pixels() is null, and callers test exists()
    // before drawing.
    StoreLayer(int width, int height) : m_width(std::max(width, 0)), m_height(std::max(height, 0))
    {
        if (m_width == 0 || m_height == 0)
            return;
        m_pixels.assign(static_cast<std::size_t>(m_width) * m_height, 0);
        m_bitmap.CreateBitmap(m_width, m_height, 1, 32, m_pixels.data());
        m_dc.CreateCompatibleDC(nullptr);
        m_previous = m_dc.SelectObject(&m_bitmap);
    }
    ~StoreLayer() { restore(); }
    StoreLayer(const StoreLayer&) = delete;
    StoreLayer& operator=(const StoreLayer&) = delete;

    bool exists() const { return !m_pixels.empty(); }
    CDC* dc() { return &m_dc; }
    std::uint32_t* pixels() { return exists() ? m_pixels.data() : nullptr; }
    void clear()
    {
        std::fill(m_pixels.begin(), m_pixels.end(), 0u);
        m_bitmap.SetBitmapBits(m_pixels.size() * 4, m_pixels.data());
    }
    void readBack() { m_bitmap.GetBitmapBits(m_pixels.size() * 4, m_pixels.data()); }
    // Takes m_bitmap out of the context, since GDI does not delete a bitmap that is still
    // selected. Clearing m_previous turns a second call, such as the destructor's, into a no-op.
    void restore()
    {
        if (m_previous)
            m_dc.SelectObject(m_previous);
        m_previous = nullptr;
    }

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
    CBitmap m_bitmap;
    CDC m_dc;
    CBitmap* m_previous = nullptr;
};

// An image buffer of a rectangle's size, filled from a display's image.
class StoreImage {
public:
    StoreImage(bool wanted, const ImageRect& rect)
    {
        if (wanted && rect.width() > 0 && rect.height() > 0)
            m_pixels.assign(static_cast<std::size_t>(rect.width()) * rect.height(), 0);
    }
    std::uint32_t* pixels() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    void copyFrom(CDisplay* display)
    {
        // The byte count comes from the rectangle, so the display's image must hold at least that
        // many 32-bit pixels. Without an image the previous picture stays.
        const unsigned char* image = display ? display->GetBitmapDataPtr() : nullptr;
        if (image && !m_pixels.empty())
            std::memcpy(m_pixels.data(), image, m_pixels.size() * 4);
    }

private:
    std::vector<std::uint32_t> m_pixels;
};

// Integer a × b / c, 0 for a non-positive divisor.
int scaledIndex(int a, int b, int c)
{
    // Multiplying first keeps the precision: 100 × 50 / 400 is 12, whereas 100 / 400 would already
    // be 0.
    return c > 0 ? a * b / c : 0;
}

} // namespace

// Walks p over the copied frames of the leading display, the spectrum if it is recorded and
// otherwise B, and adds one clip frame per turn. Everything else shown in that frame is derived
// from p.
bool CZoneCineStore::StoreCine()
{
    if (platform::isWindow(m_mainWindow))
        platform::postMessage(m_mainWindow, kSaveMessage, m_cineZone ? 1 : 0, 0);
    if (!m_cineZone)
        return false;

    CDisplay* B = GetBDisplay();
    const int flags = B ? B->GetFlip() : 0;
    const bool mirrorB = (flags & 1) != 0;
    const bool flipB = (flags & 2) != 0;

    int live = 0;
    const bool spectral = m_cineZone->HasSpectralCine(&live, nullptr);
    const bool spectrumWithB = m_cineZone->IsSpectrumAliveWithB(live);
    const int active = m_cineZone->GetActiveDisplay();
    // When the spectrum is not alive with B, the display under review decides: active 1 records
    // the spectrum alone, active 0 the B image alone and without ECG.
    const bool recordSpectrum = spectral && (spectrumWithB || active == 1);
    const bool biplane = m_modeId == 20;
    CDisplay* last = m_displays.empty() ? nullptr : m_displays.back().copy.get();
    CDisplay* S = recordSpectrum ? last : nullptr;
    CDisplay* B2 = biplane ? last : nullptr;
    const bool recordB = !(spectral && !spectrumWithB && active != 0);
    CZoneECG* ecg = m_cineZone->GetEcgZonePtr();
    const bool recordEcg = ecg && !(spectral && !recordSpectrum);
    auto* marker = dynamic_cast<CZoneMScale*>(m_cineZone->GetSpectrumZonePtr());

    const ImageRect rect0 = RectOf(CSE_FIRST_IMAGE);
    const ImageRect rect1 = RectOf(CSE_SECOND_IMAGE);
    const ImageRect rect2 = RectOf(CSE_OVERLAY);
    // A time-line image has its size only beside the spectrum zone drawing its marker.
    const ImageRect timeLineRect = m_cineZone->GetSpectrumZonePtr() ? rect1 : ImageRect();
    StoreImage bImage(recordB && B, rect0);
    StoreImage b2Image(biplane && B2, rect1);
    StoreImage sImage(recordSpectrum && S, timeLineRect);
    StoreLayer bar(rect2.width(), rect2.height());
    StoreLayer markerStrip(m_cineZone->GetSpectrumZonePtr() ? rect1.width() : 0, 5);
    StoreLayer ecgStrip(recordEcg ? (spectral ? timeLineRect.width() : rect0.width()) : 0,
                        recordEcg ? ecg->GetECGSignalRange() : 0);
    CPen ecgPen(PS_SOLID, 1, RGB(50, 200, 50));
    CPen* previousPen = nullptr;
    if (ecgStrip.exists()) {
        // Shifts the drawing up, so that a logical y equal to the baseline lands on the strip's
        // top row.
        ecgStrip.dc()->SetViewportOrg(0, -ecg->GetECGBaseline());
        ecgStrip.dc()->SetBkMode(TRANSPARENT);
        previousPen = ecgStrip.dc()->SelectObject(&ecgPen);
    }

    const DisplayRecord* firstRecord = m_displays.empty() ? nullptr : &m_displays.front();
    const DisplayRecord* lastRecord = m_displays.empty() ? nullptr : &m_displays.back();
    const int nB = firstRecord ? firstRecord->frameCount : 0;
    const int nS = lastRecord ? lastRecord->frameCount : 0;
    double step = 0.0;
    int count = 0;
    if (recordSpectrum && S) {
        // Spectrum frames per clip frame: a line rate of 75 gives 2.5.
        step = S->GetLineRate() / kClipRate;
        count = lastRecord->copied;
    } else {
        // Capped at 1 so that no B frame is skipped: a rate of 15 gives 0.5 and shows each frame
        // twice, while 60 gives 1 and plays at half speed.
        step = m_bFrameRate > kClipRate ? 1.0 : m_bFrameRate / kClipRate;
        count = firstRecord ? firstRecord->copied : 0;
    }

    // A step of zero would leave p at 0 and the loop would never end.
    if (step <= 0.0) {
        kvzLogger::kvzLogHelper("src/Zones/ZoneCineStore", "CZoneCineStore::StoreCine", __LINE__,
                                kvzLogger::LOG_WARN, 0)(L"Invalid increment factor of %f. Cannot record cine.", step);
    } else {
        int p = 0;
        double accumulated = 0.0;
        int advance = 0;
        int previousOffset = -1;
        int previousColumn = -1;
        while (p < count) {
            int c = -1;
            int position = 0;
            if (recordB && B) {
                // Beside a spectrum p counts spectrum frames, so the B offset is scaled: with nB
                // 50 and nS 400, p 100 shows offset 12. B is processed again only when the offset
                // changes.
                const int q = S && spectrumWithB ? scaledIndex(p, nB, nS) : p;
                c = firstRecord->first + q;
                if (p == 0 || q != previousOffset) {
                    B->ProcessCineStore(firstRecord->first, q, firstRecord->copied, 0);
                    if (B2)
                        B2->ProcessCineStore(firstRecord->first, q, firstRecord->copied, 0);
                }
                previousOffset = q;
                bImage.copyFrom(B);
                if (B2)
                    b2Image.copyFrom(B2);
            }
            int e = 0;
            if (recordSpectrum && S) {
                c = lastRecord->first + p;
                const int half = rect1.width() / 2;
                int scroll = 0;
                // The window moves by the full advance only if this frame and the one before both
                // lie in the middle stretch. With count 1000, half 256 and step 2.5 that is p 259
                // to 744; elsewhere scroll stays 0.
                if (p != 0 && half <= p && p <= count - half && half + step < p)
                    scroll = advance;
                int column = 0;
                e = DetermineFrameIndex(c, &column, &position, false);
                // Near both ends the window stands still and only the position changes, so the
                // spectrum need not be processed again.
                if (p == 0 || column != previousColumn)
                    S->ProcessCineStore(lastRecord->first, column, lastRecord->copied, scroll);
                previousColumn = column;
                sImage.copyFrom(S);
            } else if (!spectral) {
                c = (firstRecord ? firstRecord->first : 0) + p;
                e = DetermineFrameIndex(c, nullptr, &position, true);
            }
            if (c >= 0) {
                // With a recorded spectrum c is a spectrum frame, so while display 0 is under
                // review it is turned into a B frame: with nB 50 and nS 400, 180 becomes 22.
                if (spectrumWithB && active == 0)
                    c = scaledIndex(c, nB, nS);
                m_cineZone->SetCurrentFrame(c);
            }
            if (bar.exists()) {
                m_cineZone->Draw(bar.dc());
                bar.readBack();
            }
            if (markerStrip.exists()) {
                markerStrip.clear();
                if (marker)
                    marker->DrawCursor(markerStrip.dc(), position, false);
                markerStrip.readBack();
            }
            if (recordEcg && ecgStrip.exists()) {
                ecgStrip.clear();
                ecg->DrawCineStorage(ecgStrip.dc(), position, e);
                ecgStrip.readBack();
            }

            CBitmap& maskB = B ? B->GetMaskBitmap() : m_noMask;
            bool added = false;
            // Parts that are not recorded go in as null. A spectrum without B also fills the first
            // mask slot with its own mask.
            if (recordSpectrum) {
                CBitmap& maskS = S ? S->GetMaskBitmap() : m_noMask;
                added = m_writer->AddFrame(recordB ? bImage.pixels() : nullptr, sImage.pixels(), bar.pixels(),
                                           markerStrip.pixels(), recordEcg ? ecgStrip.pixels() : nullptr,
                                           B ? maskB : maskS, maskS, mirrorB, flipB, false, false);
            } else if (biplane) {
                CBitmap& maskB2 = B2 ? B2->GetMaskBitmap() : m_noMask;
                added = m_writer->AddFrame(bImage.pixels(), b2Image.pixels(), bar.pixels(), nullptr,
                                           ecgStrip.pixels(), maskB, maskB2, mirrorB, flipB, mirrorB, flipB);
            } else {
                added = m_writer->AddFrame(bImage.pixels(), nullptr, bar.pixels(), nullptr, ecgStrip.pixels(), maskB,
                                           maskB, mirrorB, flipB, false, false);
            }
            // A refused frame ends the clip early; the storage is still ended below.
            if (!added)
                break;
            std::this_thread::yield();
            // The fraction is carried along, so the rate holds over time: with step 2.5 p runs 0,
            // 2, 5, 7, and with 0.5 it runs 0, 0, 1, 1.
            accumulated += step;
            const int next = static_cast<int>(accumulated);
            advance = next - p;
            p = next;
        }
    }

    // ecgPen is destroyed before ecgStrip, so it must leave the context first.
    if (previousPen)
        ecgStrip.dc()->SelectObject(previousPen);
    bar.restore();
    markerStrip.restore();
    ecgStrip.restore();

    if (m_writer)
        m_writer->EndStorage();
    // Posted after EndStorage, so storage has ended when the window hears of it. The store still
    // counts in CanSaveCine until InvokeCINEStore deletes it.
    if (platform::isWindow(m_mainWindow))
        platform::postMessage(m_mainWindow, kSaveMessage, 0, 0);
    Cleanup();
    return true;
}

// Works in one unit per call: frames of the last record for the time line, ECG samples for the B
// image. The window rests at the start until the cursor reaches its middle, scrolls with the
// cursor held there, then rests at the end while the cursor runs on.
int CZoneCineStore::DetermineFrameIndex(int index, int* firstColumn, int* position, bool isB) const
{
    CZoneECG* ecg = m_cineZone ? m_cineZone->GetEcgZonePtr() : nullptr;
    const int samples = ecg ? ecg->GetCineCount() : 0;
    const DisplayRecord empty;
    const DisplayRecord& record = m_displays.empty() ? empty : (isB ? m_displays.front() : m_displays.back());
    const int n = record.frameCount;
    // Also keeps the divisor n from being 0. If this is false, a B call leaves L, i and S0 at 0
    // and returns 0.
    const bool inSamples = ecg && n != 0;
    const int w = (isB ? RectOf(CSE_FIRST_IMAGE) : RectOf(CSE_SECOND_IMAGE)).width();
    int L = 0;
    int i = 0;
    int S0 = 0;
    if (!isB) {
        L = record.copied;
        S0 = record.first;
        i = index;
    } else if (inSamples) {
        // With 50 frames, 1000 samples and 40 frames copied from frame 10 on, index 20 gives L
        // 800, i 400 and S0 200.
        L = record.copied * samples / n;
        i = index * samples / n;
        S0 = record.first * samples / n;
    }

    const int half = w / 2;
    const int d = i - S0;
    int f = 0;
    int at = 0;
    // With L 1000, w 512 and S0 0, i 200 gives f 0 and at 200, i 600 gives 344 and 256, and i 900
    // gives 488 and 412. A range narrower than the window never scrolls.
    if (L < w || d <= half) {
        f = 0;
        at = d;
    } else if (i > S0 + L || i <= S0 + L - half) {
        f = i - half - S0;
        at = half;
    } else {
        f = L - w;
        at = d - (L - w);
    }
    if (position)
        *position = at;

    // f counts from the first copied frame, while an ECG sample counts from the start of the whole
    // cine, so S0 is added back.
    if (isB)
        return inSamples ? S0 + f : f;
    if (firstColumn)
        *firstColumn = f;
    if (!inSamples)
        return f;
    return f == L - 1 ? samples - 1 : (S0 + f) * samples / n;
}
