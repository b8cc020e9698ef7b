#pragma once

#include "console/TouchPanel.h"

// The clinical applications that have measurement packages, by name, the
// one whose packages are current checked. A press makes that application
// the measurement application, starts measuring on the current displays and
// closes the page.
class CTouchPanelMmtApps : public CTouchPanel {
public:
    static constexpr int kRadioGroup = 11;

    CTouchPanelMmtApps();
    ~CTouchPanelMmtApps() override = default;

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void rebuild();
};
