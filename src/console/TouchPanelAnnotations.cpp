/*
 * Refills the page with the active preset's annotations each time it is shown. Show lets the base
 * panel act first, loads the list from the mode variables, turns each text into a push button item
 * and hands the items to PaginateOnGrid.
 */
#include "console/TouchPanelAnnotations.h"

#include "Presets/CModeVariableCollection.h"
#include "commonui/ButtonAction.h"
#include "console/ConsoleFactory.h"
#include "console/OrvenaParams.h"

#include <memory>

namespace {

constexpr int kAnnotationsPanelType = 9;
constexpr ActionType kZoneActions = ActionType(1);
constexpr int kAnnotationStyle = 7;

const TouchPanelRegistration g_annotationsRegistration(kAnnotationsPanelType, &MakeTouchPage<CTouchPanelAnnotations>);

} // namespace

void CTouchPanelAnnotations::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    if (!show)
        return;
    m_annotations.clear();
    if (!m_params->modeVariables)
        return;
    const CEntity entity = m_params->modeVariables->GetActiveAssignmentMap().GetValueEntity(L"annotations", false);
    // Without a valid entity the list stays empty, and so does the page.
    if (entity.IsValid())
        m_annotations.load(entity);
    DeleteItems();
    ButtonItemList items;
    for (std::size_t i = 0; i < m_annotations.size(); ++i) {
        const CString& text = m_annotations[i].getName();
        if (text.IsEmpty())
            continue;
        ButtonAction action;
        // The index counts blank entries too: of "A", "" and "B", the last is sent as 2, its place
        // in the list.
        action.Push1 = ActionInfo(kZoneActions, kInsertByIndexAction, static_cast<int>(i), L"");
        items.push_back(std::make_unique<ButtonItem>(kPushButton, kAnnotationStyle, text, CString(), action));
    }
    PaginateOnGrid(items);
}
