#include "gps/XmlVectorValues.h"

#include "foundation/kvzXMLNode.h"
#include "sysutil/XVector3by1.h"

#include <string>

namespace kvz::gps {

void readValueChildren(const kvzXMLNode& node, double* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = node.getDoubleChild((L"value" + std::to_wstring(i)).c_str(), 0.0);
}

XVector3by1 readVectorChildren(const kvzXMLNode& node)
{
    double v[3];
    readValueChildren(node, v, 3);
    return XVector3by1(v[0], v[1], v[2]);
}

kvzXMLNode requiredChild(const kvzXMLNode& node, const wchar_t* name, const wchar_t* failure)
{
    kvzXMLNode child = node.getChildByName(name, false);
    if (!child.isValid())
        throw failure;
    return child;
}

}  // namespace kvz::gps
