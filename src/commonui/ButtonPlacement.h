#pragma once

#include "commonui/GridInfo.h"

#include <string>
#include <vector>

class kvzXMLNode;

// One button of a panel's button order: its name, its place on the grid and
// its check flag. Kept as a "Button" element with an optional "Grid" child.
struct ButtonPlacement {
    ButtonPlacement() = default;
    ButtonPlacement(const std::wstring& name, bool check) : name(name), check(check) {}
    ButtonPlacement(const wchar_t* name, bool check) : name(name ? name : L""), check(check) {}

    // Names compare code unit by code unit, so case counts.
    bool operator==(const ButtonPlacement& other) const
    {
        return check == other.check && grid == other.grid && name == other.name;
    }
    bool operator!=(const ButtonPlacement& other) const { return !(*this == other); }

    // A missing "Grid" child leaves the grid as it was.
    void Load(const kvzXMLNode& node);
    // "check" is written only when set; the "Grid" child only for a valid
    // grid, and a stale one is removed otherwise.
    void Save(kvzXMLNode node) const;

    std::wstring name;
    GridInfo grid;
    bool check = false;
};

// The buttons of one holder in one layout, in order.
using ButtonPlacementList = std::vector<ButtonPlacement>;
