/*
 * Fills a layout description from its element, or puts it back to the defaults.
 */
#include "console/LayoutInfo.h"

#include "console/LayoutFileValues.h"
#include "foundation/kvzXMLNode.h"

void LayoutInfo::Reset()
{
    type = 0;
    name.Empty();
    bkColor = 0;
    alpha = 200;
}

void LayoutInfo::Load(const kvzXMLNode& element)
{
    if (!element.isValid())
        return;
    name = CString(element.getAttribute(L"name", L""));
    type = element.getAttributeInt(L"type", -1);
    // Starts from black, not from the present bkColor, so a reload does not keep an old colour.
    bkColor = layoutfile::ReadColour(element.getChildByName(L"BkColor", false), 0);
}
