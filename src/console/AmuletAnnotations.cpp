/*
 * Shows the annotation texts of the active preset as LCD buttons and turns presses into zone
 * actions. LoadAnnotationConfig rereads the list and rebuilds the pages; OnAnnButtonPressed later
 * uses the button's id as an index into that same list, so the two must stay in step.
 */
#include "console/Amulet.h"
#include "console/AmuletShared.h"

#include "Presets/CModeVariableCollection.h"
#include "actions/IActionHandler.h"
#include "console/CConsole.h"

namespace {

constexpr int kInsertByIndex = 33;
constexpr int kGoHome = 238;
constexpr int kSetHome = 71;
constexpr int kDeleteLast = 32;
constexpr const wchar_t* kAnnotationsTab = L"Annotations";

} // namespace

void CAmulet::LoadAnnotationConfig()
{
    if (!IsOpen())
        return;
    m_annotations.clear();
    if (const CModeVariableCollection* modes = amulet::Host().modeVariables) {
        // Without a valid entity the list stays empty and the page offers just the three fixed
        // commands.
        const CEntity entity = modes->GetActiveAssignmentMap().GetValueEntity(L"annotations", false);
        if (entity.IsValid())
            m_annotations.load(entity);
    }
    if (m_annotationTabLabel.empty())
        m_annotationTabLabel = kAnnotationsTab;
    AddButton(AmuletHeaderButton, L"", kAnnotationsTab, -1, -1, m_annotationTabLabel == kAnnotationsTab, 1);
    GenerateHeaderPages();
    ShowHeaderPageWith(m_annotationTabLabel);

    for (std::size_t i = 0; i < m_annotations.size(); ++i) {
        const CString& name = m_annotations[i].getName();
        // Unnamed entries get no button but keep their index: with the second of three unnamed,
        // the ids are 0 and 2.
        if (!name.IsEmpty())
            AddButton(AmuletBodyButton, L"", name.str(), static_cast<int>(i));
    }
    AddButton(AmuletFixedButton, L"", L"Go Home", -1, kGoHome, false, 1);
    AddButton(AmuletFixedButton, L"", L"Set Home", -1, kSetHome, false, 1);
    AddButton(AmuletFixedButton, L"", L"Delete Last", -1, kDeleteLast, false, 1);
    GenerateBodyPages();
    // The remembered page is restored only if the new list still reaches that far.
    if (static_cast<int>(m_bodyPages.size()) >= m_annotationBodyPage)
        m_bodyPage = m_annotationBodyPage;
    DisplayButtons(true, true);
}

void CAmulet::OnAnnButtonPressed(int area, int id, int param)
{
    if (area == 1) {
        LoadAnnotationConfig();
    } else if (param != -1) {
        IActionHandler::HandleAction(amulet::kZoneActions, param, 0, 0);
    } else if (id >= 0 && id < static_cast<int>(m_annotations.size())) {
        IActionHandler::HandleAction(amulet::kZoneActions, kInsertByIndex, id, 0);
    }
}
