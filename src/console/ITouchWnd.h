#pragma once

#include "platform/WinGeometry.h"
#include "platform/gui/CWnd.h"
#include "widgets/INonActivatableWnd.h"

// The base of every touch-screen window that paints a background (the
// overlay, the layouts and the panels): a window that never takes
// activation or focus from the main screen and tells its background colour.
class ITouchWnd : public INonActivatableWnd<CWnd> {
public:
    ITouchWnd();
    ~ITouchWnd() override;

    virtual COLORREF GetBkColor() const = 0;
};
