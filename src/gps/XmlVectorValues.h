#pragma once

class kvzXMLNode;
class XVector3by1;

namespace kvz::gps {

// The texts of the children "value0" .. "value<count-1>" as doubles; a
// missing child reads 0.
void readValueChildren(const kvzXMLNode& node, double* values, int count);
XVector3by1 readVectorChildren(const kvzXMLNode& node);

// The child element of that name, or the message thrown when it is missing.
kvzXMLNode requiredChild(const kvzXMLNode& node, const wchar_t* name, const wchar_t* failure);

}  // namespace kvz::gps
