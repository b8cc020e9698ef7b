// The spectral Doppler display's drawing: the sweep with its erase bar or
// scrolled, and the velocity trace over it on screen or burnt into the
// pixel buffer for stored cines.
#include "Display/CDisplaySpectrum.h"

#include "Display/SweepColumns.h"
#include "Presets/CSystemVariableCollection.h"
#include "platform/gui/CFont.h"

#include <string>

namespace {

constexpr int kTraceSet = 2;

} // namespace

void CDisplaySpectrum::Draw(CDC* dc)
{
    if (!dc || !HasPixels())
        return;
    const int W = m_clientRect.Width(), H = m_clientRect.Height();
    m_imageBitmap.SetBitmapBits(static_cast<std::size_t>(W) * H * 4, m_imageBuffer.Ptr());
    CDC image;
    image.CreateCompatibleDC(dc);
    image.SelectObject(&m_imageBitmap);
    if (m_traceVisible)
        DrawTrace(image);
    const bool live = !IsImageFrozen();
    const int p = m_pwProcessor.GetCurrentLine();
    if (live) {
        if (m_lastDrawnLine >= 0 && m_lastDrawnLine > p)
            ComputeRealtimeLR();
        else if (m_lineRate <= 0 && m_active)
            RecordDrawLineTime();
        m_lastDrawnLine = p;
        if (m_eraseBar)
            SweepColumns::DrawEraseBar(image, p, H);
    }
    CDisplay::Draw(&image);
    SweepColumns::PutOnScreen(*this, dc, image, p, W, H, live && !m_eraseBar);
}

bool CDisplaySpectrum::DrawTrace(CDC& dc)
{
    if (m_systemvariables && m_systemvariables->IsUserModeMeasurements())
        return false;
    return SweepColumns::PlotTrace(dc, m_pwProcessor.GetTraceData(kTraceSet),
                                   std::min(m_clientRect.Width(), m_pwProcessor.getTraceSize()),
                                   m_clientRect.Height(), m_traceColor);
}

void CDisplaySpectrum::DrawTraceCine()
{
    if (!m_traceVisible || !HasPixels())
        return;
    SweepColumns(Pixels(), m_clientRect.Width(), m_clientRect.Height())
        .BurnTrace(m_pwProcessor.GetTraceData(kTraceSet), m_pwProcessor.getTraceSize(), m_traceColor);
}

void CDisplaySpectrum::ToggleTrace()
{
    m_traceVisible = !m_traceVisible;
    if (GetSafeHwnd())
        RedrawWindow();
}

void CDisplaySpectrum::DrawDebugCursorInfo(CDC* dc, const CRect& rect, int cursor)
{
    if (!dc)
        return;
    CFont font;
    font.CreateFont(8, FW_BOLD, L"Arial");
    CFont* previous = dc->SelectObject(&font);
    const std::wstring text = L"cursor: " + std::to_wstring(cursor) + L"\n";
    CRect box(rect.left + 360, 100, rect.right + 360, rect.bottom);
    // Single line on the rectangle's bottom edge.
    const CSize size = dc->GetTextExtent(L"cursor: " + std::to_wstring(cursor));
    box.top = std::max(box.top, box.bottom - size.cy);
    dc->FillSolidRect(box, RGB(0, 0, 0));
    dc->SetTextColor(RGB(200, 200, 200));
    dc->DrawText(text, box);
    dc->SelectObject(previous);
}
