#pragma once

#include "widgets/RibbonItem.h"

#include <array>
#include <string>
#include <vector>

class ColorState;
class kvzXMLNode;
namespace Gdiplus {
class Graphics;
class GraphicsPath;
struct Rect;
} // namespace Gdiplus

// A gradient face through colour stops, one colour per state at each stop
// (brush id 2).
class tMultiStopFill {
public:
    tMultiStopFill() = default;
    bool operator==(const tMultiStopFill& other) const;
    bool operator!=(const tMultiStopFill& other) const { return !(*this == other); }

    // Four stops from the first four states' face colours: secondary at 0
    // and 0.3, primary at 0.35, secondary at 1.
    void Reset(const ColorState* states);
    // Stops are kept only where the position is a number not below 0 and
    // each of the four state lists has four numbers at the same index.
    void Load(const kvzXMLNode& node);
    void Store(kvzXMLNode& node) const;
    // The stops' colours of that state; without stops, the state's face
    // colours at the reset positions with their luminance scaled.
    void Paint(Gdiplus::Graphics& graphics, const Gdiplus::Rect& rect, const Gdiplus::GraphicsPath& path,
               const ColorState* states, int state) const;

    float angle = 90;
    std::vector<RibbonItem> stops;

    // The state attribute names, as the style's state names.
    static const std::array<std::wstring, 4> m_stateNames;
};
