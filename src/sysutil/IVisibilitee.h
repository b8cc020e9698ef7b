#pragma once

#include "sysutil/VisiContext.h"

class URect;

// An object that must know what covers it: it registers with VisiCo and
// hears every change of the sources of its context.
class IVisibilitee {
public:
    virtual VisiContext GetContext() = 0;
    virtual void OnVisibilityUpdate(bool shown, const URect& rect) = 0;

protected:
    ~IVisibilitee() = default;
};
