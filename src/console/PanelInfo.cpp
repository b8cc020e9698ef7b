/*
 * Reads a panel's description from its layout element, copies it between panels and resets it.
 * Loading treats absent attributes in two ways: some fields fall back to a fixed default, others
 * keep their present value, so the result can depend on what the description held before. Copying
 * leaves the target's hide-button style and blocker flag alone, which only loading and resetting
 * change.
 */
#include "console/PanelInfo.h"

#include "actions/CProActionCollection.h"
#include "console/LayoutFileValues.h"
#include "foundation/kvzXMLNode.h"

#include <string>

PanelInfo& PanelInfo::operator=(const PanelInfo& other)
{
    if (this != &other)
        copyDescription(other);
    return *this;
}

void PanelInfo::copyDescription(const PanelInfo& other)
{
    // Saved here and written back below. A new field must be added to this list by hand, or
    // assignment and Reset will both miss it.
    const int keptHideButtonStyle = hideButtonStyle;
    const int keptBlocker = blocker;
    type = other.type;
    name = other.name;
    left = other.left;
    top = other.top;
    right = other.right;
    bottom = other.bottom;
    bkColor = other.bkColor;
    alpha = other.alpha;
    radius = other.radius;
    visible = other.visible;
    topMost = other.topMost;
    needPollTop = other.needPollTop;
    yieldNewTop = other.yieldNewTop;
    canMove = other.canMove;
    disableBack = other.disableBack;
    closeOnSelect = other.closeOnSelect;
    staticButtons = other.staticButtons;
    groupByRow = other.groupByRow;
    groupByColumn = other.groupByColumn;
    groupOffset = other.groupOffset;
    hideButtonStyle = keptHideButtonStyle;
    anchor = other.anchor;
    blocker = keptBlocker;
}

void PanelInfo::Reset()
{
    copyDescription(PanelInfo());
    // The copy above keeps these two fields, so a reset has to set them itself.
    hideButtonStyle = -1;
    blocker = 0;
}

namespace {

int readFlag(const kvzXMLNode& element, const wchar_t* name, int defaultValue)
{
    // Any non-zero number counts as set: 5 reads as 1.
    return element.getAttributeInt(name, defaultValue) != 0 ? 1 : 0;
}

// A flag that only a present attribute changes.
void readFlagIfPresent(const kvzXMLNode& element, const wchar_t* name, int& flag)
{
    int value = 0;
    if (element.getAttributeInt(value, name))
        flag = value != 0 ? 1 : 0;
}

} // namespace

void PanelInfo::Load(const kvzXMLNode& element)
{
    if (!element.isValid())
        return;
    visible = readFlag(element, L"visible", 1);
    layoutfile::ReadTextField(element, L"name", name);
    // Only the low byte is kept, so 256 becomes 0, fully transparent by value, and 255 is the
    // highest.
    alpha = static_cast<std::uint8_t>(element.getAttributeInt(L"alpha", 200) & 0xFF);
    // An absent radius gives 10, not the 1 of a reset description.
    radius = element.getAttributeInt(L"radius", 10);
    // The present type is the default, so an element without one does not change it.
    type = element.getAttributeInt(L"type", type);
    readFlagIfPresent(element, L"topMost", topMost);
    readFlagIfPresent(element, L"needPollTop", needPollTop);
    readFlagIfPresent(element, L"yieldNewTop", yieldNewTop);
    readFlagIfPresent(element, L"canMove", canMove);
    readFlagIfPresent(element, L"disableBack", disableBack);
    readFlagIfPresent(element, L"closeOnSelect", closeOnSelect);
    readFlagIfPresent(element, L"staticButtons", staticButtons);
    // Exact names: "Row" or "column" group nothing.
    const std::wstring groupBy = element.getAttribute(L"groupBy", L"");
    // At most one of the two flags can be 1; any other text, or none, clears both.
    groupByRow = groupBy == L"row" ? 1 : 0;
    groupByColumn = groupBy == L"col" ? 1 : 0;
    groupOffset = element.getAttributeInt(L"groupByOffset", 0);
    anchor = CProActionCollection::GetAnchorType(element.getAttribute(L"anchor", L"").c_str());
    blocker = readFlag(element, L"blocker", 0);

    const kvzXMLNode rect = element.getChildByName(L"Rect", false);
    left = rect.getAttributeInt(L"left", 0);
    top = rect.getAttributeInt(L"top", 0);
    // The file gives a size, the description keeps edges: left 50 without a width makes right 170.
    right = left + rect.getAttributeInt(L"width", 120);
    bottom = top + rect.getAttributeInt(L"height", 240);
    // The present colour is passed in, so a missing BkColor child or channel keeps it.
    bkColor = layoutfile::ReadColour(element.getChildByName(L"BkColor", false), bkColor);
    hideButtonStyle = element.getChildByName(L"HideButton", false).getAttributeInt(L"style", -1);
}
