#pragma once

class IPrecisionHandler;

// A control that shows and drives fine positioning.
class IPrecisionControl {
public:
    // The handler that now owns fine input; null for none.
    virtual void SetPrecisionHandler(IPrecisionHandler* handler) = 0;

protected:
    ~IPrecisionControl() = default;
};
