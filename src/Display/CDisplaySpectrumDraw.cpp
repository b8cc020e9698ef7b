// The spectral Doppler display's drawing: the sweep with its erase bar or
// scrolled, and the velocity trace over it on screen or burnt into the
// pixel buffer for stored cines.
#include "Display/CDisplaySpectrum.h"

#include "Display/SweepColumns.h"
#include "Presets/CSystemVariableCollection.h"
#include "platform/gui/CFont.h"

#include <string>

namespace {

constexpr int kDisplaySpectrumDrawTraceSet = TRACE_FARTHER;

} // namespace

void CDisplaySpectrum::BeforeSweepDrawn(CDC& image, int)
{
    if (m_traceVisible)
        DrawTrace(image);
}

bool CDisplaySpectrum::DrawTrace(CDC& dc)
{
    if (m_systemvariables && m_systemvariables->IsUserModeMeasurements())
        return false;
    return SweepColumns::PlotTrace(dc, m_processor.GetTraceData(kDisplaySpectrumDrawTraceSet),
                                   std::min(m_clientRect.Width(), m_processor.getTraceSize()),
                                   m_clientRect.Height(), m_traceColor);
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
