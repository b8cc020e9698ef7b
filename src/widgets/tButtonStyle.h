#pragma once

#include "widgets/ColorState.h"
#include "widgets/FontDescriptor.h"
#include "widgets/tLinearFill.h"
#include "widgets/tMultiStopFill.h"
#include "widgets/tPathFill.h"
#include "widgets/tSolidFill.h"

#include <array>
#include <map>
#include <string>

class kvzXMLNode;
namespace Gdiplus {
class Graphics;
class GraphicsPath;
struct Rect;
} // namespace Gdiplus

// How a styled button looks: outline shape and corner size, border band,
// caption font, icon place, and per state the colours and the face fill.
// Stored as one style element of "ButtonStyles.xml".
class tButtonStyle {
public:
    // Ordinal order of the state names' code units.
    struct TStringLess {
        bool operator()(const std::wstring& a, const std::wstring& b) const { return a < b; }
    };

    tButtonStyle() { Reset(); }
    tButtonStyle(const tButtonStyle& other) { Assign(other); }
    tButtonStyle& operator=(const tButtonStyle& other)
    {
        Assign(other);
        return *this;
    }

    void Reset();
    // Overlays what the element holds; false (and nothing changed) for an
    // invalid node.
    bool Load(const kvzXMLNode& node);
    // Into an empty element; with a base, only what differs from it.
    bool Store(kvzXMLNode& node, const tButtonStyle* base) const;
    // Border band and face of that state into rect (only its size counts).
    void DrawFace(Gdiplus::Graphics& graphics, const Gdiplus::Rect& rect, int state) const;
    // The alpha of border, faces and text of the four named states and of
    // the stops' four file colours.
    void SetAlpha(unsigned char alpha);

    static bool StaticInit();

    int id = -1;
    std::wstring name;
    std::wstring basename;
    // The disabled look of the style editor's preview; not in the file.
    int disabled = 0;
    int shadowText = 1;
    int scaleText = 0;
    int shape = 0;
    double radius = 10.0;
    double borderRatio = 0.18;
    FontDescriptor font;
    int iconLocation = 0;
    int brushId = 1;
    tSolidFill solid;
    tLinearFill linear;
    tMultiStopFill multiStop;
    tPathFill path;
    ColorState::ARGB background = 0xc8020202u;
    std::array<ColorState, 5> states;

    static const std::array<std::wstring, 4> m_colStateStr;
    static std::map<std::wstring, int, TStringLess> m_colStateMap;
    static bool m_bStaticInit;

private:
    void Assign(const tButtonStyle& other);
    void LoadColors(const kvzXMLNode& node);
    void StoreColors(kvzXMLNode& node, const tButtonStyle* base) const;
    bool SameFill(const tButtonStyle& other) const;
    void StoreFill(kvzXMLNode& brush) const;
    // The outline in (0, 0)-(W, H) of rect's size, inset by inset.
    static void GeneratePath(Gdiplus::GraphicsPath& path, const Gdiplus::Rect& rect, int shape, float radius,
                             float inset);

public:
    // The outline as DrawFace uses it; for hit tests and outlines of
    // buttons drawn elsewhere.
    static void Outline(Gdiplus::GraphicsPath& path, const Gdiplus::Rect& rect, int shape, float radius, float inset)
    {
        GeneratePath(path, rect, shape, radius, inset);
    }
};
