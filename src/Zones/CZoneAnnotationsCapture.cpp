// The capture information of the annotations zone: the stage label and the
// capture-protocol timer, and where they stand.
#include "Zones/CZoneAnnotations.h"

#include "actions/ActionState.h"
#include "commonui/CStageName.h"
#include "commonui/CaptureProtocols.h"
#include "commonui/LocalizedText.h"
#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "sysutil/sysutil.h"

#include <algorithm>

namespace {

constexpr const wchar_t* kCaptureSettings = L"Settings\\Annotations";
constexpr int kLabelGap = 5;

} // namespace

// Gives the name of the direction pair that SignalCapturePlacement sends along with the state. Any
// other type yields an empty name.
const wchar_t* CZoneAnnotations::GetCapturePlaceParamName(int type)
{
    switch (type) {
    case eCaptureHorizontal:
        return L"Lt/Rt";
    case eCaptureVertical:
        return L"Dn/Up";
    default:
        return L"";
    }
}

// Both rectangles keep the full client size, because the drawing code aligns text to their right
// and bottom edges. The label's rectangle is moved up by one cell height plus the gap, so that the
// stage label ends above the timer: with 20-pixel cells it moves up 25. OnSize must set m_cell
// first.
void CZoneAnnotations::SetCaptureRects()
{
    m_timerRect = m_clientRect;
    m_labelRect = m_clientRect;
    m_labelRect.OffsetRect(0, -(m_cell.cy + kLabelGap));
}

void CZoneAnnotations::SignalCapturePlacement()
{
    ActionState::Signal(ActionStateInfo(GetName(true), ActionStateText, L"Capture Info Placement"),
                        GetStr("zone.annotation.capturepos").str(), GetCapturePlaceParamName(m_captureType));
}

// Moves timer and label together, since both are drawn with the same two offsets. Nothing moves or
// is stored while neither of them is switched on.
void CZoneAnnotations::PlaceCapture(bool increase)
{
    if (!CaptureProtocols::m_bOn && !CStageName::IsEnabled())
        return;
    // The upper bound comes last, so that a zone too small for the
    // information leaves it at that (negative) bound.
    if (m_captureType == eCaptureHorizontal) {
        // The offset counts from the right edge, so increasing shrinks it and moves the text
        // right. With 10-pixel cells and a width of 400, 30 becomes 10, the next step is held at
        // 0, and the far end is 340.
        m_captureFromRight += (increase ? -2 : 2) * m_cell.cx;
        m_captureFromRight = std::max(m_captureFromRight, 0);
        m_captureFromRight = std::min(m_captureFromRight, m_clientRect.Width() - 6 * m_cell.cx);
        sysutil::WriteProfileInt(kCaptureSettings, L"CaptureFromRight", m_captureFromRight);
    } else {
        m_captureFromBottom += (increase ? 1 : -1) * m_cell.cy;
        m_captureFromBottom = std::max(m_captureFromBottom, 0);
        m_captureFromBottom = std::min(m_captureFromBottom, m_clientRect.Height() - 3 * m_cell.cy);
        sysutil::WriteProfileInt(kCaptureSettings, L"CaptureFromBottom", m_captureFromBottom);
    }
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneAnnotations::DrawTimer(CDC* dc)
{
    if (!CaptureProtocols::m_bOn) {
        // Empty text records that no timer is on screen.
        m_timerText.clear();
        return;
    }
    const long long seconds = CaptureProtocols::GetElapseInSeconds();
    // Minutes are not carried into hours: 125 seconds show as 02:05 and 3725 as 62:05.
    m_timerText = platform::wformat(L"%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    const CSize size = dc->GetTextExtent(m_timerText);
    dc->TextOut(m_timerRect.right - m_captureFromRight - size.cx, m_timerRect.bottom - m_captureFromBottom - size.cy,
                m_timerText);
}

void CZoneAnnotations::DrawStageLabel(CDC* dc)
{
    if (!CStageName::IsEnabled())
        return;
    CFont labelFont;
    labelFont.CreatePointFont(120, L"Arial Bold");
    CFont* previous = dc->SelectObject(&labelFont);
    CRect rect = m_labelRect;
    rect.OffsetRect(-m_captureFromRight, -m_captureFromBottom);
    dc->DrawText(CStageName::GetCurrent().str(), rect, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    // The old font must be back in the device context before labelFont is destroyed at the end of
    // this scope.
    dc->SelectObject(previous);
}
