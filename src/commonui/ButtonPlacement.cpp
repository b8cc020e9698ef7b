/*
 * Moves one button's placement between memory and its XML element, touching the grid only where
 * there is one to read or write.
 */
#include "commonui/ButtonPlacement.h"

#include "foundation/kvzXMLNode.h"

void ButtonPlacement::Load(const kvzXMLNode& node)
{
    name = node.getAttribute(L"name", L"");
    // Any non-zero number sets the flag; an absent attribute leaves it clear.
    check = node.getAttributeInt(L"check", 0) != 0;
    const kvzXMLNode gridNode = node.getChildByName(L"Grid", false);
    if (gridNode.isValid())
        grid.Load(gridNode);
}

void ButtonPlacement::Save(kvzXMLNode node) const
{
    node.setAttribute(L"name", name);
    if (check)
        node.setAttributeInt(L"check", 1);
    if (grid.IsValid()) {
        grid.Save(node.getChildByName(L"Grid", true));
    } else {
        node.removeChildByName(L"Grid");
    }
}
