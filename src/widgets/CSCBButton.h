#pragma once

#include "platform/CPoint.h"
#include "platform/CRect.h"

class CDC;

// The close button that a docked bar with a gripper draws in its
// non-client area: 11 by 11 pixels at a place relative to the window.
class CSCBButton {
public:
    static constexpr int kSize = 11;

    void Move(CPoint point) { ptOrg = point; }
    CRect GetRect() const { return CRect(ptOrg, CSize(kSize, kSize)); }
    // Sunken while pushed, raised while the pointer is over it; the close
    // glyph in the button-text colour.
    void Paint(CDC* dc) const;

    bool bPushed = false;
    bool bRaised = false;
    CPoint ptOrg;
};
