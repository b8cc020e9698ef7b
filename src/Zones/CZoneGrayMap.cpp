/*
 * Builds the 256-entry grey and colour tables of the map from the zone's variables and draws them.
 * UpdateZone is where the tables are filled, and Draw and the table getters read the result.
 * DoAction changes only the variables, so a command shows once UpdateZone has run again. One table
 * of four values drives the variable list, the published states and the commands alike.
 */
#include "Zones/CZoneGrayMap.h"

#include "Presets/CModeVariableCollection.h"
#include "Zones/ZoneMapDrawing.h"
#include "actions/ActionState.h"
#include "commonui/LocalizedText.h"
#include "imgchain/ChromaMap.h"
#include "imgchain/GammaMap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "sysutil/VariableUtility.h"

#include <algorithm>

namespace {

constexpr EVarAccess kGrayMapReadWrite = static_cast<EVarAccess>(-1);

// The four values the commands step, in command order (three codes each:
// up, down, default), with the label of their published state.
struct GrayMapValue {
    const char* id;
    const char* label;
    // A pointer rather than a copy, so each use reads the default as it is at that moment.
    int* defaultValue;
};
// The order is fixed twice over: DoAction derives the row from the command code, and UpdateZone
// passes the rows by position to GammaMap::Init.
const GrayMapValue kGrayMapValues[] = {
    {"Gamma", "zone.graymap.gamma", &GammaMap::DefaultGamma},
    {"Brightness", "zone.graymap.brightness", &GammaMap::DefaultBrightness},
    {"Contrast", "zone.graymap.contrast", &GammaMap::DefaultContrast},
    {"Center", "zone.graymap.center", &GammaMap::DefaultCenter},
};

// Color Doppler, Triplex, Dual Color, Color Split, Triplex CW and Color M.
constexpr int kGrayMapColourModes[] = {2, 4, 9, 12, 14, 15};

} // namespace

CZoneGrayMap::CZoneGrayMap(const ZoneInfo& info) : CZone(info)
{
}

void CZoneGrayMap::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Map Type", VARTYPE_INTEGER, ACCESS_READ);
    for (const GrayMapValue& value : kGrayMapValues)
        VariableUtility::AddAssignment(list, value.id, VARTYPE_INTEGER, kGrayMapReadWrite);
    for (const char* id : {"Priority", "Chroma", "Saturation", "Hue"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, ACCESS_READ);
}

void CZoneGrayMap::UpdateZone(bool force)
{
    CZone::UpdateZone(force);
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const GrayMapValue& value = kGrayMapValues[i];
        values[i] = GetIntVariable(value.id, *value.defaultValue, *value.defaultValue, nullptr, nullptr);
    }
    const int saturation = GetIntVariable("Saturation", GammaMap::DefaultSaturation, 0, nullptr, nullptr);
    const int hue = GetIntVariable("Hue", GammaMap::DefaultHue, 0, nullptr, nullptr);
    for (int i = 0; i < 4; ++i)
        ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(0), kGrayMapValues[i].id),
                            GetStr(kGrayMapValues[i].label).str(), values[i]);
    GammaMap map;
    map.Init(values[0], values[1], values[2], values[3], false);
    // The map is a local object, so its table is copied out. This has to precede ChromaMap::Load,
    // which takes m_grey as its input.
    std::copy(map.GetMap(), map.GetMap() + 256, m_grey);
    m_mapType = GetIntVariable("Map Type", 0, 0, nullptr, nullptr);
    m_chroma = GetIntVariable("Chroma", 0, 0, nullptr, nullptr);
    ChromaMap::Load(m_grey, m_colours, m_chroma, saturation, hue);
    // The fallback of -1 stands for "no priority" and keeps the line hidden in ShowsPriority.
    m_priority = GetIntVariable("Priority", -1, -1, nullptr, nullptr);
    if (GetSafeHwnd())
        RedrawWindow();
}

bool CZoneGrayMap::ShowsPriority() const
{
    if (m_priority == -1 || !m_modevariables)
        return false;
    const int mode = m_modevariables->GetModeID();
    return std::find(std::begin(kGrayMapColourModes), std::end(kGrayMapColourModes), mode) !=
           std::end(kGrayMapColourModes);
}

void CZoneGrayMap::Draw(CDC* dc)
{
    if (!zonemaps::DrawMapTable(dc, m_clientRect, m_grey, m_colours, m_mapType) || !ShowsPriority())
        return;
    const int w = m_clientRect.Width();
    const int h = m_clientRect.Height() - 1;
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* previous = dc->SelectObject(&red);
    // Priority runs upwards over a scale of 256. With a client height of 101, h is 100: priority 0
    // lies at y = 100, 64 at 100 - 25 = 75, and 255 at 100 - 99 = 1.
    const int y = h - m_priority * h / 256;
    dc->MoveTo(0, y);
    dc->LineTo(w, y);
    // The old pen goes back in before the local red pen is destroyed at the end of the function.
    dc->SelectObject(previous);
}

void CZoneGrayMap::DoAction(int code, long)
{
    // The range check keeps code / 3 within the four rows. Code 7, for instance, gives row 2 and
    // remainder 1, which steps Contrast down.
    if (code < 0 || code > 11)
        return;
    const GrayMapValue& value = kGrayMapValues[code / 3];
    switch (code % 3) {
    case 0:
        Increment(value.id, false, nullptr);
        break;
    case 1:
        Decrement(value.id, false, nullptr);
        break;
    default:
        UpdateVariable(value.id, *value.defaultValue, nullptr);
        break;
    }
}
