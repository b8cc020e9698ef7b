/*
 * Builds the page's buttons from the active preset's pictograms each time the page is shown. Show
 * reads the preset's "pictograms" entity, turns each entry into a file path in m_paths, then makes
 * one button per path and hands the list to PaginateOnGrid. A button's action carries its index
 * into m_paths, so the paths and the buttons must be built together and in the same order.
 */
#include "console/TouchPanelPicto.h"

#include "Presets/CItemGroup.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CPictogram.h"
#include "commonui/ButtonAction.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/OrvenaParams.h"
#include "sysutil/kvzPath.h"

#include <memory>

namespace {

constexpr int kPictoPanelType = 10;
constexpr ActionType kZoneActions = ActionType(1);
// Pictograms are drawn with their own colours: no colour is transparent.
constexpr COLORREF kNoColorKey = 0xFF000000;

const TouchPanelRegistration g_pictoRegistration(kPictoPanelType, &MakeTouchPage<CTouchPanelPicto>);

} // namespace

CTouchPanelPicto::CTouchPanelPicto()
{
    m_props.defaultButtonType = kPushButton;
    m_props.defaultButtonStyle = utilsOrvena::IsConsoleOnMainScreen() ? 46 : 10;
}

void CTouchPanelPicto::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    // Hiding leaves m_paths and the buttons as they were; the next show rebuilds both.
    if (!show)
        return;
    const CString folder(kvzPath::getPath(kvzPath::Pictograms, L"").c_str());
    m_paths.clear();
    // Without mode variables, a valid entity or a successful load, m_paths stays empty and the old
    // buttons are still deleted below.
    if (m_params->modeVariables) {
        CItemGroup<CPictogram, CPictogram> pictograms;
        const CEntity entity = m_params->modeVariables->GetActiveAssignmentMap().GetValueEntity(L"pictograms", false);
        if (entity.IsValid() && pictograms.load(entity))
            for (const CPictogram& pictogram : pictograms)
                m_paths.push_back(folder + pictogram.getName());
    }
    DeleteItems();
    ButtonItemList items;
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
        ButtonAction action;
        action.name = m_paths[i].str();
        action.Push1 = ActionInfo(kZoneActions, kPictSetAction, static_cast<int>(i), L"");
        auto item = std::make_unique<ButtonItem>(m_props.defaultButtonType, m_props.defaultButtonStyle, CString(),
                                                 m_paths[i], action);
        item->iconColorKey = kNoColorKey;
        items.push_back(std::move(item));
    }
    PaginateOnGrid(items);
}
