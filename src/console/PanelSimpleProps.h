#pragma once

#include "console/Grid.h"

class kvzXMLNode;
struct PanelInfo;

// What a panel's element in the layout file gives beside the panel's
// description: the default type and style of the buttons that panel
// classes make themselves, the page buttons, and the grid, fixed or
// dynamic. Each read starts from the values the panel holds.
struct PanelSimpleProps {
    // Page button positions.
    static constexpr int kNoPageButtons = 0;
    static constexpr int kPageButtonsTop = 1;
    static constexpr int kPageButtonsRight = 2;
    // What page buttons at the top keep free above the grid, and at the
    // right edge take off its width.
    static constexpr int kTopPageButtonsHeight = 35;
    static constexpr int kRightPageButtonsWidth = 80;

    // The Buttons, PageButtons and Grid children of the panel element; info
    // is the panel's description as just loaded, whose rectangle sizes a
    // fixed grid. A dynamic grid (a Grid with a dynamic attribute other than
    // 0) reads only its ratio and margin, and the fixed grid keeps its values.
    void Load(const kvzXMLNode& element, const PanelInfo& info);

    int defaultButtonType = 0;
    int defaultButtonStyle = 7;
    int pageButtonsPosition = kNoPageButtons;
    int pageButtonsStyle = 9;
    float dynamicRatio = 1.0f;
    float dynamicMargin = 0.1f;
    Grid grid;
};
