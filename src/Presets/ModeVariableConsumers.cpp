#include "Presets/CModeVariableCollection.h"

#include "Presets/PresetLists.h"
#include "Presets/ProbesMap.h"

namespace {

constexpr int kNoApplication = 43;

PresetUtility::ApplicationAssignment applicationRecord(int application)
{
    for (const auto& [number, record] : PresetUtility::GetApplicationsMap())
        if (static_cast<int>(number) == application)
            return record;
    PresetUtility::ApplicationAssignment none(static_cast<clinicalApps>(kNoApplication));
    none.setState(true);
    return none;
}

CEntity childNamed(const CEntity& parent, const std::wstring& name)
{
    std::vector<CEntity> children;
    parent.GetChildrenByName(children, name.c_str(), false);
    return children.empty() ? CEntity() : children.front();
}

// The application's sections with items of their own that the preset does
// not fill itself go into the preset's element.
void inheritSections(CEntity& preset, const CEntity& application)
{
    std::vector<CEntity> sections;
    application.GetChildElements(sections);
    for (const CEntity& section : sections) {
        if (!section.HasChildElements())
            continue;
        const std::wstring name = section.GetNodeName();
        CEntity own = childNamed(preset, name);
        const bool inherits =
            !own.IsValid() ||
            (!own.HasChildElements() &&
             !PresetUtility::IsPresetNA(CString(preset.GetAttribute(L"name")), CString(name)));
        if (!inherits)
            continue;
        if (own.IsValid())
            own.Delete();
        CEntity copy = section.Clone(false);
        if (name == L"annotations")
            copy.SetChildrenAttribute(L"fromApp", 1, nullptr);
        preset.SetValue(copy);
    }
}

} // namespace

void CModeVariableCollection::OnChangePreset(const CString& name)
{
    const CPreset preset(name, CPreset::Any);
    m_activeAssignment = PresetUtility::GetPresetsMap().GetAssignment(preset);
    PresetUtility::ApplicationAssignment application =
        applicationRecord(m_activeAssignment.getPreset().getApplicationId());

    CEntity& element = m_activeAssignment.getSource();
    if (element.IsValid()) {
        const CEntity& applicationElement = application.getSource();
        if (applicationElement.IsValid())
            inheritSections(element, applicationElement);
    }
    IVariableProvider::OnChangePreset(m_activeAssignment);
}

void CModeVariableCollection::Refresh()
{
    OnChangePreset(m_currentSetup);
}
