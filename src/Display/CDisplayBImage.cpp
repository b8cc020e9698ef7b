// The B display's pictures: drawing with flips and the RF trace, injected
// images, the colour table, colour maps and masks.
#include "Display/CDisplayB.h"
#include "Display/ColourDopplerSettings.h"

#include "Measurements/CAutoTraceComputeEngine.h"
#include "Measurements/CIMTMmt.h"
#include "commonui/CImgGeometry.h"
#include "imgchain/ChromaMap.h"
#include "platform/WideFormat.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CPen.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kLabelStrip = 20;

// The border of rect, one pixel wide, inside it.
void frameRect(CDC* dc, const CRect& rect, const CBrush& brush)
{
    if (rect.IsRectEmpty())
        return;
    // Right and bottom lie just outside the rectangle, hence the - 1: for 0, 0, 10, 5 the lower
    // strip is row 4 and the right strip column 9.
    dc->FillRect(CRect(rect.left, rect.top, rect.right, rect.top + 1), &brush);
    dc->FillRect(CRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), &brush);
    dc->FillRect(CRect(rect.left, rect.top, rect.left + 1, rect.bottom), &brush);
    dc->FillRect(CRect(rect.right - 1, rect.top, rect.right, rect.bottom), &brush);
}

void drawRightAligned(CDC* dc, const std::wstring& text, const CRect& strip)
{
    // Text wider than the strip starts at its left edge instead of before it: in a strip from 0 to
    // 100, a width of 30 starts at 70 and a width of 120 at 0.
    const int width = dc->GetTextExtent(text).cx;
    dc->DrawText(text, CRect(std::max(strip.left, strip.right - width), strip.top, strip.right, strip.bottom));
}

// Source index of each of count output positions along an axis of source
// positions, -1 where none lands.
std::vector<int> nearestIndices(int source, int count)
{
    std::vector<int> index(static_cast<std::size_t>(count), -1);
    if (count > source) {
        // Enlarging repeats sources: 3 onto 6 gives 0, 0, 1, 1, 2, 2. The product is taken in 64
        // bits so that long axes do not overflow, and it stays below source for every i.
        for (int i = 0; i < count; ++i)
            index[static_cast<std::size_t>(i)] = static_cast<int>(static_cast<long long>(i) * source / count);
        return index;
    }
    // Shrinking takes the source under the middle of each output step: 5 onto 2 has a step of 2.5
    // and picks 1 and 3. Equal lengths give a step of 1 and map every position to itself. The
    // count must not be 0 here, which the caller has checked.
    const double step = static_cast<double>(source) / count;
    for (int k = 0; k < count; ++k) {
        const int at = static_cast<int>(step / 2 + k * step);
        if (at >= source)
            break;
        index[static_cast<std::size_t>(k)] = at;
    }
    return index;
}

} // namespace

void CDisplayB::resizeImgNearest(const unsigned char* src, int srcW, int srcH, std::vector<unsigned char>& out,
                                 int dstW, int dstH, int bits)
{
    const std::size_t b = static_cast<std::size_t>(bits / 8);
    // Sized and zeroed before the input is checked, so a null or empty source still yields a blank
    // image of the requested size.
    out.assign(static_cast<std::size_t>(std::max(dstW, 0)) * std::max(dstH, 0) * b, 0);
    if (!src || srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0 || b == 0)
        return;
    const std::vector<int> columns = nearestIndices(srcW, dstW);
    const std::vector<int> rows = nearestIndices(srcH, dstH);
    const std::size_t srcRow = static_cast<std::size_t>(srcW) * b;
    const std::size_t dstRow = static_cast<std::size_t>(dstW) * b;
    // Rows are picked whole, so the horizontal pass runs once per kept row
    // straight into the output.
    for (int y = 0; y < dstH; ++y) {
        const int from = rows[static_cast<std::size_t>(y)];
        if (from < 0)
            continue;
        const unsigned char* in = src + static_cast<std::size_t>(from) * srcRow;
        unsigned char* row = out.data() + static_cast<std::size_t>(y) * dstRow;
        if (b == 4) {
            const auto* in32 = reinterpret_cast<const std::uint32_t*>(in);
            auto* row32 = reinterpret_cast<std::uint32_t*>(row);
            for (int x = 0; x < dstW; ++x)
                if (const int c = columns[static_cast<std::size_t>(x)]; c >= 0)
                    std::memcpy(row32 + x, in32 + c, 4);
            continue;
        }
        for (int x = 0; x < dstW; ++x)
            if (const int c = columns[static_cast<std::size_t>(x)]; c >= 0)
                std::memcpy(row + static_cast<std::size_t>(x) * b, in + static_cast<std::size_t>(c) * b, b);
    }
}

// Copies the caller's pixels, four bytes each, into m_injectBuffer, so the caller may release them
// after the return and later repaints can still show them.
bool CDisplayB::InjectImage(unsigned char* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return false;
    CRect display;
    GetDisplayRect(display);
    const int displayWidth = display.Width(), displayHeight = display.Height();
    if (width * height == displayWidth * displayHeight)
        m_injectBuffer.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    else
        resizeImgNearest(pixels, width, height, m_injectBuffer, displayWidth, displayHeight, 32);
    // Without a window there is nothing to repaint, but the listeners below still get the image.
    // The pointer they receive is that of m_injectBuffer, whose content the next injection
    // replaces.
    if (GetSafeHwnd()) {
        Invalidate();
        UpdateWindow();
    }
    m_imageSignal(m_injectBuffer.data(), displayWidth, displayHeight, m_flip);
    return true;
}

void CDisplayB::Draw(CDC* dc)
{
    if (!dc)
        return;
    // The draw mutex is taken before the image lock. The image lock covers just the copy into
    // m_imageBitmap, so a merge on another thread need not wait for the overlays to be drawn.
    std::lock_guard drawing(m_drawMutex);
    const int w = m_clientRect.Width(), h = m_clientRect.Height();
    const CRect src = FlippedSource(w, h);
    {
        // A kind that draws in place is drawn with the image lock held
        // throughout by its caller.
        std::unique_lock image(ImageMutex(), std::defer_lock);
        if (MergesOffScreen())
            image.lock();
        if (const unsigned char* pixels = ShownPixels())
            m_imageBitmap.SetBitmapBits(static_cast<std::size_t>(m_pixelCount) * 4, pixels);
    }
    CDC image;
    image.CreateCompatibleDC(dc);
    image.SelectObject(&m_imageBitmap);
    CDC* target = &image;
    CDC flipped;
    if (m_flip & 3) {
        flipped.CreateCompatibleDC(dc);
        flipped.SelectObject(&m_flipBitmap);
        // StretchBlt takes a source width and height after the corner, so src.right and src.bottom
        // are used as extents here, not as edges.
        flipped.StretchBlt(0, 0, w, h, &image, src.left, src.top, src.right, src.bottom, SRCCOPY);
        target = &flipped;
    }
    // The trace and the base's overlays go on after the flip, so their text is not mirrored. All
    // of it is drawn off screen and reaches dc in one step at the end.
    DrawRfOverlay(target, w, h);
    CDisplay::Draw(target);
    DrawWithOverlay(dc, target, 0, 0, 0, 0, 0, 0);
}

void CDisplayB::DrawRfOverlay(CDC* target, int w, int h)
{
    if (!GetBoolVariable("RF Line Visible", false, false, nullptr) || w <= 0)
        return;
    const auto [samples, n] = m_bProcessor.GetRfDrawLine();
    if (!samples || n <= 0)
        return;
    prmsFilterB filter;
    m_bProcessor.GetFilterParams(filter);
    prmsRFIQ rfiq;
    m_bProcessor.GetRfIqParams(rfiq);
    // No default is given for the ratio; a band cannot be taller than the display.
    const int ratio = std::max(1, GetIntVariable("RF Overlay Height Reduction Ratio", 1, 0, nullptr, nullptr));
    // The trace takes the lowest 1/ratio of the display: with a height of 600 and a ratio of 4 the
    // band is 150 rows, and the frame below starts at row 450.
    const int band = h / ratio;
    const int half = band / 2;
    CPen pen(PS_SOLID, 1, kWhite);
    CBrush brush(kWhite);
    CPen* oldPen = target->SelectObject(&pen);
    CBrush* oldBrush = target->SelectObject(&brush);
    target->MoveTo(0, h - half - 1);
    // Spreads n samples over w columns with linear interpolation. For w = 4, n = 6 and x = 1, p is
    // 6, so i = 1 and f = 2, and v is the mean of samples 1 and 2. At the right end j stays on the
    // last sample.
    for (int x = 0; x < w; ++x) {
        const long long p = static_cast<long long>(x) * n;
        const int i = static_cast<int>(p / w);
        const long long f = p % w;
        const int j = std::min(i + 1, n - 1);
        const long long v = (f * samples[j] + (w - f) * samples[i]) / w;
        // Line type 1 is signed and centred: in a band of 100, 32767 gives 100, 0 gives 50 and
        // -32768 gives 0. Other types rise from the bottom: 16384 gives 50, and negative values
        // are clamped to 0.
        long long y = filter.m_rfLineType == 1 ? half * v / 32767 + half : band * v / 32767;
        y = std::clamp<long long>(y, 0, band);
        target->LineTo(x, h - static_cast<int>(y) - 1);
    }
    CRect frame = m_clientRect;
    frame.top = (ratio - 1) * frame.bottom / ratio;
    frameRect(target, frame, brush);
    target->SetBkMode(TRANSPARENT);
    target->SetTextColor(kWhite);
    const CRect top(frame.left, frame.top, frame.right, frame.top + kLabelStrip);
    const CRect bottom(frame.left, frame.bottom - kLabelStrip, frame.right, frame.bottom);
    // Each decimation step halves the rate shown: 0 gives 40MHz, 1 gives 20MHz, 2 gives 10MHz.
    target->DrawText(platform::wformat(L"%dMHz", 40 >> rfiq.m_rfDecimation), top);
    drawRightAligned(target, platform::wformat(L"%d", 32767), top);
    drawRightAligned(target, platform::wformat(L"%d", -32768), bottom);
    // The target outlives the local pen and brush, so the old ones must be selected again before
    // these are destroyed.
    target->SelectObject(oldPen);
    target->SelectObject(oldBrush);
}

void CDisplayB::CreateMaps()
{
    // The chroma table is loaded with colour off too, since the plain B merge also uses it.
    ChromaMap::Load(m_colorTable, m_chroma, m_saturation, m_hue);
    if (!m_colorOn)
        return;
    const DopplerMapIds ids{m_directionalPower, m_velocityVariance, m_colorMapId, m_powerMapId, m_tdiMapId,
                            m_bflowMapId};
    // The choice depends on the Doppler mode held by the colour processor, so its records must be
    // current before this runs. When no map is found, the one in use stays.
    if (const ColorMap* map = ChooseDopplerMap(m_colorProcessor.GetDopplerMode(), ids))
        m_colorMap.resample(*map, m_colorBaseline, m_colorInvert != 0);
}

bool CDisplayB::CreateMask()
{
    // False means that colour is off; the mask is then left as it was.
    if (!m_colorOn)
        return false;
    const int width = m_clientRect.Width(), height = m_clientRect.Height();
    auto* mask = static_cast<std::uint8_t*>(m_colorMask.Alloc(static_cast<unsigned>(m_pixelCount), 0));
    if (!mask)
        return true;
    // The colour box has its own steering, line density and rectangle, but sound velocity, origin
    // and scale come from the B record for both, which places the box in the pixel grid of the B
    // image.
    prmsScanConvert colour, b;
    m_colorProcessor.GetScParams(colour);
    m_bProcessor.GetScParams(b);
    CImgGeometry::CreateColorMask(mask, width, height, colour.m_samplingFreq, colour.m_deviationAngle,
                                  colour.m_lineDensity, colour.m_imageRect, colour.m_extensionAngle, b.m_samplingFreq,
                                  b.m_deviationAngle, b.m_lineDensity, b.m_imageRect, b.m_extensionAngle, m_probe,
                                  b.m_soundVelocity, b.m_origin, b.m_microns, 255);
    return true;
}

bool CDisplayB::CreateMaskForBImg()
{
    m_imageMask.Free();
    // CIMTMmt is given the bare mask pointer, so it is cleared along with the old mask and stays
    // null if the new allocation fails.
    CIMTMmt::SetInputDataMask(nullptr);
    const int width = m_clientRect.Width(), height = m_clientRect.Height();
    auto* mask = static_cast<std::uint8_t*>(m_imageMask.Alloc(static_cast<unsigned>(m_pixelCount), 0));
    if (!mask)
        return true;
    prmsScanConvert b;
    m_bProcessor.GetScParams(b);
    // The mask is drawn in by one at the left and right edges: a rectangle from 0 to 128 is masked
    // from 1 to 127. The processor's own record is not changed, as this is a copy.
    URect inner = b.m_imageRect;
    inner.left += 1;
    inner.right -= 1;
    CImgGeometry::CreateImageMask(mask, width, height, b.m_samplingFreq, b.m_deviationAngle, b.m_lineDensity, inner,
                                  b.m_extensionAngle, m_probe, b.m_soundVelocity, b.m_origin, b.m_microns, 255);
    CIMTMmt::SetInputDataMask(mask);
    CAutoTraceComputeEngine::SetImageMask(mask, width, height);
    return true;
}
