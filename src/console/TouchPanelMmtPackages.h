#pragma once

#include "actions/cSigSlot.h"
#include "console/TouchPanel.h"

// One radio button per measurement package of the current application that
// fits the imaging mode and displays, the active one checked. A press
// switches the package; an application change rebuilds on the first page.
class CTouchPanelMmtPackages : public CTouchPanel {
public:
    static constexpr int kRadioGroup = 6;

    CTouchPanelMmtPackages();
    ~CTouchPanelMmtPackages() override = default;

    void Show(int show, bool force, CBitmap* background, bool notify) override;

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnSetApp(int application);
    void BuildPackageButtons();

    cSlot<CTouchPanelMmtPackages, void, int> m_slotSetApp;
};
