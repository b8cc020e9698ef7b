#pragma once

#include "platform/gui/CDockBar.h"

// The dock bar that frames holding sizing bars make; it behaves as the
// platform's does.
class CSCBDockBar : public CDockBar {
public:
    using CDockBar::CDockBar;
};
