#pragma once

#include "console/TouchPanel.h"

// The protocol suites offered for the console type, the active one checked;
// a press switches to another suite. The buttons are made anew on every
// show, from the factory and user suites that their profile values do not
// hide.
class CTouchPanelProtocol : public CTouchPanel {
public:
    static constexpr int kRadioGroup = 20;

    CTouchPanelProtocol() = default;
    ~CTouchPanelProtocol() override = default;

    void Show(int show, bool force, CBitmap* background, bool notify) override;

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void rebuild();
    void addButton(const CString& caption, const CString& name, const CString& icon, bool checked);
};
