#pragma once

#include "actions/cSigSlot.h"
#include "console/TouchPanel.h"

class CMeasurement;
class CPackage;

// The measuring controls: "btnMethod" changes the active tool's method,
// "btnFetus" steps through the fetuses and "btnGeneric" switches between
// the general package and the last application package. The page also
// decides which auto-trace, precision and cine panels are on screen.
class CTouchPanelMmtControls : public CTouchPanel {
public:
    CTouchPanelMmtControls();
    ~CTouchPanelMmtControls() override = default;

    void Show(int show, bool force, CBitmap* background, bool notify) override;
    void KnobChangeEvent(int knob, int up) override;

    // Shows the auto-trace pages while the package supports automatic
    // tracing, the precision and cine panels otherwise; nothing without an
    // auto-trace controller.
    static void UpdateAutoTracePanels();

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ChangeMethod(int up);
    void UpdateFetusButton();
    void UpdateMethodButton(const CMeasurement* tool);
    void UpdateGenericButton();
    void remember(const CPackage& package);

    void OnCreateMeasurementTool(CMeasurement* tool);
    void OnActivateMmt(CMeasurement* tool);
    void OnChangeMmtPackage(const CPackage& package);
    void OnChangeFetus(int fetus);
    void OnIgnoredTool(CMeasurement*) {}
    void OnClearTools(bool) {}

    cSlot<CTouchPanelMmtControls, void, CMeasurement*> m_slotCreateMmt;
    cSlot<CTouchPanelMmtControls, void, const CPackage&> m_slotPackage;
    cSlot<CTouchPanelMmtControls, void, CMeasurement*> m_slotActivateMmt;
    cSlot<CTouchPanelMmtControls, void, CMeasurement*> m_slotDeactivateMmt;
    cSlot<CTouchPanelMmtControls, void, CMeasurement*> m_slotDestroyMmt;
    cSlot<CTouchPanelMmtControls, void, bool> m_slotClearTools;
    cSlot<CTouchPanelMmtControls, void, int> m_slotFetus;
    int m_lastApp = -1;
    int m_lastPackage = -1;
};
