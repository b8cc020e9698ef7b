#pragma once

#include <set>

class IPrecisionControl;
class IPrecisionHandler;

// Tells the fine-positioning controls which handler owns fine input.
class PrecisionMouse {
public:
    // Null is ignored; a control is held once.
    static void Register(IPrecisionControl* control);
    static void Unregister(IPrecisionControl* control);
    static void UpdateHandler(IPrecisionHandler* handler);
    static void ClearPosition() { UpdateHandler(nullptr); }

    static std::set<IPrecisionControl*> m_controllers;
};
