/*
 * Runs the automatic distance tool: a seed and an image go to the shared engine, the engine
 * returns a boundary, and the boundary's two axes become the results and the drawing. The engine
 * must exist before the image and the seed are set, because calls made without one do not reach it
 * later. CalcValue then fetches the boundary, measures it and places the text. Outside automatic
 * mode, calculation and drawing go to CBDistance.
 */
#include "Measurements/CAutoTrace.h"

#include "Measurements/CAutoTraceComputeEngineFollicle.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/MeasurementSettings.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "src/Measurements/AutoTrace";

kvzLogger::kvzLogHelper debugLog(const char* function, int line)
{
    return kvzLogger::kvzLogHelper(kSource, function, line, kvzLogger::LOG_DEBUG, 0);
}

int drawSwitch(const wchar_t* entry)
{
    // An entry missing from the profile counts as 1, so the part is drawn unless it is switched
    // off.
    return CMeasurementsApp::instance().GetProfileIntW(kMeasurementSettings, entry, 1);
}

// Pulls one coordinate of the text offset 10 pixels back towards the seed.
int shiftText(int coordinate)
{
    // 40 becomes 30 and -40 becomes -30. A value closer than 10 passes the seed: 4 becomes -6.
    return coordinate < 0 ? coordinate + 10 : coordinate - 10;
}

} // namespace

CAutoTrace::CAutoTrace()
    : m_drawBoundary(drawSwitch(L"FollicleAutoTraceDrawBoundary6_0")),
      m_drawCaliper(drawSwitch(L"FollicleAutoTraceDrawCaliper")),
      m_drawAxes(drawSwitch(L"FollicleAutoTraceDrawAxes"))
{
    // The boundary is drawn with the measurement's own pen: solid.
    m_penStyle = PS_SOLID;
}

void CAutoTrace::CreateEngine(CAutoTraceComputeEngine::computeEngineType type)
{
    if (m_engine && m_engine->getEngineType() != type)
        m_engine.reset();
    // A kept engine is not touched here, so the image, seed and level given to it stay in force.
    if (m_engine)
        return;
    if (type == CAutoTraceComputeEngine::eFollicleEngine)
        m_engine = std::make_unique<CAutoTraceComputeEngineFollicle>();
}

void CAutoTrace::DestroyEngine()
{
    m_engine.reset();
}

void CAutoTrace::ResetInputImg(const unsigned char* image, const Gdiplus::Rect& rect)
{
    if (m_engine)
        m_engine->ResetInputImg(image, rect);
}

bool CAutoTrace::SetSeedPos(const UPoint& seed, float roiX, float roiY)
{
    // The seed and its caliper are stored before the sign check, so a refused seed still replaces
    // the old one in the tool.
    m_seedPos = seed;
    debugLog("CAutoTrace::SetSeedPos", __LINE__)(L"SetSeedPos seed[%d, %d], ROI[%.2f, %.2f]", seed.x, seed.y,
                                                 static_cast<double>(roiX), static_cast<double>(roiY));
    m_calipers.clear();
    AddCaliper(seed);
    if (seed.x < 0 || seed.y < 0)
        return false;
    if (m_engine)
        m_engine->ResetSeed(seed, roiX, roiY);
    return true;
}

void CAutoTrace::CalcValue()
{
    if (!m_autoMode) {
        CBDistance::CalcValue();
        return;
    }
    // A tool calculated before it has a window borrows the collection's current one, then sets up
    // its variables for it.
    if (!GetZoneHandle())
        if (const CMeasurementCollection* collection = CMeasurementCollection::getCollection()) {
            SetZoneHandle(collection->m_currentWindow);
            SetVariables();
        }
    debugLog("CAutoTrace::CalcValue", __LINE__)(L"CalcValue m_calBoundary[%d], seed point[%d, %d]",
                                                static_cast<int>(m_calBoundary), m_seedPos.x, m_seedPos.y);
    if (m_seedPos.x <= 0 || m_seedPos.y <= 0)
        return;
    if (m_calBoundary)
        CalcBoundaryPts();
    if (CalcToolItemsValue()) {
        // Both results carry the same name, so only their order tells them apart: long axis first,
        // short axis second.
        Results values{{L"DST", CValueVariant(m_longAxisVal)}, {L"DST", CValueVariant(m_shortAxisVal)}};
        SetMeasurement(values);
    }
    if (m_longAxisPts.size() >= 2) {
        // The text hangs on the first end of the long axis. With the seed at (200, 150) and that
        // end at (260, 110), the offset (60, -40) is shortened to (50, -30).
        m_textOffset = UPoint(shiftText(m_longAxisPts[0].x - m_seedPos.x), shiftText(m_longAxisPts[0].y - m_seedPos.y));
    }
}

void CAutoTrace::CalcBoundaryPts()
{
    // Cleared first, so without an engine the boundary ends up empty and isValid answers false.
    m_boundaryPts.clear();
    if (m_engine)
        m_engine->CalcOutputBoundary(m_boundaryPts);
}

bool CAutoTrace::CalcToolItemsValue()
{
    return CalcAxesValue2();
}

void CAutoTrace::SetFineTuneIndex(int index)
{
    m_fineTuneIndex = std::clamp(index, -kFineTuneMax, kFineTuneMax);
    if (!m_engine)
        return;
    // The engine has the last word on the level: 25 is clamped to 20, and whatever SetOverallLevel
    // returns is what gets stored. The seed is set again before the new boundary is fetched.
    m_fineTuneIndex = m_engine->SetOverallLevel(m_fineTuneIndex);
    m_engine->ResetSeed(m_seedPos, 0, 0);
    CalcValue();
}

void CAutoTrace::SetDistanceTuneIndex(int index)
{
    m_distanceTuneIndex = index;
    // The flag makes CalcValue measure the boundary at hand again instead of fetching a new one
    // from the engine, which would overwrite points set or edited by hand.
    m_calBoundary = false;
    CalcValue();
    m_calBoundary = true;
}

bool CAutoTrace::IsComplete() const
{
    return isValid() || CBDistance::IsComplete();
}

void CAutoTrace::GetItems(std::vector<CToolItem>& items) const
{
    if (!m_autoMode && !m_convertedToManual) {
        CBDistance::GetItems(items);
        return;
    }
    items.emplace_back(L"DST", CValue::UNIT_MM, true);
    items.emplace_back(L"DST", CValue::UNIT_MM, true);
}

void CAutoTrace::GetDisplays(std::set<EDisplayType>& displays) const
{
    if (!m_autoMode && !m_convertedToManual) {
        CBDistance::GetDisplays(displays);
        return;
    }
    displays.insert({DISPLAY_B, DISPLAY_COMPOUND, DISPLAY_B_COLOR});
}

void CAutoTrace::Draw(CDC* dc, bool erase)
{
    if (!m_autoMode) {
        CBDistance::Draw(dc, erase);
        return;
    }
    if (isValid()) {
        SetCaliperTextPos(m_textOffset.x, m_textOffset.y);
        if (m_drawBoundary)
            DrawBoundaryPts(dc, erase);
        if (m_drawCaliper) {
            for (const auto* axis : {&m_longAxisPts, &m_shortAxisPts})
                for (const UPoint& end : *axis) {
                    // These calipers live for one drawing only and never enter m_calipers, which
                    // holds the seed's caliper.
                    CCaliper caliper;
                    caliper.Create(end, L"+");
                    caliper.DrawCaliper(dc, erase, true);
                }
        }
        if (m_drawAxes)
            DrawAxes(dc, erase, 1.0, 1.0);
    }
    CMeasurement::Draw(dc, erase);
}

void CAutoTrace::DrawBoundaryPts(CDC* dc, bool erase)
{
    if (!dc)
        return;
    CPen pen(m_penStyle, m_boundaryPenWidth, erase ? RGB(0, 0, 0) : m_boundaryColor);
    CPen* previous = dc->SelectObject(&pen);
    if (m_boundaryPts.size() >= 3) {
        dc->MoveTo(m_boundaryPts.front().x, m_boundaryPts.front().y);
        for (std::size_t n = 1; n < m_boundaryPts.size(); ++n)
            dc->LineTo(m_boundaryPts[n].x, m_boundaryPts[n].y);
        dc->LineTo(m_boundaryPts.front().x, m_boundaryPts.front().y);
    }
    // The old pen goes back before the local one is destroyed, since GDI must not delete a pen
    // that is still selected.
    dc->SelectObject(previous);
}

void CAutoTrace::DrawAxes(CDC* dc, bool erase, double, double)
{
    for (const auto* axis : {&m_longAxisPts, &m_shortAxisPts})
        for (std::size_t n = 1; n < axis->size(); ++n)
            DrawLine(dc, (*axis)[n - 1], (*axis)[n], erase, 1, true, false);
}
