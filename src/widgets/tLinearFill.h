#pragma once

#include <cstdint>

class kvzXMLNode;
namespace Gdiplus {
class Graphics;
class GraphicsPath;
struct Rect;
} // namespace Gdiplus

// A two-colour gradient face at an angle (brush id 1).
class tLinearFill {
public:
    tLinearFill() { Reset(); }
    bool operator==(const tLinearFill& other) const;
    bool operator!=(const tLinearFill& other) const { return !(*this == other); }

    void Reset();
    // rotate, scale and focus take their defaults when missing; gamma and
    // the two shape flags change only when present.
    void Load(const kvzXMLNode& node);
    void Store(kvzXMLNode& node) const;
    // From facePrimary to faceSeconday over rect, the angle scaled with it.
    void Paint(Gdiplus::Graphics& graphics, const Gdiplus::Rect& rect, const Gdiplus::GraphicsPath& path,
               std::uint32_t facePrimary, std::uint32_t faceSeconday) const;

    float angle = 90;
    float focus = 0;
    float scale = 1;
    int shapeBell = 0;
    int gamma = 0;
    int shapeTriangle = 1;
};
