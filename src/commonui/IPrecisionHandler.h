#pragma once

#include "platform/WinGeometry.h"

// An overlay that takes fine positioning of its active point.
class IPrecisionHandler {
public:
    // Moves the active point there (screen coordinates) and redraws; false
    // when the handler cannot move now.
    virtual bool SetPrecisionPoint(POINT point) = 0;
    virtual POINT GetPrecisionPoint() = 0;

protected:
    ~IPrecisionHandler() = default;
};
