/*
 * Draws a vertical colour bar for the current colour mode and, in the modes that have them, the
 * velocities at its two ends. An update reads the mode and its variables, picks the map
 * collection, computes the texts and stretches the chosen map into a bitmap; painting then only
 * copies that bitmap and writes the texts. Actions and the wheel work on the variable that holds
 * the map of the current mode, and the bar follows when an update reads it. The mode therefore has
 * to be read before the variable name or the collection is chosen.
 */
#include "Zones/CZoneColorMap.h"

#include "Zones/ZoneMapDrawing.h"
#include "actions/ActionState.h"
#include "commonui/CDopplerScaling.h"
#include "commonui/LocalizedText.h"
#include "imgchain/ColorMap.h"
#include "imgchain/mapCollections.h"
#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

namespace {

constexpr EVarAccess kColorMapReadWrite = static_cast<EVarAccess>(-1);
// The bar leaves room for the top label above and two label lines below.
constexpr int kColorMapTopLabel = 15;
constexpr int kColorMapBottomLabels = 30;
// The velocities are those of a bar of 256 rows around its middle.
constexpr int kColorMapRows = 256;

} // namespace

CZoneColorMap::CZoneColorMap(const ZoneInfo& info) : CZone(info)
{
}

void CZoneColorMap::GetDefaultRect(CRect* rect)
{
    // A null rectangle is ignored. In the modes with velocities the labels take 15 + 30 of these
    // 256 rows, which leaves a bar 211 high.
    if (rect)
        rect->SetRect(0, 0, 32, 256);
}

void CZoneColorMap::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Map ID", VARTYPE_INTEGER, kColorMapReadWrite);
    for (const char* id : {"Color Mode", "Color PRP", "Color PRP 2", "Color PRP Select", "Sound Velocity", "Color Freq",
                           "Color Invert", "Color Baseline"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, ACCESS_READ);
    // Each mode keeps its own map number and the mode can change while the zone lives, so the
    // variables of all modes are registered, not just the one in use.
    for (const char* id : {"Map ID #2 (Power)", "Map ID #3 (TDI)", "Map ID #4 (BFI)"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, kColorMapReadWrite);
    VariableUtility::AddAssignment(list, "Directional Power", VARTYPE_BOOLEAN, kColorMapReadWrite);
    VariableUtility::AddAssignment(list, "Velocity Variance", VARTYPE_BOOLEAN, kColorMapReadWrite);
}

int CZoneColorMap::OnCreate()
{
    // A result of -1 makes the window creation fail, so the font and brush are made only once the
    // base has succeeded.
    if (CZone::OnCreate() == -1)
        return -1;
    m_textFont.CreatePointFont(80, L"Arial");
    m_background = CBrush(ScreenBackground());
    return 0;
}

const char* CZoneColorMap::MapVariable() const
{
    switch (m_colorMode) {
    case kBfi:
        return "Map ID #4 (BFI)";
    case kTdi:
        return "Map ID #3 (TDI)";
    case kPower:
        return "Map ID #2 (Power)";
    // Covers the velocity mode and also the starting value -1, as the default in ChooseMaps does.
    default:
        return "Map ID";
    }
}

const MapCollection& CZoneColorMap::ChooseMaps() const
{
    const std::wstring sender = m_info.name;
    // The toggle of the mode (its check state and label) and whether it shows.
    const auto publishToggle = [&sender](bool visible, bool checked, const char* label) {
        if (visible) {
            ActionState::Signal(ActionStateInfo(sender, ActionStateType(1)), checked ? 1 : 0);
            ActionState::Signal(ActionStateInfo(sender, ActionStateType(0)), GetStr(label).str(), std::wstring());
        }
        // Sent last and in both cases: a toggle that appears already has its state and label, and
        // one left from another mode is hidden.
        ActionState::Signal(ActionStateInfo(sender, ActionStateType(2)), visible ? 1 : 0);
    };
    switch (m_colorMode) {
    case kPower:
        publishToggle(true, m_directionalPower, "zone.colormap.directional");
        return m_directionalPower ? mapCollections::m_directionalPowerMaps : mapCollections::m_powerMaps;
    case kTdi:
        // The label is read only for a visible toggle, so null can be passed here.
        publishToggle(false, false, nullptr);
        return mapCollections::m_tdiMaps;
    case kBfi:
        publishToggle(false, false, nullptr);
        return mapCollections::m_flowMaps;
    default:
        publishToggle(true, m_velocityVariance, "zone.colormap.variance");
        return m_velocityVariance ? mapCollections::m_velocityVarianceMaps : mapCollections::m_velocityMaps;
    }
}

std::wstring CZoneColorMap::VelocityText(double velocity)
{
    // Above 9.9 the decimal is dropped, so 9.9 keeps it and 12.3 becomes a whole number. Negative
    // values keep theirs whatever their size: -12.34 gives -12.3.
    if (velocity > 9.9)
        return platform::wformat(L"%d", sysutil::round(velocity));
    return platform::wformat(L"%.1f", velocity);
}

// The velocity at each end is its distance in rows from the zero line times the velocity per row;
// the factor 100 goes with the cm/s that Draw prints. With baseline 28 the top lies 128 - 28 = 100
// rows away and the bottom 28 + 128 = 156. m_prp and m_colorFreq must be set before the call.
void CZoneColorMap::ComputeVelocityTexts(int baseline)
{
    const int soundVelocity = GetIntVariable("Sound Velocity", 1540, 1540, nullptr, nullptr);
    const double perPixel = CDopplerScaling::GetVelPerPixel(soundVelocity, m_prp, m_colorFreq, kColorMapRows, 0, 1);
    m_topText = VelocityText(perPixel * (kColorMapRows / 2 - baseline) * 100);
    m_bottomText = VelocityText(perPixel * (baseline + kColorMapRows / 2) * 100);
}

void CZoneColorMap::UpdateZone(bool force)
{
    m_colorMode = GetIntVariable("Color Mode", -1, m_colorMode, nullptr, nullptr);
    // The flag is the reverse of the variable: 0 sets it, and other values, -1 included, leave it
    // off.
    m_invert = GetIntVariable("Color Invert", -1, -1, nullptr, nullptr) == 0;
    m_directionalPower = GetBoolVariable("Directional Power", false, m_directionalPower, nullptr);
    m_velocityVariance = GetBoolVariable("Velocity Variance", false, m_velocityVariance, nullptr);
    // Needs the mode and both switches read above, since they select the collection.
    const MapCollection& maps = ChooseMaps();
    m_mapId = GetIntVariable(MapVariable(), 0, m_mapId, nullptr, nullptr);
    const bool second = GetIntVariable("Color PRP Select", 0, 0, nullptr, nullptr) != 0;
    m_prp = GetIntVariable(second ? "Color PRP 2" : "Color PRP", 0, 0, nullptr, nullptr);
    m_colorFreq = GetIntVariable("Color Freq", -1, -1, nullptr, nullptr);
    int baseline = GetIntVariable("Color Baseline", -1, -1, nullptr, nullptr);
    // For an inverted bar the zero line is mirrored: baseline 28 becomes -28, which puts 156 rows
    // above it and 100 below.
    if (m_invert)
        baseline = -baseline;
    if (HasVelocities())
        ComputeVelocityTexts(baseline);
    // When the collection has no map for the number, the former bitmap and rectangle stay and Draw
    // goes on showing them.
    if (const ColorMap* map = maps.map(m_mapId)) {
        // A shift or inversion is applied to a new map, because the one in the collection is
        // shared and must keep its colours.
        const ColorMap shown = baseline != 0 || m_invert ? ColorMap(*map, baseline, m_invert) : *map;
        m_barRect = m_clientRect;
        if (HasVelocities()) {
            m_barRect.top += kColorMapTopLabel;
            m_barRect.bottom -= kColorMapBottomLabels;
        }
        zonemaps::StretchMap(shown, m_bar, m_barRect.Width(), m_barRect.Height());
    }
    if (GetSafeHwnd())
        RedrawWindow();
    CZone::UpdateZone(force);
}

void CZoneColorMap::Draw(CDC* dc)
{
    dc->FillRect(m_clientRect, &m_background);
    // Until an update has built the bitmap, only the background is painted.
    if (!m_bar.GetSafeHandle())
        return;
    CFont* previous = dc->SelectObject(&m_textFont);
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkColor(m_background.color());
    if (HasVelocities()) {
        const CRect& c = m_clientRect;
        CRect top(0, 0, c.right, c.top + kColorMapTopLabel);
        dc->DrawText(m_topText, &top, DT_CENTER);
        // Two lines share the bottom 30 rows: in a zone 256 high the velocity takes rows 226 to
        // 241, and the unit, aligned to the bottom edge, lies beneath it.
        CRect bottom(0, c.bottom - kColorMapBottomLabels, c.right, c.bottom - kColorMapTopLabel);
        dc->DrawText(m_bottomText, &bottom, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
        CRect unit(c.left, c.bottom - kColorMapBottomLabels, c.right, c.bottom);
        dc->DrawText(L"cm/s", &unit, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
    }
    dc->SelectObject(previous);
    zonemaps::CopyBitmap(dc, m_bar, m_barRect.left, m_barRect.top);
}

void CZoneColorMap::DoAction(int code, long)
{
    if (!ZoneActivable())
        return;
    switch (code) {
    case 0:
        Increment(MapVariable(), false, nullptr);
        break;
    case 1:
        Decrement(MapVariable(), false, nullptr);
        break;
    case 2:
        // Only these two modes have a second collection to switch to; in the TDI and BFI modes
        // code 2 does nothing.
        if (m_colorMode == kPower)
            UpdateVariable("Directional Power", !GetBoolVariable("Directional Power", false, false, nullptr), nullptr);
        else if (m_colorMode == kVelocity)
            UpdateVariable("Velocity Variance", !GetBoolVariable("Velocity Variance", false, false, nullptr), nullptr);
        break;
    default:
        break;
    }
}

void CZoneColorMap::WheelChangeVariableValue(int delta)
{
    if (!ZoneActivated())
        return;
    if (delta <= 0)
        Decrement(MapVariable(), false, nullptr);
    else
        Increment(MapVariable(), false, nullptr);
}
