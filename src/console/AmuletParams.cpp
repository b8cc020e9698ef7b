#include "console/Amulet.h"
#include "console/AmuletShared.h"

#include "Reporting/CReportOverlay.h"
#include "Zones/CZone.h"
#include "Zones/CZoneCollection.h"
#include "actions/IActionHandler.h"
#include "console/CConsole.h"
#include "studyreview/CStudyreviewWnd.h"
#include "sysutil/KvzProbe.h"

namespace {

bool view3DActive() { return amulet::Host().view3D && amulet::Host().view3D->IsActive(); }

// The first column of a row that sends commands, by the module page.
int firstCommandColumn(int modulePage)
{
    if (modulePage == 55)
        return 1;
    if (modulePage == 46 || modulePage == 57)
        return 2;
    return 3;
}

bool isOneOf(int value, std::initializer_list<int> values)
{
    for (int v : values)
        if (v == value)
            return true;
    return false;
}

} // namespace

const AmuletPageConfig* CAmulet::CurrentPageConfig() const
{
    return m_pageConfig < 0 ? nullptr : &m_pageConfigs[static_cast<std::size_t>(m_pageConfig)];
}

void CAmulet::LoadParamsConfig(bool header, bool body, bool display)
{
    if (!IsOpen())
        return;
    if (header && LoadParamsHeader())
        return;
    if (body)
        LoadParamsBody();
    if (display)
        DisplayButtons(header, body);
}

bool CAmulet::LoadParamsHeader()
{
    m_headerPage = 1;
    m_headerPages.clear();
    const KvzProbe* probe = amulet::Host().probe;
    const bool motor = probe && probe->hasMotor();
    if (view3DActive() && m_tab != Tab3DSculpt) {
        Load3DPages();
        m_frozen = true;
    } else if (view3DActive()) {
        AddButton(AmuletHeaderButton, L"", motor ? L"4D Sculpt" : L"3D Sculpt", Tab3DSculpt, -1, true);
    } else if (amulet::Host().reportOverlay && amulet::Host().reportOverlay->GetSafeHwnd() && amulet::Host().reportOverlay->IsOpen()) {
        m_tab = TabRVReport;
        AddButton(AmuletHeaderButton, L"", L"Worksheet", -1, -1, true, 1);
    } else if (amulet::Host().reviewWnd && amulet::Host().reviewWnd->IsGUIRunning()) {
        m_tab = TabPatientReview;
        AddButton(AmuletHeaderButton, L"", L"Patient Review", -1, -1, true, 1);
    } else {
        if (m_tab == Tab3DPresets) {
            const int mode = m_imagingMode;
            if (!CZone::m_HDZoomActive && mode != 16 && mode != 18) {
                Load3DInitPage();
                return true;
            }
            m_tab = m_previousTab;
        }
        if (m_frozen) {
            if (m_imagingMode == 5 && amulet::Host().zoneCollection && amulet::Host().zoneCollection->IsPanoViewModeActive()) {
                AddButton(AmuletHeaderButton, L"", L"Params", TabParams, -1, true);
            } else {
                AddButton(AmuletHeaderButton, L"", L"Params", TabParams, -1,
                          m_tab == TabParams || !isOneOf(m_tab, {TabParams, TabCine, TabPresets}));
                AddButton(AmuletHeaderButton, L"", L"Cine", TabCine, -1, m_tab == TabCine);
            }
        } else {
            AddLiveTabs();
            if (m_imagingMode == 0 && probe && probe->supportsTRUS())
                AddButton(AmuletHeaderButton, L"", L"Grid", TabTRUS, -1, m_tab == TabTRUS);
        }
        AddButton(AmuletHeaderButton, L"", L"Presets", TabPresets, -1, m_tab == TabPresets);
    }
    GenerateHeaderPages();
    return false;
}

void CAmulet::AddLiveTabs()
{
    const int m = GetTabMode(m_imagingMode, false);
    const int mode = m_imagingMode;
    const auto tab = [&](const wchar_t* label, int id) { AddButton(AmuletHeaderButton, L"", label, id, -1, m_tab == id); };
    tab(L"B", GetTabMode(0, false));
    if (isOneOf(mode, {4, 14}))
        tab(L"Color", 3);
    if (mode == 5)
        tab(L"Pano", m);
    if (isOneOf(mode, {1, 15, 17}))
        tab(L"M", m);
    if (isOneOf(mode, {2, 9, 12, 15}))
        tab(L"Color", m);
    if (isOneOf(mode, {3, 4, 19}))
        tab(L"PW", m);
    if (mode == 11)
        tab(L"CW", m);
    if (isOneOf(mode, {16, 18}))
        tab(L"Elasto", m);
}

void CAmulet::Load3DPages()
{
    const KvzProbe* probe = amulet::Host().probe;
    const bool motor = probe && probe->hasMotor();
    SetSelModeID(Tab3D1);
    AddButton(AmuletHeaderButton, L"mode3D", motor ? L"4D Display" : L"3D Display", Tab3D1, -1, true);
    AddButton(AmuletHeaderButton, L"mode3D2", motor ? L"4D Render" : L"3D Render", Tab3D2);
    AddButton(AmuletHeaderButton, L"3D Advanced", motor ? L"4D Multislice" : L"3D Multislice", Tab3DAdvanced);
    if (m_frozen && amulet::Host().view3D->GetState() == 1)
        AddButton(AmuletHeaderButton, L"CINE", L"CINE", TabCine, -1, true);
}

void CAmulet::LoadParamsBody()
{
    m_bodyPage = 1;
    m_bodyPages.clear();
    m_pageConfig = -1;
    if (m_tab == TabPresets) {
        LoadPresetsConfig();
        return;
    }
    const bool key = isOneOf(m_tab, {TabRVReport, TabTRUS, TabExamManagement, TabPatientReview}) || m_frozen;
    const int lookUp = key && m_tab == TabParams ? GetTabMode(m_imagingMode, true) : m_tab;
    const _paramSelection* saved = GetParamSelection(lookUp, key);
    for (std::size_t i = 0; i < m_pageConfigs.size(); ++i) {
        if (m_pageConfigs[i].tab == lookUp && m_pageConfigs[i].freezeStatus == key) {
            m_pageConfig = static_cast<int>(i);
            break;
        }
    }
    if (const AmuletPageConfig* config = CurrentPageConfig()) {
        const bool ownFlags = isOneOf(m_tab, {TabRVReport, TabRVGraph, TabRVAnatomy});
        const KvzProbe* probe = amulet::Host().probe;
        const bool motor = probe && probe->hasMotor();
        for (int k = 0; k < 16; ++k) {
            const AmuletPageConfig::Button& button = config->buttons[static_cast<std::size_t>(k)];
            // The biopsy, previous-scan and 4-D filters key on the imaging
            // mode: B (0), Panoramic (5) and 4-D (13).
            const std::wstring& name = button.name;
            const bool fourD = m_imagingMode == 13 &&
                               (name == L"Quality" || name == L"Smooth" || name == L"FOV" || name == L"Save Volume");
            const bool blank = name.empty() || (name == L"Triplex" && m_imagingMode != 4) ||
                               (name == L"Toggle Mode" && !isOneOf(m_imagingMode, {1, 3, 4, 11})) ||
                               (name == L"Biopsy" && m_imagingMode == 0 && probe && !probe->hasBiopsy()) ||
                               (name == L"Previous Scan" && m_imagingMode == 5) || (fourD && !motor);
            if (blank) {
                AddButton(AmuletBodyButton, L"", L"");
                continue;
            }
            bool selected = (!ownFlags && saved && m_imagingMode != 13 ? saved->selected[static_cast<std::size_t>(k)]
                                                                        : button.selected) != 0;
            if (name == L"Biopsy" && m_imagingMode == 0)
                selected = amulet::Host().zoneCollection && amulet::Host().zoneCollection->IsBiopsyOn();
            AddButton(AmuletBodyButton, L"param" + name, name, k, -1, selected);
        }
    }
    GenerateBodyPages();
}

void CAmulet::OnParButtonPressed(int area, const std::wstring& key, int id, int param)
{
    if (id == -1)
        return;
    if (area == 2 && m_tab == Tab3DPresets) {
        On3DButtonPressed(key, id);
        return;
    }
    if (area == 2 && (m_tab == Tab3D2 || m_tab == Tab3DSculpt)) {
        On3DButtonPressed(key, id);
    }
    if (area == 1) {
        SaveParamSelection();
        SetSelModeID(id);
        m_config = ConfigParams;
        if (m_tab == TabPresets && !EnterPresetsTab())
            return;
        LoadParamsConfig(false, true, false);
        DisplayButtons(true, true);
        return;
    }
    OnParBodyPressed(id, param);
}

void CAmulet::OnParBodyPressed(int id, int param)
{
    if (m_bodyPages.empty())
        return;
    AmuletBodyPage& page = m_bodyPages[static_cast<std::size_t>(m_bodyPage - 1)];
    int slot = -1;
    for (int k = 0; k < 16 && slot < 0; ++k)
        if (page[static_cast<std::size_t>(k)].id == id && page[static_cast<std::size_t>(k)].param == param)
            slot = k;
    if (slot < 0)
        return;
    if (m_tab == TabPresets) {
        OnPresetButtonPressed(slot);
        return;
    }
    const int column = slot % 4;
    const int row = slot / 4;
    const AmuletPageConfig* config = CurrentPageConfig();
    if (column >= firstCommandColumn(m_currentPage)) {
        if (config && id >= 0 && id < 16) {
            const AmuletPageConfig::Button& button = config->buttons[static_cast<std::size_t>(id)];
            IActionHandler::HandleAction(button.commandType, button.commandLeft, 0, 0);
        }
        return;
    }
    const std::wstring key = page[static_cast<std::size_t>(slot)].key;
    const bool wholePage = m_currentPage == 57;
    for (int k = 0; k < 16; ++k) {
        AmuletButton& other = page[static_cast<std::size_t>(k)];
        if ((wholePage || k / 4 == row) && other.selected && other.key != key)
            other.selected = false;
    }
    if (wholePage && row == 0)
        for (int r = 0; r < 4; ++r)
            page[static_cast<std::size_t>(4 * r + column)].selected = true;
    page[static_cast<std::size_t>(slot)].selected = true;
}

bool CAmulet::OnParamKnob(int knob, bool right)
{
    const AmuletPageConfig* config = CurrentPageConfig();
    if (knob < 0 || knob > 3 || !config || m_bodyPages.empty())
        return false;
    const AmuletBodyPage& page = m_bodyPages[static_cast<std::size_t>(m_bodyPage - 1)];
    for (int column = 0; column < 3; ++column) {
        const AmuletButton& button = page[static_cast<std::size_t>(4 * knob + column)];
        if (!button.selected || button.id < 0 || button.id > 15)
            continue;
        const AmuletPageConfig::Button& entry = config->buttons[static_cast<std::size_t>(button.id)];
        IActionHandler::HandleAction(entry.commandType, right ? entry.commandRight : entry.commandLeft, 0, 0);
        return true;
    }
    return false;
}
