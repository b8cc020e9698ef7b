/*
 * Turns the zone variables read in UpdateZone into dots and labels on a device context. Draw and
 * DrawMask run the same DrawScale pass, the mask in black on white, so a change to the drawing
 * reaches both. Span and start are kept in units of which 10000 make 1.0 on the labels. The column
 * of the last cursor dot survives between passes, so that DrawCursor can cover the old dot before
 * it draws the next one.
 */
#include "Zones/CZoneMScale.h"

#include "Zones/CAttrDlgMScale.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPen.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

namespace {

// The span is kept in whole groups of 4 samples at this base rate.
constexpr int kMScaleBaseRate = 40000000;
// In this mode UpdateZone keeps the span as read, without rounding it to sample groups.
constexpr int kMScaleAnatomicalM = 17;

// An ellipse in box with a solid pen of the width, keeping the context's brush.
void MScaleDot(CDC* dc, const CRect& box, int width, COLORREF color)
{
    CPen pen(PS_SOLID, width, color);
    CPen* previous = dc->SelectObject(&pen);
    dc->Ellipse(box);
    // The local pen must be out of the context before it is destroyed, as a selected pen cannot be
    // deleted properly.
    dc->SelectObject(previous);
}

} // namespace

CZoneMScale::CZoneMScale(const ZoneInfo& info) : CSupportECGSync(info)
{
    CopyScale(nullptr);
}

void CZoneMScale::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CSupportECGSync::GetVariablesToAssign(list);
    for (const char* id : {"B Sampling freq", "Sound Velocity", "SV Size", "SV Start", "LRP"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, ACCESS_READ);
}

void CZoneMScale::UpdateZone(bool force)
{
    CSupportECGSync::UpdateZone(force);
    const int samplingFrequency = GetIntVariable("B Sampling freq", 5000000, 5000000, nullptr, nullptr);
    const int soundVelocity = GetIntVariable("Sound Velocity", 1540, 1540, nullptr, nullptr);
    const double sample = sysutil::GetSampleSize(samplingFrequency, soundVelocity);
    m_svSize = GetIntVariable("SV Size", 0, 0, nullptr, nullptr);
    // Without a sampling frequency (or above the base rate) there are no
    // sample groups to round to: the span stays as read.
    const int ratio = samplingFrequency > 0 ? kMScaleBaseRate / samplingFrequency : 0;
    if (m_svSize != 0 && m_modeId != kMScaleAnatomicalM && ratio > 0 && sample > 0) {
        // At 20 MHz the ratio is 2: 5 samples count as 10 at the base rate, go up to 12 and come
        // back as 6. At 5 MHz the ratio is 8, so the product is already a multiple of 4 and only
        // the rounding to whole samples remains.
        const int samples = sysutil::round(m_svSize / sample);
        m_svSize = sysutil::round(((sysutil::CeilDivide(ratio * samples, 4) * 4) / ratio) * sample);
    }
    m_svStart = GetIntVariable("SV Start", -1, -1, nullptr, nullptr);
    // If this comes back as -1, DrawTimeScale draws no dots.
    m_lrp = GetIntVariable("LRP", -1, -1, nullptr, nullptr);
    m_frozen = GetIntVariable("Freeze state", 0, 0, nullptr, nullptr) != 0;
}

// Null resets the cursor column and leaves the other values as they are. The freeze state is not
// copied; UpdateZone reads it anew.
void CZoneMScale::CopyScale(const CZoneMScale* other)
{
    if (!other) {
        m_lastCursorX = 0;
        return;
    }
    m_clientRect = other->m_clientRect;
    m_svSize = other->m_svSize;
    m_svStart = other->m_svStart;
    m_lrp = other->m_lrp;
    m_lastCursorX = other->m_lastCursorX;
}

void CZoneMScale::CopyInit(const CSupportECGSync* other)
{
    CSupportECGSync::CopyInit(other);
    // The cast gives null for a zone of another type, which then only resets the cursor column.
    CopyScale(dynamic_cast<const CZoneMScale*>(other));
}

int CZoneMScale::ShowPropertiesDlg()
{
    // The dialog shows the steps; none of them is a setting of this zone.
    CAttrDlgMScale dialog;
    dialog.DoModal();
    return 1;
}

void CZoneMScale::BeginDrawing(CDC* dc, bool mask)
{
    m_drawnLabels.clear();
    if (mask)
        dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
}

void CZoneMScale::DrawLabel(CDC* dc, int x, int y, const std::wstring& text)
{
    dc->TextOut(x, y, text);
    m_drawnLabels.push_back(DrawnLabel{CPoint(x, y), text});
}

void CZoneMScale::DrawLine(CDC* dc, int x0, int y0, int x1, int y1, COLORREF color)
{
    CPen pen(PS_SOLID, 1, color);
    CPen* previous = dc->SelectObject(&pen);
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
    dc->SelectObject(previous);
}

void CZoneMScale::DrawCursor(CDC* dc, int column, bool mask)
{
    const int top = m_clientRect.top;
    // The covering dot has the wider pen, 4 against 3, so no rim of the old dot stays. Both boxes
    // are centred on their column: column 100 gives 98 up to 103, the right edge excluded.
    MScaleDot(dc, CRect(m_lastCursorX - 2, top, m_lastCursorX + 3, top + 5), 4,
              mask ? RGB(255, 255, 255) : RGB(0, 0, 0));
    MScaleDot(dc, CRect(column - 2, top, column + 3, top + 5), 3, Ink(kCursorColor, mask));
    m_lastCursorX = column;
}

void CZoneMScale::DrawCursorWhenFrozen(CDC* dc, bool mask)
{
    if (m_frozen)
        DrawCursor(dc, m_cursorPosition, mask);
}

void CZoneMScale::DrawTimeScale(CDC* dc, bool mask)
{
    // A period of 0 or less would never carry the dots past the edge.
    if (m_lrp <= 0)
        return;
    // m_lrp counts microseconds per pixel: 5000 puts the dots 100 pixels apart. The even dots fall
    // on whole seconds and get the larger box. x stays fractional so that rounding errors do not
    // add up along the edge.
    const double spacing = 500000.0 / m_lrp;
    const int y = m_clientRect.top + 3;
    int i = 0;
    for (double x = m_clientRect.left + 3; x <= m_clientRect.right; x += spacing, ++i) {
        const int s = i % 2 == 0 ? 2 : 1;
        const int left = sysutil::round(x);
        MScaleDot(dc, CRect(left, y, left + s, y + s), 3, Ink(kScaleColor, mask));
    }
}

void CZoneMScale::DrawDepthScale(CDC* dc, bool mask)
{
    const int span = m_svSize;
    if (span < 0)
        return;
    // A span of 80000 over 320 pixels has a dot every 5000, 20 pixels apart, with every second one
    // large, at each 1.0 of the labels. Above 100000 the dots stand for 1.0 and the large ones for
    // 5.0. A span of 0 leaves a single dot at the top.
    const int step = span <= 100000 ? 5000 : 10000;
    const int largeEvery = step == 5000 ? 2 : 5;
    const double pixelStep = span > 0 ? static_cast<double>(m_clientRect.Height()) / span * step : 0.0;
    for (int i = 0; static_cast<long long>(i) * step <= span; ++i) {
        const int y = m_clientRect.top + 3 + static_cast<int>(i * pixelStep);
        const int s = i % largeEvery == 0 ? 2 : 1;
        MScaleDot(dc, CRect(3, y, 3 + s, y + s), 3, Ink(kScaleColor, mask));
    }
    CFont font;
    font.CreatePointFont(80, L"Arial");
    CFont* previous = dc->SelectObject(&font);
    dc->SetTextColor(Ink(kLabelColor, mask));
    DrawLabel(dc, 8, 0, platform::wformat(L"%.1f", m_svStart / 10000.0));
    DrawLabel(dc, 8, m_clientRect.bottom - 10, platform::wformat(L"%.1f", m_svSize / 10000.0 + m_svStart / 10000.0));
    dc->SelectObject(previous);
}

void CZoneMScale::DrawResearchLabel(CDC* dc, bool mask)
{
    if (!utilsOrvena::IsResearchModeActive())
        return;
    CFont font;
    font.CreatePointFont(90, L"Arial");
    CFont* previousFont = dc->SelectObject(&font);
    const COLORREF previousColor = dc->SetTextColor(Ink(RGB(0, 255, 255), mask));
    CRect box = m_clientRect;
    const std::wstring text = GetStr("zones.text.investigationuseonly").str();
    dc->DrawText(text, &box, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    // The width has to be measured while the 9 point font is still selected, or the recorded
    // position would not fit the drawn text.
    m_drawnLabels.push_back(DrawnLabel{CPoint(box.right - dc->GetTextExtent(text).cx, box.bottom), text});
    dc->SetTextColor(previousColor);
    dc->SelectObject(previousFont);
}

void CZoneMScale::DrawScale(CDC* dc, bool mask)
{
    // This has to come first: the white fill of the mask would wipe out anything drawn before it.
    BeginDrawing(dc, mask);
    DrawCursorWhenFrozen(dc, mask);
    DrawDepthScale(dc, mask);
    DrawTimeScale(dc, mask);
    DrawResearchLabel(dc, mask);
}

void CZoneMScale::Draw(CDC* dc)
{
    DrawScale(dc, false);
}

void CZoneMScale::DrawMask(CDC* dc)
{
    DrawScale(dc, true);
}
