/*
 * Takes a panel's button defaults, page buttons and grid from three child elements, in that order.
 * The order matters because the page button position decides how much room a fixed grid gets; a
 * dynamic grid returns before any of that sizing.
 */
#include "console/PanelSimpleProps.h"

#include "console/PanelInfo.h"
#include "foundation/kvzXMLNode.h"

void PanelSimpleProps::Load(const kvzXMLNode& element, const PanelInfo& info)
{
    const kvzXMLNode buttons = element.getChildByName(L"Buttons", false);
    defaultButtonStyle = buttons.getAttributeInt(L"style", defaultButtonStyle);
    defaultButtonType = buttons.getAttributeInt(L"type", defaultButtonType);

    const kvzXMLNode pageButtons = element.getChildByName(L"PageButtons", false);
    pageButtonsStyle = pageButtons.getAttributeInt(L"style", pageButtonsStyle);
    // A missing position gives no page buttons, whatever was held before, while a missing style
    // keeps the held one.
    pageButtonsPosition = pageButtons.getAttributeInt(L"position", kNoPageButtons);

    const kvzXMLNode gridElement = element.getChildByName(L"Grid", false);
    int dynamic = 0;
    if (gridElement.getAttributeInt(dynamic, L"dynamic") && dynamic != 0) {
        dynamicRatio = static_cast<float>(gridElement.getAttributeDouble(L"widthHeightRatio", 1.0));
        dynamicMargin = static_cast<float>(gridElement.getAttributeDouble(L"margin", 0.1));
        return;
    }
    grid.Load(gridElement);
    if (pageButtonsPosition == kPageButtonsTop)
        grid.SetUpperOffset(kTopPageButtonsHeight);
    const int width = info.right - info.left;
    // A panel from 100 to 500 is 400 wide; page buttons at the right leave the grid 320.
    grid.SetRect(pageButtonsPosition == kPageButtonsRight ? width - kRightPageButtonsWidth : width,
                 info.bottom - info.top);
}
