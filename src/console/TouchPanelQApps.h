#pragma once

#include "console/TouchPanel.h"

// The application step of the quick-start wizard: every clinical application
// that some probe's presets show, by name, those the selected probe cannot
// run greyed, the one in use checked. The application the user picks goes
// to the wizard's other pages as an application change.
class CTouchPanelQApps : public CTouchPanel {
public:
    static constexpr int kRadioGroup = 11;
    // The application assumed without the mode variables.
    static constexpr int kFallbackApp = 6;

    CTouchPanelQApps();
    ~CTouchPanelQApps() override = default;

    void Show(int show, bool force, CBitmap* background, bool notify) override;

protected:
    // Probe -1 (the page's own rebuild on show) means the probe in use.
    void ProbeSelectionChanged(int connector, int probeId, const void* caller) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
};
