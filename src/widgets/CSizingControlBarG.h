#pragma once

#include "widgets/CSCBButton.h"
#include "widgets/CSizingControlBar.h"

// A sizing bar with a gripper (two raised lines) and a close button while
// docked; releasing the button over the close button hides the bar.
class CSizingControlBarG : public CSizingControlBar {
public:
    CSizingControlBarG();
    ~CSizingControlBarG() override;

    // True while docked.
    virtual bool HasGripper() const;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    const CSCBButton& CloseButton() const { return m_biHide; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnNcHitTest(CPoint point) override;
    void NcPaintGripper(CDC* dc, const CRect& rcClient) override;
    void NcCalcClient(RECT* rc, UINT dockBarId) override;
    // The two raised lines of the gripper, from its strip's start to end
    // (along the strip: down for a horizontally docked bar, right otherwise).
    void PaintGripperLines(CDC* dc, const CRect& rcClient, int start, int end) const;

    int m_cyGripper = 12;
    CSCBButton m_biHide;
};
