/*
 * Switches the console to another protocol suite and tells whether a worksheet is available.
 * LoadProtocol checks the suite first, then changes the active path, posts a reload of the layouts
 * and refreshes the data that depends on the suite. Its reloads run before the posted message is
 * handled, so they still meet the old panels.
 */
#include "console/TouchOverlay.h"

#include "Measurements/CMeasurementCollection.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CProtocol.h"
#include "Presets/ProbesMap.h"
#include "actions/IActionHandler.h"
#include "commonui/ButtonOrder.h"
#include "commonui/utilsOrvena.h"
#include "console/TouchPanelWorksheet.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"
#include "widgets/CShellPidl.h"

#include <filesystem>

namespace {

constexpr ActionType kApplicationAction = ActionType(0);
constexpr int kNormalModeAction = 15;
constexpr int kRefreshFavoritePresetsAction = 1036;

} // namespace

int CTouchOverlay::LoadProtocol(const CString& suiteName)
{
    const std::wstring folder = kvzPath::getPath(kvzPath::Protocols, suiteName.str());
    const std::wstring active = kvzPath::getPath(kvzPath::ActiveProtocol, L"");
    const PresetUtility::CProtocol suite(suiteName.str());
    // A suite that is already active is not loaded again.
    if (!(CShellPidl(folder.c_str(), nullptr) != CShellPidl(active.c_str(), nullptr)))
        return 0;
    // With an error code the check yields false for a missing or unreadable folder instead of
    // throwing.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !suite.supportsConsoleVersion(utilsOrvena::GetConsoleType()))
        return 0;

    ButtonOrder::DestroyInstance();
    sysutil::WriteProfileStringW(L"System\\Path", L"ActiveProtocolSuite", suiteName.str().c_str());
    // The active path is changed before the reloads below, so they run with the new suite in
    // place.
    kvzPath::setPath(kvzPath::ActiveProtocol, folder);
    IActionHandler::HandleAction(kApplicationAction, kNormalModeAction, 0, 0);
    // The layouts are rebuilt once this call has returned.
    PostMessage(kReloadLayoutsMessage, 0, 0);
    // The cast gives null both when no panel is found and when the panel is of another class.
    if (auto* worksheet = dynamic_cast<CTouchPanelWorksheet*>(FindPanel(CTouchPanelWorksheet::kPanelType, nullptr)))
        worksheet->Load();
    const _orvenaParams& params = CConsole::GetParams();
    // The collections in the parameters may be null, and the refresh of each is then skipped.
    if (params.probeCollection)
        PresetUtility::GetPresetsMap().ReloadAssignments(*params.probeCollection);
    IActionHandler::HandleAction(kApplicationAction, kRefreshFavoritePresetsAction, 0, 0);
    if (params.measurementCollection) {
        params.measurementCollection->LoadRTSAMMTs();
        params.measurementCollection->GetPackageCollection().Load();
    }
    if (params.modeVariables)
        params.modeVariables->Refresh();
    return 1;
}

bool CTouchOverlay::HasWorksheet() const
{
    const CTouchPanel* panel = FindPanel(CTouchPanelWorksheet::kPanelType, nullptr);
    if (!panel)
        return false;
    // A visible worksheet panel counts even without a template; a hidden one counts only if it has
    // one.
    if (panel->IsPanelVisible())
        return true;
    const auto* worksheet = dynamic_cast<const CTouchPanelWorksheet*>(panel);
    return worksheet && worksheet->HasTemplate();
}
