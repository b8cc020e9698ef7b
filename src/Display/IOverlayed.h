#pragma once

#include "platform/WinGeometry.h"

// A window that carries an overlay: the overlay marks its area as one the
// display image may show through, and asks it to repaint when the mask changes.
class IOverlayed {
public:
    virtual void MarkForRedraw() = 0;
    // Window rectangle in screen coordinates.
    virtual void GetWindRect(RECT* rect) = 0;

protected:
    ~IOverlayed() = default;
};
