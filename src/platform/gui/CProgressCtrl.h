#pragma once

#include "platform/gui/CWnd.h"

// A progress bar (Qt's): a range and a position within it.
class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // The previous position.
    int SetPos(int position);
    int GetPos() const;
    // The increment of StepIt (10 at first); the previous one.
    int SetStep(int step);
    // Advances by the step, starting over at the lower end past the upper
    // one; the previous position.
    int StepIt();

private:
    int m_step = 10;
};
