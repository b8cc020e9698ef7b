#pragma once

#include "platform/gui/CWnd.h"

// WM_COMMAND notification code of an edit field that takes the focus.
inline constexpr UINT EN_SETFOCUS = 0x0100;

// An edit field, one line or several (Qt's).
class CEdit : public CWnd {
public:
    // Selects from start to end; start -1 removes the selection and leaves
    // the caret where it is, end -1 means the end of the text.
    void SetSel(int start, int end);
    // The selection's start and end; equal when nothing is selected.
    void GetSel(int& start, int& end) const;
    // Scrolls the caret into view.
    void ScrollCaret();
};
