/*
 * Compares grid positions and carries them to and from XML attributes. Load and Save repeat the
 * same default for each attribute, and the two must stay in step, because Save leaves out a size
 * or shift at its default and relies on Load to supply it again.
 */
#include "commonui/GridInfo.h"

#include "foundation/kvzXMLNode.h"

#include <cmath>

namespace {

constexpr double kTolerance = 0.001;

bool close(double a, double b)
{
    return std::fabs(a - b) < kTolerance;
}

// Written only where the value differs from the default it reads back as.
void saveIfSet(kvzXMLNode& node, const wchar_t* name, double value, double defaultValue)
{
    // A height of 1.0004 is only 0.0004 from its default 1.0, so the attribute is removed and the
    // value reads back as 1.0, which operator== still takes as equal.
    if (std::fabs(value - defaultValue) > kTolerance)
        node.setAttributeDouble(name, value, -1);
    else
        node.removeAttribute(name);
}

} // namespace

bool GridInfo::operator==(const GridInfo& other) const
{
    return row == other.row && column == other.column && close(height, other.height) && close(span, other.span)
           && close(offset, other.offset) && close(displacement, other.displacement);
}

void GridInfo::Load(const kvzXMLNode& node)
{
    if (!node.isValid())
        return;
    row = node.getAttributeInt(L"row", -1);
    column = node.getAttributeInt(L"column", -1);
    height = node.getAttributeDouble(L"height", 1.0);
    span = node.getAttributeDouble(L"span", 1.0);
    offset = node.getAttributeDouble(L"offset", 0.0);
    displacement = node.getAttributeDouble(L"displacement", 0.0);
}

void GridInfo::Save(kvzXMLNode node) const
{
    if (!node.isValid())
        return;
    node.setAttributeInt(L"row", row);
    node.setAttributeInt(L"column", column);
    saveIfSet(node, L"height", height, 1.0);
    saveIfSet(node, L"span", span, 1.0);
    saveIfSet(node, L"offset", offset, 0.0);
    saveIfSet(node, L"displacement", displacement, 0.0);
}
