#include "widgets/FontDescriptor.h"

#include "foundation/kvzXMLNode.h"

#include <tuple>

bool FontDescriptor::operator==(const FontDescriptor& other) const
{
    return name == other.name && size == other.size && bold == other.bold;
}

bool FontDescriptor::operator<(FontDescriptor other) const
{
    // std::wstring compares by code unit: an ordinal order.
    return std::tie(size, bold, name) < std::tie(other.size, other.bold, other.name);
}

void FontDescriptor::Reset()
{
    name = L"Tahoma";
    size = 16;
    bold = true;
}

void FontDescriptor::Assign(const FontDescriptor& other)
{
    name = other.name;
    size = other.size;
    bold = other.bold;
}

void FontDescriptor::Load(const kvzXMLNode& node)
{
    name = node.getAttribute(L"name", L"");
    size = node.getAttributeInt(L"size", 16);
    bold = node.getAttributeInt(L"bold", 1) != 0;
}

void FontDescriptor::Store(kvzXMLNode& node) const
{
    node.setAttribute(L"name", name.c_str());
    node.setAttributeInt(L"size", size);
    if (bold)
        node.removeAttribute(L"bold");
    else
        node.setAttributeInt(L"bold", 0);
}
