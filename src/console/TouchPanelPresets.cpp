/*
 * Lists the presets for a reported application and loads the one that is pressed.
 * AppSelectionChanged looks up the probe's assignments and passes them to fill, which keeps the
 * sorted presets in m_presets and lays them out in pages, or shows a message if nothing matches.
 * OnCommand turns the pressed button's position and m_currentPage back into an index into
 * m_presets. The two must therefore use the same count of presets per page, one less than the
 * grid's cells.
 */
#include "console/TouchPanelPresets.h"

#include "Presets/CApplication.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/PresetLists.h"
#include "Presets/ProbesMap.h"
#include "commonui/ButtonAction.h"
#include "commonui/LocalizedText.h"
#include "console/ConsoleFactory.h"
#include "console/OrvenaParams.h"
#include "console/TouchButton.h"
#include "sysutil/KvzProbe.h"
#include "widgets/CProbeSelector.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kPresetsPanelType = 2;
constexpr int kSaveButtonStyle = 6;
constexpr ActionType kApplicationActions = ActionType(0);
constexpr int kSavePresetAction = 3;
constexpr ActionType kLayoutActions = ActionType(6);
constexpr int kOpenLayoutAction = 0;
constexpr const wchar_t* kMessageText = L"message";
constexpr COLORREF kMessageColour = 0xFFEEEE;
constexpr UINT kWordBreak = 0x10;

const TouchPanelRegistration g_presetsRegistration(kPresetsPanelType, &MakeTouchPage<CTouchPanelPresets>);

GridInfo cellAt(int row, int column)
{
    GridInfo cell;
    cell.row = row;
    cell.column = column;
    return cell;
}

CString saveCaption()
{
    return GetStr("touchscreen.savepreset");
}

} // namespace

CTouchPanelPresets::CTouchPanelPresets()
{
    m_props.defaultButtonType = kRadioButton;
    m_props.defaultButtonStyle = 7;
    m_knobGroupOverride = kRadioGroup;
}

void CTouchPanelPresets::AppSelectionChanged(int application, const void*)
{
    // The new list may have fewer pages than the old one, so paging starts over before the buttons
    // are built.
    m_currentPage = 0;
    const KvzProbe* probe = m_params->probe;
    PresetUtility::ProbesMap& map = PresetUtility::GetPresetsMap();
    // Without a probe the search counts as not found, which leads to the message below.
    const auto found = probe ? map.find(probe) : map.end();
    if (found != map.end())
        for (const auto& [assignment, presets] : found->second) {
            const CApplication& app = assignment.getApplication();
            if (app.getId() != application || !app.isAvailable() ||
                !PresetUtility::IsApplicationVisible(probe, static_cast<clinicalApps>(application)))
                continue;
            // The first assignment that matches the application, is available and is visible for
            // the probe wins; later ones are not looked at.
            fill(presets);
            m_texts.RemoveText(CString(kMessageText));
            return;
        }
    fill({});
    showNoPresets(CString(CApplication(static_cast<clinicalApps>(application)).getName()));
}

// Puts the probe and application names into the message text; without a probe its name is empty.
// The text keeps 5 pixels from the sides and bottom and starts 35 below the top.
void CTouchPanelPresets::showNoPresets(const CString& application)
{
    const CString probeName(m_params->probe ? m_params->probe->getName().c_str() : L"");
    const CString text = GetStr("qtovix.wizard.nopresetsmsg", probeName, application);
    const CRect rect(5, 35, m_windowRect.Width() - 5, m_windowRect.Height() - 5);
    m_texts.AddText(CString(kMessageText), text, rect, CString(L"Arial"), 12, kMessageColour, kWordBreak);
}

// Rebuilds m_presets and the buttons. Assignments whose state is off are left out before sorting,
// so they take up no cell.
void CTouchPanelPresets::fill(const std::vector<PresetUtility::PresetAssignment>& assignments)
{
    m_presets.clear();
    for (const PresetUtility::PresetAssignment& assignment : assignments)
        if (assignment.getState())
            m_presets.push_back(assignment.getPreset());
    // A preset's order puts the one that comes first as the greater.
    std::sort(m_presets.begin(), m_presets.end(), [](const CPreset& a, const CPreset& b) { return a > b; });

    DeleteItems();
    int rows = 0;
    int columns = 0;
    m_props.grid.GetGrid(rows, columns);
    // One cell per page is kept for the save button. A grid of 4 rows and 3 columns leaves 11 for
    // presets: preset 13 goes to page 13 / 11 = 1, cell 13 % 11 = 2, which is row 0, column 2, and
    // the save button sits at row 3, column 2.
    const int perPage = rows * columns - 1;
    // Fewer than two cells leave no cell for a preset: pages of nothing but
    // the save button would never end.
    if (perPage < 1) {
        OnPageChange();
        return;
    }
    const CString current = m_params->modeVariables ? m_params->modeVariables->GetCurrentSetup() : CString();
    for (std::size_t i = 0; i < m_presets.size(); ++i) {
        const int page = static_cast<int>(i) / perPage;
        const int cell = static_cast<int>(i) % perPage;
        ButtonItem* item = AddItem(page, cellAt(cell / columns, cell % columns), kRadioButton,
                                   m_props.defaultButtonStyle, TranslateStr(m_presets[i].getShortName()), CString(),
                                   ButtonAction());
        // The label is the translated short name, but the preset in use is recognised by its long
        // name, the same name OnCommand passes on to load it.
        item->check = m_params->modeVariables && m_presets[i].getLongName() == current;
    }
    ButtonAction save;
    save.Push1 = ActionInfo(kApplicationActions, kSavePresetAction, 0, L"");
    // The save buttons are added after the presets because the number of pages depends on them. It
    // also leaves the presets first on each page, as OnCommand takes a button's position for its
    // cell.
    for (int page = 0; page < GetPageCount(); ++page)
        AddItem(page, cellAt(rows - 1, columns - 1), kPushButton, kSaveButtonStyle, saveCaption(), CString(), save);
    OnPageChange();
}

LRESULT CTouchPanelPresets::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    const auto sender = reinterpret_cast<HWND>(lParam);
    if (!sender)
        return result;
    for (std::size_t n = 0; n < m_buttons.size(); ++n) {
        CTouchButton& button = *m_buttons[n];
        if (button.GetSafeHwnd() != sender)
            continue;
        // The save button is told apart by its caption, so the text here and in fill must come
        // from the same function. It stops here because it stands for no preset.
        if (CString(button.GetWindowText().c_str()) == saveCaption())
            return result;
        int rows = 0;
        int columns = 0;
        m_props.grid.GetGrid(rows, columns);
        // Reverses the split made in fill: with 12 cells, button 2 on page 1 gives 11 * 1 + 2 =
        // 13.
        const std::size_t index = static_cast<std::size_t>((rows * columns - 1) * m_currentPage) + n;
        if (index >= m_presets.size())
            return result;
        if (m_params->probeSelector)
            m_params->probeSelector->SelectConnectedProbe(m_params->probeSelector->getCurrentConnector(),
                                                          m_presets[index].getLongName());
        // The mode is read after the preset has been selected, so the layout action carries the
        // mode that is current by then, or -1 without mode variables.
        const int mode = m_params->modeVariables ? static_cast<int>(m_params->modeVariables->GetModeID()) : -1;
        m_actionSignal(ActionInfo(kLayoutActions, kOpenLayoutAction, mode, L""));
        return result;
    }
    return result;
}
