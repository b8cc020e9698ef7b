#pragma once

#include "actions/cSigSlot.h"
#include "console/TouchPanel.h"

#include <vector>

class CMeasurement;
class CMeasurementDescriptor;
class CPackage;
class CTouchButton;

// One button per tool of the active measurement package that the current
// displays support, named with the count of its values for the current
// fetus and checked while it is the active tool. A press starts the tool.
class CTouchPanelMeasurements : public CTouchPanel {
public:
    static constexpr int kRadioGroup = 11;

    CTouchPanelMeasurements();
    ~CTouchPanelMeasurements() override = default;

    void Show(int show, bool force, CBitmap* background, bool notify) override;

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPageChange() override;

private:
    void BuildMeasurementButtons();
    void UpdateButtonState(CTouchButton& button);
    void UpdateAllButtons(const CMeasurement* tool);
    CMeasurementDescriptor* descriptorOf(const CTouchButton& button) const;

    void OnCreateMeasurementTool(CMeasurement* tool);
    void OnToolChanged(CMeasurement* tool) { UpdateAllButtons(tool); }
    void OnChangeMmtPackage(const CPackage& package);
    void OnChangeFetus(int fetus);
    void OnClearTools(bool starting);
    void followAutoTraces();

    cSlot<CTouchPanelMeasurements, void, CMeasurement*> m_slotCreateMmt;
    cSlot<CTouchPanelMeasurements, void, const CPackage&> m_slotPackage;
    cSlot<CTouchPanelMeasurements, void, CMeasurement*> m_slotActivateMmt;
    cSlot<CTouchPanelMeasurements, void, CMeasurement*> m_slotDeactivateMmt;
    cSlot<CTouchPanelMeasurements, void, CMeasurement*> m_slotDestroyMmt;
    cSlot<CTouchPanelMeasurements, void, bool> m_slotClearTools;
    cSlot<CTouchPanelMeasurements, void, int> m_slotFetus;
    // Follows the collection's signal of changed automatic traces.
    cSlot<CTouchPanelMeasurements, void, CMeasurement*> m_slotAutoTraceMmt;
    // A button's action parameter is only 32 bits wide, too narrow for a
    // pointer: it holds the tool's index in this table instead. The
    // descriptors belong to the measurement packages.
    std::vector<CMeasurementDescriptor*> m_descriptors;
};
