/*
 * Carries a panel made of two combo boxes and a list of buttons that the zone owns. Seven slots
 * bring in outside events: four take a measurement, the others a package, an application number
 * and a fetus number. The slots are members of the zone, so its connections have to end before its
 * members are destroyed.
 */
#pragma once

#include "Zones/CMmtButton.h"
#include "Zones/CZone.h"
#include "Zones/MmtBtnColorInfo.h"

#include "Presets/PresetAssignment.h"

#include "actions/cSigSlot.h"
#include "imgchain/EDisplayType.h"
#include "platform/gui/CComboBox.h"

#include <memory>
#include <set>
#include <vector>

class CMeasurement;
class CPackage;
class CPackageCollection;

// An on-screen panel in place of the console's measurement keys, shown in
// developer mode on a system without a console: the application and
// package lists, a button per tool of the package and the command
// buttons. It follows the measurement collection, so that its buttons show
// the tool being measured and how many measurements each tool has.
class CZoneMeasurementControl : public CZone {
public:
    // Values from WM_APP upwards are left to applications by Windows, so these messages cannot
    // collide with system ones.
    static constexpr UINT kRefreshMessage = WM_APP + 40;
    static constexpr UINT kMainWindowCommand = WM_APP + 2;
    static constexpr WPARAM kOpenReport = 28;
    // Child control ids; they must differ, because a combo box notification names its sender by
    // id.
    static constexpr UINT kAppListId = 1;
    static constexpr UINT kPackageListId = 2;

    explicit CZoneMeasurementControl(const ZoneInfo& info);
    ~CZoneMeasurementControl() override;

    void Draw(CDC* dc) override;
    void DoAction(int code, long value) override;
    void MouseChangeVariableValueRelease(CPoint point) override;
    void MouseMove(CPoint point) override;
    bool HasPropertiesDlg() override { return true; }
    int ShowPropertiesDlg() override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    void OnChangePreset(const PresetUtility::PresetAssignment& preset) override;

    void ConnectMeasurementSignals();
    void DisconnectMeasurementSignals();
    CMmtButton* AddButton(const CString& caption, std::intptr_t id, bool light);
    void GetZoneAttributes(MmtBtnColorInfo& colours) const;
    bool IsGeneralMode() const;
    void LoadApplications();
    bool LoadPackages(bool switchPackage);
    bool LoadButtons();
    bool LayoutButtons();
    bool SetupWindow();

    // Lends the buttons without giving them away: a pointer taken from this list is valid no
    // longer than its entry.
    const std::vector<std::unique_ptr<CMmtButton>>& GetButtons() const { return m_buttons; }
    bool IsShown() const { return m_shown; }
    CComboBox& GetAppList() { return m_appCombo; }
    CComboBox& GetPackageList() { return m_packageCombo; }

protected:
    void UpdateZone(bool force) override;
    int OnCreate() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::set<EDisplayType> OverlayDisplays() const;
    void OnChangeApp();
    void OnChangePackage();
    LRESULT OnRefresh(int application);
    void SetCaption(CMmtButton& button, const CString& name, unsigned int count);
    CMmtButton* ButtonOfTool(const std::wstring& toolId) const;
    void MarkOnlyActive(const std::wstring& toolId);
    void RefreshToolButton(CMeasurement* measurement, bool autoTrace);
    CString FetusCaption() const;

    void OnCreateMeasurementTool(CMeasurement* measurement);
    void OnDestroyMeasurementTool(CMeasurement* measurement);
    void OnActivateMeasurementTool(CMeasurement* measurement);
    void OnDeactivateMeasurementTool(CMeasurement* measurement);
    void OnChangeMmtPackage(const CPackage& package);
    void OnChangeMmtApplication(int application);
    void OnChangeFetus(int fetus);

    using MeasurementSlot = cSlot<CZoneMeasurementControl, void, CMeasurement*>;
    // Each slot's signature must match its handler's.
    MeasurementSlot m_slotCreate;
    MeasurementSlot m_slotDestroy;
    MeasurementSlot m_slotActivate;
    MeasurementSlot m_slotDeactivate;
    cSlot<CZoneMeasurementControl, void, const CPackage&> m_slotPackage;
    cSlot<CZoneMeasurementControl, void, int> m_slotApplication;
    cSlot<CZoneMeasurementControl, void, int> m_slotFetus;

    // Declared ahead of the buttons and combo boxes on purpose or not, the order counts: members
    // are destroyed in reverse, so the font outlives the controls that may draw with it.
    CFont m_controlFont;
    bool m_layoutPending = false;
    bool m_shown = false;
    // Sole owner of the buttons; clearing the list destroys them.
    std::vector<std::unique_ptr<CMmtButton>> m_buttons;
    CComboBox m_appCombo;
    CComboBox m_packageCombo;
    // A plain pointer that this class does not delete through its members; null until it is set.
    CPackageCollection* m_packages = nullptr;
};
