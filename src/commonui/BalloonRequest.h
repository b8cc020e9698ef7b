#pragma once

#include "platform/CString.h"

// One balloon on its way to the GUI thread; the window owns it once posted.
struct BalloonRequest {
    CString text;
    CString title;
    int x = 0;
    int y = 0;
    int icon = 0;
    unsigned duration = 0;
};
