#pragma once

#include "actions/IActionHandler.h"
#include "console/Amulet.h"

#include <utility>
#include <vector>

// The page logic with what the tests drive open to them.
class TestAmulet : public CAmulet {
public:
    using CAmulet::BodyPages;
    using CAmulet::HeaderPages;
    using CAmulet::OnMmtButtonPressed;
    using CAmulet::OnTouchScreen;
    using CAmulet::OpenPort;
};

// The zone actions sent while it lives, with their first parameter.
class ZoneActions : public IActionHandler {
public:
    ZoneActions() : IActionHandler(ActionType(1)) {}
    std::vector<std::pair<int, int>> sent;
    std::vector<int> actions;

protected:
    void HandleAction(int action, int param, int) override
    {
        sent.emplace_back(action, param);
        actions.push_back(action);
    }
};
