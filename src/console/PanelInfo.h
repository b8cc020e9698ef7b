#pragma once

#include "platform/CString.h"
#include "platform/WinGeometry.h"

#include <cstdint>

class kvzXMLNode;

// One touch-screen panel as its element in the layout file describes it.
// Loading leaves what an absent "only when present" attribute covers as it
// was, so a description loaded twice keeps what the first load set.
struct PanelInfo {
    // The reset description.
    PanelInfo() = default;
    PanelInfo(const PanelInfo&) = default;
    // Every field but the hide-button style and the blocker flag, which stay
    // the target's: they belong to the panel that shows the description.
    PanelInfo& operator=(const PanelInfo& other);

    void Reset();
    // Nothing is read from an invalid element.
    void Load(const kvzXMLNode& element);

    // PanelType; 1 is the generic panel.
    int type = 1;
    CString name;
    int left = 0;
    int top = 0;
    int right = 120;
    int bottom = 240;
    COLORREF bkColor = 0;
    std::uint8_t alpha = 200;
    // Diameter of the rounded corners; below 1 the outline is a rectangle.
    int radius = 1;
    int visible = 1;
    int topMost = 0;
    int needPollTop = 1;
    int yieldNewTop = 1;
    int canMove = 0;
    int disableBack = 0;
    int closeOnSelect = 0;
    int staticButtons = 0;
    int groupByRow = 0;
    int groupByColumn = 0;
    int groupOffset = 0;
    // The close button's style; -1 for no close button.
    int hideButtonStyle = -1;
    // AnchorType; -1 for no anchoring.
    int anchor = -1;
    int blocker = 0;

private:
    void copyDescription(const PanelInfo& other);
};
