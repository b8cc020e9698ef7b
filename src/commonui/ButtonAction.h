#pragma once

#include "actions/ActionStateInfo.h"
#include "commonui/ActionInfo.h"

#include <set>
#include <string>

class kvzXMLNode;

// Everything one touch-screen button does: the action of each of its four
// gestures and the action states whose feedback it shows.
struct ButtonAction {
    // Reads one button element: the attribute "name", the first child of
    // each gesture's name, and the states listed under "States" (a state
    // marked feedback="0" is left out; equal states are kept once). False
    // for an invalid node or an empty name; the gestures and states then
    // stay as they were.
    bool Load(const kvzXMLNode& node);

    std::wstring name;
    ActionInfo Push1;
    ActionInfo Push2;
    ActionInfo Decrement;
    ActionInfo Increment;
    std::set<ActionStateInfo> States;
};
