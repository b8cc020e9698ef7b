/*
 * Shows a curve turned on its side, with position running down the zone and level running across
 * it, and lets the operator drag or step its start, knee and end. m_curve is the working copy: an
 * update reads it from the variable, dragging changes it on screen alone, and the release, the
 * wheel and the actions write it back. Three flags tell which handle is being edited; pointer
 * movement sets them from the height of the pointer, and drawing, dragging and the wheel go by
 * them.
 */
#include "Zones/CZoneCurve.h"

#include "Zones/CAttrDlgCurve.h"
#include "platform/WideFormat.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPen.h"
#include "platform/gui/DialogResults.h"
#include "sysutil/VariableUtility.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr EVarAccess kCurveReadWrite = static_cast<EVarAccess>(-1);

// The band (0 start, 1 knee, 2 end) under the pointer last seen by any
// curve zone: the zones repaint only when it changes.
int g_curveLastBand = -1;

void CurveEllipse(CDC* dc, const CRect& box, COLORREF color)
{
    // The old pen goes back before the local one is destroyed, since a pen must not be deleted
    // while it is selected.
    CPen pen(PS_SOLID, 3, color);
    CPen* previous = dc->SelectObject(&pen);
    dc->Ellipse(box);
    dc->SelectObject(previous);
}

} // namespace

CZoneCurve::CZoneCurve(const ZoneInfo& info) : CZone(info)
{
}

void CZoneCurve::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "curve (req)", VARTYPE_CURVE, kCurveReadWrite);
    VariableUtility::AddAssignment(list, "back color", VARTYPE_COLOR, kCurveReadWrite);
    VariableUtility::AddAssignment(list, "border color", VARTYPE_COLOR, kCurveReadWrite);
    VariableUtility::AddAssignment(list, "line color", VARTYPE_COLOR, kCurveReadWrite);
}

void CZoneCurve::ReadCurve()
{
    GetCurveVariable("curve (req)", m_curve);
}

void CZoneCurve::WriteCurve()
{
    UpdateVariable("curve (req)", m_curve, nullptr);
}

void CZoneCurve::Repaint()
{
    if (GetSafeHwnd())
        Invalidate();
}

// The position is a percentage counted from the top, so down means larger: 50 becomes 55. At 90 or
// more nothing changes and nothing is written.
void CZoneCurve::MoveKneeDown()
{
    if (m_curve.kneePosition >= 90)
        return;
    m_curve.kneePosition += 5;
    Repaint();
    WriteCurve();
}

void CZoneCurve::MoveKneeUp()
{
    if (m_curve.kneePosition <= 10)
        return;
    m_curve.kneePosition -= 5;
    Repaint();
    WriteCurve();
}

void CZoneCurve::UpdateZone(bool force)
{
    ReadCurve();
    // A stored position below 10 is replaced by 50 in the working copy alone; the variable gets
    // the new value with the next write.
    if (m_curve.kneePosition < 10)
        m_curve.kneePosition = 50;
    CZone::UpdateZone(force);
}

void CZoneCurve::Draw(CDC* dc)
{
    const CRect& c = m_clientRect;
    dc->FillSolidRect(c, ScreenBackground());
    const CBrush border(GetColorVariable("border color", kDefaultColor));
    dc->FrameRect(c, &border);

    CPen line(PS_SOLID, 1, GetColorVariable("line color", kDefaultColor));
    CPen* previousPen = dc->SelectObject(&line);
    const int length = c.bottom - 2;
    // Each row i gets one point whose x is the height of the curve there. x stays between 3 and
    // right - 3, so in a zone 100 wide a height of 1 is drawn at 3 and one of 99 at 97, clear of
    // the border.
    for (int i = 3; i < length; ++i) {
        const int b = static_cast<int>(m_curve.GetHeightAtX(length, c.right, i));
        const int x = b <= 2 ? 3 : std::min(b, static_cast<int>(c.right) - 3);
        if (i == 3)
            dc->MoveTo(x, 3);
        dc->LineTo(x, i);
    }
    dc->SelectObject(previousPen);
    DrawHandles(dc);

    CFont font;
    font.CreatePointFont(80, L"Arial Narrow");
    CFont* previousFont = dc->SelectObject(&font);
    dc->SetTextColor(RGB(200, 200, 200));
    dc->SetBkMode(TRANSPARENT);
    const std::wstring name = GetName(false);
    const int textHeight = dc->GetTextExtent(name).cy;
    std::wistringstream words(name);
    std::wstring word;
    for (int k = 0; words >> word; ++k)
        dc->TextOut(1, k * textHeight, word);
    if (ZoneActivated())
        DrawValue(dc);
    dc->SelectObject(previousFont);
}

void CZoneCurve::DrawHandles(CDC* dc)
{
    const CRect& c = m_clientRect;
    const int w = c.Width();
    const int h = c.Height();
    // std::clamp needs a lower bound that is not above the upper one, and the inner max keeps that
    // true in a zone narrower than 8. In one 100 wide, a knee level of 100 gives 98, which is cut
    // to 94 so that the handle stays inside.
    const auto clampX = [&c](int x) { return std::clamp(x, 2, std::max(2, static_cast<int>(c.right) - 6)); };
    const int startX = clampX(w * m_curve.startLevel / 100 - 4);
    const int kneeX = clampX(w * m_curve.kneeLevel / 100 - 2);
    const int kneeY = h * m_curve.kneePosition / 100 - 2;
    const int endX = clampX(w * m_curve.endLevel / 100 - 2);
    const int endY = h - 7;
    const CRect boxes[3] = {CRect(startX, 2, startX + 4, 6), CRect(kneeX, kneeY, kneeX + 4, kneeY + 4),
                            CRect(endX, endY, endX + 4, endY + 4)};
    const bool selected[3] = {m_editStart, m_editKnee, m_editEnd};
    // All shadows are drawn before the first handle, so no shadow covers a neighbouring handle.
    for (CRect shadow : boxes) {
        shadow.OffsetRect(1, 1);
        CurveEllipse(dc, shadow, kShadowColor);
    }
    const bool activated = ZoneActivated();
    for (int i = 0; i < 3; ++i)
        CurveEllipse(dc, boxes[i], selected[i] && activated ? kSelectedHandleColor : kHandleColor);
}

std::wstring CZoneCurve::GetValueText() const
{
    if (m_editStart)
        return platform::wformat(L"%d", m_curve.startLevel);
    if (m_editKnee)
        return platform::wformat(L"%d,%d", m_curve.kneeLevel, m_curve.kneePosition);
    if (m_editEnd)
        return platform::wformat(L"%d", m_curve.endLevel);
    return std::wstring();
}

void CZoneCurve::DrawValue(CDC* dc)
{
    const std::wstring text = GetValueText();
    if (text.empty())
        return;
    const int w = m_clientRect.Width();
    const int y = static_cast<int>(m_clientRect.Height() * 0.5);
    const int kneeColumn = static_cast<int>(w / 100.0 * m_curve.kneeLevel);
    // The value goes to the side away from the knee: with a width of 100, level 30 puts it at the
    // right edge, while 50 or more puts it at the left.
    const int x = kneeColumn < w / 2.0 ? w - dc->GetTextExtent(text).cx : 0;
    dc->TextOut(x, y, text);
}

void CZoneCurve::MouseMove(CPoint point)
{
    ClearHandles();
    const int height = m_clientRect.Height();
    int band = 2;
    // The top tenth picks the start, the bottom tenth the end and the rest the knee: in a height
    // of 200, y 20 still gives the start, 180 the knee and 181 the end.
    if (point.y <= 0.1 * height)
        band = 0;
    else if (point.y <= 0.9 * height)
        band = 1;
    m_editStart = band == 0;
    m_editKnee = band == 1;
    m_editEnd = band == 2;
    if (band != g_curveLastBand) {
        g_curveLastBand = band;
        Repaint();
    }
    m_wheelActive = m_activeRgn.PtInRegion(point) && ZoneActivated();
    // Runs last, because the bands above also match points outside the zone, such as a negative y.
    if (!m_clientRect.PtInRect(point))
        ClearHandles();
}

bool CZoneCurve::HitTest(CPoint point)
{
    return m_activeRgn.PtInRegion(point);
}

void CZoneCurve::MouseChangeVariableValue(CPoint point)
{
    if (!m_tracking || !ZoneActivated())
        return;
    const float width = static_cast<float>(m_clientRect.right);
    const float height = static_cast<float>(m_clientRect.bottom);
    // A pointer dragged past an edge gives the end of the range; inside, x 30 in a width of 120
    // gives 25.
    const auto along = [width](int x) {
        if (x < 0)
            return 0;
        if (x > width)
            return 100;
        return static_cast<int>(x / width * 100.0f);
    };
    if (m_editStart) {
        m_curve.startLevel = along(point.x);
    } else if (m_editKnee) {
        m_curve.kneeLevel = std::clamp(static_cast<int>(point.x / width * 100.0f), 0, 100);
        // The position must not fall below 10, because UpdateZone would turn it into 50 when it
        // reads the curve again.
        m_curve.kneePosition = std::clamp(static_cast<int>(point.y / height * 100.0f), 10, 90);
    } else if (m_editEnd) {
        m_curve.endLevel = along(point.x);
    }
    Repaint();
}

void CZoneCurve::MouseChangeVariableValueRelease(CPoint)
{
    // The flags have to be tested before ClearHandles; a release with no handle chosen writes
    // nothing.
    if (m_editStart || m_editKnee || m_editEnd)
        WriteCurve();
    m_tracking = false;
    ClearHandles();
}

void CZoneCurve::MouseLeave()
{
    m_wheelActive = false;
    ClearHandles();
}

void CZoneCurve::WheelChangeVariableValue(int delta)
{
    if (!m_wheelActive)
        return;
    // For the knee the wheel steps the level alone; its position changes by dragging or through
    // codes 6 and 7 of DoAction.
    std::int32_t* value = m_editStart  ? &m_curve.startLevel
                          : m_editKnee ? &m_curve.kneeLevel
                          : m_editEnd  ? &m_curve.endLevel
                                       : nullptr;
    if (value && delta > 0 && *value < 100)
        ++*value;
    else if (value && delta < 0 && *value > 0)
        --*value;
    // ReadCurve does not check the levels, so all three are brought into 0 to 100 before the
    // write, not only the one stepped.
    m_curve.startLevel = std::clamp(m_curve.startLevel, 0, 100);
    m_curve.kneeLevel = std::clamp(m_curve.kneeLevel, 0, 100);
    m_curve.endLevel = std::clamp(m_curve.endLevel, 0, 100);
    Repaint();
    WriteCurve();
}

void CZoneCurve::DoAction(int code, long)
{
    if (!ZoneActivable())
        return;
    // Here code / 2 picks the handle and code % 2 the direction: 3 raises the knee level by one, 4
    // lowers the end level by one.
    if (code >= 0 && code <= 5) {
        ClearHandles();
        m_editStart = code / 2 == 0;
        m_editKnee = code / 2 == 1;
        m_editEnd = code / 2 == 2;
        // Without this the call below could return at once, as the pointer need not be over the
        // zone.
        m_wheelActive = true;
        WheelChangeVariableValue(code % 2 == 0 ? -1 : 1);
    } else if (code == 6) {
        MoveKneeUp();
    } else if (code == 7) {
        MoveKneeDown();
    }
    Repaint();
}

int CZoneCurve::ShowPropertiesDlg()
{
    CAttrDlgCurve dialog;
    dialog.m_backPicker.SetBkColour(GetColorVariable("back color", RGB(0, 0, 0)));
    dialog.m_linePicker.SetBkColour(GetColorVariable("line color", kDefaultColor));
    dialog.m_borderPicker.SetBkColour(GetColorVariable("border color", kDefaultColor));
    const int result = dialog.DoModal();
    // The picked colours are stored only on OK; after a cancel the variables keep their values.
    if (result == IDOK) {
        SetVariable("back color", dialog.m_backPicker.GetBkColour());
        SetVariable("border color", dialog.m_borderPicker.GetBkColour());
        SetVariable("line color", dialog.m_linePicker.GetBkColour());
    }
    return result;
}
