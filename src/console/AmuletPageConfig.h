#pragma once

#include "actions/ActionEnums.h"

#include <array>
#include <string>

// One page of amulet.xml: the buttons of the body for one (tab, frozen)
// state.
struct AmuletPageConfig {
    struct Button {
        std::wstring name;
        ActionType commandType = static_cast<ActionType>(-1);
        int commandLeft = -1;
        int commandRight = -1;
        int selected = 0;
    };

    int tab = -1;
    bool freezeStatus = false;
    std::array<Button, 16> buttons;
};

// The selected flags of the body slots, saved for one (tab, frozen) state.
struct _paramSelection {
    int tab = 0;
    bool frozen = false;
    std::array<int, 16> selected{};
};
