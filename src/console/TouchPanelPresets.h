#pragma once

#include "Presets/CPreset.h"
#include "Presets/PresetAssignment.h"
#include "console/TouchPanel.h"

#include <vector>

// The presets the assignments give the current probe for the application a
// panel it follows reported, the one in use checked, with a save-preset
// button in the last cell of every page. A press loads the preset on the
// connected probe and opens the current mode's layout.
class CTouchPanelPresets : public CTouchPanel {
public:
    static constexpr int kRadioGroup = 11;

    CTouchPanelPresets();
    ~CTouchPanelPresets() override = default;

    const std::vector<CPreset>& GetPresets() const { return m_presets; }

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void AppSelectionChanged(int application, const void* caller) override;

private:
    void fill(const std::vector<PresetUtility::PresetAssignment>& assignments);
    void showNoPresets(const CString& application);

    std::vector<CPreset> m_presets;
};
