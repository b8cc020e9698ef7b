#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

// One button of the Amulet LCD. A button whose key and label are both
// empty is a blank slot.
struct AmuletButton {
    int id = -1;
    int param = -1;
    std::wstring key;
    std::wstring label;
    int attribute = 128;
    bool selected = false;
    bool noLimit = false;

    bool IsBlank() const { return key.empty() && label.empty(); }
};

// Where AddButton puts a new button.
enum eAmuletButtonType : int { AmuletHeaderButton = 0, AmuletBodyButton = 1, AmuletFixedButton = 2 };

using AmuletHeaderPage = std::array<AmuletButton, 4>;
using AmuletBodyPage = std::array<AmuletButton, 16>;
using AmuletButtonList = std::vector<std::unique_ptr<AmuletButton>>;
