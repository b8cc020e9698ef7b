#pragma once

#include <string>

// Told when the LED state of a console control changed.
class ILEDHandler {
public:
    virtual ~ILEDHandler() = default;
    virtual void UpdateLEDState(const std::string& control) = 0;
};
