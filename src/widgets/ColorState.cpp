/*
 * Compares button colours and converts them to and from XML, one child element per colour with its
 * four components as attributes. The caption colour, luminance and saturation count in comparisons
 * but are not stored, so loading leaves them as they were.
 */
#include "widgets/ColorState.h"

#include "foundation/kvzXMLNode.h"

bool ColorState::operator==(const ColorState& other) const
{
    return border == other.border && facePrimary == other.facePrimary && faceSeconday == other.faceSeconday &&
           text == other.text && luminance == other.luminance && saturation == other.saturation;
}

void ColorState::Load(const kvzXMLNode& node)
{
    if (!node.isValid())
        return;
    LoadColor(node.getChildByName(L"facePrimary", false), facePrimary);
    LoadColor(node.getChildByName(L"faceSeconday", false), faceSeconday);
    LoadColor(node.getChildByName(L"border", false), border);
}

void ColorState::Store(kvzXMLNode& node) const
{
    kvzXMLNode primary = node.createElement(L"facePrimary", nullptr);
    StoreColor(primary, facePrimary);
    // The element name must stay spelled exactly as in Load, or stored colours would not be found
    // again.
    kvzXMLNode secondary = node.createElement(L"faceSeconday", nullptr);
    StoreColor(secondary, faceSeconday);
    kvzXMLNode edge = node.createElement(L"border", nullptr);
    StoreColor(edge, border);
}

void ColorState::LoadColor(const kvzXMLNode& node, ARGB& color)
{
    if (!node.isValid())
        return;
    const auto component = [&](const wchar_t* name, int fallback) {
        // The mask keeps an oversized value out of the neighbouring component: 300 becomes 44.
        return static_cast<ARGB>(node.getAttributeInt(name, fallback)) & 0xFFu;
    };
    // With r 16, g 32, b 48 and no alpha, the result is 0xC8102030.
    color = component(L"a", 200) << 24 | component(L"r", 0) << 16 | component(L"g", 0) << 8 | component(L"b", 0);
}

void ColorState::StoreColor(kvzXMLNode& node, ARGB color)
{
    node.setAttributeInt(L"a", static_cast<int>(color >> 24 & 0xFF));
    node.setAttributeInt(L"r", static_cast<int>(color >> 16 & 0xFF));
    node.setAttributeInt(L"g", static_cast<int>(color >> 8 & 0xFF));
    node.setAttributeInt(L"b", static_cast<int>(color & 0xFF));
}
