#pragma once

#include "actions/ActionEnums.h"

#include <cstdint>
#include <string>

class kvzXMLNode;

// One action as the action dispatch takes it: family, id within the
// family's table, parameter and a name argument (the layout actions take
// the layout or panel to open from it). -1 in the family or id means none.
struct ActionInfo {
    ActionInfo() = default;
    ActionInfo(ActionType actionType, int32_t action, int32_t actionParam, std::wstring name)
        : actionType(actionType), action(action), actionParam(actionParam), name(std::move(name))
    {
    }

    // Reads the attributes "actionType" and "action" (names from the action
    // vocabulary; an unknown name reads -1), "actionParam" (leading decimal
    // number, 0 when missing) and "name". False for an invalid node, which
    // leaves the fields as they were.
    bool Load(const kvzXMLNode& node);

    ActionType actionType = ActionType(-1);
    int32_t action = -1;
    int32_t actionParam = 0;
    std::wstring name;
};
