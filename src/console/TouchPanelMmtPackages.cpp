/*
 * Offers the measurement packages of the current application as radio buttons. BuildPackageButtons
 * filters the package list into button items and hands them to the pagination of CTouchPanel; it
 * runs when the page is shown, after a press and when the application changes. The package ID
 * travels in each button's action, where OnCommand reads it back.
 */
#include "console/TouchPanelMmtPackages.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CPackage.h"
#include "Measurements/CPackageCollection.h"
#include "Presets/CModeVariableCollection.h"
#include "commonui/ButtonAction.h"
#include "console/ConsoleFactory.h"
#include "console/MeasurementDisplays.h"
#include "console/OrvenaParams.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"

#include <vector>

namespace {

constexpr int kMmtPackagesPanelType = 11;

const TouchPanelRegistration g_mmtPackagesRegistration(kMmtPackagesPanelType, &MakeTouchPage<CTouchPanelMmtPackages>);

} // namespace

CTouchPanelMmtPackages::CTouchPanelMmtPackages()
{
    m_props.defaultButtonType = kRadioButton;
    m_props.defaultButtonStyle = 32;
    // A group of zero or more overrides grouping by row or column, so OnPageChange puts all the
    // package buttons into this one radio group.
    m_knobGroupOverride = kRadioGroup;
    m_slotSetApp.bind(this, &CTouchPanelMmtPackages::OnSetApp);
}

void CTouchPanelMmtPackages::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    if (!show || !m_params->measurementCollection)
        return;
    // The signal adds a peer only once, so showing again connects nothing twice.
    m_params->measurementCollection->GetPackageCollection().m_onAppChanged.connect(&m_slotSetApp);
    BuildPackageButtons();
}

LRESULT CTouchPanelMmtPackages::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    CMeasurementCollection* collection = m_params->measurementCollection;
    const CTouchButton* button = lParam ? buttonOf(reinterpret_cast<HWND>(lParam)) : nullptr;
    if (!button || !collection)
        return result;
    CTouchOverlay::RedrawHelper redraw(CTouchOverlay::peekInstance());
    // The button must not be used after the rebuild, which may give the same window another
    // package or destroy it.
    collection->GetPackageCollection().SwitchPackage(button->GetPush1().actionParam);
    BuildPackageButtons();
    return result;
}

void CTouchPanelMmtPackages::OnSetApp(int)
{
    // The new application may have fewer pages, and a current page past the end would show no
    // buttons.
    m_currentPage = 0;
    BuildPackageButtons();
}

void CTouchPanelMmtPackages::BuildPackageButtons()
{
    DeleteItems();
    if (!m_params->measurementCollection)
        return;
    const CPackageCollection& packages = m_params->measurementCollection->GetPackageCollection();
    const std::set<EDisplayType> displays = MeasurementDisplaySet(*m_params);
    const auto mode = m_params->modeVariables ? m_params->modeVariables->GetModeID() : imagingMode(0);
    const int application = packages.GetApp();
    const CPackage active = packages.GetPackage();
    std::vector<CPackage> taken;
    for (int i = 0; i < packages.GetPackageCount(); ++i) {
        const CPackage package = packages.GetPackage(i);
        // All conditions must hold together: a package can be visible in itself and still be
        // hidden by its name in the collection.
        if (package.GetApp() == application && package.SupportsDisplay(displays) && package.SupportsMode(mode)
            && package.IsVisible() && !packages.PackageHidden(package.GetName()))
            taken.push_back(package);
    }
    ButtonItemList items;
    for (const CPackage& package : taken) {
        ButtonAction action;
        action.Push1 = ActionInfo(ActionType(-1), 0, package.GetID(), L"");
        auto item = std::make_unique<ButtonItem>(m_props.defaultButtonType, m_props.defaultButtonStyle,
                                                 CString(package.GetName().c_str()), CString(), action);
        item->check = package == active;
        items.push_back(std::move(item));
    }
    // This empties the list and creates or reuses the windows; if no package matched, the page
    // ends up without buttons.
    PaginateOnGrid(items);
}
