#pragma once

#include "console/TouchPanel.h"

// The preset step of the quick-start wizard: the presets assigned to the
// probe and application the other wizard pages chose, the loaded one
// checked. A press loads the chosen probe with that preset and opens the
// imaging layout again.
class CTouchPanelQPresets : public CTouchPanel {
public:
    static constexpr int kRadioGroup = 11;

    CTouchPanelQPresets();
    ~CTouchPanelQPresets() override = default;

    void Show(int show, bool force, CBitmap* background, bool notify) override;

    int GetApp() const { return m_app; }
    int GetProbe() const { return m_probe; }
    int GetConnector() const { return m_connector; }

protected:
    void AppSelectionChanged(int app, const void* caller) override;
    void ProbeSelectionChanged(int connector, int probeId, const void* caller) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void rebuild();

    int m_app = -1;
    int m_probe = -1;
    int m_connector = -1;
};
