#pragma once

#include <cstdint>

class kvzXMLNode;
namespace Gdiplus {
class Graphics;
class GraphicsPath;
} // namespace Gdiplus

// A face of one colour (brush id 0).
class tSolidFill {
public:
    tSolidFill() { Reset(); }
    bool operator==(const tSolidFill& other) const { return fill == other.fill; }
    bool operator!=(const tSolidFill& other) const { return !(*this == other); }

    void Reset() { fill = 1; }
    void Load(const kvzXMLNode& node);
    void Store(kvzXMLNode& node) const;
    // Colour 0 (nothing visible) when fill is 0.
    void Paint(Gdiplus::Graphics& graphics, const Gdiplus::GraphicsPath& path, std::uint32_t facePrimary) const;

    int fill = 1;
};
