#include "console/TouchPanelMmtApps.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CPackageCollection.h"
#include "Presets/CApplication.h"
#include "commonui/ButtonAction.h"
#include "console/ConsoleFactory.h"
#include "console/MeasurementDisplays.h"
#include "console/OrvenaParams.h"
#include "console/TouchButton.h"

#include <map>
#include <string>

namespace {

constexpr int kMmtAppsPanelType = 13;
constexpr int kFirstApplication = 1;
constexpr int kLastApplication = 42;

const TouchPanelRegistration g_mmtAppsRegistration(kMmtAppsPanelType, &MakeTouchPage<CTouchPanelMmtApps>);

} // namespace

CTouchPanelMmtApps::CTouchPanelMmtApps()
{
    m_props.defaultButtonType = kRadioButton;
    m_props.defaultButtonStyle = 7;
    m_knobGroupOverride = kRadioGroup;
}

LRESULT CTouchPanelMmtApps::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SHOWWINDOW && wParam != 0 && m_params->measurementCollection)
        rebuild();
    return CTouchPanel::WindowProc(message, wParam, lParam);
}

LRESULT CTouchPanelMmtApps::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    CMeasurementCollection* collection = m_params->measurementCollection;
    const CTouchButton* button = lParam ? buttonOf(reinterpret_cast<HWND>(lParam)) : nullptr;
    if (!button || !collection)
        return result;
    const std::set<EDisplayType> displays = MeasurementDisplaySet(*m_params);
    collection->GetPackageCollection().SetApp(button->GetPush1().actionParam);
    collection->Activate(displays);
    Show(0, false, nullptr, true);
    return result;
}

void CTouchPanelMmtApps::rebuild()
{
    const CPackageCollection& packages = m_params->measurementCollection->GetPackageCollection();
    // The first application of each name, in case-sensitive name order.
    std::map<std::wstring, int> applications;
    for (int id = kFirstApplication; id <= kLastApplication; ++id)
        applications.try_emplace(CApplication(static_cast<clinicalApps>(id)).getName(), id);
    DeleteItems();
    ButtonItemList items;
    for (const auto& [name, id] : applications) {
        if (!packages.PackageExists(id) || !CApplication(static_cast<clinicalApps>(id)).isAvailable())
            continue;
        ButtonAction action;
        action.Push1 = ActionInfo(ActionType(-1), 0, id, L"");
        auto item = std::make_unique<ButtonItem>(m_props.defaultButtonType, m_props.defaultButtonStyle,
                                                 CString(name.c_str()), CString(), action);
        item->check = id == packages.GetApp();
        items.push_back(std::move(item));
    }
    PaginateOnGrid(items);
}
