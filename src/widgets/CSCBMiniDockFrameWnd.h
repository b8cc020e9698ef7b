#pragma once

#include "platform/gui/CMiniDockFrameWnd.h"

class CSizingControlBar;

// The floating frame of sizing bars: the operator resizes it with the
// window frame, and the bar's floating size follows the frame's client
// size; it never gets smaller than the bar's floating minimum.
class CSCBMiniDockFrameWnd : public CMiniDockFrameWnd {
public:
    BOOL Create(CWnd* parent, DWORD barStyle) override;
    // The sizing bar it floats, or null.
    CSizingControlBar* GetSizingControlBar() const;
    void RecalcLayout(BOOL notify = true) override;

protected:
    void OnSize(UINT type, int cx, int cy) override;
};
