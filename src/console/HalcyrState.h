#pragma once

#include "console/LEDState.h"
#include "console/LEDUpdate.h"

#include <string>

class ILEDHandler;
class kvzXMLNode;

// What every console type keeps of one control: its name, its default
// action set, the touch-screen knob it turns and its pop-up rule.
class HalcyrState : public LEDUpdate {
public:
    explicit HalcyrState(ILEDHandler* handler) : m_handler(handler) {}
    HalcyrState(const HalcyrState&) = delete;
    HalcyrState& operator=(const HalcyrState&) = delete;
    ~HalcyrState() override = default;

    void StateChanged() override;
    // The name, the knob, and the first "action" child the button-action
    // repository knows as the default action set.
    void Load(const kvzXMLNode& element);

    ILEDHandler* m_handler;
    LEDState m_defaultState;
    std::string m_name;
    int m_knob = -1;
    bool m_closePopup = false;
};
