/*
 * Places, edits and draws two ellipses, each given by two calipers for one axis and a half-width
 * for the other, and publishes their measurements. Trigger advances the placement, while Move
 * drags the active caliper or changes a width; a width changes only while no caliper is active.
 * CalcValue brings each geometry up to its calipers before measuring, and the renderers are tied
 * to those same geometries. Touch input can pick a width handle directly, where relative pointing
 * steps through a cycle. FillActionList writes the placement out as moves and triggers.
 */
#include "Measurements/CAreaReductionEllipseEllipse.h"

#include "Measurements/AreaReduction.h"
#include "Measurements/EllipseWidth.h"
#include "commonui/MouseCapture.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"

#include <algorithm>
#include <cmath>

// Handed by reference to EllipseWidth::Step from move to move and shared by all tools of this
// class. Move sets it back to -1 whenever it adjusts no width.
int CAreaReductionEllipseEllipse::s_lastWidthY = -1;

namespace {

bool DirectPointing()
{
    return MouseCapture::GetInput() == eInputTouch;
}

double PixelDistance(const UPoint& a, const UPoint& b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

} // namespace

CAreaReductionEllipseEllipse::CAreaReductionEllipseEllipse()
    : CAreaReductionEllipseEllipse(2)
{
}

// Both renderers are set up whatever the count, which limits only the ellipses that offer width
// handles.
CAreaReductionEllipseEllipse::CAreaReductionEllipseEllipse(int ellipses)
    : m_ellipseCount(ellipses)
{
    for (int n = 0; n < 2; ++n) {
        m_renderers[n].SetGeometry(&m_ellipses[n]);
        m_renderers[n].CreatePens(RGB(255, 255, 0), m_color, RGB(0, 255, 0));
    }
}

CWnd* CAreaReductionEllipseEllipse::zone() const
{
    return GetZoneHandle() ? CWnd::FromHandle(GetZoneHandle()) : nullptr;
}

// Besides measuring, this moves the geometry onto the calipers, so a dragged caliper reaches the
// ellipse through CalcValue. The second diameter runs between the geometry's own end points and
// goes through the same CalcDistance as the first.
bool CAreaReductionEllipseEllipse::diameters(int ellipse, double& axis, double& across)
{
    const unsigned int first = static_cast<unsigned int>(2 * ellipse);
    if (GetCaliperCount() < first + 2)
        return false;
    EllipseGeometry& geometry = m_ellipses[ellipse];
    geometry.SetAxis(GetCaliperPt(first), GetCaliperPt(first + 1));
    geometry.Calculate();
    axis = CalcDistance(GetCaliperPt(first), GetCaliperPt(first + 1)).getValue();
    const Gdiplus::PointF c(geometry.m_otherAxisStart.x, geometry.m_otherAxisStart.y);
    const Gdiplus::PointF d(geometry.m_otherAxisEnd.x, geometry.m_otherAxisEnd.y);
    across = CalcDistance(c, d).getValue();
    return true;
}

CValue CAreaReductionEllipseEllipse::CalcEllipseArea(int ellipse)
{
    double axis = 0, across = 0;
    if (!diameters(ellipse, axis, across))
        return CValue(0.0f, CValue::UNIT_NONE);
    // π as the single-precision constant that stored results were made with.
    const double pi = static_cast<double>(3.14159265358979323846f);
    // Diameters of 10000 and 6000 µm give π * 5000 * 3000, about 47.1 million µm² or 47.1 mm².
    return CValue(pi * (axis / 2) * (across / 2), CValue::UNIT_UM2);
}

CValue CAreaReductionEllipseEllipse::CalcEllipseCircumference(int ellipse)
{
    double axis = 0, across = 0;
    if (!diameters(ellipse, axis, across))
        return CValue(0.0f, CValue::UNIT_UM);
    return CValue(EllipseWidth::Circumference(axis, across), CValue::UNIT_UM);
}

// Without the ellipse's calipers both outputs keep what the caller put in them.
void CAreaReductionEllipseEllipse::CalcEllipseAxes(int ellipse, CValue& shorter, CValue& longer)
{
    double axis = 0, across = 0;
    if (!diameters(ellipse, axis, across))
        return;
    shorter = CValue(std::min(axis, across), CValue::UNIT_UM);
    longer = CValue(std::max(axis, across), CValue::UNIT_UM);
}

void CAreaReductionEllipseEllipse::GetWidthHandles(int ellipse, UPoint& first, UPoint& second) const
{
    const unsigned int a = static_cast<unsigned int>(2 * ellipse);
    EllipseWidth::Handles(GetCaliperPt(a), GetCaliperPt(a + 1), m_ellipses[ellipse].m_halfWidth, first, second);
}

void CAreaReductionEllipseEllipse::StartWidthMode(int ellipse)
{
    CWnd* window = zone();
    if (!window)
        return;
    // Move adjusts a width only while no caliper is active, so the active one has to be released
    // here.
    SetCalMoving(-1);
    m_widthMode[ellipse] = true;
    // Relative pointing starts from the middle of the axis; the cursor is set in screen
    // coordinates, hence the conversion from the window's own. With touch the cursor is left
    // alone.
    if (!DirectPointing()) {
        const UPoint a = GetCaliperPt(static_cast<unsigned int>(2 * ellipse));
        const UPoint b = GetCaliperPt(static_cast<unsigned int>(2 * ellipse + 1));
        POINT centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
        window->ClientToScreen(&centre);
        platform::gui::setCursorPos(centre.x, centre.y);
    }
}

CValue CAreaReductionEllipseEllipse::addEllipseResults(Results& results, int ellipse)
{
    const std::wstring n = std::to_wstring(ellipse + 1);
    const CValue area = CalcEllipseArea(ellipse);
    CValue shorter, longer;
    CalcEllipseAxes(ellipse, shorter, longer);
    results.emplace_back(L"AR" + n, area);
    results.emplace_back(L"CIR" + n, CalcEllipseCircumference(ellipse));
    results.emplace_back(L"SA" + n, shorter);
    results.emplace_back(L"LA" + n, longer);
    return area;
}

void CAreaReductionEllipseEllipse::CalcValue()
{
    if (GetCaliperCount() < 2)
        return;
    Results results;
    CValue area2(0.0f, CValue::UNIT_NONE);
    const CValue area1 = addEllipseResults(results, 0);
    // With three calipers the second ellipse has only its start, so area2 stays zero and no
    // reduction is appended.
    if (GetCaliperCount() > 3)
        area2 = addEllipseResults(results, 1);
    PublishAreaReduction(*this, results, area1, area2, GetToolItem(L"AR1"), GetToolItem(L"AR2"));
    SetMeasurement(results);
}

void CAreaReductionEllipseEllipse::Move(const UPoint& point)
{
    CWnd* window = zone();
    if (!window)
        return;
    CMeasurement::Move(point);
    // The first move places caliper 0 by itself, so the first trigger after it already adds
    // caliper 1.
    if (GetCaliperCount() == 0) {
        AddCaliper(point);
        LockToCaliper(0);
    }
    if (GetCalMoving() == -1 && (m_widthMode[0] || m_widthMode[1])) {
        adjustWidth(m_widthMode[0] ? 0 : 1, point, window, s_lastWidthY);
    } else {
        s_lastWidthY = -1;
    }
    // A width change has already been recalculated in adjustWidth, so only an active caliper needs
    // it here.
    if (GetCalMoving() != -1)
        CalcValue();
}

// Move recalculates only for an active caliper, so a width change has to do it here and send the
// signal itself. Touch sets the width from where the pointer is; relative pointing steps on from
// the present half-width.
void CAreaReductionEllipseEllipse::adjustWidth(int ellipse, const UPoint& point, CWnd* window, int& lastY)
{
    EllipseGeometry& geometry = m_ellipses[ellipse];
    const unsigned int a = static_cast<unsigned int>(2 * ellipse);
    if (DirectPointing())
        geometry.SetWidth(EllipseWidth::FromPointer(GetCaliperPt(a), GetCaliperPt(a + 1), point));
    else
        geometry.SetWidth(EllipseWidth::Step(geometry.m_halfWidth, lastY, point, window));
    CalcValue();
    m_moveSignal(this);
}

void CAreaReductionEllipseEllipse::placeEllipseOne(unsigned int count)
{
    if (count < 2) {
        AddCaliper(GetCurrentPt());
        // The old count is the index of the caliper just added.
        LockToCaliper(count);
    } else if (!m_ellipseDone[0]) {
        StartWidthMode(0);
        m_ellipseDone[0] = true;
    } else {
        // Calipers at (100, 80) and (200, 120) put caliper 2 at (150, 100).
        const UPoint a = GetCaliperPt(0), b = GetCaliperPt(1);
        AddCaliper(UPoint((a.x + b.x) / 2, (a.y + b.y) / 2));
        LockToCaliper(2);
    }
}

void CAreaReductionEllipseEllipse::Trigger()
{
    const bool wasAdjusting = m_widthMode[0] || m_widthMode[1];
    const bool firstWidth = m_widthMode[0];
    // Any width adjustment ends before the cases run, because they may start a new one through
    // StartWidthMode. The flags saved above still tell them which width was just left.
    m_widthMode[0] = m_widthMode[1] = false;
    const unsigned int count = GetCaliperCount();
    const int active = GetCalMoving();
    // This picks up a finished tool at rest. Without it such a tool would fall through to the
    // cases for four calipers, none of which handles an idle tool that was not adjusting a width.
    if (active == -1 && !wasAdjusting && count > 0 && m_ellipseDone[0] && m_ellipseDone[1]) {
        LockToNearestCaliper();
    } else if (count < 3) {
        placeEllipseOne(count);
    } else if (count == 3) {
        AddCaliper(GetCurrentPt());
        LockToCaliper(3);
    } else if (DirectPointing()) {
        // With touch, only caliper 3 leads on, to the second width. The trigger that ends that
        // width activates nothing here, and the one after it can select the nearest caliper or
        // handle.
        if (active == 3) {
            StartWidthMode(1);
            m_ellipseDone[1] = true;
        }
    } else if (active == -1 && wasAdjusting) {
        // Leaving the first width leads on to caliper 2; leaving the second closes the cycle at
        // caliper 0.
        LockToCaliper(firstWidth ? 2 : 0);
    } else if (active == 0 || active == 2) {
        LockToCaliper(static_cast<unsigned int>(active + 1));
    } else if (active == 1 || active == 3) {
        const int ellipse = active == 1 ? 0 : 1;
        StartWidthMode(ellipse);
        m_ellipseDone[ellipse] = true;
    }
    CMeasurement::Trigger();
}

void CAreaReductionEllipseEllipse::Finish()
{
    // The done flags stay set, so finishing in the middle of a width adjustment keeps the tool's
    // progress.
    m_widthMode[0] = m_widthMode[1] = false;
    CMeasurement::Finish();
}

bool CAreaReductionEllipseEllipse::IsComplete() const
{
    // A done flag is set when its width mode starts, so the tool already counts as complete while
    // the second width is being adjusted.
    return GetCaliperCount() > 3 && m_ellipseDone[0] && m_ellipseDone[1];
}

double CAreaReductionEllipseEllipse::GetNearestCaliperDistance(const UPoint& point) const
{
    double nearest = CMeasurement::GetNearestCaliperDistance(point);
    if (!DirectPointing() || GetCaliperCount() < 2)
        return nearest;
    // The second ellipse has handles only once both its calipers exist. A tool built with a count
    // of one offers none there, as its calipers 2 and 3 do not span an ellipse.
    for (int ellipse = 0; ellipse < (GetCaliperCount() > 3 ? m_ellipseCount : 1); ++ellipse) {
        UPoint first, second;
        GetWidthHandles(ellipse, first, second);
        nearest = std::min({nearest, PixelDistance(point, first), PixelDistance(point, second)});
    }
    return nearest;
}

bool CAreaReductionEllipseEllipse::LockToNearestCaliper()
{
    if (!DirectPointing() || GetCaliperCount() < 2)
        return CMeasurement::LockToNearestCaliper();
    const UPoint current = GetCurrentPt();
    double nearest = 999999999.0;
    unsigned int index = GetCaliperCount() - 1;
    for (unsigned int i = 0; i < GetCaliperCount(); ++i) {
        const double distance = PixelDistance(GetCaliperPt(i), current);
        if (distance < nearest) {
            nearest = distance;
            index = i;
        }
    }
    // A handle wins only when strictly nearer than every caliper.
    int handleOf = -1;
    for (int ellipse = 0; ellipse < (GetCaliperCount() > 3 ? m_ellipseCount : 1); ++ellipse) {
        UPoint first, second;
        GetWidthHandles(ellipse, first, second);
        for (const UPoint& handle : {first, second}) {
            const double distance = PixelDistance(handle, current);
            if (distance < nearest) {
                nearest = distance;
                handleOf = ellipse;
            }
        }
    }
    if (handleOf != -1) {
        StartWidthMode(handleOf);
        return true;
    }
    return LockToCaliper(index);
}

void CAreaReductionEllipseEllipse::drawEllipse(CDC* dc, bool mask, int ellipse)
{
    // Pen 2 is for a width being adjusted, 1 for a moving caliper and 0 for a tool at rest.
    m_renderers[ellipse].SelectPen(m_widthMode[ellipse] ? 2 : (GetCalMoving() != -1 ? 1 : 0));
    m_renderers[ellipse].Draw(dc, mask);
    if (DirectPointing()) {
        UPoint first, second;
        GetWidthHandles(ellipse, first, second);
        // One temporary caliper draws both handles in turn; it is not added to the tool's own, so
        // caliper counts and indices are unaffected.
        CCaliper handle;
        handle.Create(first, GetCaliperStyle());
        handle.SetHalfSize(true);
        handle.DrawCaliper(dc, mask, m_widthMode[ellipse] ? 1 : 0);
        handle.Move(second);
        handle.DrawCaliper(dc, mask, m_widthMode[ellipse] ? 1 : 0);
    }
}

void CAreaReductionEllipseEllipse::Draw(CDC* dc, bool mask)
{
    for (int ellipse = 0; ellipse < 2; ++ellipse) {
        // Ellipse 0 needs two calipers and ellipse 1 needs four, so three calipers draw only the
        // first.
        if (GetCaliperCount() <= static_cast<unsigned int>(2 * ellipse + 1))
            break;
        drawEllipse(dc, mask, ellipse);
    }
    CMeasurement::Draw(dc, mask);
}

void CAreaReductionEllipseEllipse::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"AR1", CValue::UNIT_MM2, true);
    items.emplace_back(L"AR2", CValue::UNIT_MM2, true);
    items.emplace_back(L"A-Red", CValue::UNIT_PERCENT, true);
}

void CAreaReductionEllipseEllipse::GetDisplays(std::set<EDisplayType>& displays) const
{
    for (const int type : {0, 2, 4, 6, 7, 9})
        displays.insert(static_cast<EDisplayType>(type));
}

void CAreaReductionEllipseEllipse::Reset()
{
    for (int n = 0; n < 2; ++n) {
        m_ellipseDone[n] = m_widthMode[n] = false;
        // appendWidthMoves counts its steps from this same 50, so the two have to change together.
        m_ellipses[n].SetWidth(50.0f);
    }
    CMeasurement::Reset();
}

void CAreaReductionEllipseEllipse::appendWidthMoves(kvzXMLNode& parent, int ellipse) const
{
    const float halfWidth = m_ellipses[ellipse].m_halfWidth;
    // Rows grow downwards, so a half-width below 50 is replayed by moving down and any other by
    // moving up.
    const int step = halfWidth < 50.0f ? 5 : -5;
    // A half-width of 62 gives 12 / 3 + 1.5 = 5.5, cut to five moves: four steps of 3 and one
    // more. A half-width of exactly 50 still gives one move.
    const int count = static_cast<int>(std::fabs(halfWidth - 50.0f) / 3 + 1.5);
    UPoint point = GetCaliperPt(static_cast<unsigned int>(2 * ellipse + 1));
    for (int i = 0; i < count; ++i) {
        point.y += step;
        AppendMoveAction(parent, point);
    }
}

void CAreaReductionEllipseEllipse::FillActionList(const kvzXMLNode& element) const
{
    if (!element.isValid() || !IsComplete())
        return;
    kvzXMLNode parent = element;
    for (int ellipse = 0; ellipse < 2; ++ellipse) {
        const unsigned int a = static_cast<unsigned int>(2 * ellipse);
        for (unsigned int i = a; i < a + 2; ++i) {
            // The move comes before its trigger because a trigger acts on the caliper that the
            // move has just put in place.
            AppendMoveAction(parent, GetCaliperPt(i));
            parent.createElement(L"trigger", nullptr);
        }
        appendWidthMoves(parent, ellipse);
        // This trigger ends the first width and places caliper 2. None follows the second width,
        // where the list ends.
        if (ellipse == 0)
            parent.createElement(L"trigger", nullptr);
    }
}
