#pragma once

#include "actions/ActionEnums.h"
#include "console/HalcyrState.h"

#include <map>
#include <memory>
#include <string>

// One control of the techboard console: its action sets by user mode and by
// imaging mode besides the default one, its press rules, tutorial texts and
// the further LED that shows its state.
class ConsoleState : public HalcyrState {
public:
    explicit ConsoleState(ILEDHandler* handler) : HalcyrState(handler) {}

    void Load(const kvzXMLNode& element);
    // The user mode's set, else the imaging mode's, else the default one.
    LEDState& FindLEDState(imagingMode mode, UserMode user);

    bool m_deleteKey = false;
    int m_change = 0;
    std::string m_tutorialName;
    std::string m_tutorialText;
    std::string m_secondLED;
    std::map<UserMode, std::unique_ptr<LEDState>> m_userStates;
    std::map<imagingMode, std::unique_ptr<LEDState>> m_modeStates;

private:
    std::unique_ptr<LEDState> NewState(const kvzXMLNode& child);
};
