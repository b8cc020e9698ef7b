#pragma once

#include "console/TouchPanel.h"

// The page whose "btnEnterAutoTrace" button switches automatic tracing on
// and off. The mode lives in the auto-trace controller; the page only
// publishes the button's wording as an action-state text, so that every
// control bound to it says whether a press enters or leaves the mode.
class CTouchPanelAutoTraceActivate : public CTouchPanel {
public:
    CTouchPanelAutoTraceActivate() = default;
    ~CTouchPanelAutoTraceActivate() override = default;

    void Show(int show, bool force, CBitmap* background, bool notify) override;

    // Publishes the leaving text while shown with the mode active, else the
    // entering text.
    static void UpdateAutoTraceButtonState(bool shown);

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
};
