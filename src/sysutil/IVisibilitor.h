#pragma once

#include "sysutil/URect.h"
#include "sysutil/VisiContext.h"

// An object whose visibility or extent others must hear about; it calls
// OnVisibilityChanged whenever it is shown, hidden, moved or resized.
class IVisibilitor {
public:
    virtual VisiContext GetContext() const = 0;
    virtual bool GetShow() const = 0;
    // The rectangle in screen coordinates.
    virtual URect GetDim() const = 0;

    void OnVisibilityChanged() const;

protected:
    ~IVisibilitor() = default;
};
