#pragma once

#include <cstdint>

class kvzXMLNode;
namespace Gdiplus {
class Graphics;
class GraphicsPath;
} // namespace Gdiplus

// A face shaded from its outline to a centre point (brush id 3). The angle
// is kept and compared but not painted; gamma is not in the file.
class tPathFill {
public:
    tPathFill() { Reset(); }
    bool operator==(const tPathFill& other) const;
    bool operator!=(const tPathFill& other) const { return !(*this == other); }

    void Reset();
    void Load(const kvzXMLNode& node);
    void Store(kvzXMLNode& node) const;
    // facePrimary on the outline, faceSeconday at the centre.
    void Paint(Gdiplus::Graphics& graphics, const Gdiplus::GraphicsPath& path, std::uint32_t facePrimary,
               std::uint32_t faceSeconday) const;

    float angle = 0;
    float focus = 1;
    float focusx = 0.5f;
    float focusy = 0.5f;
    float centerx = 0.5f;
    float centery = 0.5f;
    float scale = 1;
    int gamma = 0;
    int shapeBell = 0;
    int shapeTriangle = 1;
};
