#include "Strategy/DualControlStrategy.h"

#include "sysutil/VariableUtility.h"

#include <algorithm>
#include <span>

namespace {

struct PanelSetting {
    const char* name;
    EVariableType type;
};

constexpr int kPanels = 4;

// Depth, flip, sector, zoom and zoom offset on every panel; the colour box,
// colour period and Brilvo side only on the first two.
constexpr PanelSetting kPanel0[] = {
    {"Depth", VARTYPE_INTEGER},       {"Flip", VARTYPE_INTEGER},        {"Sector", VARTYPE_INTEGER},
    {"Zoom", VARTYPE_INTEGER},        {"Zoom Offset", VARTYPE_POINT},   {"Color Prp", VARTYPE_INTEGER},
    {"Color Rect", VARTYPE_RECTANGLE}, {"Brilvo Side", VARTYPE_INTEGER},
};
constexpr PanelSetting kPanel1[] = {
    {"Dual: Depth", VARTYPE_INTEGER},       {"Dual: Flip", VARTYPE_INTEGER},
    {"Dual: Sector", VARTYPE_INTEGER},      {"Dual: Zoom", VARTYPE_INTEGER},
    {"Dual: Zoom Offset", VARTYPE_POINT},   {"Dual: Color ColPrp", VARTYPE_INTEGER},
    {"Dual: Color Rect", VARTYPE_RECTANGLE}, {"Dual: Brilvo Side", VARTYPE_INTEGER},
};
constexpr PanelSetting kPanel2[] = {
    {"Quad1: Depth", VARTYPE_INTEGER}, {"Quad1: Flip", VARTYPE_INTEGER},        {"Quad1: Sector", VARTYPE_INTEGER},
    {"Quad1: Zoom", VARTYPE_INTEGER},  {"Quad1: Zoom Offset", VARTYPE_POINT},
};
constexpr PanelSetting kPanel3[] = {
    {"Quad2: Depth", VARTYPE_INTEGER}, {"Quad2: Flip", VARTYPE_INTEGER},        {"Quad2: Sector", VARTYPE_INTEGER},
    {"Quad2: Zoom", VARTYPE_INTEGER},  {"Quad2: Zoom Offset", VARTYPE_POINT},
};

// Empty for a panel number outside 0 to 3.
std::span<const PanelSetting> Panel(int panel)
{
    static constexpr std::span<const PanelSetting> kAll[kPanels] = {kPanel0, kPanel1, kPanel2, kPanel3};
    if (panel < 0 || panel >= kPanels)
        return {};
    return kAll[panel];
}

} // namespace

void DualControlStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Live", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Freeze", VARTYPE_INTEGER, ACCESS_READ);
    static constexpr PanelSetting kShared[] = {
        {"Color Rect", VARTYPE_RECTANGLE},
        {"Color Prp", VARTYPE_INTEGER},
        {"Depth", VARTYPE_INTEGER},
        {"Flip", VARTYPE_INTEGER},
        {"Sector", VARTYPE_INTEGER},
        {"Dual: Color Rect", VARTYPE_RECTANGLE},
        {"Dual: Color ColPrp", VARTYPE_INTEGER},
        {"Dual: Depth", VARTYPE_INTEGER},
        {"Dual: Flip", VARTYPE_INTEGER},
        {"Dual: Sector", VARTYPE_INTEGER},
        {"Quad1: Depth", VARTYPE_INTEGER},
        {"Quad1: Flip", VARTYPE_INTEGER},
        {"Quad1: Sector", VARTYPE_INTEGER},
        {"Quad2: Depth", VARTYPE_INTEGER},
        {"Quad2: Flip", VARTYPE_INTEGER},
        {"Quad2: Sector", VARTYPE_INTEGER},
        {"Zoom", VARTYPE_INTEGER},
        {"Zoom Offset", VARTYPE_POINT},
        {"Dual: Zoom", VARTYPE_INTEGER},
        {"Dual: Zoom Offset", VARTYPE_POINT},
        {"Quad1: Zoom", VARTYPE_INTEGER},
        {"Quad1: Zoom Offset", VARTYPE_POINT},
        {"Quad2: Zoom", VARTYPE_INTEGER},
        {"Quad2: Zoom Offset", VARTYPE_POINT},
        {"Brilvo Side", VARTYPE_INTEGER},
        {"Dual: Brilvo Side", VARTYPE_INTEGER},
    };
    for (const PanelSetting& setting : kShared)
        VariableUtility::AddAssignment(list, setting.name, setting.type, kReadWrite);
}

void DualControlStrategy::CopyPanel(int from, int to, VariableChangeSet& changed) const
{
    const std::span<const PanelSetting> source = Panel(from);
    const std::span<const PanelSetting> target = Panel(to);
    const size_t count = std::min(source.size(), target.size());
    for (size_t i = 0; i < count; ++i) {
        const char* name = source[i].name;
        if (source[i].type != target[i].type)
            continue;
        switch (source[i].type) {
        case VARTYPE_POINT:
            UpdateVariable(target[i].name, GetPointVariable(name, UPoint(0, 0)), &changed);
            break;
        case VARTYPE_RECTANGLE:
            UpdateVariable(target[i].name, GetRectVariable(name, URect(0, 0, 0, 0)), &changed);
            break;
        default:
            UpdateVariable(target[i].name, GetIntVariable(name, -1, 0, nullptr, nullptr), &changed);
            break;
        }
    }
}

void DualControlStrategy::Update(VariableChangeSet& changed, bool all)
{
    const int previous = all ? -1 : m_lastLive;
    m_lastLive = GetIntVariable("Live", -1, 0, nullptr, nullptr);
    // A frozen layout shows stored images: nothing to carry over, then or later.
    if (GetIntVariable("Freeze", -1, 0, nullptr, nullptr) != 0)
        return;
    if (previous == -1) {
        for (int panel = 0; panel < kPanels; ++panel)
            if (panel != m_lastLive)
                CopyPanel(m_lastLive, panel, changed);
    }
    if (previous != -1 && previous != m_lastLive)
        CopyPanel(previous, m_lastLive, changed);
}
