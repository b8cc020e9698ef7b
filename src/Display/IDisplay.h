#pragma once

#include "Display/CDisplayData.h"
#include "imgchain/EDisplayType.h"

// What a frame listener sees of the display that processed a frame.
class IDisplay {
public:
    virtual ~IDisplay() = default;
    virtual EDisplayType GetDisplayType() const = 0;
    // The record of the given data kind; counter gets the display's frame
    // counter when the display holds that kind.
    virtual CDisplayData GetData(uData kind, int& counter) = 0;
};
