/*
 * Spans a rectangle between two corner calipers, runs the boundary engine on the shared image
 * inside it and reports the resulting pixel distance in millimetres. Moving and triggering only
 * place the corners; the engine runs in Finish, and Draw then paints the points it left behind.
 * Image pointer and size are static, so one hand-over serves all these tools. An engine learns the
 * size only through SetDimensionToEngine, so a size set after construction needs that call again.
 */
#include "Measurements/CIMTMmt.h"

#include "Measurements/CMeasurementFactory.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/GdiplusGraphics.h"

const unsigned char* CIMTMmt::m_data = nullptr;
int CIMTMmt::m_width = 0;
int CIMTMmt::m_height = 0;
const unsigned char* CIMTMmt::m_mask = nullptr;

CIMTMmt::CIMTMmt(bool lowerWall)
    : m_lowerWall(lowerWall)
{
    m_rectRenderer.SetGeometry(&m_rectGeometry);
    m_rectRenderer.CreatePens(RGB(255, 255, 0), m_color, RGB(0, 255, 0));
    SetDimensionToEngine();
}

// The renderer keeps a pointer to its geometry, so it is built anew and aimed at this copy's own
// rectangle; copying it would leave it drawing the original's. The engine is copied with its
// dimensions and last points.
CIMTMmt::CIMTMmt(const CIMTMmt& other)
    : CMeasurement(other)
    , m_rectGeometry(other.m_rectGeometry)
    , m_imtEngine(other.m_imtEngine)
    , m_lowerWall(other.m_lowerWall)
{
    m_rectRenderer.SetGeometry(&m_rectGeometry);
    m_rectRenderer.CreatePens(RGB(255, 255, 0), m_color, RGB(0, 255, 0));
}

void CIMTMmt::SetIMTInputData(const unsigned char* data, int width, int height)
{
    m_data = data;
    m_width = width;
    m_height = height;
}

void CIMTMmt::SetInputDataMask(const unsigned char* mask)
{
    m_mask = mask;
}

void CIMTMmt::SetDimensionToEngine()
{
    m_imtEngine.SetDimension(m_width, m_height);
}

const char* CIMTMmt::GetToolStringID() const
{
    return m_lowerWall ? "mmt.name.imtmmt.lower" : "mmt.name.imtmmt.upper";
}

void CIMTMmt::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"IMT", CValue::UNIT_MM, true);
}

void CIMTMmt::GetDisplays(std::set<EDisplayType>& displays) const
{
    displays.insert(static_cast<EDisplayType>(0));
    displays.insert(static_cast<EDisplayType>(2));
}

void CIMTMmt::Move(const UPoint& point)
{
    if (!GetZoneHandle() || !CWnd::FromHandle(GetZoneHandle()))
        return;
    MovePlacingFirstCaliper(point);
}

void CIMTMmt::Trigger()
{
    const unsigned count = GetCaliperCount();
    // A finished tool is picked up again at its nearest caliper; this test comes first so that no
    // further corner is added.
    if (GetCalMoving() == -1 && count > 0) {
        LockToNearestCaliper();
    } else if (count == 0) {
        AddCaliper(GetCurrentPt());
    } else if (count == 1) {
        AddCaliper(GetCurrentPt());
        // Holding caliper 1 makes the following moves drag the opposite corner.
        LockToCaliper(1);
    }
    CMeasurement::Trigger();
}

// Only the outline follows the pointer here. A single caliper gives a rectangle shrunk to one
// point.
void CIMTMmt::CalcValue()
{
    if (GetCaliperCount() == 1)
        m_rectGeometry.SetCorners(GetCaliperPt(0), GetCaliperPt(0));
    else if (GetCaliperCount() >= 2)
        m_rectGeometry.SetCorners(GetCaliperPt(0), GetCaliperPt(1));
}

void CIMTMmt::Finish()
{
    const int active = GetCalMoving();
    // Hands over to the other corner: 0 gives 1, while 1 or no held caliper gives 0. The lock also
    // moves the current point, from which GetVariable picks the pane's pixel size below.
    LockToCaliper(active == -1 ? 0u : unsigned(active + 1) % 2u);
    if (GetCaliperCount() == 2) {
        // SetBoundary takes right, bottom, top, hence the third boundary variable before the
        // second.
        m_imtEngine.SetBoundary(GetVariable(mvImtBoundary1), GetVariable(mvImtBoundary3), GetVariable(mvImtBoundary2));
        m_imtEngine.SetNewThreshold(GetVariable(mvImtHighThreshold), GetVariable(mvImtLowThreshold));
        // A failed copy leaves an empty region, which measures 0.
        m_imtEngine.ResizeInput(m_data, GetCaliperPt(0), GetCaliperPt(1));
        const int pixels = m_imtEngine.ProcessingChain(m_lowerWall);
        // Rows times microns per row, over 1000: 12 rows at 60 microns are 0.72 mm.
        const CValue thickness(double(pixels) * GetVariable(mvMicronsY) / 1000.0, CValue::UNIT_MM);
        Results results{{L"IMT", CValueVariant(thickness)}};
        SetMeasurement(results);
    }
    CMeasurement::Finish();
}

void CIMTMmt::Draw(CDC* dc, bool mask)
{
    if (GetCaliperCount() >= 2) {
        m_rectRenderer.SelectPen(GetCalMoving() != -1 ? 1 : 0);
        m_rectRenderer.Draw(dc, mask);
    }
    const std::vector<UPoint>& points = m_imtEngine.GetIMTPoints();
    if (dc && !points.empty() && GetCaliperCount() >= 2) {
        // The engine's points are relative to the region, whose left edge
        // and top come from the left caliper.
        const UPoint first = GetCaliperPt(0), second = GetCaliperPt(1);
        const UPoint left = second.x < first.x ? second : first;
        Gdiplus::Graphics graphics(dc);
        const Gdiplus::Pen pen(Gdiplus::Color(255, 255, 255, 0), 0.5f);
        for (const UPoint& point : points)
            graphics.DrawEllipse(&pen, float(point.x + left.x), float(point.y + left.y), 1.0f, 1.0f);
    }
    CMeasurement::Draw(dc, mask);
}

void RegisterIMTToolClass()
{
    CMeasurementFactory::RegisterClass("CIMTMmt", [](bool lowerWall) -> CMeasurement* { return new CIMTMmt(lowerWall); });
}

namespace {
[[maybe_unused]] const bool registered = (RegisterIMTToolClass(), true);
} // namespace
