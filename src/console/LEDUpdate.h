#pragma once

// Told by an LEDState when one of the action states it follows changed.
class LEDUpdate {
public:
    virtual ~LEDUpdate() = default;
    virtual void StateChanged() = 0;
};
