#pragma once

#include "console/TouchPanel.h"

class KvzProbe;

// The clinical applications the preset assignments give the current probe,
// one radio button each, the active one checked. A press tells the panels
// that follow this one which application was chosen; nothing is loaded here.
class CTouchPanelApps : public CTouchPanel {
public:
    static constexpr int kRadioGroup = 11;

    CTouchPanelApps();
    ~CTouchPanelApps() override = default;

    void Show(int show, bool force, CBitmap* background, bool notify) override;

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void rebuild(const KvzProbe* probe, int application);
};
