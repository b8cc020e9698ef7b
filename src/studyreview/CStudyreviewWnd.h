#pragma once

#include "platform/gui/CWnd.h"

// The patient review window, as far as the console asks after it: whether
// it is shown. The console closes it by posting WM_CLOSE to its window.
class CStudyreviewWnd : public CWnd {
public:
    bool IsGUIRunning() const;
};
