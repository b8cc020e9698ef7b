#pragma once

#include "widgets/CXControl.h"

// A check box drawn into a list cell or a heading. State 0 is unchecked, 1
// checked and 2 none: a box in state 2 is neither drawn nor hit.
class CXCheckbox : public CXControl {
public:
    explicit CXCheckbox(CWnd* owner);
    ~CXCheckbox() override;

    int GetCheck() const { return m_nState; }
    void SetCheck(int state) { m_nState = state; }

    // Draws the box 3 pixels in from rect's left, vertically centred; the
    // width used (box and 4 pixels), or 0 when nothing was drawn: no owner
    // window, state 2 or a rect without width.
    int Draw(CDC* dc, const CRect& rect);

    // The side of the last box drawn, by any check box or radio button: the
    // height of "W" in its font. The list and the header hit-test with it.
    static int BoxSize();

protected:
    // The theme part (check box 3, radio button 2) and the flat drawing.
    virtual int themePart() const;
    virtual void drawFlat(CDC& dc, const CRect& box) const;

private:
    int themeState() const;

    int m_nState = 0;
};
